// The player's records: their text file, read strictly (what a damaged one still holds kept) and written
// safely, and the rules of each table.
#include "records.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "safefile.h"

// The file's first and last lines: a file without both was not written whole.
static const char *const RECORDS_HEADER = "snowgame records 1";
static const char *const RECORDS_END = "end";

// Longest number a records file holds: nine digits, so that it fits an int.
static const int NUMBER_DIGITS_MAX = 9;

// Largest file read: the longest whole file is a few kilobytes.
static const size_t RECORDS_FILE_MAX = 64 * 1024;

namespace
{

// A line's words after its key, read one at a time.
struct LINE_READER {
    const char *at; // the next character
};

// A whole positive or zero decimal number of at most nine digits, then a
// space or the line's end.
bool _read_number(LINE_READER *line, int *number)
{
    int digits = 0, value = 0;
    while (isdigit(static_cast<unsigned char>(*line->at)) && digits < NUMBER_DIGITS_MAX + 1) {
        value = digits < NUMBER_DIGITS_MAX ? value * 10 + (*line->at - '0') : value;
        line->at++, digits++;
    }
    if (digits == 0 || digits > NUMBER_DIGITS_MAX || (*line->at != ' ' && *line->at != '\0'))
        return false;
    if (*line->at == ' ')
        line->at++;
    *number = value;
    return true;
}

// text as one line of a message may show it: other bytes read as '?'.
std::string _printable(std::string text)
{
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) >= 127)
            c = '?';
    return text;
}

bool _name_letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

// The rest of the line as a high-score name: up to eight letters of A-Z,
// 0-9 and spaces.
bool _read_name(LINE_READER *line, char *name)
{
    int length = static_cast<int>(strlen(line->at));
    if (length > RECORD_NAME_MAX)
        return false;
    for (int i = 0; i < length; i++)
        if (!_name_letter(line->at[i]))
            return false;
    memcpy(name, line->at, length + 1);
    return true;
}

bool _read_level(LINE_READER *line, int *level)
{
    return _read_number(line, level) && *level >= 1 && *level <= RECORD_LEVELS;
}

// One line of the file after its header, into records; false with what is wrong.
bool _parse_line(char *text, RECORDS *records, std::string *what)
{
    char *space = strchr(text, ' ');
    std::string key(text, space ? space - text : strlen(text));
    LINE_READER line = {space ? space + 1 : text + strlen(text)};
    int level = 0, number = 0;
    if (key == "reached") {
        if (!_read_number(&line, &number) || number > RECORD_LEVELS || *line.at)
            return *what = "the level reached is not 0 to 32", false;
        records->reached = number;
    } else if (key == "level") {
        if (!_read_level(&line, &level) || !_read_number(&line, &number) || number == 0 || *line.at)
            return *what = "a level's time is not a level (1 to 32) and a number of ticks", false;
        if (records->best_level[level])
            return *what = "level " + std::to_string(level) + " has a second time", false;
        records->best_level[level] = number;
    } else if (key == "game") {
        if (!_read_number(&line, &number) || number == 0 || *line.at || records->best_game)
            return *what = "the whole game's time is not one number of ticks", false;
        records->best_game = number;
    } else if (key == "score") {
        RECORD_SCORE entry;
        if (!_read_number(&line, &entry.score) || !_read_level(&line, &entry.level) ||
            !_read_name(&line, entry.name))
            return *what = "a score is not a score, a level (1 to 32) and a name of up to 8 letters A-Z, 0-9",
                   false;
        if (records->score_count == RECORD_SCORES)
            return *what = "more than ten scores", false;
        if (records->score_count && records->scores[records->score_count - 1].score < entry.score)
            return *what = "the scores are not best first", false;
        records->scores[records->score_count++] = entry;
    } else {
        return *what = "\"" + _printable(key.substr(0, 16)) + "\" is not a record", false;
    }
    return true;
}

// The next line of text from *at, without its line feed (a CR before it is
// dropped too); false at the end of text or for a line cut short (no line feed).
bool _next_line(const std::string &text, size_t *at, std::string *line)
{
    if (*at >= text.size())
        return false;
    size_t end = text.find('\n', *at);
    if (end == std::string::npos)
        return false;
    *line = text.substr(*at, end - *at);
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    *at = end + 1;
    return true;
}

