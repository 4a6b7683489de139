// Our text files written with CR LF line ends (a Windows editor's, a file
// copied across) read as the same file with LF: the pack table, a level
// text, the records, a demo; allegro.cfg's rewriting keeps the player's
// own line ends, so its CR LF file comes back as the LF one with CR LF.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "demofile.h"
#include "level_text.h"
#include "pack.h"
#include "records.h"
#include "settings.h"

namespace
{

std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Every LF as CR LF.
std::string crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A reader of one kind of file: its text read as what the file holds, in
// words, or "error: ..." when refused.
using READER = std::string (*)(const std::string &text);

std::string read_pack(const std::string &text)
{
    PACK pack;
    std::string error;
    if (!pack_parse("levels.txt", "longthaw", text, &pack, &error))
        return "error: " + error;
    std::string seen = pack.name + "|";
    for (const PACK_LEVEL &level : pack.levels)
        seen += level.title + "," + level.map + "," + level.music + "," +
                std::to_string(level.spawns.size()) + "," + std::to_string(level.collapses) + "|";
    return seen;
}

std::string read_level(const std::string &text)
{
    LEVEL_TEXT level;
    if (!level_parse("level.txt", text, &level))
        return "error";
    std::string seen;
    for (const std::string &row : level.rows)
        seen += row + "|";
    return seen;
}

std::string read_records(const std::string &text)
{
    RECORDS records;
    std::string error;
    if (!records_parse(text, &records, &error))
        return "error: " + error;
    return records_format(records);
}

std::string read_demo(const std::string &text)
{
    std::string path = testing::TempDir() + "line-ends.dem";
    FILE *out = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), out);
    fclose(out);
    DEMO demo;
    std::string error;
    bool read = demofile_read(path.c_str(), &demo, &error);
    std::remove(path.c_str());
    if (!read)
        return "error: " + error;
    std::string seen = std::to_string(demo.logic_version) + " " + demo.levels.name + " " +
                       std::to_string(demo.levels.hash) + " " + std::to_string(demo.seed) + "|";
    for (const DEMO_ATTEMPT &attempt : demo.attempts)
        seen += std::to_string(attempt.level) + ":" + std::to_string(attempt.ticks.size()) + ":" +
                std::to_string(attempt.hashes.size()) + "|";
    return seen;
}

// The settings rewritten after a change: what is written back is LF only.
std::string rewrite_settings(const std::string &text)
{
    settings_reset();
    SETTINGS before = settings;
    settings.scale = before.scale == 3 ? 2 : 3;
    std::string written = settings_rewrite(text, before);
    settings_reset();
    return written;
}

struct LINE_ENDS_CASE {
    const char *what;
    const char *fixture; // under the source tree, or inline text when it starts with '['
    READER read;
    bool keeps_line_ends; // what read gives back is the player's file, its line ends kept
};

const LINE_ENDS_CASE cases[] = {
    {"pack table", "assets/packs/longthaw/levels.txt", read_pack, false},
    {"level text", "assets/levels/level3.txt", read_level, false},
    {"records",
     "snowgame records 1\nreached 3\nlevel 1 1276\nlevel 2 1400\ngame 9000\nscore 5000 3 ANN\nend\n",
     read_records, false},
    {"demo", "assets/demos/level2.dem", read_demo, false},
    {"allegro.cfg",
     "[snowgame]\nscale = 2\n; the player's own note\nfullscreen = 0\n\n[sound]\ndigi_card = 0\n",
     rewrite_settings, true},
};

} // namespace

TEST(LineEnds, EachReaderTakesCrLfAsLf)
{
    for (const LINE_ENDS_CASE &c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.fixture[0] == 'a' ? read_text(std::string(SNOW_SOURCE_DIR) + "/" + c.fixture)
                                               : std::string(c.fixture);
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.find('\r'), std::string::npos) << "the fixture itself has LF line ends";
        std::string as_lf = c.read(text);
        EXPECT_EQ(as_lf.rfind("error", 0), std::string::npos) << as_lf;
        EXPECT_EQ(c.read(crlf(text)), c.keeps_line_ends ? crlf(as_lf) : as_lf);
    }
}

TEST(LineEnds, RecordsCutShortAreStillRefusedWithCrLf)
{
    RECORDS records;
    std::string error;
    EXPECT_FALSE(records_parse("snowgame records 1\r\nreached 3\r\nend", &records, &error))
        << "a last line without its line feed is cut short, CR or not";
}
