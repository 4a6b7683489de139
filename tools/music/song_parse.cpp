// Reads a song source (the text notation of assets/music/*.song) into a Song record.
#include "song.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "safefile.h"

namespace
{

// One channel's events in a pattern, as source text with the line it came from.
struct TrackText {
    std::string text;
    // Line of the text's first piece; song_load compares it with the pattern's own line to tell
    // inherited or still empty tracks from ones already begun.
    int line = 0;
};

// A pattern stays text until the whole file is read, so its events may use instruments, aliases
// and phrases defined further down.
struct PatternText {
    std::string name;
    int rows = 64;
    int line = 0;
    // A channel with no line in the pattern has no entry here, and its cells stay empty without
    // any complaint about missing rows.
    std::map<std::string, TrackText> tracks; // channel name -> text
};

struct Reader {
    const char *path = "";
    int line = 0; // line being read, for messages
    bool failed = false;
    std::map<std::string, std::string> aliases; // token -> replacement text
    std::map<std::string, std::string> phrases; // name -> event text
};

// Being one shared object, it allows one load at a time; song_load resets it first, and path is
// the caller's pointer, good for that call.
Reader rd; // the reader's state for the file being loaded

// Returns false so that callers can write "return _fail(...)". Only the first message is printed:
// the innermost function knows the cause best, and the failures it sets off on the way out stay
// silent.
bool _fail(int line, const std::string &message)
{
    if (!rd.failed)
        std::fprintf(stderr, "%s:%d: %s\n", rd.path, line, message.c_str());
    rd.failed = true;
    return false;
}

std::vector<std::string> _split(const std::string &text)
{
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w)
        words.push_back(w);
    return words;
}

// The whole text must be the number: leftover characters, empty text and values outside lo..hi are
// refused, and out then keeps its old value. An overflowing number comes back from strtol as the
// limit of long, which the range check refuses too.
bool _parse_int(const std::string &text, int lo, int hi, int &out)
{
    char *end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi)
        return false;
    out = (int)v;
    return true;
}

bool _parse_double(const std::string &text, double lo, double hi, double &out)
{
    char *end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Written as a negated "inside" test because strtod accepts "nan", for which both comparisons
    // are false; "v < lo || v > hi" would let it pass.
    if (text.empty() || *end != '\0' || !(v >= lo && v <= hi))
        return false;
    out = v;
    return true;
}

// "C4", "F#3", "Bb2" -> semitone number (48 = C4); -100 when the text is no pitch.
int _parse_pitch(const std::string &text)
{
    // Octaves begin at C, so A and B are the highest steps of theirs. "F#3" gives 5 + 1 + 3 * 12 =
    // 42, and "Bb2" gives 11 - 1 + 2 * 12 = 34.
    static const int letter_steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.size() < 2 || text[0] < 'A' || text[0] > 'G')
        return -100;
    int semis = letter_steps[text[0] - 'A'];
    size_t i = 1;
    if (text[i] == '#') {
        semis++;
        i++;
    } else if (text[i] == 'b') {
        semis--;
        i++;
    }
    // Exactly one octave digit must remain. The length is compared first, so "C#" is refused
    // before the character after its end is looked at.
    if (i + 1 != text.size() || !std::isdigit((unsigned char)text[i]))
        return -100;
    return (text[i] - '0') * 12 + semis;
}

// The result is 1-based, as in Cell::instrument, so 0 can mean "not found".
int _find_instrument(const Song &song, const std::string &name)
{
    for (size_t i = 0; i < song.instruments.size(); i++)
        if (song.instruments[i].name == name)
            return (int)i + 1;
    return 0;
}

bool _parse_wave(const std::string &text, Wave &wave)
{
    static const struct {
        const char *name;
        Wave wave;
    } waves[] = {
        {"square", Wave::Square}, {"pulse", Wave::Pulse}, {"triangle", Wave::Triangle},
        {"saw", Wave::Saw},       {"sine", Wave::Sine},   {"organ", Wave::Organ},
        {"noise", Wave::Noise},   {"pluck", Wave::Pluck}, {"fm", Wave::Fm},
        {"kick", Wave::Kick},     {"snare", Wave::Snare}, {"hat", Wave::Hat},
    };
    for (const auto &w : waves)
        if (text == w.name) {
            wave = w.wave;
            return true;
        }
    return false;
}

