// State hashes: a hash of each part of the game state and of the levels in play, for demos, the solver and the tests.
#include "statehash.h"

#include <cstdio>
#include <cstring>

#include "boss.h"
#include "collapse.h"
#include "enemy.h"
#include "levels.h"
#include "map.h"
#include "player.h"
#include "safefile.h"
#include "screen.h"

// State hashes: 32-bit FNV-1a, fed field by field with each number's value
// as little-endian bytes, so that padding and the host's byte order do not count.
const char *const statehash_part_names[HASH_PARTS] = {"player", "map", "enemies", "collapse", "boss"};

constexpr uint32_t FNV_OFFSET = 2166136261u;
constexpr uint32_t FNV_PRIME = 16777619u;

static void _fnv_byte(uint32_t *hash, uint8_t byte)
{
    *hash = (*hash ^ byte) * FNV_PRIME;
}

static void _fnv_int(uint32_t *hash, int32_t value)
{
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++)
        _fnv_byte(hash, static_cast<uint8_t>(bits >> (8 * i)));
}

static uint32_t _hash_player(const PLAYER &p)
{
    uint32_t h = FNV_OFFSET;
    const int32_t fields[] = {p.x,     p.y,    p.dying, p.lives,      p.score,
                              p.state, p.jump, p.frame, p.anim_delay, p.direction};
    for (int32_t field : fields)
        _fnv_int(&h, field);
    return h;
}

static uint32_t _hash_map(const MAP *map)
{
    uint32_t h = FNV_OFFSET;
    _fnv_int(&h, map->width);
    _fnv_int(&h, map->scroll_column);
    _fnv_int(&h, map->scroll_offset);
    for (int c = 0; c < map->width; c++)
        _fnv_byte(&h, map->tiles[c]);
    for (const POWERUP &p : map->powerups) {
        _fnv_int(&h, p.x);
        _fnv_int(&h, p.y);
        _fnv_int(&h, p.type);
        _fnv_int(&h, p.empty);
    }
    return h;
}

static uint32_t _hash_enemies(void)
{
    uint32_t h = FNV_OFFSET;
    _fnv_int(&h, enemy_index);
    for (int i = 0; i < enemy_index && i < MAX_ENEMIES; i++) {
        const ENEMY &e = enemies[i];
        const int32_t fields[] = {e.x, e.y, e.direction, e.dead, e.timer};
        for (int32_t field : fields)
            _fnv_int(&h, field);
    }
    return h;
}

// The collapse's counters and hurdles, and the screen's shake that it writes.
// Only state that acts counts: the hurdles keep what an earlier game left
// them on a level without a collapse, and their pattern is only ever written
// (what it holds shows in the map's column).
static uint32_t _hash_collapse(void)
{
    uint32_t h = FNV_OFFSET;
    const int32_t fields[] = {col_running,    col_position, col_progress, col_step,
                              col_init_delay, col_delay,    screen_shake};
    for (int32_t field : fields)
        _fnv_int(&h, field);
    if (col_running) {
        for (const HURDLE &hurdle : col_hurdles) {
            _fnv_int(&h, hurdle.position);
            _fnv_int(&h, hurdle.progress);
        }
    }
    return h;
}

// The battle's numbers; where the boss stands and the bars' height are set
// when a battle begins and keep an earlier battle's values until then.
static uint32_t _hash_boss(void)
{
    enum { RUNNING = 0, BOSS_X = 3, BOSS_Y = 4, CINEMA_WIDTH = 6 };
    uint32_t h = FNV_OFFSET;
    int numbers[BOSS_STATE_COUNT];
    boss_state(numbers);
    if (numbers[RUNNING] == 0)
        numbers[BOSS_X] = numbers[BOSS_Y] = numbers[CINEMA_WIDTH] = 0;
    for (int number : numbers)
        _fnv_int(&h, number);
    return h;
}

void statehash_take(const PLAYER *player, const MAP *map, int tick, STATE_HASH *hash)
{
    hash->tick = tick;
    hash->part[HASH_PLAYER] = _hash_player(*player);
    hash->part[HASH_MAP] = _hash_map(map);
    hash->part[HASH_ENEMIES] = _hash_enemies();
    hash->part[HASH_COLLAPSE] = _hash_collapse();
    hash->part[HASH_BOSS] = _hash_boss();
}

std::string statehash_difference(const STATE_HASH &a, const STATE_HASH &b)
{
    std::string parts;
    for (int p = 0; p < HASH_PARTS; p++)
        if (a.part[p] != b.part[p])
            parts += (parts.empty() ? "" : ", ") + std::string(statehash_part_names[p]);
    return parts;
}

// ---- The levels a demo names ----

// The level table named last, while its rows are the table in play.
static std::string named_levels;
static const LEVEL *named_rows = nullptr;

void statehash_name_levels(const LEVEL *rows, const std::string &name)
{
    named_rows = rows;
    named_levels = name;
}

std::string statehash_levels_name(void)
{
    return statehash_levels_named() ? named_levels : STATEHASH_OWN_LEVELS;
}

bool statehash_levels_named(void)
{
    return named_rows && levels_get(1) == named_rows;
}

namespace
{

// The levels' hash: 32-bit FNV-1a, numbers as little-endian bytes, strings after their length.
void _hash_byte(uint32_t *hash, uint8_t byte)
{
    *hash = (*hash ^ byte) * 16777619u;
}

void _hash_number(uint32_t *hash, int32_t number)
{
    for (int i = 0; i < 4; i++)
        _hash_byte(hash, static_cast<uint8_t>(static_cast<uint32_t>(number) >> (8 * i)));
}

void _hash_text(uint32_t *hash, const char *text)
{
    _hash_number(hash, text ? static_cast<int32_t>(strlen(text)) : -1);
    for (; text && *text; text++)
        _hash_byte(hash, static_cast<uint8_t>(*text));
}

// The map file's length and bytes; -1 alone for a file that cannot be read.
void _hash_file(uint32_t *hash, const char *path)
{
    std::string reason; // a file that is not there, or not a regular file, hashes as unreadable
    FILE *in = path ? safefile_open_read(path, &reason) : nullptr;
    if (!in) {
        _hash_number(hash, -1);
        return;
    }
    std::string bytes;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0)
        bytes.append(chunk, got);
    fclose(in);
    _hash_number(hash, static_cast<int32_t>(bytes.size()));
    for (char c : bytes)
        _hash_byte(hash, static_cast<uint8_t>(c));
}

void _hash_row(uint32_t *hash, const LEVEL &row)
{
    _hash_text(hash, row.title);
    _hash_text(hash, row.music);
    _hash_number(hash, row.background);
    _hash_number(hash, row.spawn_count);
    for (int i = 0; i < row.spawn_count; i++) {
        _hash_number(hash, row.spawns[i].column);
        _hash_number(hash, row.spawns[i].direction);
    }
    _hash_number(hash, row.collapses);
    for (const LEVEL_HURDLE &hurdle : row.hurdles) {
        _hash_number(hash, hurdle.position);
        _hash_number(hash, hurdle.progress);
    }
    _hash_number(hash, row.battle_column);
    _hash_file(hash, row.map);
}

} // namespace

uint32_t statehash_levels(void)
{
    uint32_t hash = 2166136261u;
    _hash_text(&hash, statehash_levels_name().c_str());
    _hash_number(&hash, levels_count());
    for (int level = 1; level <= levels_count(); level++)
        _hash_row(&hash, *levels_get(level));
    return hash;
}
