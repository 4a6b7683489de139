// Map files: the little-endian layout, the round trip and malformed files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "map.h"

namespace
{

using Bytes = std::vector<uint8_t>;

// A file of this test alone, even while other build dirs run the same tests.
std::string temp_path(const std::string &name)
{
    // current_test_info() is null outside a running test, so call this only from a test body. The
    // process id separates parallel runs, the test name separates tests, and the name argument
    // separates files within one test.
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    return testing::TempDir() + "snow_map_" + std::to_string(getpid()) + "_" + test->name() + "_" + name;
}

// Shifting the unsigned value puts the low byte first on any host. 100 becomes 0x64, 0, 0, 0 and
// -1 becomes four 0xFF bytes.
void put32(Bytes &b, int32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// Appends one slot of 16 bytes: x and y take 4 each, type 2, the reserved pair 2 and empty 4. The
// order has to match what the loader reads, because the tests compare whole files.
void put_record(Bytes &b, int32_t x, int32_t y, int16_t type, uint8_t r0, uint8_t r1, int32_t empty)
{
    put32(b, x);
    put32(b, y);
    // The cast keeps the low byte and the next line adds the high one. A type of -300 is 0xFED4 in
    // 16 bits, so 0xD4 comes before 0xFE.
    b.push_back(static_cast<uint8_t>(type));
    b.push_back(static_cast<uint8_t>(static_cast<uint16_t>(type) >> 8));
    b.push_back(r0);
    b.push_back(r1);
    put32(b, empty);
}

// A file of the given width and columns; slots not given are empty (-1).
Bytes map_bytes(int32_t width, const Bytes &columns, const std::vector<Bytes> &records = {})
{
    Bytes b;
    // The width is written as given and not taken from columns.size(), so a caller who wants a
    // well-formed file must pass as many column bytes as the width says.
    put32(b, width);
    b.insert(b.end(), columns.begin(), columns.end());
    for (const Bytes &r : records)
        b.insert(b.end(), r.begin(), r.end());
    // Padding to MAX_POWERUPS keeps the slot table at a fixed 800 bytes, which makes a well-formed
    // file 804 bytes plus one per column.
    for (size_t i = records.size(); i < MAX_POWERUPS; i++)
        put_record(b, -1, -1, -1, 0, 0, -1);
    return b;
}

Bytes record(int32_t x, int32_t y, int16_t type, uint8_t r0, uint8_t r1, int32_t empty)
{
    Bytes b;
    put_record(b, x, y, type, r0, r1, empty);
    return b;
}

void write_file(const std::string &path, const Bytes &bytes)
{
    // Binary mode keeps a 0x0A byte from being translated on some systems. The stream closes when
    // the function returns, so the data is on file before a test loads it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, which then fails the size or content
    // check of the caller.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MapFile, LoadsColumnsAndSlotsAndSavesBackByteForByte)
{
    // Slot 0 is empty with a 5 (not -1); slot 1 holds a power-up with odd reserved bytes.
    Bytes file =
        map_bytes(3, {0x80, 0xC0, 0xFF},
                  {record(1, 2, 0, 0, 0, 5), record(2, 3, 1, 0xAB, 0xCD, 0), record(7, -4, -300, 1, 2, -1)});
    // 4 bytes of width, 3 columns and 50 slots of 16 bytes make 807.
    ASSERT_EQ(file.size(), 807u);
    std::string path = temp_path("in.map");
    write_file(path, file);

    MAP *map = map_load(path.c_str());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->width, 3);
    EXPECT_EQ(map->scroll_column, 0);
    EXPECT_EQ(map->scroll_offset, 0);
    for (int row = 0; row < MAP_ROWS; row++) {
        // Bit n of a column byte is row n. 0x80 is row 7 alone, 0xC0 is rows 6 and 7, and 0xFF is
        // all eight rows.
        EXPECT_EQ(map_tile_solid(map, 0, row) != 0, row == 7) << "row " << row;
        EXPECT_EQ(map_tile_solid(map, 1, row) != 0, row >= 6) << "row " << row;
        EXPECT_NE(map_tile_solid(map, 2, row), 0) << "row " << row;
    }
    const POWERUP &taken = map->powerups[1];
    EXPECT_EQ(taken.x, 2);
    EXPECT_EQ(taken.y, 3);
    EXPECT_EQ(taken.type, 1);
    EXPECT_EQ(taken.reserved[0], 0xAB);
    EXPECT_EQ(taken.reserved[1], 0xCD);
    EXPECT_EQ(taken.empty, 0);
    EXPECT_EQ(map->powerups[2].type, -300);
    EXPECT_EQ(map->powerups[2].y, -4);
    // Slot 0 does lie at (1, 2), but a lookup accepts only slots whose empty field is 0, so any
    // other value hides it.
    EXPECT_EQ(map_powerup(map, 1, 2), -1) << "an empty field of 5 is an empty slot";
    EXPECT_EQ(map_powerup(map, 2, 3), 1);

    std::string out = temp_path("out.map");
    map_save(map, out.c_str());
    // Equality covers the 5 in slot 0 and the odd reserved bytes too, so neither loading nor
    // saving may normalise fields it has no use for.
    EXPECT_EQ(read_file(out), file);
    map_destroy(&map);
    EXPECT_EQ(map, nullptr);
}

TEST(MapFile, WidthIsLittleEndianAndAllEmptySlotsMeanNoPowerups)
{
    std::string path = temp_path("wide.map");
    Bytes columns(100, 0x80);
    write_file(path, map_bytes(100, columns));
    Bytes file = read_file(path);
    // Checks the bytes on file before the loader sees them, so a mistake in put32 cannot cancel
    // out against the same mistake in map_load.
    ASSERT_EQ((Bytes{file[0], file[1], file[2], file[3]}), (Bytes{0x64, 0, 0, 0}));

    MAP *map = map_load(path.c_str());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->width, 100);
    for (int i = 0; i < MAX_POWERUPS; i++)
        EXPECT_NE(map->powerups[i].empty, 0);
    // Empty slots hold -1 in both x and y, so comparing coordinates alone would find slot 0 here.
    // The result of -1 shows that the empty field counts.
    EXPECT_EQ(map_powerup(map, -1, -1), -1);
    map_destroy(&map);
}

TEST(MapFile, CreatedMapOfWidthFourSavesAs808Bytes)
{
    MAP *map = map_create(4);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->width, 4);
    EXPECT_EQ(map->scroll_column, 0);
    EXPECT_EQ(map->scroll_offset, 0);
    std::string path = temp_path("created.map");
    map_save(map, path.c_str());
    map_destroy(&map);