// "0:0,2:64,20:40" -> envelope points.
bool _parse_envelope(const std::string &text, std::vector<EnvPoint> &env)
{
    std::istringstream in(text);
    std::string point;
    // Starting at -1 lets the first point sit at tick 0; from then on each tick must be greater
    // than the one before, so duplicates are refused.
    int last_tick = -1;
    while (std::getline(in, point, ',')) {
        size_t colon = point.find(':');
        EnvPoint p;
        if (colon == std::string::npos || !_parse_int(point.substr(0, colon), 0, 65535, p.tick) ||
            !_parse_int(point.substr(colon + 1), 0, 64, p.volume) || p.tick <= last_tick)
            return false;
        last_tick = p.tick;
        env.push_back(p);
    }
    return !env.empty() && env.size() <= SONG_MAX_ENV_POINTS && env[0].tick == 0;
}

// inst NAME key=value ...
bool _parse_instrument(Song &song, const std::vector<std::string> &w)
{
    if (w.size() < 2)
        return _fail(rd.line, "inst needs a name");
    if (_find_instrument(song, w[1]))
        return _fail(rd.line, "instrument '" + w[1] + "' defined twice");
    Instrument ins;
    ins.name = w[1];
    for (size_t i = 2; i < w.size(); i++) {
        size_t eq = w[i].find('=');
        // A word without "=" becomes a key with an empty value, which all the value parsers
        // refuse: "pan" alone ends as a bad value, not as a crash or a default.
        std::string key = w[i].substr(0, eq), value = eq == std::string::npos ? "" : w[i].substr(eq + 1);
        bool ok = true;
        if (key == "wave")
            ok = _parse_wave(value, ins.wave);
        else if (key == "vol")
            ok = _parse_int(value, 0, 64, ins.volume);
        else if (key == "pan")
            ok = _parse_int(value, 0, 255, ins.pan);
        else if (key == "duty")
            ok = _parse_double(value, 0.05, 0.95, ins.duty);
        else if (key == "harm")
            ok = _parse_int(value, 1, 60, ins.harmonics);
        else if (key == "len")
            ok = _parse_double(value, 0.01, 8.0, ins.seconds);
        else if (key == "decay")
            ok = _parse_double(value, 0.001, 20.0, ins.decay);
        else if (key == "ratio")
            ok = _parse_double(value, 0.5, 16.0, ins.ratio);
        else if (key == "index")
            ok = _parse_double(value, 0.0, 20.0, ins.index);
        else if (key == "bright")
            ok = _parse_double(value, 0.0, 1.0, ins.bright);
        else if (key == "pitch")
            ok = _parse_double(value, 0.1, 8.0, ins.pitch);
        else if (key == "env")
            ok = _parse_envelope(value, ins.env);
        else if (key == "sus")
            ok = _parse_int(value, 0, SONG_MAX_ENV_POINTS - 1, ins.sustain);
        else if (key == "fade")
            ok = _parse_int(value, 0, 4095, ins.fade);
        else if (key == "vibdepth")
            ok = _parse_int(value, 0, 15, ins.vibrato_depth);
        else if (key == "vibrate")
            ok = _parse_int(value, 0, 63, ins.vibrato_rate);
        else
            return _fail(rd.line, "unknown instrument setting '" + key + "'");
        if (!ok)
            return _fail(rd.line, "bad value in '" + w[i] + "'");
    }
    // Checked after the loop because sus may stand before env. The cast matters: compared
    // unsigned, the default -1 would exceed any size. With no envelope, -1 passes and sus=0 is
    // refused.
    if (ins.sustain >= (int)ins.env.size())
        return _fail(rd.line, "sustain point beyond the envelope");
    song.instruments.push_back(ins);
    return true;
}

