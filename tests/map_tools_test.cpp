// The level compiler and printer, run as the build runs them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "level_text.h"
#include "map.h"

namespace
{

// A file of this test alone, even while other build dirs run the same tests.
std::string temp_path(const std::string &name)
{
    // current_test_info() is null outside a running test, so call this only from a test body. The
    // same name within one test gives the same path, so a later write replaces the earlier file.
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "snow_tools_" + std::to_string(getpid()) + "_" + test->name() + "_" + name;
}

std::string read_text(const std::string &path)
{
    // Binary mode keeps every byte, which the map comparisons rely on. A file that can't be opened
    // reads as an empty string, not as a failure.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_text(const std::string &path, const std::string &text)
{
    // The stream closes as the function returns, so a tool started next sees the whole text.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

bool exists(const std::string &path)
{
    return std::ifstream(path).good();
}

// The rows of a level source: its lines without comments and blank lines.
std::string rows_of(const std::string &source)
{
    std::istringstream in(source);
    std::string line, rows;
    // getline drops the newline and the loop puts one back, so a last row without one gains it. A
    // carriage return would stay in the row.
    while (std::getline(in, line))
        if (!line.empty() && line[0] != ';')
            rows += line + "\n";
    return rows;
}

// status is what std::system returned, not a plain exit code: compare it with 0 and nothing finer.
struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun run(const std::string &command)
{
    // Each run in a test reuses these two files. Their text is copied into the result before
    // returning, so an earlier ToolRun stays valid after a later run.
    std::string out = temp_path("stdout"), err = temp_path("stderr");
    int status = std::system((command + " >" + out + " 2>" + err).c_str());
    return {status, read_text(out), read_text(err)};
}

ToolRun compile(const std::string &source, const std::string &output)
{
    // The single quotes keep a path with spaces as one shell argument; a path holding a single
    // quote would break the command.
    return run(std::string(SNOW_LEVEL_COMPILE) + " '" + source + "' '" + output + "'");
}

ToolRun print(const std::string &map)
{
    return run(std::string(SNOW_LEVEL_PRINT) + " '" + map + "'");
}

TEST(LevelTools, TextToMapToTextIsExact)
{
    for (const char *name : {"flat", "pit", "powerups"}) {
        SCOPED_TRACE(name);
        std::string source = std::string(SNOW_TEST_LEVELS) + "/" + name + ".txt";
        std::string map = temp_path(std::string(name) + ".map");
        ToolRun compiled = compile(source, map);
        ASSERT_EQ(compiled.status, 0) << compiled.err;
        ToolRun printed = print(map);
        EXPECT_EQ(printed.status, 0) << printed.err;
        // The printer can't bring back comments or blank lines, since the map holds only cells and
        // power-ups, so the source is reduced to its rows first.
        EXPECT_EQ(printed.out, rows_of(read_text(source)));

        // And the printed text compiles to the same bytes.
        std::string text = temp_path("printed.txt"), again = temp_path("again.map");
        write_text(text, printed.out);
        ASSERT_EQ(compile(text, again).status, 0);
        // Comparing bytes also shows that the comments in the source leave no trace in the map.
        EXPECT_EQ(read_text(again), read_text(map));
    }
}

TEST(LevelTools, BuildCompilesTestLevelsThroughTheLevelRule)
{
    // This map comes from the build, not from this test, so a missing file points at the build
    // rule rather than at the compiler.
    std::string map = std::string(SNOW_BUILT_TEST_LEVELS) + "/flat.map";
    ASSERT_TRUE(exists(map)) << map;
    ToolRun printed = print(map);
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_EQ(printed.out, rows_of(read_text(std::string(SNOW_TEST_LEVELS) + "/flat.txt")));
}

TEST(LevelTools, CellsAndPowerupSlots)
{
    // Comments and blank lines anywhere, DOS line ends.
    std::string source = temp_path("slots.txt");
    write_text(source, "; slots\r\n\r\n..c.\r\n.a..\r\n....\r\n.b..\r\n; between rows\r\n"
                       "....\r\nd...\r\n.#..\r\n####\r\n\r\n; the end\r\n");
    std::string output = temp_path("slots.map");
    ToolRun compiled = compile(source, output);
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    MAP *map = map_load(output.c_str());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->width, 4);
    // A tile byte holds one column, with bit y for row y. Column 0 is solid only in row 7, giving
    // 0x80; column 1 is solid in rows 6 and 7, giving 0x40 + 0x80 = 0xC0.
    EXPECT_EQ(map->tiles[0], 0x80);
    EXPECT_EQ(map->tiles[1], 0xC0);
    EXPECT_EQ(map->tiles[2], 0x80);
    EXPECT_EQ(map->tiles[3], 0x80);
    // Column by column, top row first.
    struct Slot {
        int x, y, type;
    };
    // The letters a to d become types 0 to 3. Slots follow position, not letter: d in column 0
    // comes first, and in column 1 the a of row 1 precedes the b of row 3.
    const Slot slots[] = {{0, 5, 3}, {1, 1, 0}, {1, 3, 1}, {2, 0, 2}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(map->powerups[i].x, slots[i].x) << "slot " << i;
        EXPECT_EQ(map->powerups[i].y, slots[i].y) << "slot " << i;
        EXPECT_EQ(map->powerups[i].type, slots[i].type) << "slot " << i;
        EXPECT_EQ(map->powerups[i].empty, 0) << "slot " << i;
    }
    // Unused slots must hold exact values too: -1 in the four fields and zero in the reserved
    // bytes.
    for (int i = 4; i < MAX_POWERUPS; i++) {
        const POWERUP &p = map->powerups[i];
        EXPECT_TRUE(p.x == -1 && p.y == -1 && p.type == -1 && p.empty == -1 && p.reserved[0] == 0 &&
                    p.reserved[1] == 0)
            << "slot " << i;
    }
    map_destroy(&map);
}

TEST(LevelTools, BadTextNamesLineAndColumnAndWritesNothing)
{
    const std::string eight = "....\n....\n....\n....\n....\n....\n....\n####\n";
    std::string fifty_one; // 56 power-ups, 7 a column: the 51st is column 7, row 1 (line 2)
    for (int row = 0; row < MAP_ROWS; row++)
        fifty_one += (row < 7 ? std::string(8, 'a') : std::string(8, '#')) + "\n";
    fifty_one += "; end\n";
    struct Case {
        const char *name;
        std::string text;
        const char *where; // ":line:column:"
        const char *says;
    };
    const Case cases[] = {
        {"bad character", "; x\n....\n..x.\n....\n....\n....\n....\n....\n####\n", ":3:3:", "'x'"},
        {"space in a row", "....\n....\n. ..\n....\n....\n....\n....\n####\n", ":3:2:", "' '"},
        {"short row", "....\n....\n....\n...\n....\n....\n....\n####\n", ":4:4:", "3 cells"},
        {"long row", "....\n....\n....\n....\n.....\n....\n....\n####\n", ":5:5:", "5 cells"},
        {"seven rows", "....\n....\n....\n....\n....\n....\n####\n", ":8:1:", "only 7 rows"},
        {"nine rows", eight + "\n; more\n....\n", ":11:1:", "more than 8 rows"},
        {"empty file", "", ":1:1:", "only 0 rows"},
        {"comments only", "; a\n;b\n", ":3:1:", "only 0 rows"},
        {"51 power-ups", fifty_one, ":2:8:", "more than 50 power-ups"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string source = temp_path("bad.txt"), output = temp_path("bad.map");
        // All cases share one output path, so a leftover map would make the check below fail for
        // the wrong reason.
        std::remove(output.c_str());
        write_text(source, c.text);
        ToolRun compiled = compile(source, output);
        EXPECT_NE(compiled.status, 0);
        EXPECT_NE(compiled.err.find(source + c.where + " error:"), std::string::npos) << compiled.err;
        EXPECT_NE(compiled.err.find(c.says), std::string::npos) << compiled.err;
        EXPECT_FALSE(exists(output));
        // No partly written file may stay beside the output either.
        EXPECT_FALSE(exists(output + ".tmp"));
    }

    std::string missing = temp_path("missing.txt");
    ToolRun compiled = compile(missing, temp_path("missing.map"));
    EXPECT_NE(compiled.status, 0);
    // With no text to point into, the message has no line or column, and it must be all of stderr.
    EXPECT_EQ(compiled.err, "ERROR: Couldn't open '" + missing + "'\n");
}

// The game loads a level from its text as from its map file: the same map,
// and a bad text or map refused in the one line its reader gives.
TEST(LevelTools, TheGameLoadsALevelTextAsItsMap)
{
    std::string text = temp_path("level.txt"), map_file = temp_path("level.map");
    write_text(text, "....\n..a.\n....\n....\n....\n....\n##..\n####\n");
    ASSERT_EQ(compile(text, map_file).status, 0);
    std::string why;
    MAP *from_text = level_read_file(text.c_str(), &why);
    MAP *from_map = level_read_file(map_file.c_str(), &why);
    ASSERT_TRUE(from_text && from_map) << why;
    EXPECT_TRUE(level_maps_equal(from_text, from_map));
    map_destroy(&from_text);
    map_destroy(&from_map);

    // This text is also six rows short, but the bad character must be what gets reported.
    write_text(text, "....\n..x.\n");
    EXPECT_EQ(level_read_file(text.c_str(), &why), nullptr);
    EXPECT_EQ(why, text + ":2:3: error: unexpected character 'x'; a cell is '#', '.' or 'a' to 'd'");
    write_text(map_file, "ab");
    EXPECT_EQ(level_read_file(map_file.c_str(), &why), nullptr);
    EXPECT_EQ(why, "Map '" + map_file + "' is too short to hold its width");
    std::string missing = temp_path("none.txt");
    EXPECT_EQ(level_read_file(missing.c_str(), &why), nullptr);
    EXPECT_EQ(why, "Couldn't read '" + missing + "' as a level text");
}

TEST(LevelTools, PrinterWarnsAboutWhatTheTextCannotShow)
{
    MAP *map = map_create(3);
    // Bit 7 makes row 7 of column 1 solid, the very cell where slot 0 is placed next.
    map->tiles[1] = 0x80;
    map->powerups[0] = {1, 7, 0, {0, 0}, 0}; // inside the solid cell
    map->powerups[1] = {2, 2, 1, {9, 0}, 0}; // reserved bytes set
    std::string path = temp_path("odd.map");
    map_save(map, path.c_str());
    map_destroy(&map);

    ToolRun printed = print(path);
    // The printer fails by status yet still prints all eight rows. Where a power-up and a solid
    // cell share a place the '#' wins, so slot 0 shows only in the warning.
    EXPECT_NE(printed.status, 0);
    EXPECT_EQ(printed.out, "...\n...\n..b\n...\n...\n...\n...\n.#.\n");
    EXPECT_NE(printed.err.find("slot 0 at column 1, row 7 stands in a solid cell"), std::string::npos)
        << printed.err;

    ToolRun missing = print(temp_path("none.map"));
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("ERROR: Couldn't open"), std::string::npos);
}

} // namespace
