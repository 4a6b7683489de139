// Soak: an hour of seeded random play per level through the real modules,
// tick by tick in the game loop's order, checking after every tick that no
// module wrote outside the map or its tables and that the player record
// stays in its ranges.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "allegro_fixture.h"
#include "boss.h"
#include "collapse.h"
#include "enemy.h"
#include "explosion.h"
#include "game.h"
#include "map.h"
#include "music.h"
#include "player.h"
#include "random.h"
#include "test_play.h"

namespace
{

constexpr long HOUR_OF_TICKS = 216000; // 60 ticks a second
constexpr int GAME_OVER_TICKS = 300; // how long a game over runs before a new game
constexpr int DRAW_EVERY = 4;        // ticks between drawn frames

// Ticks per level: SNOW_SOAK_TICKS overrides the hour (for a quick local run).
long soak_ticks()
{
    const char *text = getenv("SNOW_SOAK_TICKS");
    long ticks = text ? atol(text) : 0;
    return ticks > 0 ? ticks : HOUR_OF_TICKS;
}

// A small deterministic generator (xorshift32), so that a failing run can be
// replayed from its seed.
struct RANDOM {
    uint32_t state;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

// Random play in runs of held buttons. Half the attempts wander (biased to
// the right); the other half run right and jump at walls and pits ahead,
// with some noise, so that the snowman also gets deep into each level and
// meets its enemies, hurdles, the collapse's far end and the battle.
struct INPUT {
    RANDOM random;
    bool guided = false;
    int left = 0;    // ticks before the next choice
    int buttons = 0; // BUTTON_LEFT, BUTTON_RIGHT, BUTTON_JUMP
    RUN_RIGHT run;

    void new_attempt() { guided = random.below(2) == 1; }

    void advance(const PLAYER &p, const MAP *map)
    {
        if (guided && random.below(100) >= 8) {
            guide(p, map);
            return;
        }
        if (left-- > 0)
            return;
        left = 1 + random.below(45);
        int way = random.below(100);
        buttons = way < 62 ? BUTTON_RIGHT : way < 80 ? BUTTON_LEFT : 0;
        if (random.below(100) < 45)
            buttons |= BUTTON_JUMP;
    }

