// The ghost of the best run: kept only when faster, set aside when damaged,
// drawn see-through where the kept run stood, and of no effect on the play.
#include <allegro.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "controls.h"
#include "demo.h"
#include "demofile.h"
#include "game.h"
#include "gamelog.h"
#include "ghost.h"
#include "keep.h"
#include "levels.h"
#include "map.h"
#include "music.h"
#include "pack.h"
#include "player.h"
#include "progress.h"
#include "random.h"
#include "settings.h"
#include "sound_recorder.h"
#include "statehash.h"
#include "test_play.h"

namespace
{

TIMER_DRIVER virtual_timer;
std::vector<uint8_t> script; // the buttons of each tick game() plays; Esc once they are over
size_t script_given;         // ticks the virtual clock made due

// Each rest makes the next tick due, with its buttons held.
void virtual_rest(unsigned int, void (*)(void))
{
    controls_stand_in(script_given < script.size() ? int{script[script_given]} : int{BUTTON_EXIT});
    script_given++;
    timer_ticks++;
}

std::string read_text(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A level's proof, the level done in its last tick.
std::vector<uint8_t> proof_ticks(int level)
{
    DEMO demo;
    std::string error;
    std::string path = std::string(SNOW_SOURCE_DIR) + "/assets/demos/level" + std::to_string(level) + ".dem";
    EXPECT_TRUE(demofile_read(path.c_str(), &demo, &error)) << error;
    return demo.attempts.empty() ? std::vector<uint8_t>() : demo.attempts[0].ticks;
}

// The real game loop on a virtual clock, with the records' folder (the
// settings' folder, $ALLEGRO) and the log of a test of its own.
class GhostTest : public AllegroTest
{
  protected:
    std::string folder;
    std::string log_path;

    void SetUp() override
    {
        AllegroTest::SetUp();
        snow_test_start_display();
        music_init();
        settings_reset();
        settings.records = 1;
        folder = testing::TempDir() + "snow_ghost_" + std::to_string(getpid()) + "_" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        mkdir(folder.c_str(), 0777);
        std::ofstream(folder + "/allegro.cfg") << "[snowgame]\n";
        setenv("ALLEGRO", folder.c_str(), 1);
        log_path = folder + "/log.txt";
        f_log = fopen(log_path.c_str(), "w");
        virtual_timer.rest = virtual_rest;
        timer_driver = &virtual_timer;
        sounds_played.clear();
    }
    void TearDown() override
    {
        timer_driver = nullptr; // the library must not shut a stand-in down
        controls_stand_in(-1);
        music_stop();
        fclose(f_log);
        f_log = nullptr;
        unsetenv("ALLEGRO");
        std::string command = "rm -rf '" + folder + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    std::string log() { return fflush(f_log), read_text(log_path); }

    // One game of one attempt at level through game(), with ticks' buttons.
    int play(int level, const std::vector<uint8_t> &ticks)
    {
        script = ticks;
        script_given = 0;
        controls_stand_in(0);
        MAP *map = map_load(levels_get(level)->map);
        EXPECT_NE(map, nullptr);
        if (!map)
            return GAME_LEAVE;
        PLAYER player{};
        player_init(&player, map);
        int result = game(&player, map, level);
        map_destroy(&map);
        return result;
    }

    // Keeps ticks as the level's ghost, as a finished attempt would.
    void keep(int level, const std::vector<uint8_t> &ticks)
    {
        ASSERT_EQ(play(level, ticks), GAME_LEVEL_DONE);
        ASSERT_TRUE(exists(ghost_path(level)));
    }

    size_t kept_ticks(int level)
    {
        DEMO demo;
        std::string error;
        EXPECT_TRUE(demofile_read(ghost_path(level).c_str(), &demo, &error)) << error;
        return demo.attempts.size() == 1 ? demo.attempts[0].ticks.size() : 0;
    }
};

TEST_F(GhostTest, LivesBesideTheSettings)
{
    EXPECT_EQ(ghost_path(3), folder + "/ghosts/level3.dem");
}

// A pack in play keeps its records and ghosts in a folder of its own,
// named by its name and its levels' hash: its finish never reaches the game's
// own records.txt or ghosts, and changed levels start afresh. Back on the
// game's own levels, their own file is read again; a -map table keeps nothing.
TEST_F(GhostTest, APacksRecordsAndGhostsAreKeptApartFromTheGamesOwn)
{
    std::string pack_folder = folder + "/pack";
    mkdir(pack_folder.c_str(), 0777);
    std::ofstream(pack_folder + "/one.map", std::ios::binary) << read_text("maps/level1.map");
    std::ofstream(pack_folder + "/levels.txt")
        << "snowgame levels 1\nname Two Worlds\n"
           "level One\nmap one.map\nmusic none\nbackground background1\n";
    PACK pack;
    std::string error;
    ASSERT_TRUE(pack_load(pack_folder.c_str(), &pack, &error)) << error;
    pack_use(pack);
    progress_levels_changed();
    std::string kept = folder + "/pack-records/" + keep_pack_key("Two Worlds", statehash_levels());
    EXPECT_EQ(progress_path(), kept + "/records.txt");
    EXPECT_EQ(ghost_path(1), kept + "/ghosts/level1.dem");

    std::vector<uint8_t> best = proof_ticks(1);
    progress_game_begin(false);
    ASSERT_EQ(play(1, best), GAME_LEVEL_DONE);
    progress_attempt_over(1);
    std::string records = read_text(kept + "/records.txt");
    EXPECT_NE(records.find("level 1 " + std::to_string(best.size()) + "\n"), std::string::npos) << records;
    EXPECT_EQ(kept_ticks(1), best.size());
    EXPECT_FALSE(exists(folder + "/records.txt"));
    EXPECT_FALSE(exists(folder + "/ghosts"));

    std::string map = read_text(pack_folder + "/one.map");
    map[4] ^= 1; // one cell of the first column
    std::ofstream(pack_folder + "/one.map", std::ios::binary) << map;
    EXPECT_NE(progress_path(), kept + "/records.txt") << "changed levels keep records of their own";

    levels_use(nullptr, 0);
    progress_levels_changed();
    EXPECT_EQ(progress_path(), folder + "/records.txt");
    EXPECT_EQ(progress_records().best_level[1], 0) << "the pack's time is none of the game's own";
    std::vector<LEVEL> with_map(game_levels, game_levels + game_level_count);
    with_map[1].map = "mine.map";
    levels_use(with_map.data(), game_level_count);
    EXPECT_FALSE(progress_on());
    EXPECT_EQ(ghost_path(1), "");
    levels_use(nullptr, 0);
    EXPECT_EQ(log(), "");
}

TEST(Keep, APacksFolderIsNamedByItsNameAndHash)
{
    EXPECT_EQ(keep_pack_key("Quick", 0x1a2b3c4d), "Quick-1a2b3c4d");
    EXPECT_EQ(keep_pack_key("Tilko's Revenge 2", 0xff), "Tilko_s_Revenge_2-000000ff");
    EXPECT_EQ(keep_pack_key("../..", 1), "_____-00000001") << "never a path";
    EXPECT_EQ(keep_pack_key("a/b\\c", 2), "a_b_c-00000002");
}

// The attempt's own buttons and hashes are kept, as a demo of one attempt
// the game plays back to its end state; only a faster finish replaces it.
TEST_F(GhostTest, AFasterFinishReplacesTheKeptRunASlowerOneDoesNot)
{
    std::vector<uint8_t> best = proof_ticks(1), slow = best;
    slow.insert(slow.begin(), 30, 0); // the snowman waits half a second first

    keep(1, slow);
    EXPECT_EQ(kept_ticks(1), slow.size()) << "the first finish is the best";
    keep(1, best);
    EXPECT_EQ(kept_ticks(1), best.size()) << "a faster finish replaces it";
    ASSERT_EQ(play(1, slow), GAME_LEVEL_DONE);
    EXPECT_EQ(kept_ticks(1), best.size()) << "a slower one does not";
    ASSERT_EQ(play(1, best), GAME_LEVEL_DONE);
    EXPECT_EQ(kept_ticks(1), best.size()) << "nor does an equal one";

    DEMO kept, proof;
    std::string error;
    ASSERT_TRUE(demofile_read(ghost_path(1).c_str(), &kept, &error)) << error;
    std::string proof_path = std::string(SNOW_SOURCE_DIR) + "/assets/demos/level1.dem";
    ASSERT_TRUE(demofile_read(proof_path.c_str(), &proof, &error)) << error;
    EXPECT_EQ(kept.logic_version, proof.logic_version) << "it says which game it belongs to";
    EXPECT_TRUE(kept.levels.known);
    EXPECT_EQ(kept.levels.hash, proof.levels.hash);
    EXPECT_EQ(kept.levels.name, proof.levels.name);
    EXPECT_EQ(kept.attempts[0].level, 1);
    EXPECT_EQ(kept.attempts[0].ticks, best);
    ASSERT_EQ(kept.attempts[0].hashes.size(), proof.attempts[0].hashes.size());
    for (size_t i = 0; i < kept.attempts[0].hashes.size(); i++)
        EXPECT_EQ(statehash_difference(kept.attempts[0].hashes[i], proof.attempts[0].hashes[i]), "")
            << "hash of tick " << kept.attempts[0].hashes[i].tick;
    EXPECT_EQ(log(), "");
}

TEST_F(GhostTest, NothingIsKeptWithoutTheRecordsOrFromAnAttemptLeftUnfinished)
{
    std::vector<uint8_t> best = proof_ticks(1);
    settings.records = 0;
    ASSERT_EQ(play(1, best), GAME_LEVEL_DONE);
    EXPECT_FALSE(exists(folder + "/ghosts"));
    settings.records = 1;

    settings.no_shake = 1; // an assisted game, as it keeps no best time
    ASSERT_EQ(play(1, best), GAME_LEVEL_DONE);
    settings.no_shake = 0;
    EXPECT_FALSE(exists(ghost_path(1)));
    std::vector<LEVEL> other(game_levels, game_levels + game_level_count);
    other[0].map = "maps/../maps/level1.map"; // the same map, given as a player's own (-map)
    levels_use(other.data(), game_level_count);
    ASSERT_EQ(play(1, best), GAME_LEVEL_DONE);
    levels_use(nullptr, 0);
    EXPECT_FALSE(exists(ghost_path(1))) << "a map of the player's keeps no ghost of the game's level";

    best.pop_back(); // Esc in the tick that would have finished it
    ASSERT_EQ(play(1, best), GAME_LEAVE);
    EXPECT_FALSE(exists(ghost_path(1)));
}

// A file under the ghost's name that is not a finished attempt at the
// level is set aside with one log line; the next finish is kept.
TEST_F(GhostTest, ADamagedGhostIsSetAsideWithOneLogLine)
{
    const std::string two_attempts =
        "snowdemo 1\nseed 0\nattempt 1\n5 R\nhash 5 00000000 00000000 00000000 00000000 00000000\n"
        "attempt 1\n5 R\nhash 5 00000000 00000000 00000000 00000000 00000000\nend 10\n";
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"garbage", "\x01\x02 not a demo\n"},
        {"empty", ""},
        {"cut short", "snowdemo 1\nseed 0\nattempt 1\n5 R\n"},
        {"two attempts", two_attempts},
        {"another level",
         "snowdemo 1\nseed 0\nattempt 2\n5 R\nhash 5 00000000 00000000 00000000 00000000 00000000\nend 5\n"},
        {"another logic",
         "snowdemo 2\nlogic 999\nseed 0\nattempt 1\n5 R\nhash 5 00000000 00000000 00000000 00000000 00000000\n"
         "end 5\n"},
        {"other levels",
         "snowdemo 2\nlogic 1\nlevels 00000000 Others\nseed 0\nattempt 1\n5 R\n"
         "hash 5 00000000 00000000 00000000 00000000 00000000\nend 5\n"},
    };
    settings.ghost = 1;
    mkdir((folder + "/ghosts").c_str(), 0777);
    std::string path = ghost_path(1);
    int set_aside = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary) << c.text;
        std::string before = log();
        ASSERT_EQ(play(1, {0, 0, 0}), GAME_LEAVE);
        std::string line = log().substr(before.size());
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_EQ(line.rfind("ghost: " + path, 0), 0u) << line;
        EXPECT_FALSE(exists(path));
        set_aside++;
        std::string aside = path + ".damaged" + (set_aside > 1 ? "-" + std::to_string(set_aside) : "");
        EXPECT_EQ(read_text(aside), c.text) << aside << " set aside whole";
    }
    keep(1, proof_ticks(1));
}