// The state of one channel line while its events are placed.
struct TrackCursor {
    // One cursor is passed by reference through all the groups, phrases and aliases of a channel
    // line, so the row goes on from wherever the nested text stopped.
    Song *song;
    Pattern *pattern;
    int channel;
    int row = 0;
    // An "@name" inside a phrase changes this for the text after the phrase as well, unlike an
    // "@N" step, which ends with the phrase.
    int instrument = 0; // 1-based, current instrument of the line
    int line = 0;
};

// Does an event's next part (@inst, :rows, vNN, {Exx}) start at token[i]?
bool _is_marker(const std::string &token, size_t i)
{
    char ch = token[i];
    // Requiring a digit after v keeps names such as "viola" whole in "C4@viola". An instrument
    // named with v and a digit, like "lev2", would be cut at the v when attached to a note, so it
    // has to be chosen by a separate "@lev2".
    if (ch == 'v')
        return i + 1 < token.size() && std::isdigit((unsigned char)token[i + 1]);
    return ch == '@' || ch == ':' || ch == '{';
}

// One event token: pitch, '.', or '^', with optional @inst, :rows, vNN and {Exx}.
bool _place_event(TrackCursor &c, const std::string &token, int transpose, int step)
{
    // The head runs up to the first marker, then the parts are read in any order.
    // "C4@bass:4v32{A0F}" under a transposition of 12 gives note 60, instrument bass, 4 rows,
    // volume 32, effect A and parameter 15.
    size_t i = 0;
    while (i < token.size() && !_is_marker(token, i))
        i++;
    std::string head = token.substr(0, i);
    Cell cell;
    // A rest leaves the cell's note empty but may still carry a volume or an effect, as in ".v20".
    if (head == ".") {
    } else if (head == "^") {
        cell.note = SONG_NOTE_OFF;
    } else {
        int pitch = _parse_pitch(head);
        // The limit is -50 and not 0 because "Cb0" is a valid pitch of -1, which a phrase's
        // transposition may lift onto the keyboard; -100 is the mark for no pitch.
        if (pitch < -50)
            return _fail(c.line, "'" + token + "' is no note");
        cell.note = pitch + transpose;
        if (cell.note < SONG_LOWEST_NOTE || cell.note > SONG_HIGHEST_NOTE)
            return _fail(c.line, "'" + token + "' transposed leaves the keyboard");
        // The line's instrument is the default; an @ part below replaces it for this one event and
        // leaves the cursor's alone.
        cell.instrument = c.instrument;
    }
    // Without a ":" part the event lasts the current step. The length moves the cursor only: the
    // rows after the first keep their empty cells.
    int rows = step;
    while (i < token.size()) {
        char kind = token[i++];
        size_t end = i;
        if (kind == '{') {
            end = token.find('}', i);
            if (end == std::string::npos || end - i != 3)
                return _fail(c.line, "effect in '" + token + "' must be {Xyy}");
            std::string fx = token.substr(i, 3);
            if (!std::isxdigit((unsigned char)fx[1]) || !std::isxdigit((unsigned char)fx[2]) ||
                std::string("01234ACE").find(fx[0]) == std::string::npos)
                return _fail(c.line, "unsupported effect '" + fx + "'");
            cell.effect = fx[0];
            cell.param = (int)std::strtol(fx.substr(1).c_str(), nullptr, 16);
            i = end + 1;
            continue;
        }
        while (end < token.size() && !_is_marker(token, end))
            end++;
        std::string value = token.substr(i, end - i);
        i = end;
        if (kind == '@') {
            cell.instrument = _find_instrument(*c.song, value);
            // A rest or a note-off has a negative note, so an instrument attached to one is
            // refused.
            if (!cell.instrument || cell.note < 0)
                return _fail(c.line, "'" + token + "': unknown instrument or no note");
        } else if (kind == ':') {
            if (!_parse_int(value, 1, 256, rows))
                return _fail(c.line, "bad length in '" + token + "'");
        } else if (!_parse_int(value, 0, 64, cell.volume)) {
            return _fail(c.line, "bad volume in '" + token + "'");
        }
    }
    // This waits until the parts are read, since "C4@bass" is fine on a line that has no
    // instrument of its own.
    if (cell.note >= 0 && !cell.instrument)
        return _fail(c.line, "note '" + token + "' has no instrument");
    // Must come before the write, as it keeps the index inside cells. In a pattern of 64 rows at
    // row 62, a length of 2 fits exactly and 4 is refused.
    if (c.row + rows > c.pattern->rows)
        return _fail(c.line, "channel runs past the end of pattern '" + c.pattern->name + "'");
    // Cells lie row by row: with 4 channels, row 8 of channel 2 is cell 8 * 4 + 2 = 34.
    c.pattern->cells[c.row * c.song->channel_names.size() + c.channel] = cell;
    c.row += rows;
    return true;
}