    Bytes file = read_file(path);
    ASSERT_EQ(file.size(), 808u);
    EXPECT_EQ(file, map_bytes(4, {0, 0, 0, 0})); // x, y, type, empty all -1, reserved 0
}

struct MalformedCase {
    const char *name;
    Bytes bytes;
    const char *says; // part of the message
};

TEST(MapFile, MalformedFilesAreRejectedWithOneLine)
{
    Bytes good = map_bytes(3, {0x80, 0x80, 0x80});
    Bytes short_one(good.begin(), good.end() - 1);
    Bytes long_one = good;
    long_one.push_back(0);
    Bytes negative = good;
    // Only the width changes, to -1; the file keeps its 807 bytes.
    negative[0] = negative[1] = negative[2] = negative[3] = 0xFF;
    // Each case breaks one rule. width_huge is one above the limit but has all its columns and
    // slots, so its length cannot be the reason for refusal. width_absurd is just a header, so the
    // width must be judged before the length.
    const MalformedCase cases[] = {
        {"empty", {}, "too short"},
        {"two_bytes", {3, 0}, "too short"},
        {"width_zero", map_bytes(0, {}), "width 0"},
        {"width_negative", negative, "width -1"},
        {"width_huge", map_bytes(100001, Bytes(100001, 0)), "width 100001"},
        {"width_absurd", {0xFF, 0xFF, 0xFF, 0x7F}, "width 2147483647"},
        {"short_by_one", short_one, "806 bytes long; width 3 needs exactly 807"},
        {"long_by_one", long_one, "808 bytes long; width 3 needs exactly 807"},
        {"header_only", {3, 0, 0, 0}, "4 bytes long"},
    };
    for (const MalformedCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = temp_path(c.name);
        write_file(path, c.bytes);
        testing::internal::CaptureStderr();
        MAP *map = map_load(path.c_str());
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(map, nullptr);
        EXPECT_NE(message.find("'" + path + "'"), std::string::npos) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        // The first newline must also be the last character. An empty message would pass this
        // line, because npos equals size() - 1 for size 0, but the two searches above already fail
        // on it.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
        // The expected pointer here is null, so the loop also needs map_destroy to accept that.
        map_destroy(&map);
    }

    // A directory opens for reading on some systems but is no map.
    std::string directory = testing::TempDir();
    // The refusal may come from opening or from reading, depending on the system, so only the path
    // and the single line are checked, not the wording.
    testing::internal::CaptureStderr();
    EXPECT_EQ(map_load(directory.c_str()), nullptr);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("'" + directory + "'"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

TEST(MapFile, WidestAcceptedMapLoads)
{
    std::string path = temp_path("widest.map");
    // 100000 is the largest width accepted; 100001 is refused in the malformed cases.
    write_file(path, map_bytes(100000, Bytes(100000, 0xFF)));
    MAP *map = map_load(path.c_str());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->width, 100000);
    EXPECT_EQ(map_ground_number(map, 99999), -1);
    map_destroy(&map);
}

TEST(MapFile, MissingFileAndUnwritablePathKeepTheirMessages)
{
    std::string missing = temp_path("no_such.map");
    // Process ids are reused, so a file left by an earlier run could bear this name.
    std::remove(missing.c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(map_load(missing.c_str()), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Couldn't open '" + missing + "'\n");

    MAP *map = map_create(2);
    // The slash makes the last part of the prefix a directory that does not exist, so opening the
    // file for writing fails.
    std::string unwritable = temp_path("no_such_dir/out.map");
    testing::internal::CaptureStderr();
    map_save(map, unwritable.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Couldn't write to '" + unwritable + "'\n");
    map_destroy(&map);
}

} // namespace