// The folder the ghost goes to is made, and when it cannot be the line says why.
TEST_F(GhostTest, AFailedWriteSaysWhyInTheLog)
{
    std::ofstream(folder + "/ghosts") << "a file where the folder goes\n";
    ASSERT_EQ(play(1, proof_ticks(1)), GAME_LEVEL_DONE);
    EXPECT_EQ(log(),
              "ghost: not kept: couldn't make '" + folder + "/ghosts' (a file of that name is in the way)\n");
    EXPECT_EQ(read_text(folder + "/ghosts"), "a file where the folder goes\n");
}

// A demo recorded with the ghost on is byte for byte the one recorded with
// it off or with no records; the sounds and the random numbers that follow
// are the same too. The kept ghost is the level's proof; the attempt
// played is it too, so that it ends as the proof does.
TEST_F(GhostTest, TheGhostChangesNothingOfThePlay)
{
    std::string demo_path = folder + "/played.dem";
    for (int level = 1; level <= 4; level++) {
        SCOPED_TRACE(testing::Message() << "level " << level);
        std::vector<uint8_t> proof = proof_ticks(level);
        const struct {
            int records, ghost;
        } configs[] = {{1, 1}, {1, 0}, {0, 0}};
        std::string first_demo;
        std::vector<PLAYED_SOUND> first_sounds;
        int first_random = 0;
        for (const auto &config : configs) {
            SCOPED_TRACE(testing::Message() << "records " << config.records << ", ghost " << config.ghost);
            settings.records = config.records;
            settings.ghost = config.ghost;
            if (config.records && !exists(ghost_path(level)))
                keep(level, proof);
            demo_record(demo_path.c_str(), 7, 0, nullptr);
            sounds_played.clear();
            ASSERT_EQ(play(level, proof), GAME_LEVEL_DONE);
            std::string error;
            ASSERT_EQ(demo_save(true, &error), 0) << error;
            std::string demo = read_text(demo_path);
            int random = random_next();
            if (first_demo.empty()) {
                first_demo = demo;
                first_sounds = sounds_played;
                first_random = random;
                continue;
            }
            EXPECT_EQ(demo, first_demo);
            EXPECT_TRUE(sounds_played == first_sounds)
                << sounds_played.size() << " sounds, not " << first_sounds.size();
            EXPECT_EQ(random, first_random) << "the random numbers after the attempt";
        }
    }
    EXPECT_EQ(log(), "");
}

