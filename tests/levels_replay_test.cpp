// Every level can be beaten: the proofs of assets/demos (demos of one
// attempt) play through the real modules to the level's end with no life
// lost, and pass through the very states recorded in them, so that a change
// of behaviour names the tick where it shows; so do the proofs of the packs
// that ship with the game (assets/demos/packs/<pack>), with their pack in
// play. Every demo of the regression set (the proofs, the whole game, a game
// with assists) plays to its end.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "collapse.h"
#include "demo.h"
#include "enemy.h"
#include "level_text.h"
#include "levels.h"
#include "map.h"
#include "pack.h"
#include "sim.h"

namespace
{

// A level's proof: of the game's own levels, or of a pack that ships with
// the game (its folder name in assets/packs and levels/ of the runnable folder).
struct PROOF {
    std::string pack; // empty for the game's own levels
    int level;
};

std::string proof_path(const PROOF &proof)
{
    std::string folder = std::string(SNOW_SOURCE_DIR) + "/assets/demos";
    if (!proof.pack.empty())
        folder += "/packs/" + proof.pack;
    return folder + "/level" + std::to_string(proof.level) + ".dem";
}

std::string proof_path(int level)
{
    return proof_path(PROOF{"", level});
}

// The names in folder that pass keep, sorted.
std::vector<std::string> folder_names(const std::string &folder, bool (*keep)(const std::string &))
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir))
            if (entry->d_name[0] != '.' && keep(entry->d_name))
                names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool is_demo(const std::string &name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".dem") == 0;
}

// The packs that ship with the game: the folders of assets/packs.
std::vector<std::string> shipped_packs()
{
    std::string folder = std::string(SNOW_SOURCE_DIR) + "/assets/packs";
    return folder_names(folder, [](const std::string &name) { return name.find('.') == std::string::npos; });
}

// Every shipped pack's level that has a proof (levelN.dem), in order.
std::vector<PROOF> pack_proofs()
{
    std::vector<PROOF> proofs;
    for (const std::string &pack : shipped_packs())
        for (int level = 1; level <= PACK_LEVELS_MAX; level++)
            if (access(proof_path(PROOF{pack, level}).c_str(), R_OK) == 0)
                proofs.push_back({pack, level});
    return proofs;
}

// A shipped pack in play, as -levels plays it, for as long as this lives;
// then the game's own levels again.
class PackInPlay
{
  public:
    bool use(const std::string &pack, std::string *error)
    {
        if (!pack_load(snow_game_path("levels/" + pack).c_str(), &loaded, error))
            return false;
        pack_use(loaded);
        return true;
    }
    ~PackInPlay() { levels_use(nullptr, 0); }

  private:
    PACK loaded;
};

class LevelSim : public AllegroTest
{
  protected:
    void SetUp() override
    {
        AllegroTest::SetUp();
        ASSERT_TRUE(sim_start_headless()) << "headless start failed";
    }
};

class LevelReplay : public LevelSim, public ::testing::WithParamInterface<PROOF>
{
  protected:
    void SetUp() override
    {
        LevelSim::SetUp();
        std::string error;
        if (!GetParam().pack.empty()) {
            ASSERT_TRUE(pack.use(GetParam().pack, &error)) << error;
        }
    }

    PackInPlay pack;
};

// A level that ends in the battle is beaten when the battle has played to
// its end (no buttons after the approach but Esc in its last step); the
// others when the player leaves the view on the right. The proof holds
// every tick it plays: it ends where the level does.
TEST_P(LevelReplay, ProofFinishesWithoutDying)
{
    int level = GetParam().level;
    DEMO_ATTEMPT proof;
    std::string error;
    ASSERT_TRUE(sim_read_demo(proof_path(GetParam()).c_str(), &proof, &error)) << error;
    ASSERT_EQ(proof.level, level);

    SIM_REPORT report = sim_play(proof, 0, nullptr, nullptr);
    SCOPED_TRACE(sim_report_text(report));
    EXPECT_TRUE(sim_beaten(report, level));
    EXPECT_EQ(report.ticks, static_cast<int>(proof.ticks.size()))
        << "the level ends elsewhere than the proof";
    EXPECT_EQ(report.died, 0) << "the player started dying on the way";
    EXPECT_EQ(report.lives_end, report.lives_start + report.extra_lives) << "a life was lost";
    if (levels_get(level)->battle_column >= 0) {
        EXPECT_GE(report.trigger_tick, 0) << "the battle never began";
    }
}