bool _fail(RECORDS *records, std::string *error, int line, const std::string &what)
{
    records_clear(records);
    *error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// One line of a damaged file read by itself, into records the kind way:
// the higher level reached, the shorter time; a score goes to scores. False
// when it reads as no record.
bool _salvage_line(std::string line, RECORDS *records, std::vector<RECORD_SCORE> *scores)
{
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.empty() || line == RECORDS_HEADER || line == RECORDS_END || line.find('\0') != std::string::npos)
        return false;
    RECORDS one;
    records_clear(&one);
    std::string what;
    if (!_parse_line(&line[0], &one, &what))
        return false;
    records->reached = std::max(records->reached, one.reached);
    for (int level = 1; level <= RECORD_LEVELS; level++)
        if (one.best_level[level])
            records_level_time(records, level, one.best_level[level]);
    if (one.best_game)
        records_game_time(records, one.best_game);
    if (one.score_count)
        scores->push_back(one.scores[0]);
    return true;
}

// The levels reached as the lines read show them: a level's best time was
// a finish, which reached the next level; a score's game was on its level
// (also one that no longer makes the table).
void _salvage_reached(RECORDS *records, const std::vector<RECORD_SCORE> &scores)
{
    for (int level = 1; level <= RECORD_LEVELS; level++)
        if (records->best_level[level])
            records->reached = std::max(records->reached, std::min(level + 1, RECORD_LEVELS));
    for (const RECORD_SCORE &entry : scores)
        records->reached = std::max(records->reached, entry.level);
}

std::string _lines_kept(int kept)
{
    return std::to_string(kept) + (kept == 1 ? " line" : " lines");
}

} // namespace

void records_clear(RECORDS *records)
{
    *records = RECORDS{};
}

bool records_parse(const std::string &text, RECORDS *records, std::string *error)
{
    records_clear(records);
    size_t at = 0;
    std::string line;
    if (!_next_line(text, &at, &line) || line != RECORDS_HEADER)
        return _fail(records, error, 1, std::string("not a records file (no \"") + RECORDS_HEADER + "\")");
    for (int number = 2;; number++) {
        if (!_next_line(text, &at, &line))
            return _fail(records, error, number, "the file ends before its \"end\" line");
        if (line == RECORDS_END)
            return at == text.size() ? true
                                     : _fail(records, error, number + 1, "text after the \"end\" line");
        if (line.find('\0') != std::string::npos)
            return _fail(records, error, number, "a zero byte");
        std::string what;
        if (!_parse_line(&line[0], records, &what))
            return _fail(records, error, number, what);
    }
}

std::string records_format(const RECORDS &records)
{
    std::string text = std::string(RECORDS_HEADER) + "\n";
    text += "reached " + std::to_string(records.reached) + "\n";
    for (int level = 1; level <= RECORD_LEVELS; level++)
        if (records.best_level[level])
            text += "level " + std::to_string(level) + " " + std::to_string(records.best_level[level]) + "\n";
    if (records.best_game)
        text += "game " + std::to_string(records.best_game) + "\n";
    for (int i = 0; i < records.score_count; i++) {
        const RECORD_SCORE &entry = records.scores[i];
        text += "score " + std::to_string(entry.score) + " " + std::to_string(entry.level);
        text += entry.name[0] ? std::string(" ") + entry.name + "\n" : "\n";
    }
    return text + RECORDS_END + "\n";
}

int records_salvage(const std::string &text, RECORDS *records)
{
    records_clear(records);
    std::vector<RECORD_SCORE> scores;
    int kept = 0;
    size_t at = 0;
    std::string line;
    while (_next_line(text, &at, &line))
        kept += _salvage_line(line, records, &scores);
    std::stable_sort(scores.begin(), scores.end(),
                     [](const RECORD_SCORE &a, const RECORD_SCORE &b) { return a.score > b.score; });
    records->score_count = std::min(static_cast<int>(scores.size()), RECORD_SCORES);
    std::copy(scores.begin(), scores.begin() + records->score_count, records->scores);
    _salvage_reached(records, scores);
    return kept;
}