// Level 1 of the regression set, played by hand with the records, the
// timer and the ghost on (the proof shown as the ghost), and left with Esc:
// recorded again from its buttons with the three on and with them off, it
// is one demo byte for byte, and the set's own up to the Esc. (The loop
// here sees Esc between two ticks, as a key pressed then would be, where
// the hand-played Esc came in a tick: the recording ends a tick earlier.)
TEST_F(GhostTest, TheGhostTimerDemoIsRecordedAlikeWithTheRecordsTimerAndGhostOnOrOff)
{
    DEMO set;
    std::string error;
    std::string set_path = std::string(SNOW_SOURCE_DIR) + "/assets/demos/ghost-timer.dem";
    ASSERT_TRUE(demofile_read(set_path.c_str(), &set, &error)) << error;
    ASSERT_EQ(set.attempts.size(), 1u);
    const DEMO_ATTEMPT &hand = set.attempts[0];
    ASSERT_EQ(hand.ticks.back(), BUTTON_EXIT) << "left with Esc alone";
    std::vector<uint8_t> before_esc(hand.ticks.begin(), hand.ticks.end() - 1);
    keep(1, proof_ticks(1));
    std::string demo_path = folder + "/again.dem";
    std::string recorded[2];
    for (int on : {1, 0}) {
        SCOPED_TRACE(on ? "records, timer and ghost on" : "all off");
        settings.records = settings.timer = settings.ghost = on;
        demo_record(demo_path.c_str(), set.seed, 0, nullptr);
        ASSERT_EQ(play(1, before_esc), GAME_LEAVE);
        ASSERT_EQ(demo_save(true, &error), 0) << error;
        recorded[on] = read_text(demo_path);
    }
    EXPECT_EQ(recorded[1], recorded[0]);

    DEMO again;
    ASSERT_TRUE(demofile_read(demo_path.c_str(), &again, &error)) << error;
    ASSERT_EQ(again.attempts.size(), 1u);
    EXPECT_EQ(again.attempts[0].ticks, before_esc);
    const std::vector<STATE_HASH> &hashes = again.attempts[0].hashes;
    ASSERT_EQ(hashes.size(), hand.hashes.size()) << "a hash every second and one of the last tick";
    for (size_t i = 0; i + 1 < hashes.size(); i++)
        EXPECT_EQ(statehash_difference(hashes[i], hand.hashes[i]), "")
            << "hash of tick " << hand.hashes[i].tick;
    EXPECT_EQ(log(), "");
}