// After an intended change: cmake --build <build> --target proof_hashes.
TEST_P(LevelReplay, PassesThroughTheRecordedStates)
{
    int level = GetParam().level;
    DEMO_ATTEMPT proof;
    std::vector<STATE_HASH> played;
    std::string error;
    ASSERT_TRUE(sim_read_demo(proof_path(GetParam()).c_str(), &proof, &error)) << error;

    sim_play(proof, 0, nullptr, nullptr, &played);
    std::string why;
    EXPECT_EQ(hashes_first_difference(proof.hashes, played, &why), -1)
        << "level " << level << ": the game state first differs at " << why;
}

// A person rarely holds or releases a button for less than 100 ms: every
// run of equal buttons the player presses lasts that long, but the last,
// cut by the level's end or the battle's start.
TEST_P(LevelReplay, ProofIsHumanTimed)
{
    DEMO_ATTEMPT proof;
    std::string error;
    ASSERT_TRUE(sim_read_demo(proof_path(GetParam()).c_str(), &proof, &error)) << error;
    std::vector<BUTTON_RUN> runs = sim_runs(sim_player_part(proof));
    int tick = 0;
    for (size_t i = 0; i + 1 < runs.size(); i++) {
        EXPECT_GE(runs[i].ticks, HUMAN_RUN_TICKS) << "the run from tick " << tick;
        tick += runs[i].ticks;
    }
}

std::vector<PROOF> own_proofs()
{
    std::vector<PROOF> proofs;
    for (int level = 1; level <= levels_count(); level++)
        proofs.push_back({"", level});
    return proofs;
}

std::string proof_name(const ::testing::TestParamInfo<PROOF> &info)
{
    return (info.param.pack.empty() ? "" : info.param.pack + "_") + "Level" +
           std::to_string(info.param.level);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelReplay, ::testing::ValuesIn(own_proofs()), proof_name);
INSTANTIATE_TEST_SUITE_P(Packs, LevelReplay, ::testing::ValuesIn(pack_proofs()), proof_name);

// Every demo in folder names this game's logic and the levels in play, and
// played as the game plays it back (the player carried from level to level)
// passes through its recorded states to its recorded end. The demos read.
std::vector<DEMO> expect_demos_play_to_their_end(const std::string &folder)
{
    std::vector<DEMO> demos;
    for (const std::string &name : folder_names(folder, is_demo)) {
        SCOPED_TRACE(folder + "/" + name);
        DEMO demo;
        std::string error;
        bool read = demofile_read((folder + "/" + name).c_str(), &demo, &error);
        EXPECT_TRUE(read) << error;
        if (!read)
            continue;
        EXPECT_EQ(demo.logic_version, STATE_LOGIC_VERSION);
        EXPECT_TRUE(demo.levels.known);
        EXPECT_TRUE(demo_belongs(demo, name.c_str(), &error)) << error;
        std::vector<DEMO_ATTEMPT> played;
        sim_play_demo(demo, &played);
        for (size_t i = 0; i < played.size(); i++) {
            std::string why;
            EXPECT_EQ(played[i].ticks.size(), demo.attempts[i].ticks.size())
                << "attempt " << i + 1 << " ends elsewhere";
            EXPECT_EQ(hashes_first_difference(demo.attempts[i].hashes, played[i].hashes, &why), -1)
                << "attempt " << i + 1 << " (level " << played[i].level << "): the state first differs at "
                << why;
        }
        demos.push_back(demo);
    }
    return demos;
}

// The regression set: every demo of assets/demos, among them the whole game
// in one demo and one played with assists; and every demo of a shipped
// pack's (assets/demos/packs/<pack>), with its pack in play, one for each
// of its levels.
TEST_F(LevelSim, EveryDemoOfTheSetPlaysToItsRecordedEnd)
{
    std::vector<DEMO> demos = expect_demos_play_to_their_end(std::string(SNOW_SOURCE_DIR) + "/assets/demos");
    bool whole_game = false, assisted = false;
    for (const DEMO &demo : demos) {
        int level = 0;
        for (const DEMO_ATTEMPT &a : demo.attempts)
            level = a.level == level + 1 ? a.level : -1;
        whole_game |= level == levels_count();
        assisted |= demofile_assisted(demo.assists);
    }
    EXPECT_GE(demos.size(), static_cast<size_t>(levels_count()) + 2);
    EXPECT_TRUE(whole_game) << "no demo plays level 1 to the battle's end";
    EXPECT_TRUE(assisted) << "no demo played with assists";

    std::vector<std::string> packs = shipped_packs();
    EXPECT_FALSE(packs.empty()) << "no pack ships with the game";
    for (const std::string &pack : packs) {
        SCOPED_TRACE(pack);
        PackInPlay in_play;
        std::string error;
        ASSERT_TRUE(in_play.use(pack, &error)) << error;
        std::vector<DEMO> played =
            expect_demos_play_to_their_end(std::string(SNOW_SOURCE_DIR) + "/assets/demos/packs/" + pack);
        EXPECT_EQ(played.size(), static_cast<size_t>(levels_count())) << "a proof for each level of the pack";
    }
}