// Declared ahead because groups and token lists call each other.
bool _place_tokens(TrackCursor &c, const std::vector<std::string> &tokens, int transpose, int &step,
                   int depth);

// Is the token a one-event alias followed by :rows, vNN or {Exx}?
bool _alias_with_suffix(const std::string &t)
{
    size_t cut = 1;
    while (cut < t.size() && !_is_marker(t, cut))
        cut++;
    auto a = rd.aliases.find(t.substr(0, cut));
    // The alias must hold a single word, as a suffix after several events would not say which one
    // it belongs to.
    return cut < t.size() && a != rd.aliases.end() && _split(a->second).size() == 1;
}

// A token list from index i up to the matching "]xN"; returns the index after it.
bool _place_group(TrackCursor &c, const std::vector<std::string> &tokens, size_t &i, int transpose, int &step,
                  int depth)
{
    // Finds the closing token by counting inner groups. In "[ C4 [ E4 ]x2 ]x3" the level rises at
    // the second "[", falls at "]x2", and "]x3" at level 0 ends the search; the inner list is then
    // placed 3 times, nine events in all.
    size_t start = i + 1, level = 0, j = start;
    for (; j < tokens.size(); j++) {
        if (tokens[j] == "[")
            level++;
        else if (tokens[j].rfind("]", 0) == 0) {
            if (level == 0)
                break;
            level--;
        }
    }
    int times = 0;
    // The first two tests guard the rest: j may be past the end, and a bare "]" has no second
    // character to look at.
    if (j == tokens.size() || tokens[j].size() < 3 || tokens[j][1] != 'x' ||
        !_parse_int(tokens[j].substr(2), 1, 64, times))
        return _fail(c.line, "'[' needs a closing ']xN'");
    std::vector<std::string> inner(tokens.begin() + start, tokens.begin() + j);
    // step is the caller's own variable, so an "@N" inside the group holds for the next rounds and
    // after the group.
    for (int t = 0; t < times; t++)
        if (!_place_tokens(c, inner, transpose, step, depth + 1))
            return false;
    // Leaves i on the closing token itself; the i++ of the loop in _place_tokens steps past it.
    i = j;
    return true;
}