// Without a demo the attempt runs on the random numbers the shell seeded:
// working the kept run out beforehand draws none of them.
TEST_F(GhostTest, WorkingTheGhostOutDrawsNoRandomNumber)
{
    std::vector<uint8_t> proof = proof_ticks(1); // 19 power-ups taken: 19 bursts of random_next()
    keep(1, proof);
    int after[2];
    for (int ghost = 0; ghost <= 1; ghost++) {
        settings.ghost = ghost;
        random_seed(11);
        ASSERT_EQ(play(1, {0, 0}), GAME_LEAVE);
        after[ghost] = random_next();
    }
    EXPECT_EQ(after[1], after[0]);
}

// The frame after some ticks of an attempt that stands still: with the ghost
// on, the kept run's snowman is laid over the frame drawn with it off,
// see-through, where the run stood after as many ticks.
TEST_F(GhostTest, DrawnSeeThroughWhereTheKeptRunStands)
{
    constexpr int TICKS = 40;
    std::vector<uint8_t> proof = proof_ticks(1);
    keep(1, proof);

    BITMAP *frames[2];
    for (int ghost = 0; ghost <= 1; ghost++) {
        settings.ghost = ghost;
        TEST_ATTEMPT attempt(1);
        ASSERT_NE(attempt.map, nullptr);
        ghost_attempt_begin(attempt.map, 1);
        game_start(&attempt.player, attempt.map, 1);
        for (int t = 0; t < TICKS; t++)
            ghost_tick_end(&attempt.player, attempt.map, 0, attempt.tick(0));
        attempt.draw();
        frames[ghost] = create_bitmap(BUFFER_W, BUFFER_H);
        blit(buffer, frames[ghost], 0, 0, 0, 0, BUFFER_W, BUFFER_H);
    }

    TEST_ATTEMPT run(1); // the kept run itself, as far
    for (int t = 0; t < TICKS; t++)
        ASSERT_EQ(run.tick(proof[t]), GAME_GOES_ON);
    int x =
        run.map->scroll_column * TILESIZE + run.map->scroll_offset + run.player.x; // the still view is at 0
    ASSERT_GT(x, 60) << "the kept run is ahead of the snowman standing at the start";
    BITMAP *expected = create_bitmap(BUFFER_W, BUFFER_H);
    blit(frames[0], expected, 0, 0, 0, 0, BUFFER_W, BUFFER_H);
    BITMAP *cell =
        create_sub_bitmap(asset_bitmap(PLAYER_RIGHT), run.player.frame * TILESIZE, 0, TILESIZE, TILESIZE);
    set_trans_blender(0, 0, 0, 128);
    draw_trans_sprite(expected, cell, x, run.player.y + 2);

    int changed = 0, opaque = 0, mismatched = 0;
    for (int py = 0; py < BUFFER_H; py++) {
        for (int px = 0; px < BUFFER_W; px++) {
            int on = getpixel(frames[1], px, py), off = getpixel(frames[0], px, py);
            mismatched += on != getpixel(expected, px, py);
            if (on == off)
                continue;
            changed++;
            EXPECT_TRUE(px >= x && px < x + TILESIZE && py >= run.player.y + 2 &&
                        py < run.player.y + 2 + TILESIZE)
                << "a ghost pixel at " << px << "," << py;
            opaque += on == getpixel(cell, px - x, py - run.player.y - 2);
        }
    }
    EXPECT_EQ(mismatched, 0);
    EXPECT_GT(changed, 100) << "the snowman's pixels";
    EXPECT_LT(opaque, changed / 4) << "see-through: the frame below shows in most of them";
    destroy_bitmap(cell);
    destroy_bitmap(expected);
    destroy_bitmap(frames[0]);
    destroy_bitmap(frames[1]);
}

} // namespace