// The jitter of the tolerance measure: each boundary moves by at most the
// spread, no run vanishes, the delay comes first and the last run is held on.
TEST(ReplayJitter, MovesBoundariesWithinTheSpread)
{
    DEMO_ATTEMPT attempt = sim_attempt_from_runs(
        2, {{6, BUTTON_RIGHT}, {1, BUTTON_RIGHT | BUTTON_JUMP}, {2, 0}, {9, BUTTON_LEFT}});
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; trial++) {
        int delay = trial % 3;
        DEMO_ATTEMPT moved = sim_jitter(attempt, 3, delay, 4, &random);
        ASSERT_EQ(moved.ticks.size(), attempt.ticks.size() + delay + 4);
        for (int t = 0; t < delay; t++)
            ASSERT_EQ(moved.ticks[t], 0);
        moved.ticks.erase(moved.ticks.begin(), moved.ticks.begin() + delay);
        std::vector<BUTTON_RUN> runs = sim_runs(moved), original = sim_runs(attempt);
        ASSERT_EQ(runs.size(), original.size()) << "a run vanished or two merged";
        int end = 0, original_end = 0;
        for (size_t i = 0; i + 1 < runs.size(); i++) {
            end += runs[i].ticks;
            original_end += original[i].ticks;
            EXPECT_EQ(runs[i].buttons, original[i].buttons);
            EXPECT_LE(abs(end - original_end), 3) << "boundary " << i;
        }
    }
    EXPECT_EQ(sim_jitter(attempt, 0, 0, 0, &random).ticks, attempt.ticks);
}

class LevelStateHash : public LevelSim
{
};

// One tick played differently shows at the next hash, not before, and the
// message names that tick and the part that differs.
TEST_F(LevelStateHash, ChangedRunIsNamedAtItsTick)
{
    DEMO_ATTEMPT proof;
    std::string error, why;
    ASSERT_TRUE(sim_read_demo(proof_path(4).c_str(), &proof, &error)) << error;
    std::vector<STATE_HASH> recorded, played;
    sim_play(proof, 0, nullptr, nullptr, &recorded);
    proof.ticks[400] ^= BUTTON_RIGHT; // a step fewer (or more) in tick 400

    sim_play(proof, 0, nullptr, nullptr, &played);
    int first = hashes_first_difference(recorded, played, &why);
    ASSERT_GE(first, 0) << "the changed run went unnoticed";
    EXPECT_EQ(recorded[first].tick, 420) << why;
    EXPECT_EQ(why, "tick 420: differs in map") << "a step fewer or more in tick 400 moves the view";

    played.resize(first);
    EXPECT_NE(hashes_first_difference(recorded, played, &why), -1) << "a run that ends early must differ";
    EXPECT_NE(why.find("ended"), std::string::npos) << why;
}

// Each part of the state feeds its own hash and only that one.
TEST_F(LevelStateHash, EachPartHashesItsOwnFields)
{
    SIM_GAME game;
    ASSERT_TRUE(sim_begin(&game, 4));
    STATE_HASH before;
    sim_state_hash(&game, &before);
    struct CHANGE {
        int part;
        void (*apply)(SIM_GAME *);
    };
    const CHANGE changes[] = {
        {HASH_PLAYER, [](SIM_GAME *g) { g->player.anim_delay++; }},
        {HASH_MAP, [](SIM_GAME *g) { g->map->tiles[g->map->width - 1] ^= 1; }},
        {HASH_MAP, [](SIM_GAME *g) { g->map->powerups[0].empty = -1; }},
        {HASH_ENEMIES, [](SIM_GAME *) { enemies[12].timer++; }},
        {HASH_COLLAPSE, [](SIM_GAME *) { col_hurdles[2].progress++; }},
        {HASH_COLLAPSE, [](SIM_GAME *) { screen_shake = 2; }},
    };
    for (const CHANGE &change : changes) {
        SIM_SNAPSHOT saved;
        sim_save(&game, &saved);
        change.apply(&game);
        STATE_HASH after;
        sim_state_hash(&game, &after);
        for (int part = 0; part < HASH_PARTS; part++)
            EXPECT_EQ(after.part[part] != before.part[part], part == change.part)
                << "changing the " << statehash_part_names[change.part] << ": " << statehash_part_names[part];
        sim_restore(&game, &saved);
    }
    sim_end(&game);

    // The battle: level 5 with the snowman stood in column 31.
    ASSERT_TRUE(sim_begin(&game, 5));
    sim_state_hash(&game, &before);
    game.map->scroll_column = 26; // the snowman's left edge in column 26 + 150 / 30 = 31
    game.player.x = 150;
    sim_tick(&game, 0);
    STATE_HASH after;
    sim_state_hash(&game, &after);
    EXPECT_NE(after.part[HASH_BOSS], before.part[HASH_BOSS]) << "the battle began without a trace";
    sim_end(&game);
}

