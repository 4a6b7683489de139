// The log's one way of showing text from files: every byte that could break
// a line or drive a terminal shown escaped, readable names left as they are.
#include <gtest/gtest.h>

#include <string>

#include "gamelog.h"

namespace
{

struct SHOWN {
    const char *what;
    // Strings rather than char pointers, so that a case can hold a zero byte: "a\0b" is built with
    // its length, 3, and would otherwise end after the a.
    std::string text;
    std::string shown;
};

TEST(GameLog, TextFromFilesIsShownOnOnePrintableLine)
{
    // In the C1 case the digit 2 is written \x32, because a hex escape takes every hex digit after
    // it and \x9b2 would be read as one number.
    const SHOWN cases[] = {
        {"plain ASCII", "levels/My pack (2)", "levels/My pack (2)"},
        {"a forged log line", "bad\nFake log line: Cleaning up...", "bad\\nFake log line: Cleaning up..."},
        {"CR, tab, escape, DEL", std::string("a\rb\tc\x1b[2Jd\x7f"), "a\\rb\\tc\\x1b[2Jd\\x7f"},
        {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
        {"UTF-8 kept", "Niveaux d\xc3\xa9j\xc3\xa0 \xe2\x9d\x84 \xf0\x9f\x8e\xbf",
         "Niveaux d\xc3\xa9j\xc3\xa0 \xe2\x9d\x84 \xf0\x9f\x8e\xbf"},
        {"Latin-1 bytes", "d\xe9j\xe0", "d\\xe9j\\xe0"},
        {"a C1 control (CSI)", "a\xc2\x9b\x32J", "a\\xc2\\x9b2J"},
        {"overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"cut short at the end", "ok\xe2\x9d", "ok\\xe2\\x9d"},
        {"a lead byte before ASCII", "\xc3\x41", "\\xc3A"},
    };
    for (const SHOWN &c : cases)
        EXPECT_EQ(gamelog_printable(c.text), c.shown) << c.what;
}

TEST(GameLog, OneMessageIsOneLineOfTheLog)
{
    char *text = nullptr;
    size_t size = 0;
    // The stream sets text and size only when flushed or closed, and the buffer is the caller's to
    // free.
    FILE *log = open_memstream(&text, &size);
    ASSERT_NE(log, nullptr);
    FILE *before = f_log;
    f_log = log;
    gamelog_line("Playing the level pack 'x' from levels/bad\nFake log line: Cleaning up...");
    gamelog_print(log, "second\r");
    // Put back before the close, so f_log never points at a closed stream.
    f_log = before;
    fclose(log);
    // Each call adds one real line feed; those inside the messages come out as a backslash and a
    // letter.
    EXPECT_EQ(std::string(text, size),
              "Playing the level pack 'x' from levels/bad\\nFake log line: Cleaning up...\n"
              "second\\r\n");
    free(text);
    // Nothing is compared here: the step passes by returning.
    f_log = nullptr;
    gamelog_line("no log: nothing written, nothing crashes");
    f_log = before;
}

} // namespace
