// The records in play: their file, what each attempt and game adds to them, and the saving.
#include "progress.h"

#include <cstdio>
#include <string>

#include "game.h"
#include "gamelog.h"
#include "levels.h"
#include "player.h"
#include "recordscreen.h"
#include "settings.h"

static RECORDS records;       // as read from the file and added to since
static bool loaded;           // records read (or found missing or set aside)
static RECORD_GAME game_kept; // the game in play
static bool assist_told;      // the game's "no records with an assist" notice shown

static void _progress_log(const std::string &line)
{
    if (f_log) {
        fprintf(f_log, "%s\n", line.c_str());
        fflush(f_log);
    }
}

bool progress_on(void)
{
    // A pack's levels or a map of the player's would mix with the game's own.
    return settings.records != 0 && levels_all_own();
}

std::string progress_path(void)
{
    std::string cfg = settings_path();
    size_t slash = cfg.rfind('/');
    return slash == std::string::npos ? "records.txt" : cfg.substr(0, slash + 1) + "records.txt";
}

const RECORDS &progress_records(void)
{
    if (!loaded && progress_on()) {
        std::string note;
        if (!records_load(progress_path().c_str(), &records, &note))
            _progress_log(note);
        loaded = true;
    }
    return records;
}

// Writes the records; a failure is told in the log and on the screen, the old file kept.
static void _progress_save(void)
{
    std::string reason;
    if (records_save(progress_path().c_str(), records, &reason))
        return;
    _progress_log("records: not saved: " + reason);
    recordscreen_notice("Records not saved!", "See log.txt");
}

// With an assist on, the game keeps no best time or score: said once a game.
static void _progress_tell_assisted(void)
{
    if (assist_told)
        return;
    assist_told = true;
    recordscreen_notice("An assist is on:", "no best times or high scores");
}

void progress_game_begin(bool late)
{
    game_kept = RECORD_GAME{late, 0};
    assist_told = false;
}

void progress_attempt_over(int level)
{
    if (!progress_on())
        return;
    progress_records();
    int end = game_attempt_end();
    bool battle_over = end == GAME_LEAVE;
    bool finished = end == GAME_LEVEL_DONE || battle_over;
    bool last = battle_over || !levels_get(level + 1);
    bool assisted = player_game_assisted();
    int changed =
        records_attempt(&records, &game_kept, level, game_attempt_ticks(), finished, last, assisted);
    if (finished && assisted)
        _progress_tell_assisted();
    if (changed)
        _progress_save();
}

void progress_game_over(int score, int level)
{
    if (!progress_on())
        return;
    progress_records();
    bool assisted = player_game_assisted();
    if (assisted && !game_kept.late)
        _progress_tell_assisted();
    int place = records_game_place(records, game_kept, score, assisted);
    if (place < 0)
        return;
    char name[RECORD_NAME_MAX + 1] = "";
    _progress_log("Asking the high score's name...");
    recordscreen_name(name, score, place); // Esc keeps the line with no name
    records_add_score(&records, name, score, level);
    _progress_log("records: high score " + std::to_string(score) + " on level " + std::to_string(level) +
                  ", place " + std::to_string(place + 1) + ", name '" + name + "'");
    _progress_save();
}