// What the levels must give the modules that place things on them: the
// game's own and those of every pack that ships with it.
class LevelMaps : public ::testing::Test
{
  protected:
    // Calls check once with the game's own levels in play, then once with
    // each shipped pack in play; it walks levels 1 to levels_count().
    static void for_each_table(const std::function<void()> &check)
    {
        {
            SCOPED_TRACE("the game's own levels");
            check();
        }
        for (const std::string &pack : shipped_packs()) {
            SCOPED_TRACE("the pack " + pack);
            PackInPlay in_play;
            std::string error;
            ASSERT_TRUE(in_play.use(pack, &error)) << error;
            check();
        }
    }

    static MAP *load(int level)
    {
        std::string error;
        MAP *map = level_read_file(levels_get(level)->map, &error);
        EXPECT_NE(map, nullptr) << "level " << level << ": " << error;
        return map;
    }
};

TEST_F(LevelMaps, EnemiesAndBossStandOnGround)
{
    for_each_table([] {
        for (int level = 1; level <= levels_count(); level++) {
            const LEVEL *row = levels_get(level);
            std::vector<int> columns;
            for (int i = 0; i < row->spawn_count; i++)
                columns.push_back(row->spawns[i].column);
            if (row->battle_column >= 0)
                columns.push_back(row->battle_column + 1 + 5); // the kid, five columns right of the trigger's
            MAP *map = load(level);
            if (!map)
                continue;
            for (int column : columns)
                EXPECT_GE(map_ground_number(map, column), 0) << "level " << level << ", column " << column;
            map_destroy(&map);
        }
    });
}

// A hurdle at column 0 lies behind the collapse from its first move: it never acts.
int last_hurdle(const LEVEL &row)
{
    int last = 0;
    for (const LEVEL_HURDLE &hurdle : row.hurdles)
        last = std::max(last, hurdle.position);
    return last;
}

TEST_F(LevelMaps, ChasesReachBeyondTheirHurdles)
{
    int chases = 0;
    for_each_table([&chases] {
        for (int level = 1; level <= levels_count(); level++) {
            if (!levels_get(level)->collapses)
                continue;
            chases++;
            MAP *map = load(level);
            if (!map)
                continue;
            EXPECT_GE(map->width, last_hurdle(*levels_get(level)) + 10) << "level " << level;
            map_destroy(&map);
        }
    });
    EXPECT_GE(chases, 4) << "levels 3 and 4 and the shipped packs' chases";
}

// Until its first move a hurdle shows what the map holds in its column:
// the gap of the hurdle's own starting place, so the first move is one step.
TEST_F(LevelMaps, HurdleColumnsHoldTheirStartingGap)
{
    const uint8_t progression[] = {0xF9, 0xF3, 0xE7, 0xCF, 0xE7, 0xF3};
    for_each_table([&progression] {
        for (int level = 1; level <= levels_count(); level++) {
            if (!levels_get(level)->collapses)
                continue;
            MAP *map = load(level);
            if (!map)
                continue;
            collapse_start(level, 10, 1);
            for (const HURDLE &hurdle : col_hurdles) {
                if (hurdle.position == 0) // level 4's idle entries
                    continue;
                ASSERT_LT(hurdle.position, map->width);
                EXPECT_EQ(map->tiles[hurdle.position], progression[hurdle.progress])
                    << "level " << level << ", hurdle in column " << hurdle.position;
            }
            map_destroy(&map);
        }
    });
}

// The HUD (emblem, score and life cells) covers the top two rows at the
// view's left, and the view scrolls every column under it.
TEST_F(LevelMaps, NoPowerUpLiesUnderTheHud)
{
    for_each_table([] {
        for (int level = 1; level <= levels_count(); level++) {
            MAP *map = load(level);
            if (!map)
                continue;
            for (const POWERUP &p : map->powerups) {
                if (p.empty == 0) {
                    EXPECT_GE(p.y, 2) << "level " << level << ", column " << p.x;
                }
            }
            map_destroy(&map);
        }
    });
}

TEST_F(LevelMaps, EveryLevelHasPowerUpsAndOneAnExtraLife)
{
    for_each_table([] {
        int extra_lives = 0;
        for (int level = 1; level <= levels_count(); level++) {
            MAP *map = load(level);
            if (!map)
                continue;
            int count = 0;
            for (const POWERUP &p : map->powerups) {
                if (p.empty == 0) {
                    count++;
                    extra_lives += p.type == 1;
                }
            }
            EXPECT_GT(count, 0) << "level " << level;
            map_destroy(&map);
        }
        EXPECT_GT(extra_lives, 0);
    });
}

} // namespace
