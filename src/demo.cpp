// Demos: the state hash, the demo file, and recording and playback.
#include "demo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "boss.h"
#include "collapse.h"
#include "controls.h"
#include "enemy.h"
#include "levels.h"
#include "map.h"
#include "player.h"
#include "safefile.h"
#include "screen.h"

// State hashes: 32-bit FNV-1a, fed field by field with each number's value
// as little-endian bytes, so that padding and the host's byte order do not count.
const char *const hash_part_names[HASH_PARTS] = {"player", "map", "enemies", "collapse", "boss"};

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

void demo_state_hash(const PLAYER *player, const MAP *map, int tick, STATE_HASH *hash)
{
    hash->tick = tick;
    hash->part[HASH_PLAYER] = _hash_player(*player);
    hash->part[HASH_MAP] = _hash_map(map);
    hash->part[HASH_ENEMIES] = _hash_enemies();
    hash->part[HASH_COLLAPSE] = _hash_collapse();
    hash->part[HASH_BOSS] = _hash_boss();
}

std::string demo_hash_difference(const STATE_HASH &a, const STATE_HASH &b)
{
    std::string parts;
    for (int p = 0; p < HASH_PARTS; p++)
        if (a.part[p] != b.part[p])
            parts += (parts.empty() ? "" : ", ") + std::string(hash_part_names[p]);
    return parts;
}

// ---- The file ----
//
//   ; comments and blank lines anywhere
//   snowdemo 1                 the format's version, first
//   seed 1734325000            srand() at the first attempt
//   map 1 maps/mine.map        optional: a map that replaces level 1's own
//   attempt 2                  each attempt: its level,
//   60 R                       its ticks as runs: count, buttons (L R S E, - none),
//   hash 60 <five hex>         its state hashes (tick, then player .. boss),
//   end 1234                   and after the last attempt the ticks of all.