bool _place_tokens(TrackCursor &c, const std::vector<std::string> &tokens, int transpose, int &step,
                   int depth)
{
    // Phrases, aliases and groups all add to the depth. This is what stops a phrase that names
    // itself, which would otherwise recurse until the stack ran out.
    if (depth > 16)
        return _fail(c.line, "phrases nest too deep");
    for (size_t i = 0; i < tokens.size(); i++) {
        const std::string &t = tokens[i];
        // Bar lines are for the reader's eye; no row count is checked at them.
        if (t == "|")
            continue;
        if (t == "[") {
            if (!_place_group(c, tokens, i, transpose, step, depth))
                return false;
        } else if (t[0] == '@' && t.size() > 1 && std::isdigit((unsigned char)t[1])) {
            // A digit after "@" means a step, so "@4" makes the following events last 4 rows each
            // unless they carry their own length.
            if (!_parse_int(t.substr(1), 1, 256, step))
                return _fail(c.line, "bad step '" + t + "'");
        } else if (t[0] == '@') {
            c.instrument = _find_instrument(*c.song, t.substr(1));
            if (!c.instrument)
                return _fail(c.line, "unknown instrument '" + t.substr(1) + "'");
        } else if (t[0] == '$') {
            // "$riff-5" is phrase riff with shift -5: the minus stays in the number, a plus is
            // skipped. As the first sign ends the name, a phrase with + or - in its name can't be
            // reached. Shifts of nested phrases add up.
            size_t sign = t.find_first_of("+-", 1);
            std::string name = t.substr(1, sign == std::string::npos ? std::string::npos : sign - 1);
            int shift = 0;
            if (sign != std::string::npos && !_parse_int(t.substr(sign + (t[sign] == '+')), -48, 48, shift))
                return _fail(c.line, "bad transposition in '" + t + "'");
            auto p = rd.phrases.find(name);
            if (p == rd.phrases.end())
                return _fail(c.line, "unknown phrase '" + name + "'");
            int inner_step = step; // a phrase's own @N settings end with it
            if (!_place_tokens(c, _split(p->second), transpose + shift, inner_step, depth + 1))
                return false;
        } else if (rd.aliases.count(t)) {
            // Aliases are looked up before notes, so an alias named like a pitch hides it. They
            // are placed with transposition 0: a drum hit keeps its pitch inside a transposed
            // phrase.
            int inner_step = step;
            if (!_place_tokens(c, _split(rd.aliases[t]), 0, inner_step, depth + 1))
                return false;
        } else if (_alias_with_suffix(t)) { // "K:4" is alias K's event lasting 4 rows
            size_t cut = 1;
            while (!_is_marker(t, cut))
                cut++;
            // Joins the texts: with K = "C2:2", "K:4" becomes "C2:2:4", and the later length wins.
            // The result goes straight to _place_event, so K must hold a plain event, not another
            // alias or a phrase.
            if (!_place_event(c, _split(rd.aliases[t.substr(0, cut)])[0] + t.substr(cut), 0, step))
                return false;
        } else if (!_place_event(c, t, transpose, step)) {
            return false;
        }
    }
    return true;
}

bool _build_pattern(Song &song, const PatternText &pt)
{
    Pattern p;
    p.name = pt.name;
    p.rows = pt.rows;
    p.cells.assign(p.rows * song.channel_names.size(), Cell());
    song.patterns.push_back(p);
    // The cursor keeps a pointer to this element, so nothing may be added to song.patterns until
    // the channels are placed.
    Pattern &built = song.patterns.back();
    for (const auto &kv : pt.tracks) {
        TrackCursor c{&song, &built, 0};
        // Needs no end test, because song_load stores a track only under a name that
        // _channel_index has found.
        while (song.channel_names[c.channel] != kv.first)
            c.channel++;
        // A channel that shares its name with an instrument starts with that instrument; on others
        // the notes must choose one.
        c.instrument = _find_instrument(song, kv.first);
        c.line = kv.second.line;
        int step = 1;
        if (!_place_tokens(c, _split(kv.second.text), 0, step, 0))
            return false;
        // Too many rows are refused in _place_event; this catches too few, so a miscounted line
        // can't pass as trailing silence.
        if (c.row != p.rows)
            return _fail(c.line, "channel '" + kv.first + "' fills " + std::to_string(c.row) + " of the " +
                                     std::to_string(p.rows) + " rows of pattern '" + p.name + "'");
    }
    return true;
}

int _channel_index(const Song &song, const std::string &name)
{
    for (size_t i = 0; i < song.channel_names.size(); i++)
        if (song.channel_names[i] == name)
            return (int)i;
    return -1;
}

