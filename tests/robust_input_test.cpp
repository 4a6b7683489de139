// Bad input of every kind the game reads besides data.dat: missing,
// truncated and garbage maps for each level, missing and garbage modules,
// and the map cases the fuzzer found. Each gives its clear lines on stderr
// and no crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "datacheck.h"
#include "map.h"
#include "flow.h"
#include "music.h"

namespace
{

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes read_bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const fs::path &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Seeded noise (xorshift32): the same garbage on every run.
Bytes noise(size_t size, uint32_t seed)
{
    Bytes bytes(size);
    uint32_t s = seed ? seed : 1;
    for (uint8_t &b : bytes) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        b = static_cast<uint8_t>(s);
    }
    return bytes;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A run folder of its own with the game's music beside a maps/ folder that
// each case fills; the test works inside it and leaves it afterwards.
class BadInput : public AllegroTest {
protected:
    void SetUp() override
    {
        AllegroTest::SetUp();
        music_init();
        game_dir = fs::current_path();
        folder = fs::path(testing::TempDir()) /
                 ("snow_robust_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "maps");
        fs::create_directories(folder / "music");
        fs::current_path(folder);
    }

    void TearDown() override
    {
        music_stop();
        get_map(0); // releases the last map get_map loaded
        fs::current_path(game_dir);
        fs::remove_all(folder);
    }

    std::string game_file(const std::string &relative) const { return (game_dir / relative).string(); }

    fs::path game_dir;
    fs::path folder;
};

struct MAP_CASE {
    const char *name;
    Bytes (*make)(const Bytes &real, int level); // null: no file at all
};

const MAP_CASE bad_maps[] = {
    {"missing", nullptr},
    {"zero-length", [](const Bytes &, int) { return Bytes(); }},
    {"width only", [](const Bytes &real, int) { return Bytes(real.begin(), real.begin() + 4); }},
    {"cut in half", [](const Bytes &real, int) { return Bytes(real.begin(), real.begin() + real.size() / 2); }},
    {"one byte short", [](const Bytes &real, int) { return Bytes(real.begin(), real.end() - 1); }},
    {"one byte too many",
     [](const Bytes &real, int) {
         Bytes b = real;
         b.push_back(0);
         return b;
     }},
    {"garbage", [](const Bytes &real, int level) { return noise(real.size(), 77u + level); }},
    {"negative width",
     [](const Bytes &real, int) {
         Bytes b = real;
         b[3] = 0xFF;
         return b;
     }},
    {"huge width",
     [](const Bytes &real, int) {
         Bytes b = real;
         b[0] = b[1] = b[2] = 0xFF;
         b[3] = 0x7F;
         return b;
     }},
};

TEST_F(BadInput, BrokenMapOfEveryLevelIsRefusedWithTwoClearLines)
{
    for (const char *module : {"music/breeze.xm", "music/terror.xm"})
        fs::create_symlink(game_file(module), folder / module);
    for (int level = 1; level <= 5; level++) {
        std::string name = "maps/level" + std::to_string(level) + ".map";
        Bytes real = read_bytes(game_file(name));
        ASSERT_GT(real.size(), 804u) << "the built " << name;
        for (const MAP_CASE &c : bad_maps) {
            SCOPED_TRACE(name + ", " + c.name);
            fs::remove(folder / name);
            if (c.make)
                write_bytes(folder / name, c.make(real, level));
            testing::internal::CaptureStderr();
            MAP *map = get_map(level);
            std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStderr());
            EXPECT_EQ(nullptr, map);
            ASSERT_EQ(2u, lines.size()) << "the reader's line and get_map's:\n"
                                        << testing::PrintToString(lines);
            EXPECT_EQ(0u, lines[0].find("ERROR: ")) << lines[0];
            EXPECT_NE(std::string::npos, lines[0].find("'" + name + "'")) << lines[0];
            EXPECT_EQ("ERROR! No map for level " + std::to_string(level) + "!", lines[1]);
        }
    }
}

TEST_F(BadInput, WellFormedMapOfEveryLevelStillLoadsHere)
{
    // The other side of the table above: the built maps themselves load
    // from this folder, and silently.
    for (int level = 1; level <= 5; level++) {
        std::string name = "maps/level" + std::to_string(level) + ".map";
        fs::copy_file(game_file(name), folder / name);
        testing::internal::CaptureStderr();
        MAP *map = map_load(name.c_str());
        EXPECT_EQ("", testing::internal::GetCapturedStderr()) << name;
        ASSERT_NE(nullptr, map) << name;
        map_destroy(&map);
    }
}

// The fuzzer's finding: a power-up slot with a column or row far off the
// map made map_display compute its position with a signed overflow, which
// on this machine wraps onto the screen. Such a power-up lies off the map
// and must never show.
TEST_F(BadInput, PowerUpFarOffTheMapIsNeverDrawn)
{
    fs::current_path(game_dir);
    struct {
        int32_t x, y;
    } far_off[] = {
        {-2147483646, 3},       // x * 30 wraps to 60
        {2, -2147483645},       // y * 30 wraps to 90
        {1610612739, 2},        // the fuzzer's own input
        {2147483647, 2147483647},
    };
    for (const auto &slot : far_off) {
        SCOPED_TRACE(std::to_string(slot.x) + ", " + std::to_string(slot.y));
        MAP *map = map_create(20); // no solid cell: only the power-up could draw
        ASSERT_NE(nullptr, map);
        map->powerups[0] = POWERUP{slot.x, slot.y, 1, {0, 0}, 0};
        clear_to_color(buffer, 0);
        map_display(map);
        int drawn = 0;
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                drawn += getpixel(buffer, x, y) != 0;
        EXPECT_EQ(0, drawn) << "pixels of a power-up that lies off the map";
        map_destroy(&map);
    }
}

// Cut or garbled copies of the built data.dat. The library's loader reads
// past the end of such a file and then calls a loader that does not exist
// (a crash, found by the end-to-end run on a half data.dat); start-up checks
// the file's outline first. Object 0 of the built file has properties
// before its chunk only when names are kept, so the cases find its type by
// walking past them.
TEST_F(BadInput, DatafileCutOrGarbledIsRefusedBeforeLoading)
{
    Bytes real = read_bytes(game_file("data.dat"));
    ASSERT_GT(real.size(), 1000u);
    auto long_at = [&](size_t pos) {
        return int32_t(uint32_t(real[pos]) << 24 | uint32_t(real[pos + 1]) << 16 |
                       uint32_t(real[pos + 2]) << 8 | real[pos + 3]);
    };
    size_t type_at = 12; // object 0's type, after its properties
    while (long_at(type_at) == DAT_PROPERTY)
        type_at += 12 + long_at(type_at + 8);
    auto with_long = [](Bytes b, size_t pos, uint32_t v) {
        for (int i = 0; i < 4; i++)
            b[pos + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
        return b;
    };
    const size_t n = real.size();
    // Where object i's chunk data starts, past its type and two lengths.
    auto chunk_at = [&](int object) {
        size_t at = 12;
        for (int i = 0;; i++) {
            while (long_at(at) == DAT_PROPERTY)
                at += 12 + long_at(at + 8);
            if (i == object)
                return at + 12;
            at += 12 + long_at(at + 4);
        }
    };
    auto with_word = [](Bytes b, size_t pos, uint16_t v) {
        b[pos] = static_cast<uint8_t>(v >> 8);
        b[pos + 1] = static_cast<uint8_t>(v);
        return b;
    };
    // Object i's chunk emptied: both lengths 0 and its bytes gone.
    auto with_empty_chunk = [&](Bytes b, int object) {
        size_t data = chunk_at(object);
        size_t length = long_at(data - 8);
        b.erase(b.begin() + data, b.begin() + data + length);
        for (size_t pos : {data - 8, data - 4})
            b = with_long(b, pos, 0);
        return b;
    };
    // A property of the given type (4 bytes of text) before object 0's own.
    auto with_property_before_object_0 = [&](uint32_t type) {
        Bytes property = {'p', 'r', 'o', 'p', 0, 0, 0, 0, 0, 0, 0, 4, 't', 'e', 'x', 't'};
        property = with_long(property, 4, type);
        Bytes b = real;
        b.insert(b.begin() + 12, property.begin(), property.end());
        return b;
    };
    struct {
        const char *name;
        Bytes bytes;
        bool whole;
    } cases[] = {
        {"the built file", real, true},
        {"trailing bytes after the last object",
         [&] {
             Bytes b = real;
             b.push_back(7);
             return b;
         }(),
         true},
        {"zero-length", Bytes(), false},
        {"magic only", Bytes(real.begin(), real.begin() + 8), false},
        {"cut inside the count", Bytes(real.begin(), real.begin() + 11), false},
        {"count and nothing more", Bytes(real.begin(), real.begin() + 12), false},
        {"cut inside object 0's header", Bytes(real.begin(), real.begin() + type_at + 6), false},
        {"cut in half", Bytes(real.begin(), real.begin() + n / 2), false},
        {"one byte short", Bytes(real.begin(), real.end() - 1), false},
        {"garbage after the count",
         [&] {
             Bytes b(real.begin(), real.begin() + 12);
             Bytes g = noise(100000, 2);
             b.insert(b.end(), g.begin(), g.end());
             return b;
         }(),
         false},
        {"one object more than there are", with_long(real, 8, long_at(8) + 1), false},
        {"negative count", with_long(real, 8, 0x80000000u), false},
        {"object 0 typed as the end marker", with_long(real, type_at, uint32_t(DAT_END)), false},
        {"object 0 a nested datafile", with_long(real, type_at, uint32_t(DAT_FILE)), false},
        {"object 0's chunk longer than the file", with_long(real, type_at + 4, 0x7FFFFFF0u), false},
        // What the fuzzer found: objects the library's loader fails on,
        // which makes it free one buffer twice (or ask for all memory).
        {"a picture of a depth the library cannot load", with_word(real, chunk_at(1), 7), false},
        {"a picture whose chunk is empty", with_empty_chunk(real, 1), false},
        {"a picture taller than its chunk", with_word(real, chunk_at(1) + 4, 0x7FFF), false},
        {"a sound of negative length", with_long(real, chunk_at(SND_DEATH) + 4, 0xFFFFFFFFu), false},
        {"a sound longer than its chunk", with_long(real, chunk_at(SND_DEATH) + 4, 0x7FFFFFFFu), false},
        {"a font of the old fixed kind", with_word(real, chunk_at(FONT_MAIN), 8), false},
        {"a font of no glyph ranges", with_word(real, chunk_at(FONT_MAIN) + 2, 0), false},
        {"a font whose glyphs run past its chunk", with_long(real, chunk_at(FONT_MAIN) + 9, 0x00FFFFFFu),
         false},
        {"a property typed as the end marker", with_property_before_object_0(uint32_t(DAT_END)), false},
        {"a chunk stored compressed", with_long(real, type_at + 8, uint32_t(-long_at(type_at + 8))), false},
        {"the whole file stored compressed", with_long(real, 0, uint32_t(F_PACK_MAGIC)), false},
        {"a property of a kind the loader keeps", with_property_before_object_0(uint32_t(DAT_NAME)), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = folder / "data.dat";
        write_bytes(path, c.bytes);
        EXPECT_EQ(c.whole, datacheck_well_formed(path.c_str()) != 0);
        if (c.whole) {
            // What the check lets through, the library loads whole.
            DATAFILE *loaded = load_datafile(path.c_str());
            ASSERT_NE(nullptr, loaded);
            EXPECT_TRUE(assets_match_catalogue(loaded));
            unload_datafile(loaded);
        }
    }
    EXPECT_FALSE(datacheck_well_formed((folder / "no-such.dat").c_str()));
}

// The start-up's background load gives the same verdicts as the check and
// the library's load one after the other, and hands over a whole datafile.
TEST_F(BadInput, DatafileLoadedInTheBackgroundIsHandedOverOrRefused)
{
    Bytes real = read_bytes(game_file("data.dat"));
    const int layout[3] = {_rgb_r_shift_16, _rgb_g_shift_16, _rgb_b_shift_16};
    struct {
        const char *name;
        bool create;
        Bytes bytes;
        int status;
    } cases[] = {
        {"the built file", true, real, ASSET_LOAD_OK},
        {"one byte short", true, Bytes(real.begin(), real.end() - 1), ASSET_LOAD_MALFORMED},
        {"garbage", true, noise(real.size(), 5), ASSET_LOAD_MALFORMED},
        {"missing", false, {}, ASSET_LOAD_MALFORMED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fs::path path = folder / "background.dat";
        fs::remove(path);
        if (c.create)
            write_bytes(path, c.bytes);
        assets_load_start(path.c_str());
        DATAFILE *loaded = reinterpret_cast<DATAFILE *>(1);
        EXPECT_EQ(c.status, assets_load_finish(&loaded));
        EXPECT_EQ(c.status == ASSET_LOAD_OK, loaded != nullptr);
        if (loaded) {
            EXPECT_TRUE(assets_match_catalogue(loaded));
            unload_datafile(loaded);
        }
    }
    // The load starts in the display's usual layout; the test's own goes back.
    _rgb_r_shift_16 = layout[0];
    _rgb_g_shift_16 = layout[1];
    _rgb_b_shift_16 = layout[2];
}

// The game's own six modules, spoilt in every way a download or a disk
// can spoil them. Each either plays (and streams without harm) or is
// refused with its one line; none ends or freezes the game.
TEST_F(BadInput, SpoiltModulesAreRefusedOrPlayButNeverCrash)
{
    const char *modules[] = {"music/dolocron.xm", "music/monster.it", "music/intro.xm",
                             "music/breeze.xm",   "music/terror.xm",  "music/battle.xm"};
    struct {
        const char *name;
        bool must_refuse;
        Bytes (*make)(const Bytes &real);
    } spoilt[] = {
        {"missing", true, nullptr},
        {"zero-length", true, [](const Bytes &) { return Bytes(); }},
        {"first 64 bytes", true, [](const Bytes &real) { return Bytes(real.begin(), real.begin() + 64); }},
        {"garbage", true, [](const Bytes &real) { return noise(real.size(), 4242); }},
        {"cut in half", false,
         [](const Bytes &real) { return Bytes(real.begin(), real.begin() + real.size() / 2); }},
        {"body overwritten", false,
         [](const Bytes &real) {
             Bytes b = real;
             Bytes n = noise(b.size(), 99);
             for (size_t i = 400; i < b.size(); i += 7)
                 b[i] = n[i];
             return b;
         }},
    };
    for (const char *module : modules) {
        Bytes real = read_bytes(game_file(module));
        ASSERT_GT(real.size(), 1000u) << "the built " << module;
        for (const auto &c : spoilt) {
            SCOPED_TRACE(std::string(module) + ", " + c.name);
            fs::remove(folder / module);
            if (c.make)
                write_bytes(folder / module, c.make(real));
            testing::internal::CaptureStderr();
            int result = music_play(module);
            std::string message = testing::internal::GetCapturedStderr();
            if (c.must_refuse) {
                EXPECT_EQ(-1, result);
            }
            if (result == -1) {
                EXPECT_EQ("Failed to load " + std::string(module) + "!\n", message);
                EXPECT_EQ(-1, music_position()) << "nothing plays";
            } else {
                EXPECT_EQ("", message);
                for (int i = 0; i < 20; i++)
                    music_buffer_refill();
            }
            music_stop();
        }
    }
}

} // namespace