namespace
{

constexpr int DEMO_VERSION = 1;

// The reader's place in the file and what it has read.
struct READER {
    const char *path;
    int line = 0;
    std::string *error;
    DEMO *demo;
    long total_ticks = 0;
    bool seen_seed = false;
};

bool _fail(READER *r, const std::string &what)
{
    *r->error = std::string(r->path) + ":" + std::to_string(r->line) + ": " + what;
    return false;
}

// A whole word as a number within [low, high]; false for anything else.
bool _number(const std::string &word, long low, long high, long *value)
{
    if (word.empty() || word.size() > 12 || !(isdigit((unsigned char)word[0]) || word[0] == '-'))
        return false;
    char *end = nullptr;
    long n = strtol(word.c_str(), &end, 10);
    if (*end != '\0' || n < low || n > high)
        return false;
    *value = n;
    return true;
}

bool _buttons(const std::string &word, int *buttons)
{
    static const char letters[] = "LRSE";
    *buttons = 0;
    if (word == "-")
        return true;
    if (word.empty())
        return false;
    for (char c : word) {
        const char *at = c ? strchr(letters, c) : nullptr;
        if (!at)
            return false;
        *buttons |= 1 << (at - letters);
    }
    return true;
}

std::vector<std::string> _words(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// An attempt is complete when its last hash is of its last tick.
bool _attempt_complete(READER *r)
{
    if (r->demo->attempts.empty())
        return true;
    const DEMO_ATTEMPT &a = r->demo->attempts.back();
    if (a.hashes.empty() || a.hashes.back().tick != static_cast<int>(a.ticks.size()))
        return _fail(r, "attempt " + std::to_string(r->demo->attempts.size()) +
                            " has no hash of its last tick " + std::to_string(a.ticks.size()));
    return true;
}

bool _read_hash(READER *r, const std::vector<std::string> &w)
{
    if (r->demo->attempts.empty())
        return _fail(r, "a hash before the first 'attempt'");
    DEMO_ATTEMPT &a = r->demo->attempts.back();
    STATE_HASH hash;
    long tick = 0;
    if (w.size() != 2 + HASH_PARTS || !_number(w[1], 0, DEMO_MAX_TICKS, &tick))
        return _fail(r, "not 'hash <tick> <five hashes>'");
    for (int i = 0; i < HASH_PARTS; i++) {
        const std::string &x = w[2 + i];
        if (x.size() != 8 || x.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return _fail(r, "not 'hash <tick> <five hashes>': '" + x + "' is not 8 hex digits");
        hash.part[i] = static_cast<uint32_t>(strtoul(x.c_str(), nullptr, 16));
    }
    hash.tick = static_cast<int>(tick);
    if (hash.tick > static_cast<int>(a.ticks.size()))
        return _fail(r,
                     "a hash of tick " + w[1] + " after only " + std::to_string(a.ticks.size()) + " ticks");
    if (!a.hashes.empty() && hash.tick <= a.hashes.back().tick)
        return _fail(r, "hash ticks must rise: " + w[1] + " after " + std::to_string(a.hashes.back().tick));
    a.hashes.push_back(hash);
    return true;
}

bool _read_run(READER *r, const std::vector<std::string> &w)
{
    long count = 0;
    int buttons = 0;
    if (w.size() != 2 || !_number(w[0], 1, DEMO_MAX_TICKS, &count) || !_buttons(w[1], &buttons))
        return _fail(r, "not '<count> <buttons>' (buttons of L, R, S, E, or -)");
    if (r->demo->attempts.empty())
        return _fail(r, "ticks before the first 'attempt'");
    DEMO_ATTEMPT &a = r->demo->attempts.back();
    if (!a.hashes.empty())
        return _fail(r, "ticks after the attempt's hashes");
    if (r->total_ticks + count > DEMO_MAX_TICKS)
        return _fail(r, "more than " + std::to_string(DEMO_MAX_TICKS) + " ticks");
    r->total_ticks += count;
    a.ticks.insert(a.ticks.end(), count, static_cast<uint8_t>(buttons));
    return true;
}

// "seed <n>", or "map <level> <file>" (the file is the rest of the line).
bool _read_header(READER *r, const std::vector<std::string> &w, const std::string &line)
{
    DEMO *demo = r->demo;
    long n = 0;
    if (!demo->attempts.empty())
        return _fail(r, "'" + w[0] + "' after the first attempt");
    if (w[0] == "seed") {
        if (w.size() != 2 || !_number(w[1], 0, 4294967295L, &n) || r->seen_seed)
            return _fail(r, r->seen_seed ? "a second 'seed'" : "not 'seed <number>'");
        demo->seed = static_cast<unsigned>(n);
        r->seen_seed = true;
        return true;
    }
    if (w.size() < 3 || !_number(w[1], 1, levels_count(), &n) || demo->map_level)
        return _fail(r, demo->map_level ? "a second 'map'" : "not 'map <level> <file>'");
    demo->map_level = static_cast<int>(n);
    size_t at = line.find(w[1], line.find("map") + 3) + w[1].size();
    demo->map_path = line.substr(line.find_first_not_of(" \t", at));
    while (!demo->map_path.empty() && isspace(static_cast<unsigned char>(demo->map_path.back())))
        demo->map_path.pop_back();
    for (char c : demo->map_path)
        if (static_cast<unsigned char>(c) < 0x20)
            return _fail(r, "a control character in the map's file name");
    return true;
}

bool _read_attempt(READER *r, const std::vector<std::string> &w)
{
    long level = 0;
    if (w.size() != 2 || !_number(w[1], 1, levels_count(), &level))
        return _fail(r, "not 'attempt <level 1 to " + std::to_string(levels_count()) + ">'");
    if (!r->seen_seed)
        return _fail(r, "an attempt before the 'seed'");
    if (!_attempt_complete(r))
        return false;
    if (static_cast<int>(r->demo->attempts.size()) >= DEMO_MAX_ATTEMPTS)
        return _fail(r, "more than " + std::to_string(DEMO_MAX_ATTEMPTS) + " attempts");
    if (r->demo->map_level && level != r->demo->map_level)
        return _fail(r, "an attempt at level " + w[1] + " in a demo of the map of level " +
                            std::to_string(r->demo->map_level));
    r->demo->attempts.emplace_back();
    r->demo->attempts.back().level = static_cast<int>(level);
    return true;
}

bool _read_end(READER *r, const std::vector<std::string> &w)
{
    long total = 0;
    if (w.size() != 2 || !_number(w[1], 0, DEMO_MAX_TICKS, &total))
        return _fail(r, "not 'end <ticks>'");
    if (r->demo->attempts.empty())
        return _fail(r, "no attempt before the 'end'");
    if (!_attempt_complete(r))
        return false;
    if (total != r->total_ticks)
        return _fail(r,
                     "'end " + w[1] + "' but the attempts hold " + std::to_string(r->total_ticks) + " ticks");
    return true;
}

// One line that is neither blank nor a comment. *ended once it was "end".
bool _read_line(READER *r, const std::string &line, bool *ended)
{
    std::vector<std::string> w = _words(line);
    if (w.empty())
        return true;
    if (*ended)
        return _fail(r, "more after the 'end' line");
    if (w[0] == "seed" || w[0] == "map")
        return _read_header(r, w, line);
    if (w[0] == "attempt")
        return _read_attempt(r, w);
    if (w[0] == "hash")
        return _read_hash(r, w);
    if (w[0] == "end") {
        *ended = true;
        return _read_end(r, w);
    }
    return _read_run(r, w);
}

} // namespace

bool demo_read(const char *path, DEMO *demo, std::string *error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = std::string(path) + ": cannot be opened";
        return false;
    }
    *demo = DEMO();
    READER r{path, 0, error, demo};
    std::string line;
    bool versioned = false, ended = false;
    while (std::getline(in, line)) {
        r.line++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';' || _words(line).empty())
            continue;
        if (!versioned) {
            if (line != "snowdemo " + std::to_string(DEMO_VERSION))
                return _fail(&r, "not a demo of this game (its first line must be 'snowdemo " +
                                     std::to_string(DEMO_VERSION) + "')");
            versioned = true;
            continue;
        }
        if (!_read_line(&r, line, &ended))
            return false;
    }
    if (!versioned) {
        *error = std::string(path) + ": empty, not a demo";
        return false;
    }
    if (!ended)
        return _fail(&r, "cut short: no 'end' line");
    return true;
}