bool records_load(const char *path, RECORDS *records, RECORDS_DAMAGE *damage)
{
    records_clear(records);
    *damage = RECORDS_DAMAGE{};
    std::string text, error;
    bool read = safefile_read(path, RECORDS_FILE_MAX, &text, &error);
    if (!read && errno == ENOENT)
        return true;
    if (read && records_parse(text, records, &error))
        return true;
    std::string what = read ? std::string("records: '") + path + "' " + error : "records: " + error;
    damage->kept = read ? records_salvage(text, records) : 0;
    std::string why;
    if (!safefile_set_aside(path, &damage->aside, &why)) {
        damage->aside.clear();
        damage->note = what + "; " +
                       (damage->kept ? _lines_kept(damage->kept) + " of it kept" : "no records kept") +
                       ", none written this run, as it could not be set aside (" + why + ")";
        return false;
    }
    damage->note = what + "; set aside as '" + damage->aside + "', ";
    if (!damage->kept) {
        damage->note += "starting with no records";
        return false;
    }
    damage->note += _lines_kept(damage->kept) + " of it kept";
    if (!records_save(path, *records, &why))
        damage->note += " but not written yet: " + why;
    return false;
}

bool records_save(const char *path, const RECORDS &records, std::string *reason)
{
    std::string text = records_format(records);
    return safefile_write(path, text.data(), text.size(), reason);
}

bool records_level_time(RECORDS *records, int level, int ticks)
{
    if (level < 1 || level > RECORD_LEVELS || ticks <= 0)
        return false;
    int &best = records->best_level[level];
    if (best && best <= ticks)
        return false;
    best = ticks;
    return true;
}

bool records_game_time(RECORDS *records, int ticks)
{
    if (ticks <= 0 || (records->best_game && records->best_game <= ticks))
        return false;
    records->best_game = ticks;
    return true;
}

bool records_reach(RECORDS *records, int level)
{
    if (level < 1 || level > RECORD_LEVELS || level <= records->reached)
        return false;
    records->reached = level;
    return true;
}

int records_score_place(const RECORDS &records, int score)
{
    int place = 0;
    while (place < records.score_count && records.scores[place].score >= score)
        place++;
    return place < RECORD_SCORES ? place : -1;
}

int records_add_score(RECORDS *records, const char *name, int score, int level)
{
    int place = records_score_place(*records, score);
    if (place < 0 || level < 1 || level > RECORD_LEVELS || score < 0)
        return -1;
    int last = records->score_count < RECORD_SCORES ? records->score_count++ : RECORD_SCORES - 1;
    for (int i = last; i > place; i--)
        records->scores[i] = records->scores[i - 1];
    RECORD_SCORE &entry = records->scores[place];
    int length = 0;
    for (; name && name[length] && length < RECORD_NAME_MAX; length++) {
        char c = static_cast<char>(toupper(static_cast<unsigned char>(name[length])));
        entry.name[length] = _name_letter(c) ? c : ' ';
    }
    entry.name[length] = '\0';
    entry.score = score;
    entry.level = level;
    return place;
}

std::string records_time_text(int ticks)
{
    if (ticks < 0)
        ticks = 0;
    long long hundredths = static_cast<long long>(ticks) * 100 / 60;
    char text[32];
    snprintf(text, sizeof text, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60,
             hundredths % 100);
    return text;
}

int records_attempt(RECORDS *records, RECORD_GAME *game, int level, int ticks, bool finished, bool last,
                    bool assisted)
{
    game->ticks += ticks;
    if (!finished)
        return 0;
    int changed = 0;
    if (!last && records_reach(records, level + 1))
        changed |= RECORD_REACHED;
    if (assisted)
        return changed;
    if (records_level_time(records, level, ticks))
        changed |= RECORD_LEVEL_BEST;
    if (last && !game->late && records_game_time(records, game->ticks))
        changed |= RECORD_GAME_BEST;
    return changed;
}

int records_game_place(const RECORDS &records, const RECORD_GAME &game, int score, bool assisted)
{
    if (game.late || assisted || score < 0)
        return -1;
    return records_score_place(records, score);
}
