// Demos in the real game loop: recording a game and playing one back.
#include "demo.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "controls.h"
#include "levels.h"
#include "platform.h"
#include "random.h"
#include "settings.h"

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
    statehash_take(player, map, tick, &a->hashes.back());
}

// Playback: checks the demo's hash of this tick, if it has one.
bool _check_hash(const PLAYER *player, const MAP *map)
{
    const DEMO_ATTEMPT *a = _attempt();
    if (next_hash >= a->hashes.size() || a->hashes[next_hash].tick != tick)
        return true;
    STATE_HASH played;
    statehash_take(player, map, tick, &played);
    std::string parts = statehash_difference(a->hashes[next_hash], played);
    next_hash++;
    return parts.empty() || _astray("the game differs from the demo in " + parts);
}

// Recording: the assists in the settings, taken at the first attempt; a
// slower game or no shake turned on later marks the demo too. Endless lives
// stay as the first attempt had them: the recording plays them.
void _record_assists(void)
{
    DEMO_ASSISTS &a = current.assists;
    if (attempt == 0) {
        a.game_speed = settings.game_speed;
        a.endless_lives = settings.endless_lives;
        a.no_shake = settings.no_shake;
    }
    a.game_speed = std::min(a.game_speed, settings.game_speed);
    a.no_shake |= settings.no_shake;
}

// Playback: the demo's assists override the player's settings.
void _play_assists(void)
{
    settings.game_speed = current.assists.game_speed;
    settings.endless_lives = current.assists.endless_lives;
    settings.no_shake = current.assists.no_shake;
}

// "'NAME' 1a2b3c4d": levels as a refusal names them.
std::string _levels_text(const std::string &name, uint32_t hash)
{
    char hex[16];
    snprintf(hex, sizeof hex, "%08x", static_cast<unsigned int>(hash));
    return "'" + name + "' " + hex;
}

// Every level the demo plays is in the table in play.
bool _levels_fit(const DEMO &demo)
{
    for (const DEMO_ATTEMPT &a : demo.attempts)
        if (a.level > levels_count())
            return false;
    return demo.map_level <= levels_count();
}

} // namespace

int demo_mode(void)
{
    return mode;
}

bool demo_belongs(const DEMO &demo, const char *path, std::string *error)
{
    if (demo.logic_version && demo.logic_version != STATE_LOGIC_VERSION) {
        *error = std::string(path) + ": logic version " + std::to_string(demo.logic_version) +
                 ", this game is " + std::to_string(STATE_LOGIC_VERSION);
        return false;
    }
    if (!demo.levels.known)
        return true;
    uint32_t hash = statehash_levels();
    std::string name = statehash_levels_name();
    if (_levels_fit(demo) && demo.levels.hash == hash) // the hash takes in the name
        return true;
    *error = std::string(path) + ": recorded on levels " + _levels_text(demo.levels.name, demo.levels.hash) +
             ", these are " + _levels_text(name, hash);
    return false;
}

void demo_record(const char *path, unsigned seed, int map_level, const char *map_path)
{
    mode = DEMO_RECORDING;
    current = DEMO();
    current.logic_version = STATE_LOGIC_VERSION;
    current.levels = demofile_levels_in_play();
    current.seed = seed;
    current.map_level = map_path ? map_level : 0;
    current.map_path = map_path ? map_path : "";
    demo_path = path;
    attempt = -1;
}

void demo_levels_changed(void)
{
    if (mode == DEMO_RECORDING && current.attempts.empty())
        current.levels = demofile_levels_in_play();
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
    if (!replace && platform_file_kind(demo_path) != PLATFORM_MISSING) {
        *error = demo_path + ": made while the game ran; not replaced (use -record-over to replace it)";
        return -1;
    }
    std::string comment = "A game of snowgame, recorded with -record. Play it with -playdemo " + demo_path +
                          ",\ntime it with -timedemo " + demo_path + ".";
    return demofile_write(demo_path.c_str(), current, comment, error) ? 0 : -1;
}

int demo_next_level(void)
{
    if (!_playing() || stopped || attempt + 1 >= static_cast<int>(current.attempts.size()))
        return 0;
    return current.attempts[attempt + 1].level;
}

const DEMO_ASSISTS *demo_assists(void)
{
    return mode != DEMO_OFF && attempt >= 0 ? &current.assists : nullptr;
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
        random_seed(current.seed); // the explosions' particles, as when it was recorded
        started = finished = std::chrono::steady_clock::now();
    }
    if (mode == DEMO_RECORDING)
        _record_assists();
    else if (attempt == 0)
        _play_assists();
    if (mode == DEMO_RECORDING) {
        current.attempts.emplace_back();
        current.attempts.back().level = level;
    } else if (!_attempt() || _attempt()->level != level) {
        _astray("the game plays level " + std::to_string(level));
    } else {
        _check_hash(player, map); // an attempt left at once has a hash of tick 0
    }
}

int demo_tick_buttons(int sampled)
{
    DEMO_ATTEMPT *a = _attempt();
    if (mode == DEMO_OFF || !a)
        return sampled;
    if (mode == DEMO_RECORDING) {
        if (static_cast<long>(a->ticks.size()) < DEMO_MAX_TICKS)
            a->ticks.push_back(static_cast<uint8_t>(sampled));
        return sampled;
    }
    if (stopped || tick >= static_cast<int>(a->ticks.size()))
        return -1; // the attempt was left here when it was recorded
    return a->ticks[tick];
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
            a->ticks.back() |= BUTTON_EXIT;
        if (attempt_over || tick % STATE_HASH_EVERY == 0)
            _record_hash(player, map);
        return true;
    }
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
