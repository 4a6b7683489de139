// The demo file: a recorded game as text, read with a line-exact verdict and written whole or not at all.
#include "demofile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "levels.h"
#include "safefile.h"

// The format:
//
//   ; comments and blank lines anywhere
//   snowdemo 2                 the format's version, first (1 still reads)
//   logic 1                    optional: the game's logic version (STATE_LOGIC_VERSION)
//   levels 1a2b3c4d Tilko's Revenge
//                              optional: the hash and name of its levels (statehash_levels)
//   seed 1734325000            random_seed() at the first attempt
//   map 1 maps/mine.map        optional: a map that replaces level 1's own
//   assists game_speed 50 endless_lives 1 no_shake 0
//                              optional: the assists played with (none without it)
//   attempt 2                  each attempt: its level,
//   60 R                       its ticks as runs: count, buttons (L R S E, - none),
//   hash 60 <five hex>         its state hashes (tick, then player .. boss),
//   end 1234                   and after the last attempt the ticks of all.

namespace
{

// The reader's place in the file and what it has read.
struct READER {
    const char *path;
    // Counts every line taken from the file, comments and blank ones too, so a refusal names the
    // line an editor shows.
    int line = 0;
    std::string *error;
    DEMO *demo;
    // The ticks of all attempts together, not of the one being read: _read_run holds it under
    // DEMO_MAX_TICKS and _read_end compares it with the file's own total.
    long long total_ticks = 0;
    // Needed beside the value because 0 is a valid seed, so the number alone can't tell whether
    // the line was there.
    bool seen_seed = false;
    bool seen_assists = false;
    bool seen_logic = false;
};

// The highest level the demo's attempts and map may name.
int _levels_max(const READER *r)
{
    // A demo that names its levels may have been recorded on a longer table than the one in play,
    // so it is read up to the format's limit and demo_belongs compares the tables afterwards.
    // Without a 'levels' line the table in play is the only measure.
    return r->demo->levels.known ? DEMO_LEVELS_MAX : levels_count();
}

// Returns false in every case, so that a reader can refuse a line with a single return.
bool _fail(READER *r, const std::string &what)
{
    *r->error = std::string(r->path) + ":" + std::to_string(r->line) + ": " + what;
    return false;
}

// A whole word as a number within [low, high], read in 64 bits (whatever
// the width of long) before its range is checked and it is narrowed to its
// field; false for anything else.
bool _number(const std::string &word, long long low, long long high, long long *value)
{
    // strtoll would also take a leading '+', so the first character is checked here. Twelve
    // characters are enough for the largest number read, the ten digits of a seed.
    if (word.empty() || word.size() > 12 || !(isdigit((unsigned char)word[0]) || word[0] == '-'))
        return false;
    char *end = nullptr;
    errno = 0;
    long long n = strtoll(word.c_str(), &end, 10);
    // A word such as '60x' stops strtoll at the x and is refused, and so is a lone '-', where
    // nothing is converted and end stays at the start.
    if (*end != '\0' || errno == ERANGE || n < low || n > high)
        return false;
    *value = n;
    return true;
}

// The word a refusal names as it was written: " (read '70000')", cut to 24 bytes.
std::string _not(const std::string &word)
{
    return " (read '" + word.substr(0, 24) + (word.size() > 24 ? "...')" : "')");
}

bool _buttons(const std::string &word, int *buttons)
{
    // A letter's place is its bit, in the order of the BUTTON_ values: L is 1, R 2, S 4, E 8. 'LS'
    // gives 1 | 4 = 5. The letters may come in any order, and _buttons_text must keep the same
    // string.
    static const char letters[] = "LRSE";
    *buttons = 0;
    if (word == "-")
        return true;
    if (word.empty())
        return false;
    for (char c : word) {
        // strchr also finds the terminating zero, so a zero byte in the word would pass as a fifth
        // letter without this test.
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
    // An attempt left before its first tick is complete too, with no ticks and one hash of tick 0.
    // One with no hash at all is not.
    const DEMO_ATTEMPT &a = r->demo->attempts.back();
    if (a.hashes.empty() || a.hashes.back().tick != static_cast<int>(a.ticks.size()))
        return _fail(r, "attempt " + std::to_string(r->demo->attempts.size()) +
                            " has no hash of its last tick " + std::to_string(a.ticks.size()));
    return true;
}

bool _read_hash(READER *r, const std::vector<std::string> &w)
{
    // A hash belongs to the last attempt begun. Its tick may not pass the ticks already read, so
    // an attempt's runs must stand before its hashes.
    if (r->demo->attempts.empty())
        return _fail(r, "a hash before the first 'attempt'");
    DEMO_ATTEMPT &a = r->demo->attempts.back();
    STATE_HASH hash;
    long long tick = 0;
    if (w.size() != 2 + HASH_PARTS)
        return _fail(r, "not 'hash <tick> <five hashes>'");
    if (!_number(w[1], 0, DEMO_MAX_TICKS, &tick))
        return _fail(r, "not 'hash <tick> <five hashes>'" + _not(w[1]));
    for (int i = 0; i < HASH_PARTS; i++) {
        const std::string &x = w[2 + i];
        // Exactly eight digits are asked for, so strtoul below can't meet a sign, a prefix or a
        // value wider than 32 bits.
        if (x.size() != 8 || x.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return _fail(r, "not 'hash <tick> <five hashes>': '" + x + "' is not 8 hex digits");
        hash.part[i] = static_cast<uint32_t>(strtoul(x.c_str(), nullptr, 16));
    }
    hash.tick = static_cast<int>(tick);
    if (hash.tick > static_cast<int>(a.ticks.size()))
        return _fail(r,
                     "a hash of tick " + w[1] + " after only " + std::to_string(a.ticks.size()) + " ticks");
    // _check_hash in demo.cpp moves through the hashes with one index and compares only the next
    // one, so a tick out of order would hold up all that follow it.
    if (!a.hashes.empty() && hash.tick <= a.hashes.back().tick)
        return _fail(r, "hash ticks must rise: " + w[1] + " after " + std::to_string(a.hashes.back().tick));
    a.hashes.push_back(hash);
    return true;
}

bool _read_run(READER *r, const std::vector<std::string> &w)
{
    long long count = 0;
    int buttons = 0;
    if (w.size() != 2 || !_buttons(w[1], &buttons))
        return _fail(r, "not '<count> <buttons>' (buttons of L, R, S, E, or -)");
    if (!_number(w[0], 1, DEMO_MAX_TICKS, &count))
        return _fail(r, "not '<count> <buttons>' (a count of 1 to " + std::to_string(DEMO_MAX_TICKS) + ")" +
                            _not(w[0]));
    if (r->demo->attempts.empty())
        return _fail(r, "ticks before the first 'attempt'");
    DEMO_ATTEMPT &a = r->demo->attempts.back();
    // Once an attempt has a hash its length is settled. More ticks would break the check that its
    // last hash is of its last tick.
    if (!a.hashes.empty())
        return _fail(r, "ticks after the attempt's hashes");
    // Checked before the insert below, so a short file of huge counts can't make the vector grow
    // past the limit.
    if (r->total_ticks + count > DEMO_MAX_TICKS)
        return _fail(r, "more than " + std::to_string(DEMO_MAX_TICKS) + " ticks");
    r->total_ticks += count;
    a.ticks.insert(a.ticks.end(), count, static_cast<uint8_t>(buttons));
    return true;
}

// "assists" and pairs of a setting's name and its value, each at most once.
bool _read_assists(READER *r, const std::vector<std::string> &w)
{
    const std::string usage = "not 'assists game_speed <50..100> endless_lives <0/1> no_shake <0/1>'";
    if (r->seen_assists)
        return _fail(r, "a second 'assists'");
    r->seen_assists = true;
    // The keyword and whole pairs make an odd number of words: 'assists game_speed 50' has three.
    // This also keeps w[i + 1] below within the line.
    if (w.size() % 2 != 1)
        return _fail(r, usage);
    DEMO_ASSISTS &a = r->demo->assists;
    // Each row ties a name to the field it fills and the range it may have. A setting that the
    // line doesn't name keeps the value a new DEMO has.
    struct {
        const char *name;
        int *value;
        long long low, high;
        bool seen;
    } keys[] = {{"game_speed", &a.game_speed, 50, 100, false},
                {"endless_lives", &a.endless_lives, 0, 1, false},
                {"no_shake", &a.no_shake, 0, 1, false}};
    for (size_t i = 1; i < w.size(); i += 2) {
        long long n = 0;
        bool known = false;
        for (auto &key : keys) {
            if (w[i] != key.name)
                continue;
            if (key.seen)
                return _fail(r, usage);
            if (!_number(w[i + 1], key.low, key.high, &n))
                return _fail(r, usage + _not(w[i + 1]));
            key.seen = known = true;
            *key.value = static_cast<int>(n);
        }
        if (!known)
            return _fail(r, usage);
    }
    return true;
}

// "logic <version>" or "levels <8 hex> <name>" (the name is the rest of the line).
bool _read_game(READER *r, const std::vector<std::string> &w, const std::string &line)
{
    long long n = 0;
    if (w[0] == "logic") {
        if (r->seen_logic || w.size() != 2)
            return _fail(r, r->seen_logic ? "a second 'logic'" : "not 'logic <version>'");
        if (!_number(w[1], 1, 1000000, &n))
            return _fail(r, "not 'logic <version>'" + _not(w[1]));
        r->seen_logic = true;
        r->demo->logic_version = static_cast<int>(n);
        return true;
    }
    DEMO_LEVELS &levels = r->demo->levels;
    // 'levels' must come before 'map', because the highest level a map may name depends on whether
    // the levels are known (_levels_max).
    if (levels.known || r->demo->map_level || w.size() < 3 || w[1].size() != 8 ||
        w[1].find_first_not_of("0123456789abcdef") != std::string::npos)
        return _fail(r, levels.known         ? "a second 'levels'"
                        : r->demo->map_level ? "'levels' after the 'map'"
                                             : "not 'levels <8 hex digits> <name>'");
    // The name may hold spaces, so it is cut from the line itself and not put together from the
    // words. The search starts past the keyword and ends just after the hash. At least three words
    // were found, so a name is there and the trimming below can't empty it.
    size_t at = line.find(w[1], line.find("levels") + 6) + w[1].size();
    levels.name = line.substr(line.find_first_not_of(" \t", at));
    while (isspace(static_cast<unsigned char>(levels.name.back())))
        levels.name.pop_back();
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative and count as control characters.
    for (char c : levels.name)
        if (static_cast<unsigned char>(c) < 0x20)
            return _fail(r, "a control character in the levels' name");
    levels.hash = static_cast<uint32_t>(strtoul(w[1].c_str(), nullptr, 16));
    levels.known = true;
    return true;
}

// "seed <n>", "assists ...", or "map <level> <file>" (the file is the rest of the line).
bool _read_header(READER *r, const std::vector<std::string> &w, const std::string &line)
{
    DEMO *demo = r->demo;
    long long n = 0;
    // The header is closed by the first attempt, since the attempts are checked against the map
    // and level limit it sets.
    if (!demo->attempts.empty())
        return _fail(r, "'" + w[0] + "' after the first attempt");
    if (w[0] == "assists")
        return _read_assists(r, w);
    if (w[0] == "logic" || w[0] == "levels")
        return _read_game(r, w, line);
    if (w[0] == "seed") {
        if (w.size() != 2 || r->seen_seed)
            return _fail(r, r->seen_seed ? "a second 'seed'" : "not 'seed <number>'");
        // The range is that of a 32-bit unsigned number, which is why _number reads in 64 bits.
        if (!_number(w[1], 0, 4294967295LL, &n))
            return _fail(r, "not 'seed <number 0 to 4294967295>'" + _not(w[1]));
        demo->seed = static_cast<unsigned>(n);
        r->seen_seed = true;
        return true;
    }
    // Only 'map' is left here, as _read_line passes on no other word. Level 0 means no map, so a
    // nonzero map_level marks a second one.
    if (w.size() < 3 || demo->map_level)
        return _fail(r, demo->map_level ? "a second 'map'" : "not 'map <level> <file>'");
    if (!_number(w[1], 1, _levels_max(r), &n))
        return _fail(r, "not 'map <level 1 to " + std::to_string(_levels_max(r)) + "> <file>'" + _not(w[1]));
    demo->map_level = static_cast<int>(n);
    // For 'map 1 maps/mine.map' the search begins at index 3, finds the 1 at index 4, and the file
    // name starts at index 6.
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
    long long level = 0;
    if (w.size() != 2 || !_number(w[1], 1, _levels_max(r), &level))
        return _fail(r, "not 'attempt <level 1 to " + std::to_string(_levels_max(r)) + ">'" +
                            (w.size() == 2 ? _not(w[1]) : ""));
    if (!r->seen_seed)
        return _fail(r, "an attempt before the 'seed'");
    // A new attempt closes the one before it, so that one's last hash is checked now; the final
    // attempt is checked by _read_end.
    if (!_attempt_complete(r))
        return false;
    if (static_cast<int>(r->demo->attempts.size()) >= DEMO_MAX_ATTEMPTS)
        return _fail(r, "more than " + std::to_string(DEMO_MAX_ATTEMPTS) + " attempts");
    // A demo with a replacement map is a demo of that level alone.
    if (r->demo->map_level && level != r->demo->map_level)
        return _fail(r, "an attempt at level " + w[1] + " in a demo of the map of level " +
                            std::to_string(r->demo->map_level));
    r->demo->attempts.emplace_back();
    r->demo->attempts.back().level = static_cast<int>(level);
    return true;
}

bool _read_end(READER *r, const std::vector<std::string> &w)
{
    long long total = 0;
    if (w.size() != 2 || !_number(w[1], 0, DEMO_MAX_TICKS, &total))
        return _fail(r, std::string("not 'end <ticks>'") + (w.size() == 2 ? _not(w[1]) : ""));
    if (r->demo->attempts.empty())
        return _fail(r, "no attempt before the 'end'");
    if (!_attempt_complete(r))
        return false;
    // Whole lines may be lost and leave a file that still reads well; the total shows it. Attempts
    // of 60 and 40 ticks need 'end 100'.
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
    // Comments and blank lines never get here, so they may still follow the 'end'.
    if (*ended)
        return _fail(r, "more after the 'end' line");
    if (w[0] == "seed" || w[0] == "map" || w[0] == "assists" || w[0] == "logic" || w[0] == "levels")
        return _read_header(r, w, line);
    if (w[0] == "attempt")
        return _read_attempt(r, w);
    if (w[0] == "hash")
        return _read_hash(r, w);
    if (w[0] == "end") {
        *ended = true;
        return _read_end(r, w);
    }
    // A run has no keyword, so a misspelt one lands here too and is refused as a bad run.
    return _read_run(r, w);
}

} // namespace

bool demofile_assisted(const DEMO_ASSISTS &assists)
{
    // Full speed is 100. _write_body leaves the 'assists' line out when this is false.
    return assists.game_speed < 100 || assists.endless_lives || assists.no_shake;
}

DEMO_LEVELS demofile_levels_in_play(void)
{
    return {true, statehash_levels(), statehash_levels_name()};
}

namespace
{

// One line of in, without its line feed (a CR before it is dropped too);
// false at the end of the file.
bool _next_line(FILE *in, std::string *line)
{
    line->clear();
    // An int, so that EOF stays apart from a byte of value 255.
    int c;
    while ((c = getc(in)) != EOF && c != '\n')
        line->push_back(static_cast<char>(c));
    // Settled before the CR is dropped, so a last line without a line feed still counts as read,
    // and only a call that finds nothing ends the loop.
    bool read = c == '\n' || !line->empty();
    if (!line->empty() && line->back() == '\r')
        line->pop_back();
    return read;
}

// The demo's lines read and checked, one by one.
bool _read_demo(FILE *in, READER *r)
{
    std::string line;
    bool versioned = false, ended = false;
    while (_next_line(in, &line)) {
        r->line++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A comment needs its ';' in the first column; after a space it would be read as a run and
        // refused.
        if (line.empty() || line[0] == ';' || _words(line).empty())
            continue;
        if (!versioned) {
            // The whole line is compared, so even a trailing space is refused.
            if (line != "snowdemo 1" && line != "snowdemo " + std::to_string(DEMO_VERSION))
                return _fail(r, "not a demo of this game (its first line must be 'snowdemo " +
                                    std::to_string(DEMO_VERSION) + "', or 'snowdemo 1')");
            versioned = true;
            continue;
        }
        if (!_read_line(r, line, &ended))
            return false;
    }
    // A file of nothing but comments ends here as well. There is no line to blame, so the message
    // has no number.
    if (!versioned) {
        *r->error = std::string(r->path) + ": empty, not a demo";
        return false;
    }
    if (!ended)
        return _fail(r, "cut short: no 'end' line");
    return true;
}

} // namespace

bool demofile_read(const char *path, DEMO *demo, std::string *error)
{
    std::string refusal;
    FILE *in = safefile_open_read(path, &refusal);
    // A file that can't be opened leaves *demo as it was, while one refused later leaves in it
    // what was read up to that line.
    if (!in) {
        *error = errno == EINVAL ? refusal : std::string(path) + ": cannot be opened";
        return false;
    }
    *demo = DEMO();
    READER r{path, 0, error, demo};
    bool read = _read_demo(in, &r);
    fclose(in);
    return read;
}

namespace
{

// The reverse of _buttons: 5 gives 'LS' and 0 gives '-', since a run's second word can't be empty.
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
    // The runs go before the hashes, the only order _read_run accepts.
    demofile_write_runs(out, a.ticks);
    for (const STATE_HASH &hash : a.hashes) {
        fprintf(out, "hash %d", hash.tick);
        for (uint32_t part : hash.part)
            fprintf(out, " %08x", static_cast<unsigned int>(part));
        fprintf(out, "\n");
    }
}

bool _write_body(FILE *out, const DEMO &demo, const std::string &comment)
{
    // Each line of the comment gets its own ';', so a comment of several lines can't spill into
    // the data. It may stand before the version line because the reader skips it there.
    std::istringstream lines(comment);
    std::string line;
    while (std::getline(lines, line))
        fprintf(out, "; %s\n", line.c_str());
    fprintf(out, "snowdemo %d\n", DEMO_VERSION);
    if (demo.logic_version)
        fprintf(out, "logic %d\n", demo.logic_version);
    // The order from here on is what the reader asks for: levels before the map, and the seed
    // before the first attempt.
    if (demo.levels.known)
        fprintf(out, "levels %08x %s\n", static_cast<unsigned int>(demo.levels.hash),
                demo.levels.name.c_str());
    fprintf(out, "seed %u\n", demo.seed);
    if (demo.map_level)
        fprintf(out, "map %d %s\n", demo.map_level, demo.map_path.c_str());
    if (demofile_assisted(demo.assists))
        fprintf(out, "assists game_speed %d endless_lives %d no_shake %d\n", demo.assists.game_speed,
                demo.assists.endless_lives, demo.assists.no_shake);
    size_t total = 0;
    for (const DEMO_ATTEMPT &a : demo.attempts) {
        _write_attempt(out, a);
        total += a.ticks.size();
    }
    fprintf(out, "end %zu\n", total);
    return fflush(out) == 0 && !ferror(out);
}

} // namespace

void demofile_write_runs(FILE *out, const std::vector<uint8_t> &ticks)
{
    size_t i = 0;
    while (i < ticks.size()) {
        // j begins at i, so a run is at least one tick long and the loop moves on. Ticks 1 1 1 0 0
        // 5 become '3 L', '2 -' and '1 LS'; an empty vector writes nothing.
        size_t j = i;
        while (j < ticks.size() && ticks[j] == ticks[i])
            j++;
        fprintf(out, "%zu %s\n", j - i, _buttons_text(ticks[i]).c_str());
        i = j;
    }
}

bool demofile_write(const char *path, const DEMO &demo, const std::string &comment, std::string *error)
{
    SAFE_FILE file;
    if (!safefile_begin(&file, path, error))
        return false;
    _write_body(file.out, demo, comment); // a failed write shows at the commit
    return safefile_commit(&file, error);
}

bool demofile_map_name_fits(const char *map_path)
{
    // Keeps a recording from naming a map that _read_header couldn't give back: blanks at either
    // end would be trimmed off, an empty name leaves the line a word short, and a line feed would
    // split it. Spaces inside the name are fine.
    std::string name = map_path;
    if (name.empty() || isspace(static_cast<unsigned char>(name.front())) ||
        isspace(static_cast<unsigned char>(name.back())))
        return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}