namespace
{

std::string _buttons_text(int buttons)
{
    std::string text;
    static const char letters[] = "LRSE";
    for (int bit = 0; bit < 4; bit++)
        if (buttons & (1 << bit))
            text += letters[bit];
    return text.empty() ? "-" : text;
}

void _write_attempt(FILE *out, const DEMO_ATTEMPT &a)
{
    fprintf(out, "attempt %d\n", a.level);
    demo_write_runs(out, a.ticks);
    for (const STATE_HASH &hash : a.hashes) {
        fprintf(out, "hash %d", hash.tick);
        for (uint32_t part : hash.part)
            fprintf(out, " %08x", static_cast<unsigned int>(part));
        fprintf(out, "\n");
    }
}

bool _write_body(FILE *out, const DEMO &demo, const std::string &comment)
{
    std::istringstream lines(comment);
    std::string line;
    while (std::getline(lines, line))
        fprintf(out, "; %s\n", line.c_str());
    fprintf(out, "snowdemo %d\nseed %u\n", DEMO_VERSION, demo.seed);
    if (demo.map_level)
        fprintf(out, "map %d %s\n", demo.map_level, demo.map_path.c_str());
    size_t total = 0;
    for (const DEMO_ATTEMPT &a : demo.attempts) {
        _write_attempt(out, a);
        total += a.ticks.size();
    }
    fprintf(out, "end %zu\n", total);
    return fflush(out) == 0 && !ferror(out);
}

} // namespace

void demo_write_runs(FILE *out, const std::vector<uint8_t> &ticks)
{
    size_t i = 0;
    while (i < ticks.size()) {
        size_t j = i;
        while (j < ticks.size() && ticks[j] == ticks[i])
            j++;
        fprintf(out, "%zu %s\n", j - i, _buttons_text(ticks[i]).c_str());
        i = j;
    }
}