    void guide(const PLAYER &p, const MAP *map)
    {
        buttons =
            BUTTON_RIGHT | (run.jump(p, map, [this] { return 8 + random.below(16); }) ? BUTTON_JUMP : 0);
    }
};

std::string range_error(const char *name, long value, long low, long high)
{
    if (value >= low && value <= high)
        return "";
    return std::string(name) + " = " + std::to_string(value) + ", outside " + std::to_string(low) + ".." +
           std::to_string(high);
}

// Every live entry of the enemy, explosion and hurdle tables in its ranges.
std::string table_entries()
{
    std::string error;
    for (int i = 0; i < enemy_index && i < MAX_ENEMIES && error.empty(); i++) {
        const ENEMY &e = enemies[i];
        std::string which = "enemy " + std::to_string(i) + " ";
        for (const std::string &check : {range_error((which + "direction").c_str(), e.direction, 0, 3),
                                         range_error((which + "dead").c_str(), e.dead, 0, 50),
                                         range_error((which + "timer").c_str(), e.timer, 0, TILESIZE)})
            if (error.empty())
                error = check;
    }
    for (int i = 0; i < explosion_index && i < MAX_EXPLOSIONS && error.empty(); i++) {
        const EXPLOSION &x = explosions[i];
        std::string which = "explosion " + std::to_string(i) + " ";
        for (const std::string &check :
             {range_error((which + "step").c_str(), x.step, 0, EXPL_MAX_STEP),
              range_error((which + "delay").c_str(), x.delay, 0, EXPL_ANIM_SPEED - 1)})
            if (error.empty())
                error = check;
    }
    for (int i = 0; i < MAX_HURDLES && error.empty(); i++)
        error =
            range_error(("hurdle " + std::to_string(i) + " progress").c_str(), col_hurdles[i].progress, 0, 5);
    return error;
}

// The tables, the collapse, the view and the player record in their ranges.
std::string invariants(const GUARDED_MAP &level, const PLAYER &p)
{
    std::string error = level.check();
    // During the battle's opening slide an offset of 30 stays for one step.
    int offset_high = boss_battle_running() ? TILESIZE : TILESIZE - 1;
    const std::string checks[] = {
        range_error("scroll_offset", level.map->scroll_offset, -(TILESIZE - 1), offset_high),
        range_error("enemy_index", enemy_index, 0, MAX_ENEMIES),
        range_error("explosion_index", explosion_index, 0, MAX_EXPLOSIONS),
        range_error("col_position", col_position, 0, level.width),
        range_error("player state", p.state, PLAYER_STANDING, PLAYER_FALLING),
        range_error("player direction", p.direction, FACING_RIGHT, FACING_LEFT),
        range_error("player frame", p.frame, 0, 7),
        range_error("player anim_delay", p.anim_delay, 0, PLAYER_ANIMATION_SPEED),
        range_error("player y", p.y, 0, INT32_MAX),
        range_error("player dying", p.dying, 0, INT32_MAX),
        // The left end stops the box's world left edge at -29 (wherever the
        // view stands); the level ends once x passes the view's right edge.
        range_error("player world x", p.x + level.map->scroll_column * TILESIZE + level.map->scroll_offset,
                    -(TILESIZE - 1), INT32_MAX),
        range_error("player x", p.x, INT32_MIN, 320 + TILESIZE),
        range_error("player jump", p.jump, 0, MAX_JUMP + 2),
        range_error("player score", p.score, 0, INT32_MAX),
        table_entries(),
    };
    for (const std::string &check : checks)
        if (error.empty())
            error = check;
    return error;
}

struct SOAK_COUNTS {
    long attempts = 0, deaths = 0, completions = 0, battles = 0, game_overs = 0;
};

// Plays the level from map_path for the given ticks with random input from
// seed, in the game loop's tick order, restarting the attempt as the screen
// flow does. Returns "" when every invariant held after every tick.
std::string soak(int level, const char *map_path, long ticks, uint32_t seed, SOAK_COUNTS *counts)
{
    music_init();
    random_seed(seed); // explosions draw their particle speeds from random_next()
    INPUT input;
    input.random.state = seed ? seed : 1;

    TEST_ATTEMPT attempt(level, map_path, true);
    if (!attempt.map)
        return std::string(map_path) + " could not be loaded";
    input.new_attempt();
    const GUARDED_MAP &current = attempt.guarded_map;
    long game_over_at = -1;
    std::string error;

    for (long tick = 0; tick < ticks && error.empty(); tick++) {
        input.advance(attempt.player, attempt.map);
        // Esc held through the battle: the outro at its end returns at once.
        int buttons = input.buttons | (boss_battle_running() ? BUTTON_EXIT : 0);

        // The last life lost leaves the attempt going, showing "Game Over".
        int lives_before = attempt.player.lives;
        int result = attempt.tick(buttons);
        bool restart_now = result != GAME_GOES_ON;
        if (result == GAME_LEAVE)
            counts->battles++;
        else if (result == GAME_LEVEL_DONE)
            counts->completions++;
        if (attempt.player.lives < lives_before && lives_before >= 0)
            counts->deaths++;
        if (attempt.player.lives < 0 && game_over_at < 0)
            game_over_at = tick;

        error = invariants(current, attempt.player);
        if (error.empty() && tick % DRAW_EVERY == 0 && !restart_now) {
            attempt.draw();
            error = current.check();
            if (!error.empty())
                error = "drawing: " + error;
        }
        if (!error.empty())
            error = "level " + std::to_string(level) + ", tick " + std::to_string(tick) + ": " + error;

        bool new_game = game_over_at >= 0 && tick - game_over_at >= GAME_OVER_TICKS;
        if (new_game) { // 3 lives, score 0
            counts->game_overs++;
            game_over_at = -1;
        }
        if ((restart_now || new_game) && error.empty()) {
            if (!attempt.restart(new_game))
                error = std::string(map_path) + " could not be loaded again";
            input.new_attempt();
        }
    }
    counts->attempts = attempt.attempts;
    return error;
}

class Soak : public AllegroTest, public ::testing::WithParamInterface<int> {
};

TEST_P(Soak, AnHourOfRandomPlayKeepsEveryInvariant)
{
    const int level = GetParam();
    const long ticks = soak_ticks();
    char path[32];
    snprintf(path, sizeof path, "maps/level%d.map", level);
    SOAK_COUNTS counts;
    EXPECT_EQ("", soak(level, path, ticks, 1000u + level, &counts));
    printf("level %d: %ld ticks, %ld attempts, %ld deaths, %ld completed, %ld battles, %ld game overs\n", level,
           ticks, counts.attempts, counts.deaths, counts.completions, counts.battles, counts.game_overs);
}

// A map file of the right length whose columns and power-up slots are
// noise: it loads (the reader checks only the length), so the game has to
// play it. Slot fields take wild values: far columns, rows off the map,
// unknown types, odd empty flags.
std::string write_noise_map(int level, int width, uint32_t seed)
{
    RANDOM random{seed};
    std::vector<uint8_t> bytes;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; i++)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put32(static_cast<uint32_t>(width));
    for (int c = 0; c < width; c++)
        bytes.push_back(static_cast<uint8_t>(random.next()));
    for (int i = 0; i < MAX_POWERUPS; i++) {
        bool wild = random.below(4) == 0;
        put32(wild ? random.next() : static_cast<uint32_t>(random.below(width + 4) - 2));
        put32(wild ? random.next() : static_cast<uint32_t>(random.below(MAP_ROWS + 2) - 1));
        uint32_t type = wild ? random.next() : static_cast<uint32_t>(random.below(5));
        bytes.push_back(static_cast<uint8_t>(type));
        bytes.push_back(static_cast<uint8_t>(type >> 8));
        bytes.push_back(static_cast<uint8_t>(random.next()));
        bytes.push_back(static_cast<uint8_t>(random.next()));
        put32(random.below(3) == 0 ? random.next() : 0);
    }
    std::string path = testing::TempDir() + "snow_noise_level" + std::to_string(level) + "_" +
                       std::to_string(seed) + ".map";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return "";
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
}

TEST_P(Soak, NoiseMapOfTheRightLengthPlaysSafely)
{
    const int level = GetParam();
    MAP *real = nullptr;
    char real_path[32];
    snprintf(real_path, sizeof real_path, "maps/level%d.map", level);
    real = map_load(real_path);
    ASSERT_NE(nullptr, real);
    int width = real->width;
    map_destroy(&real);
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::string path = write_noise_map(level, width, 500u * level + seed);
        ASSERT_NE("", path);
        SOAK_COUNTS counts;
        EXPECT_EQ("", soak(level, path.c_str(), 20000, seed, &counts)) << "noise map " << path;
        remove(path.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, Soak, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "level" + std::to_string(info.param);
                         });

} // namespace
