// The start-up log, and the one way text from files reaches it.
#include "gamelog.h"

#include "platform.h"
#include "safefile.h"

FILE *f_log = nullptr; // gamelog_path(), from the first step of start-up to shutdown

static std::string log_folder; // the log's folder; empty for the current one

static bool log_scratch; // f_log is a scratch file: log.txt could not be made

namespace
{

void _escape_byte(unsigned char byte, std::string *out)
{
    static const char hex[] = "0123456789abcdef";
    if (byte == '\n')
        *out += "\\n";
    else if (byte == '\r')
        *out += "\\r";
    else if (byte == '\t')
        *out += "\\t";
    else
        *out += std::string("\\x") + hex[byte >> 4] + hex[byte & 15];
}

// The length of the valid, printable UTF-8 character at text[at] (two to
// four bytes), or 0: a stray byte, an overlong form, a surrogate, a code
// point past U+10FFFF, a C1 control or a character cut short.
size_t _utf8_length(const std::string &text, size_t at)
{
    unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (length == 0 || lead > 0xf4 || at + length > text.size())
        return 0;
    unsigned long code = lead & (0x3f >> (length - 1));
    for (size_t i = 1; i < length; i++) {
        unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3f);
    }
    static const unsigned long least[] = {0, 0, 0xa0, 0x800, 0x10000}; // below is overlong, or C1
    if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
        return 0;
    return length;
}

} // namespace

std::string gamelog_printable(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x7f) {
            out += text[at++];
            continue;
        }
        size_t length = byte >= 0x80 ? _utf8_length(text, at) : 0;
        if (length) {
            out.append(text, at, length);
            at += length;
        } else {
            _escape_byte(byte, &out);
            at++;
        }
    }
    return out;
}

void gamelog_print(FILE *stream, const std::string &text)
{
    if (!stream)
        return;
    std::string line = gamelog_printable(text) + "\n";
    fputs(line.c_str(), stream);
}

void gamelog_line(const std::string &text)
{
    gamelog_print(f_log, text);
}

bool gamelog_open(void)
{
    std::string path = gamelog_path();
    f_log = safefile_open_log(path.c_str()); // a FIFO no one reads is no log, and no wait
    log_scratch = !f_log;
    if (!f_log) {
        fprintf(stderr, "Couldn't write '%s': running without a log\n", path.c_str());
        f_log = platform_scratch_stream();
    }
    if (!f_log)
        return false;
    // Each line reaches the file as it is written: a crash or a kill leaves every line up to it.
    platform_line_buffered(f_log);
    return true;
}

std::string gamelog_see(const std::string &reason)
{
    if (!log_scratch)
        return "see log.txt";
    size_t close = reason.rfind(')');
    size_t open = close == std::string::npos ? std::string::npos : reason.rfind('(', close);
    if (open == std::string::npos || close == open + 1)
        return reason;
    return reason.substr(open + 1, close - open - 1);
}

std::string gamelog_path(void)
{
    return log_folder.empty() ? "log.txt" : log_folder + "/log.txt";
}

void gamelog_set_folder(const std::string &folder)
{
    log_folder = folder;
}