bool demo_write(const char *path, const DEMO &demo, const std::string &comment, std::string *error)
{
    SAFE_FILE file;
    if (!safefile_begin(&file, path, error))
        return false;
    _write_body(file.out, demo, comment); // a failed write shows at the commit
    return safefile_commit(&file, error);
}

// ---- Recording and playback ----

namespace
{

int mode = DEMO_OFF;                           // DEMO_OFF, DEMO_RECORDING, DEMO_PLAYING or DEMO_TIMING
DEMO current;                                  // the demo being recorded or played
std::string demo_path;                         // its file
int attempt = -1;                              // index of the attempt in play; -1 before the first
int tick = 0;                                  // ticks run in that attempt
size_t next_hash = 0;                          // playback: the attempt's next hash to check
bool stopped = false;                          // playback: the viewer ended it, or it went astray
std::string failure;                           // playback: where the game went astray, empty while it has not
long ticks_run = 0;                            // timed playback: ticks of all attempts
long frames_shown = 0;                         // timed playback: frames presented
std::chrono::steady_clock::time_point started; // timed playback: the first attempt's start
std::chrono::steady_clock::time_point finished; // timed playback: when the last tick was run

bool _playing(void)
{
    return mode == DEMO_PLAYING || mode == DEMO_TIMING;
}

DEMO_ATTEMPT *_attempt(void)
{
    return attempt >= 0 && attempt < static_cast<int>(current.attempts.size()) ? &current.attempts[attempt]
                                                                               : nullptr;
}

// Playback stops with one line that names the demo, the attempt and the tick.
bool _astray(const std::string &what)
{
    const DEMO_ATTEMPT *a = _attempt();
    failure = demo_path + ": attempt " + std::to_string(attempt + 1) + " (level " +
              std::to_string(a ? a->level : 0) + "), tick " + std::to_string(tick) + ": " + what;
    stopped = true;
    return false;
}

// Recording: the hash of the tick just run, unless it was taken already.
void _record_hash(const PLAYER *player, const MAP *map)
{
    DEMO_ATTEMPT *a = _attempt();
    if (!a || (!a->hashes.empty() && a->hashes.back().tick == tick))
        return;
    a->hashes.emplace_back();
    demo_state_hash(player, map, tick, &a->hashes.back());
}

// Playback: checks the demo's hash of this tick, if it has one.
bool _check_hash(const PLAYER *player, const MAP *map)
{
    const DEMO_ATTEMPT *a = _attempt();
    if (next_hash >= a->hashes.size() || a->hashes[next_hash].tick != tick)
        return true;
    STATE_HASH played;
    demo_state_hash(player, map, tick, &played);
    std::string parts = demo_hash_difference(a->hashes[next_hash], played);
    next_hash++;
    return parts.empty() || _astray("the game differs from the demo in " + parts);
}

} // namespace

int demo_mode(void)
{
    return mode;
}

