// The records in play: their file, what each attempt and game adds to them, and the saving.
#include "progress.h"

#include <cstdio>
#include <string>

#include "game.h"
#include "gamelog.h"
#include "keep.h"
#include "levels.h"
#include "player.h"
#include "recordscreen.h"
#include "settings.h"

static RECORDS records;       // as read from the file and added to since
static bool loaded;           // records read (or found missing or set aside)
static std::string read_from; // the file they were read from, and are saved to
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
    // A map of the player's in a level's place would mix with that level's records.
    return settings.records != 0 && keep_levels();
}

std::string progress_path(void)
{
    std::string folder = keep_folder();
    return folder.empty() ? "" : folder + "/records.txt";
}

const RECORDS &progress_records(void)
{
    if (!loaded && progress_on()) {
        std::string note;
        read_from = progress_path();
        if (!records_load(read_from.c_str(), &records, &note))
            _progress_log(note);
        loaded = true;
    }
    return records;
}

void progress_levels_changed(void)
{
    records_clear(&records);
    loaded = false;
    read_from.clear();
    game_kept = RECORD_GAME{};
    assist_told = false;
}

// Writes the records; a failure is told in the log and on the screen, the old file kept.
static void _progress_save(void)
{
    std::string reason;
    if (keep_make_folder(&reason) && records_save(read_from.c_str(), records, &reason))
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
