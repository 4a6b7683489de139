// Demos: the command line that asks for them, the demo file (written and
// read back, and refused line by line when it is malformed), and the
// levels' proofs as the runnable folder holds them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "demo.h"
#include "levels.h"
#include "options.h"
#include "sim.h"

namespace
{

// ---- The command line ----

struct OptionsCase {
    std::vector<const char *> words; // after the program's name
    const char *error;               // a part of the one-line error, or null when accepted
};

// Puts a program name in front of the case's words, as main would receive them, because
// options_parse is given the count and array in argv's form. The array has no closing null
// pointer, so the count passed along is its only end mark.
bool parse(const OptionsCase &c, OPTIONS *options, std::string *error)
{
    // The casts only satisfy the char ** parameter. The words are string literals, which may not
    // be written to, but they live as long as the program, so text found in OPTIONS after this
    // vector is gone is still valid.
    std::vector<char *> argv{const_cast<char *>("snowgame")};
    for (const char *word : c.words)
        argv.push_back(const_cast<char *>(word));
    return options_parse(static_cast<int>(argv.size()), argv.data(), options, error);
}

TEST(DemoOptions, RefusesWhatIsWrongInOneLineNamingTheOption)
{
    // -record and -record-over fill one slot, as do -playdemo and -timedemo, so giving both is
    // reported as a repeat under the second one's name. An empty word after -warp counts as no
    // word. With -levels present the refusal of -playdemo is worded differently, since that pair
    // alone is allowed.
    const OptionsCase cases[] = {
        {{"-warp"}, "-warp needs a level number"},
        {{"-warp", "0"}, "-warp: '0' is not a level number (1 to 5)"},
        {{"-warp", "6"}, "-warp: '6'"},
        {{"-warp", "2x"}, "-warp: '2x'"},
        {{"-warp", ""}, "-warp needs a level number"},
        {{"-warp", "1", "-warp", "2"}, "-warp: given twice"},
        {{"-record"}, "-record needs a file name"},
        {{"-record", "a.dem", "-record-over", "b.dem"}, "-record-over: given twice"},
        {{"-playdemo", "a.dem", "-timedemo", "a.dem"}, "-timedemo: given twice"},
        {{"-playdemo", "a.dem", "-record", "b.dem"}, "-playdemo goes with no other option"},
        {{"-timedemo", "a.dem", "-warp", "3"}, "-timedemo goes with no other option"},
        {{"-playdemo", "a.dem", "-map", "m.map"}, "-playdemo goes with no other option"},
        {{"-levels"}, "-levels needs a folder"},
        {{"-playdemo", "a.dem", "-levels", "p", "-warp", "2"},
         "-playdemo goes with no other option but -levels"},
        {{"-help"}, "unknown option '-help'"},
        {{"level1"}, "unknown option 'level1'"},
    };
    // Options and error are new for each case, so neither a setting nor a message from an earlier
    // case can make a later one pass.
    for (const OptionsCase &c : cases) {
        OPTIONS options;
        std::string error;
        EXPECT_FALSE(parse(c, &options, &error)) << c.error;
        // The case holds only a part of the message, so it may stand anywhere in the text; the
        // next check holds the whole message to one line.
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(DemoOptions, ReadsEachOptionAndTheLevelAGameStartsAt)
{
    // One OPTIONS serves all the parses below, so options_parse has to start from its defaults on
    // each call. For instance, the -warp 9 of the second parse must be gone in the third, where
    // options_level gives 1, and timed must fall back to false after -timedemo.
    OPTIONS o;
    std::string error;
    // No words leave argv with just the program's name. The null error of the case is never read,
    // as parse uses only the words.
    ASSERT_TRUE(parse({{}, nullptr}, &o, &error));
    EXPECT_EQ(options_level(o), 0) << "no option: the title screens";
    EXPECT_FALSE(o.record || o.demo || o.map || o.warp);

    // Without -levels a -warp of 6 is refused while parsing; with it the number is only stored,
    // and options_check_warp judges it later against the levels then in use. No pack is read in
    // this test, so the range is still 1 to 5 and 9 fails.
    ASSERT_TRUE(parse({{"-levels", "pack", "-warp", "9"}, nullptr}, &o, &error))
        << "a pack's levels are counted once it is read: " << error;
    EXPECT_STREQ(o.levels, "pack");
    EXPECT_FALSE(options_check_warp(o, &error));
    EXPECT_EQ(error, "-warp: '9' is not a level number (1 to 5)");

    ASSERT_TRUE(parse({{"-map", "m.map", "-record", "r.dem"}, nullptr}, &o, &error)) << error;
    EXPECT_STREQ(o.map, "m.map");
    EXPECT_STREQ(o.record, "r.dem");
    EXPECT_FALSE(o.record_over);
    EXPECT_EQ(options_level(o), 1) << "-map alone plays in level 1's place";

    ASSERT_TRUE(parse({{"-record-over", "r.dem", "-warp", "4", "-map", "m.map"}, nullptr}, &o, &error))
        << error;
    EXPECT_TRUE(o.record_over);
    // A -warp given along with -map decides the level whose place the map takes: 4 here, against 1
    // in the parse before, which had no -warp.
    EXPECT_EQ(options_level(o), 4);

    ASSERT_TRUE(parse({{"-timedemo", "t.dem"}, nullptr}, &o, &error)) << error;
    EXPECT_STREQ(o.demo, "t.dem");
    EXPECT_TRUE(o.timed);
    ASSERT_TRUE(parse({{"-playdemo", "p.dem"}, nullptr}, &o, &error)) << error;
    EXPECT_FALSE(o.timed);

    // Recording accepts -levels beside it, while playing a demo accepts nothing else but -levels.
    ASSERT_TRUE(parse({{"-levels", "pack", "-record", "r.dem"}, nullptr}, &o, &error))
        << "a demo names the pack it records: " << error;
    ASSERT_TRUE(parse({{"-playdemo", "p.dem", "-levels", "pack"}, nullptr}, &o, &error))
        << "a pack's demo plays with its pack: " << error;
}

// ---- The demo file ----

class DemoFile : public ::testing::Test
{
  protected:
    // Each test its own file: CTest runs the tests side by side.
    std::string path = testing::TempDir() + "snow_demo_" + std::to_string(getpid()) + "_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + ".dem";

    // The result of remove is ignored, since a test that wrote no file has nothing to delete.
    void TearDown() override { remove(path.c_str()); }

    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before a reader opens the path. Binary mode keeps bytes such as "\r\n" exactly as the case
    // spells them.
    void write_text(const std::string &text) { std::ofstream(path, std::ios::binary) << text; }

    // The error of reading text; empty when it was accepted.
    std::string read_error(const std::string &text)
    {
        // Each call overwrites the test's file, so cases can follow one another on a single path.
        write_text(text);
        DEMO demo;
        std::string error;
        return demofile_read(path.c_str(), &demo, &error) ? std::string() : error;
    }
};

// Starts with a space and ends the line, so that it can be put straight after "hash" and a tick
// number. Five values of eight hex digits are what the reader asks for.
const char *const HASH0 = " 00000000 11111111 22222222 33333333 44444444\n";

std::string good_demo(void)
{
    // The counts have to agree: 3 + 1 + 2 = 6 ticks in the first attempt, so its last hash is at
    // tick 6. The second attempt has no ticks and still needs a hash, at tick 0. The end line
    // gives the sum over both attempts, 6 + 0 = 6. A '-' stands for a tick with no button held.
    return std::string("; a comment\nsnowdemo 1\nseed 42\nattempt 2\n3 R\n1 LRSE\n2 -\nhash 6") + HASH0 +
           "attempt 2\nhash 0" + HASH0 + "end 6\n";
}

TEST_F(DemoFile, WrittenAndReadBackTheSame)
{
    DEMO demo;
    // Larger than a signed 32-bit number can hold, so a seed passed through an int on the way
    // would not come back the same.
    demo.seed = 4000000000u;
    demo.map_level = 3;
    demo.map_path = "my maps/steep.map";
    // Both attempts are at level 3 because map_level is 3: the reader refuses an attempt at
    // another level than the one the map replaces.
    for (int level : {3, 3}) {
        DEMO_ATTEMPT a;
        a.level = level;
        // Makes runs of 7 equal ticks that go through the button values 0 to 15 and start again,
        // ending with a short run: t = 126 to 129 gives 18 % 16 = 2, four times. This exercises
        // the file's counted lines with runs of different lengths.
        for (int t = 0; t < 130; t++)
            a.ticks.push_back(static_cast<uint8_t>((t / 7) % 16));
        // Hash ticks must rise, and the last must equal the attempt's length, 130, or reading back
        // would fail.
        for (int tick : {60, 120, 130}) {
            STATE_HASH h;
            h.tick = tick;
            // The product wraps modulo 2^32, and an odd factor keeps different sums different
            // there. The parts of one hash therefore differ from each other, and parts swapped in
            // the file would show up.
            for (int p = 0; p < HASH_PARTS; p++)
                h.part[p] = 0x9e3779b9u * (tick + p);
            a.hashes.push_back(h);
        }
        demo.attempts.push_back(a);
    }
    std::string error;
    // The comment holds a line break, so reading the file back also shows that its second line
    // isn't taken for a line of the demo.
    ASSERT_TRUE(demofile_write(path.c_str(), demo, "two lines\nof comment", &error)) << error;
    DEMO back;
    ASSERT_TRUE(demofile_read(path.c_str(), &back, &error)) << error;
    EXPECT_EQ(back.seed, demo.seed);
    EXPECT_EQ(back.map_level, 3);
    EXPECT_EQ(back.map_path, demo.map_path);
    ASSERT_EQ(back.attempts.size(), 2u);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(back.attempts[i].ticks, demo.attempts[i].ticks);
        ASSERT_EQ(back.attempts[i].hashes.size(), 3u);
        EXPECT_EQ(back.attempts[i].hashes[2].tick, 130);
        // An empty string means that the two hashes agree in their parts; otherwise the text
        // describes the difference, which makes it a useful failure message.
        EXPECT_EQ(statehash_difference(back.attempts[i].hashes[1], demo.attempts[i].hashes[1]), "");
    }
}

// The assists a demo was played with come back from its "assists" line; a
// demo with none writes no such line, so older demos read as they were.
TEST_F(DemoFile, CarriesItsAssistsAndReadsOldDemosAsUnassisted)
{
    DEMO demo;
    // The smallest attempt the reader takes: no ticks, with one default hash for its last tick, 0.
    demo.attempts.emplace_back();
    demo.attempts.back().level = 4;
    demo.attempts.back().hashes.emplace_back();
    std::string error;
    ASSERT_TRUE(demofile_write(path.c_str(), demo, "", &error)) << error;
    std::ifstream plain(path);
    std::string text((std::istreambuf_iterator<char>(plain)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("assists"), std::string::npos) << "no assist, no line";

    // The first three cases each turn on a single assist, with speed 100 and the two flags at 0 as
    // the unassisted values, so demofile_assisted has to notice each one by itself. The last case
    // combines them; 50 is the lowest speed the file format allows.
    const DEMO_ASSISTS cases[] = {{50, 0, 0}, {100, 1, 0}, {100, 0, 1}, {70, 1, 1}};
    for (const DEMO_ASSISTS &a : cases) {
        demo.assists = a;
        ASSERT_TRUE(demofile_write(path.c_str(), demo, "", &error)) << error;
        DEMO back;
        ASSERT_TRUE(demofile_read(path.c_str(), &back, &error)) << error;
        EXPECT_EQ(back.assists.game_speed, a.game_speed);
        EXPECT_EQ(back.assists.endless_lives, a.endless_lives);
        EXPECT_EQ(back.assists.no_shake, a.no_shake);
        EXPECT_TRUE(demofile_assisted(back.assists));
    }
    // Uses a demo from the runnable folder, which has no assists line, so the unassisted values
    // must come from the defaults: speed 100, not 0.
    DEMO old;
    ASSERT_TRUE(demofile_read(snow_game_path("demos/level4.dem").c_str(), &old, &error)) << error;
    EXPECT_FALSE(demofile_assisted(old.assists)) << "a demo from before the assists";
    EXPECT_EQ(old.assists.game_speed, 100);
}

// A demo names its logic version and its levels; one that names neither
// (an older demo) reads and plays as it is; one from another logic or other
// levels is refused in one line naming both values.
TEST_F(DemoFile, NamesItsGameAndIsRefusedByAnother)
{
    std::string error;
    DEMO demo;
    demo.logic_version = STATE_LOGIC_VERSION;
    // The fields are whether the levels are named at all, their hash and their name.
    demo.levels = {true, statehash_levels(), statehash_levels_name()};
    demo.attempts.emplace_back();
    demo.attempts.back().level = 2;
    demo.attempts.back().hashes.emplace_back();
    ASSERT_TRUE(demofile_write(path.c_str(), demo, "", &error)) << error;
    DEMO back;
    ASSERT_TRUE(demofile_read(path.c_str(), &back, &error)) << error;
    EXPECT_EQ(back.logic_version, STATE_LOGIC_VERSION);
    EXPECT_TRUE(back.levels.known);
    EXPECT_EQ(back.levels.hash, demo.levels.hash);
    EXPECT_EQ(back.levels.name, "Tilko's Revenge");
    EXPECT_TRUE(demo_belongs(back, "d.dem", &error)) << error;

    // Read into the same DEMO as before, so the reader has to clear the version and levels left
    // there; 0 and not known stand for lines that are absent.
    write_text(good_demo());
    ASSERT_TRUE(demofile_read(path.c_str(), &back, &error)) << error;
    EXPECT_EQ(back.logic_version, 0);
    EXPECT_FALSE(back.levels.known);
    EXPECT_TRUE(demo_belongs(back, "d.dem", &error)) << "an older demo is checked by its hashes alone";

    // Writes a hash as the messages do, with eight lower-case digits and leading zeros: 0x2a
    // becomes "0000002a".
    auto hex = [](uint32_t hash) {
        char text[16];
        snprintf(text, sizeof text, "%08x", static_cast<unsigned int>(hash));
        return std::string(text);
    };
    const std::string own = hex(demo.levels.hash);
    const std::string these = ", these are 'Tilko's Revenge' " + own;
    // Each case isolates one reason. The first differs only in logic version. The second names no
    // version, which is no reason to refuse, and has the right name but one hash bit changed, so
    // the hash decides. The third differs in name as well. The last has matching levels but an
    // attempt at level 7, which this table of 5 doesn't have.
    struct Case {
        int logic;
        DEMO_LEVELS levels;
        int level; // of its attempt
        std::string line;
    } cases[] = {
        {STATE_LOGIC_VERSION + 1, demo.levels, 1,
         "d.dem: logic version " + std::to_string(STATE_LOGIC_VERSION + 1) + ", this game is " +
             std::to_string(STATE_LOGIC_VERSION)},
        {0,
         {true, demo.levels.hash ^ 1, "Tilko's Revenge"},
         1,
         "d.dem: recorded on levels 'Tilko's Revenge' " + hex(demo.levels.hash ^ 1) + these},
        {STATE_LOGIC_VERSION,
         {true, demo.levels.hash ^ 2, "Deep Caves"},
         1,
         "d.dem: recorded on levels 'Deep Caves' " + hex(demo.levels.hash ^ 2) + these},
        {STATE_LOGIC_VERSION,
         {true, demo.levels.hash, "Tilko's Revenge"},
         7,
         "d.dem: recorded on levels 'Tilko's Revenge' " + own + these},
    };
    for (const Case &c : cases) {
        DEMO other = demo;
        other.logic_version = c.logic;
        other.levels = c.levels;
        other.attempts.back().level = c.level;
        // Cleared so that a message left from the case before can't satisfy the comparison.
        error.clear();
        EXPECT_FALSE(demo_belongs(other, "d.dem", &error));
        EXPECT_EQ(error, c.line);
    }
}

// The levels' hash takes in every row's columns and the bytes of its map:
// a foe moved or a map replaced changes it, and the same table again gives it back.
TEST(DemoLevels, HashChangesWithAFoeOrAMap)
{
    uint32_t own = statehash_levels();
    // The rows are copied, but their spawns still point to the game's own arrays. The foes of the
    // second row are therefore copied too, and only that copy is changed below.
    std::vector<LEVEL> table(game_levels, game_levels + game_level_count);
    std::vector<LEVEL_SPAWN> spawns(table[1].spawns, table[1].spawns + table[1].spawn_count);
    ASSERT_FALSE(spawns.empty());
    // The table stays in use by reference: the edits below change the hash without another call.
    // It must therefore outlive its use, which ends with the levels_use(nullptr, 0) further down.
    // An equal hash here also shows that the table's own address plays no part in it.
    levels_use(table.data(), game_level_count);
    EXPECT_EQ(statehash_levels(), own);
    spawns[0].column++;
    table[1].spawns = spawns.data();
    EXPECT_NE(statehash_levels(), own) << "a foe moved";
    table[1].spawns = game_levels[1].spawns;
    table[0].map = table[1].map;
    EXPECT_NE(statehash_levels(), own) << "level 1 played on level 2's map";
    // Puts the game's own levels back before the local table is destroyed. The checks since the
    // switch are EXPECT, not ASSERT, so a failure among them can't return early and leave later
    // tests with a dangling table.
    levels_use(nullptr, 0);
    EXPECT_EQ(statehash_levels(), own);
}

// -record takes a map only when its name comes back the same from the demo.
TEST_F(DemoFile, AMapNameFitsExactlyWhenItReadsBackTheSame)
{
    // No expected answer is listed: writing and reading a real demo decides for each name, and
    // demofile_map_name_fits has to predict that result. The names try spaces inside and at either
    // end, control characters and no name at all.
    const char *names[] = {"maps/mine.map", "my maps/steep.map", " lead.map", "trail.map ",
                           "tab\there.map", "line\nbreak.map",   ""};
    for (const char *name : names) {
        DEMO demo;
        demo.map_level = 2;
        demo.map_path = name;
        DEMO_ATTEMPT a;
        a.level = 2;
        // Five ticks with a hash at tick 5, at the map's own level, make the rest of the demo
        // valid, so that only the name can spoil the reading.
        a.ticks.assign(5, 0);
        a.hashes.push_back(STATE_HASH());
        a.hashes.back().tick = 5;
        demo.attempts.push_back(a);
        std::string error;
        // Writing has to succeed even for a name that doesn't fit; the loss shows only on reading.
        ASSERT_TRUE(demofile_write(path.c_str(), demo, "", &error)) << error;
        DEMO back;
        // A refused file counts as not the same, and the name is compared only after a successful
        // read.
        bool same = demofile_read(path.c_str(), &back, &error) && back.map_path == name;
        EXPECT_EQ(demofile_map_name_fits(name), same) << "'" << name << "'";
    }
}

TEST_F(DemoFile, AWellFormedDemoIsRead)
{
    EXPECT_EQ(read_error(good_demo()), "");
    std::string crlf;
    // Turns each line end into a carriage return and line feed, so "seed 42\n" grows from 8 to 9
    // characters. The reader must not take the extra character as part of the last word.
    for (char c : good_demo())
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(read_error(crlf), "") << "a demo that went through a Windows editor";
}

TEST_F(DemoFile, RefusesAnythingMalformedNamingTheLine)
{
    struct Case {
        std::string text;
        int line;          // the line named, 0 for the file alone
        const char *error; // a part of the message
    };
    const std::string head = "snowdemo 1\nseed 1\nattempt 1\n";
    // The large numbers are chosen to look valid if cut to fewer bits: 4294967297 is 2^32 + 1 and
    // would become level 1, 65537 is 2^16 + 1, 4294967346 would become speed 50, and 4294967301
    // would become the matching tick 5. The limit on ticks holds for the sum: each 2000000 is
    // below 2160000, but the second line brings the attempt to 4000000 and is the one named.
    const Case cases[] = {
        {"", 0, "empty, not a demo"},
        {"\x89PNG\r\n\x1a\n", 1, "not a demo of this game"},
        {"snowdemo 3\n", 1, "its first line must be 'snowdemo 2', or 'snowdemo 1'"},
        {"snowdemo 2\nlogic x\n", 2, "not 'logic <version>'"},
        {"snowdemo 2\nlogic 1\nlogic 1\n", 3, "a second 'logic'"},
        {"snowdemo 2\nlevels 1234abc Own\n", 2, "not 'levels <8 hex digits> <name>'"},
        {"snowdemo 2\nlevels 1234abcd\n", 2, "not 'levels <8 hex digits> <name>'"},
        {"snowdemo 2\nlevels 00000000 A\nlevels 00000000 A\n", 3, "a second 'levels'"},
        {"snowdemo 2\nseed 1\nmap 1 x.map\nlevels 00000000 A\n", 4, "'levels' after the 'map'"},
        {"snowdemo 2\nlevels 00000000 A\nseed 1\nattempt 33\n", 4, "not 'attempt <level 1 to 32>'"},
        {"snowdemo 1\nattempt 1\n", 2, "an attempt before the 'seed'"},
        {"snowdemo 1\nseed -3\n", 2, "not 'seed <number 0 to 4294967295>' (read '-3')"},
        // Numbers are read whole before their range is checked, and named as written.
        {"snowdemo 1\nseed 4294967296\n", 2, "not 'seed <number 0 to 4294967295>' (read '4294967296')"},
        {"snowdemo 1\nseed 1\nattempt 4294967297\n", 3, "not 'attempt <level 1 to 5>' (read '4294967297')"},
        {"snowdemo 1\nseed 1\nmap 65537 x.map\n", 3, "not 'map <level 1 to 5> <file>' (read '65537')"},
        {"snowdemo 1\nseed 1\nassists game_speed 4294967346\n", 3, "(read '4294967346')"},
        {"snowdemo 2\nlogic 4294967297\n", 2, "not 'logic <version>' (read '4294967297')"},
        {head + "5 R\nhash 4294967301" + HASH0, 5, "not 'hash <tick> <five hashes>' (read '4294967301')"},
        {head + "5 R\nhash 5" + HASH0 + "end 4294967301\n", 6, "not 'end <ticks>' (read '4294967301')"},
        {"snowdemo 1\nseed 1\nseed 2\n", 3, "a second 'seed'"},
        {"snowdemo 1\nseed 1\nattempt 6\n", 3, "not 'attempt <level 1 to 5>'"},
        {"snowdemo 1\nseed 1\n5 R\n", 3, "ticks before the first 'attempt'"},
        {head + "5 Q\n", 4, "not '<count> <buttons>'"},
        {head + "0 R\n", 4, "not '<count> <buttons>'"},
        {head + "99999999999 R\n", 4,
         "not '<count> <buttons>' (a count of 1 to 2160000) (read '99999999999')"},
        {head + "5 R\n", 4, "cut short: no 'end' line"}, // named by its last line
        {head + "5 R\nhash 5 0000000", 5, "not 'hash <tick> <five hashes>'"},
        {head + "5 R\nhash 5" + HASH0 + "5 R\n", 6, "ticks after the attempt's hashes"},
        {head + "5 R\nhash 6" + HASH0, 5, "a hash of tick 6 after only 5 ticks"},
        {head + "5 R\nhash 5" + HASH0 + "hash 5" + HASH0, 6, "hash ticks must rise"},
        {head + "5 R\nhash 4" + HASH0 + "end 5\n", 6, "has no hash of its last tick 5"},
        {head + "5 R\nhash 5" + HASH0 + "end 6\n", 6, "'end 6' but the attempts hold 5 ticks"},
        {head + "5 R\nhash 5" + HASH0 + "end 5\n1 R\n", 7, "more after the 'end' line"},
        {head + "5 R\nhash 5" + HASH0 + "seed 3\n", 6, "'seed' after the first attempt"},
        {"snowdemo 1\nseed 1\nmap 2 x.map\nattempt 1\n", 4,
         "an attempt at level 1 in a demo of the map of level 2"},
        {"snowdemo 1\nseed 1\nend 0\n", 3, "no attempt before the 'end'"},
        {"snowdemo 1\nseed 1\nassists game_speed 40\n", 3, "not 'assists game_speed <50..100>"},
        {"snowdemo 1\nseed 1\nassists endless_lives 1 endless_lives 1\n", 3, "not 'assists"},
        {"snowdemo 1\nseed 1\nassists no_shake\n", 3, "not 'assists"},
        {"snowdemo 1\nseed 1\nassists slow 1\n", 3, "not 'assists"},
        {"snowdemo 1\nseed 1\nassists\nassists\n", 4, "a second 'assists'"},
        {head + "5 R\nhash 5" + HASH0 + "assists no_shake 1\n", 6, "'assists' after the first attempt"},
        {head + "2000000 R\n2000000 R\n", 5, "more than 2160000 ticks"},
    };
    for (const Case &c : cases) {
        std::string error = read_error(c.text);
        std::string where = c.line ? path + ":" + std::to_string(c.line) + ": " : path + ": ";
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(error.rfind(where, 0), 0u) << "expected '" << where << "' first in: " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << "got: " << error;
    }
    DEMO demo;
    std::string error;
    EXPECT_FALSE(demofile_read((path + ".missing").c_str(), &demo, &error));
    EXPECT_EQ(error, path + ".missing: cannot be opened");
}

TEST_F(DemoFile, ReplacesThroughATemporaryFileAndFailsCleanlyWhereNothingCanBeWritten)
{
    DEMO demo;
    std::string error;
    // The folder doesn't exist, so writing fails whatever the demo holds; the message must carry
    // the system's reason in brackets.
    EXPECT_FALSE(demofile_write("/nonexistent-folder/x.dem", demo, "", &error));
    EXPECT_EQ(error, "couldn't write '/nonexistent-folder/x.dem' (No such file or directory)");

    // What stands at the path first isn't a demo, so the successful read below shows that the old
    // content was replaced as a whole.
    write_text("an older demo\n");
    demo.attempts.emplace_back();
    demo.attempts.back().level = 1;
    demo.attempts.back().hashes.emplace_back();
    ASSERT_TRUE(demofile_write(path.c_str(), demo, "", &error)) << error;
    DEMO back;
    EXPECT_TRUE(demofile_read(path.c_str(), &back, &error)) << error;
    std::string folder = path.substr(0, path.rfind('/'));
    std::string leftovers = "ls " + folder + " | grep -c 'snow-demo-test.dem.' > /dev/null";
    EXPECT_NE(system(leftovers.c_str()), 0) << "a temporary file was left beside the demo";
}

// ---- The levels' proofs as demos ----

class ProofDemo : public AllegroTest, public ::testing::WithParamInterface<int>
{
};

// The runnable folder's demos/levelN.dem (the proofs, for -playdemo) are
// what the solver records: the player's part played again gives the same
// ticks, the battle's among them, and the same state hashes.
TEST_P(ProofDemo, IsWhatTheSolverRecords)
{
    int level = GetParam();
    DEMO demo;
    std::string error;
    ASSERT_TRUE(
        demofile_read(snow_game_path("demos/level" + std::to_string(level) + ".dem").c_str(), &demo, &error))
        << error;
    ASSERT_EQ(demo.attempts.size(), 1u);
    const DEMO_ATTEMPT &a = demo.attempts[0];
    EXPECT_EQ(a.level, level);
    // Zero means that the demo carries no map line and was played on the level's own map.
    EXPECT_EQ(demo.map_level, 0);
    // The simulation has to be started before sim_record can play the attempt.
    ASSERT_TRUE(sim_start_headless());
    DEMO_ATTEMPT again;
    // Starts with an empty attempt and fills it by playing, so the ticks and hashes compared below
    // are newly computed and not copied from the file.
    sim_record(sim_player_part(a), &again);
    EXPECT_EQ(again.ticks, a.ticks);
    std::string why;
    // The result is the index of the first hash that differs, or -1 for none; why then explains
    // the difference in the failure message.
    EXPECT_EQ(hashes_first_difference(a.hashes, again.hashes, &why), -1) << why;
    // Only the battle's last step holds Esc, so that the outro returns at once.
    for (size_t t = 0; t + 1 < a.ticks.size(); t++)
        ASSERT_EQ(a.ticks[t] & BUTTON_EXIT, 0) << "tick " << t;
    // A battle_column of 0 or more marks a level that has a battle. The last tick must hold Esc on
    // such a level and must not on the others, so the comparison checks both directions.
    EXPECT_EQ((a.ticks.back() & BUTTON_EXIT) != 0, levels_get(level)->battle_column >= 0);
}

// Range leaves out its end, hence the + 1: with 5 levels the parameters are 1 to 5, and a level
// added to the table needs its own demo file for its test to pass.
INSTANTIATE_TEST_SUITE_P(Levels, ProofDemo, ::testing::Range(1, levels_count() + 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names and wants them unique; the level number after a plain word
                             // gives that, as in "Level3".
                             return "Level" + std::to_string(info.param);
                         });

} // namespace