bool demo_map_name_fits(const char *map_path)
{
    std::string name = map_path;
    if (name.empty() || isspace(static_cast<unsigned char>(name.front())) ||
        isspace(static_cast<unsigned char>(name.back())))
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

void demo_record(const char *path, unsigned seed, int map_level, const char *map_path)
{
    mode = DEMO_RECORDING;
    current = DEMO();
    current.seed = seed;
    current.map_level = map_path ? map_level : 0;
    current.map_path = map_path ? map_path : "";
    demo_path = path;
    attempt = -1;
}

void demo_play(const DEMO &demo, const char *path, bool timed)
{
    mode = timed ? DEMO_TIMING : DEMO_PLAYING;
    current = demo;
    demo_path = path;
    attempt = -1;
    stopped = false;
    failure.clear();
    ticks_run = frames_shown = 0;
}

int demo_save(bool replace, std::string *error)
{
    if (mode != DEMO_RECORDING || current.attempts.empty())
        return 1;
    if (!replace && access(demo_path.c_str(), F_OK) == 0) {
        *error = demo_path + ": made while the game ran; not replaced (use -record-over to replace it)";
        return -1;
    }
    std::string comment = "A game of snowgame, recorded with -record. Play it with -playdemo " + demo_path +
                          ",\ntime it with -timedemo " + demo_path + ".";
    return demo_write(demo_path.c_str(), current, comment, error) ? 0 : -1;
}

int demo_next_level(void)
{
    if (!_playing() || stopped || attempt + 1 >= static_cast<int>(current.attempts.size()))
        return 0;
    return current.attempts[attempt + 1].level;
}

const std::string &demo_failure(void)
{
    return failure;
}

void demo_fail(const std::string &why)
{
    failure = demo_path + ": " + why;
    stopped = true;
}

std::string demo_timing_report(void)
{
    double seconds = std::chrono::duration<double>(finished - started).count();
    char line[160];
    snprintf(line, sizeof line, "%ld ticks, %ld frames, %.3f seconds, %.1f frames/s", ticks_run, frames_shown,
             seconds, seconds > 0 ? frames_shown / seconds : 0.0);
    return line;
}

void demo_attempt_begin(const PLAYER *player, const MAP *map, int level)
{
    if (mode == DEMO_OFF)
        return;
    attempt++;
    tick = 0;
    next_hash = 0;
    if (attempt == 0) {
        srand(current.seed); // the explosions' particles, as when it was recorded
        started = finished = std::chrono::steady_clock::now();
    }
    if (mode == DEMO_RECORDING) {
        current.attempts.emplace_back();
        current.attempts.back().level = level;
    } else if (!_attempt() || _attempt()->level != level) {
        _astray("the game plays level " + std::to_string(level));
    } else {
        _check_hash(player, map); // an attempt left at once has a hash of tick 0
    }
}

bool demo_tick_begin(void)
{
    DEMO_ATTEMPT *a = _attempt();
    if (mode == DEMO_OFF || !a)
        return true;
    if (mode == DEMO_RECORDING) {
        int buttons = (d_left() ? DEMO_LEFT : 0) | (d_right() ? DEMO_RIGHT : 0) |
                      (button_B() ? DEMO_JUMP : 0) | (button_Exit() ? DEMO_EXIT : 0);
        if (static_cast<long>(a->ticks.size()) < DEMO_MAX_TICKS)
            a->ticks.push_back(static_cast<uint8_t>(buttons));
        return true;
    }
    if (stopped || tick >= static_cast<int>(a->ticks.size()))
        return false; // the attempt was left here when it was recorded
    controls_override(a->ticks[tick]);
    return true;
}

bool demo_tick_end(const PLAYER *player, const MAP *map, bool attempt_over, bool battle_over)
{
    DEMO_ATTEMPT *a = _attempt();
    if (mode == DEMO_OFF || !a)
        return true;
    tick++;
    if (mode == DEMO_RECORDING) {
        // A demo leaves the outro out: Esc held in the battle's last tick
        // lets it return at once when played back.
        if (battle_over)
            a->ticks.back() |= DEMO_EXIT;
        if (attempt_over || tick % DEMO_HASH_EVERY == 0)
            _record_hash(player, map);
        return true;
    }
    controls_override_off();
    ticks_run++;
    finished = std::chrono::steady_clock::now();
    if (!_check_hash(player, map))
        return false;
    if (attempt_over && tick < static_cast<int>(a->ticks.size()))
        return _astray("the attempt ended here; the demo goes on to tick " + std::to_string(a->ticks.size()));
    return true;
}

void demo_attempt_left(const PLAYER *player, const MAP *map)
{
    DEMO_ATTEMPT *a = _attempt();
    if (mode == DEMO_RECORDING && a)
        _record_hash(player, map);
    else if (_playing() && a && !stopped)
        stopped = true; // the viewer's Esc, or the window's close button
}

bool demo_frame_shown(void)
{
    if (mode != DEMO_TIMING)
        return false;
    frames_shown++;
    finished = std::chrono::steady_clock::now();
    return true;
}