// Reads the whole file into logical lines (comments gone, "\" continuations joined).
bool _read_lines(const char *path, std::vector<std::pair<int, std::string>> &lines)
{
    std::string text, reason;
    if (!safefile_read(path, 16 * 1024 * 1024, &text, &reason)) {
        if (errno == EINVAL || errno == EFBIG)
            std::fprintf(stderr, "%s\n", reason.c_str());
        else
            std::fprintf(stderr, "%s: cannot open the song\n", path);
        return false;
    }
    std::istringstream in(text);
    std::string raw, pending;
    int number = 0, pending_line = 0;
    while (std::getline(in, raw)) {
        number++;
        size_t hash = raw.find('#');
        // '#' starts a comment unless it is a sharp inside a note such as C#4.
        while (hash != std::string::npos && hash > 0 && raw[hash - 1] >= 'A' && raw[hash - 1] <= 'G')
            hash = raw.find('#', hash + 1);
        // In "C#4 # lead" the first # follows a C and is kept, the second follows a space and
        // cuts. A comment right after a capital A to G needs that space.
        if (hash != std::string::npos)
            raw.erase(hash);
        if (pending.empty())
            pending_line = number;
        // Trailing blanks and the carriage return of CRLF files are looked past, so a backslash
        // before them still continues the line. Comments are already gone, so one may follow the
        // backslash.
        size_t last = raw.find_last_not_of(" \t\r");
        bool more = last != std::string::npos && raw[last] == '\\';
        if (more)
            raw.erase(last);
        // The added space keeps joined words apart and makes pending non-empty even after a lone
        // backslash, so pending_line stays at the first line.
        pending += " " + raw;
        if (!more) {
            // Blank and comment-only lines are dropped here; song_load takes a line's first word
            // without checking that there is one.
            if (pending.find_first_not_of(" \t\r") != std::string::npos)
                lines.push_back({pending_line, pending});
            pending.clear();
        }
    }
    if (!pending.empty())
        lines.push_back({pending_line, pending});
    return true;
}

bool _parse_header_word(Song &song, const std::vector<std::string> &w, const std::string &text)
{
    const std::string &key = w[0];
    if (key == "title") {
        // The title is cut from the raw line, since splitting would lose its spacing. The first
        // and the last quote bound it, so quotes inside it are kept; a single quote gives b == a
        // and is refused.
        size_t a = text.find('"'), b = text.rfind('"');
        if (a == std::string::npos || b == a)
            return _fail(rd.line, "title needs quotes");
        song.title = text.substr(a + 1, b - a - 1);
    } else if (key == "format") {
        if (w.size() != 2 || (w[1] != "xm" && w[1] != "it"))
            return _fail(rd.line, "format is xm or it");
        song.format = w[1] == "xm" ? Format::Xm : Format::It;
    } else if (key == "speed" || key == "bpm" || key == "global" || key == "mix" || key == "restart") {
        static const std::map<std::string, std::pair<int, int>> range = {{"speed", {1, 31}},
                                                                         {"bpm", {32, 255}},
                                                                         {"global", {0, 64}},
                                                                         {"mix", {0, 128}},
                                                                         {"restart", {0, 255}}};
        // A new key has to be added to the condition, the table and this chain: at() throws for a
        // key the table lacks, and the chain's last arm would write its value to restart.
        int *field = key == "speed"    ? &song.speed
                     : key == "bpm"    ? &song.bpm
                     : key == "global" ? &song.global_volume
                     : key == "mix"    ? &song.mix_volume
                                       : &song.restart;
        if (w.size() != 2 || !_parse_int(w[1], range.at(key).first, range.at(key).second, *field))
            return _fail(rd.line, "bad " + key);
    } else if (key == "channels") {
        for (size_t i = 1; i < w.size(); i++) {
            size_t colon = w[i].find(':');
            int pan = 128;
            if (colon != std::string::npos && !_parse_int(w[i].substr(colon + 1), 0, 255, pan))
                return _fail(rd.line, "bad pan in '" + w[i] + "'");
            // Name and pan are added together so that one index serves both lists. Several
            // channels lines add up, and the limit below is checked on the total.
            song.channel_names.push_back(w[i].substr(0, colon));
            song.channel_pan.push_back(pan);
        }
        if (song.channel_names.empty() || song.channel_names.size() > SONG_MAX_CHANNELS)
            return _fail(rd.line, "1 to 16 channels");
    } else {
        return _fail(rd.line, "unknown keyword '" + key + "'");
    }
    return true;
}

} // namespace

