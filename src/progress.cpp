// The records in play: their file, what each attempt and game adds to them, and the saving.
#include "progress.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
static bool save_barred;      // read_from is a damaged file that could not be set aside: never written over

// A damaged records file met in this run, for the records screen to say
// so while its levels are in play, also after they are read anew.
struct DAMAGED {
    std::string path;  // the records file
    std::string aside; // where the damaged one went, "" when it could not be moved
    int kept;          // its lines kept
};
static std::vector<DAMAGED> damaged; // in the order met; a path once

static void _progress_log(const std::string &line)
{
    gamelog_line(line);
    if (f_log)
        fflush(f_log);
}

// A damaged file read: noted for the screen, in place of an earlier note of the same file.
static void _progress_damaged(const RECORDS_DAMAGE &damage)
{
    _progress_log(damage.note);
    save_barred = damage.aside.empty();
    for (DAMAGED &seen : damaged)
        if (seen.path == read_from) {
            seen = {read_from, damage.aside, damage.kept};
            return;
        }
    damaged.push_back({read_from, damage.aside, damage.kept});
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
        RECORDS_DAMAGE damage;
        read_from = progress_path();
        save_barred = false;
        if (!records_load(read_from.c_str(), &records, &damage))
            _progress_damaged(damage);
        loaded = true;
    }
    return records;
}

void progress_levels_changed(void)
{
    records_clear(&records);
    loaded = false;
    save_barred = false;
    read_from.clear();
    game_kept = RECORD_GAME{};
    assist_told = false;
}

// A path as the screen shows it: the home folder as "~".
static std::string _progress_shown(const std::string &path)
{
    const char *home = getenv("HOME");
    std::string prefix = home && home[0] ? std::string(home) + "/" : "";
    if (!prefix.empty() && prefix != "//" && path.compare(0, prefix.size(), prefix) == 0)
        return "~/" + path.substr(prefix.size());
    return path;
}

std::string progress_damage_text(void)
{
    if (!progress_on())
        return "";
    std::string path = progress_path();
    for (const DAMAGED &seen : damaged) {
        if (seen.path != path)
            continue;
        std::string which = seen.kept ? "Some records could not be read" : "The records could not be read";
        if (seen.aside.empty())
            return which + " and their file could not be set aside: no records are saved in this run";
        return which + ": the file was set aside as " + _progress_shown(seen.aside);
    }
    return "";
}

// Writes the records; a failure is told in the log and on the screen, the old file kept.
static void _progress_save(void)
{
    std::string reason;
    if (save_barred)
        reason = "'" + read_from + "' is damaged and could not be set aside";
    else if (keep_make_folder(&reason) && records_save(read_from.c_str(), records, &reason))
        return;
    _progress_log("records: not saved: " + reason);
    std::string see = gamelog_see(reason);
    see[0] = static_cast<char>(toupper(static_cast<unsigned char>(see[0])));
    recordscreen_notice("Records not saved!", see.c_str());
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