bool song_load(const char *path, Song &song)
{
    // The lines are sorted first, patterns staying text, then patterns are built and the order
    // resolved. The song is added to, not cleared, so it should come in fresh; after a failure it
    // may be partly filled.
    rd = Reader();
    rd.path = path;
    std::vector<std::pair<int, std::string>> lines;
    if (!_read_lines(path, lines))
        return false;
    std::vector<PatternText> patterns;
    std::vector<std::string> order_names;
    PatternText *open = nullptr; // the pattern whose channel lines are being read
    for (const auto &l : lines) {
        rd.line = l.first;
        std::vector<std::string> w = _split(l.second);
        std::string head = w[0];
        // A channel must be declared before the pattern that uses it, or its line is taken for an
        // unknown keyword.
        if (open && head.back() == ':' && _channel_index(song, head.substr(0, head.size() - 1)) >= 0) {
            std::string channel = head.substr(0, head.size() - 1);
            std::string body = l.second.substr(l.second.find(':') + 1);
            auto &track = open->tracks[channel];
            bool copied = track.line < open->line; // inherited through "from": replace it
            track.text = copied ? body : track.text + " " + body;
            track.line = copied ? l.first : track.line;
            continue;
        }
        // Any other line closes the pattern. This also drops the pointer before patterns grows,
        // which could move the elements.
        open = nullptr;
        if (head == "inst") {
            if (!_parse_instrument(song, w))
                return false;
        } else if (head == "alias" || head == "phrase") {
            size_t eq = l.second.find('=');
            // The "=" must stand as a word of its own. Defining a name again replaces its text for
            // all patterns, as they are expanded after the last line.
            if (w.size() < 3 || w[2] != "=" || eq == std::string::npos)
                return _fail(rd.line, head + " NAME = ...");
            (head == "alias" ? rd.aliases : rd.phrases)[w[1]] = l.second.substr(eq + 1);
        } else if (head == "pattern") {
            PatternText pt;
            pt.name = w.size() > 1 ? w[1] : "";
            pt.line = l.first;
            if (w.size() < 3 || !_parse_int(w[2], 1, 256, pt.rows))
                return _fail(rd.line, "pattern NAME ROWS [from NAME]");
            for (const auto &other : patterns)
                if (other.name == pt.name)
                    return _fail(rd.line, "pattern '" + pt.name + "' defined twice");
            if (w.size() == 5 && w[3] == "from") {
                bool found = false;
                for (const auto &other : patterns)
                    if (other.name == w[4]) {
                        // Copies the text, not cells, so inherited channels must fill the new
                        // pattern's row count. The source has to stand earlier in the file.
                        pt.tracks = other.tracks;
                        found = true;
                    }
                if (!found)
                    return _fail(rd.line, "unknown pattern '" + w[4] + "'");
            }
            patterns.push_back(pt);
            open = &patterns.back();
        } else if (head == "order") {
            order_names.insert(order_names.end(), w.begin() + 1, w.end());
        } else if (!_parse_header_word(song, w, l.second)) {
            return false;
        }
    }
    if (song.channel_names.empty() || patterns.empty() || order_names.empty())
        return _fail(rd.line, "a song needs channels, patterns and an order");
    for (const auto &pt : patterns)
        if (!_build_pattern(song, pt))
            return false;
    for (const auto &name : order_names) {
        int found = -1;
        for (size_t i = 0; i < song.patterns.size(); i++)
            if (song.patterns[i].name == name)
                found = (int)i;
        if (found < 0)
            return _fail(rd.line, "order names unknown pattern '" + name + "'");
        song.order.push_back(found);
    }
    // Only now is the order complete, as restart may be written before it. Positions count from 0,
    // so an order of 4 allows 0 to 3.
    if (song.restart >= (int)song.order.size())
        return _fail(rd.line, "restart lies beyond the order");
    return true;
}

static double _rows_seconds(const Song &song, size_t from)
{
    long rows = 0;
    for (size_t i = from; i < song.order.size(); i++)
        rows += song.patterns[song.order[i]].rows;
    // Rows times ticks per row times seconds per tick: 64 rows at speed 6 and 125 bpm last 64 * 6
    // * 2.5 / 125 = 7.68 seconds.
    return rows * song.speed * 2.5 / song.bpm;
}

double song_seconds(const Song &song)
{
    return _rows_seconds(song, 0);
}

double song_loop_seconds(const Song &song)
{
    return _rows_seconds(song, song.restart);
}
