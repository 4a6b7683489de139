// Reading and printing the text form of a level.
#include "level_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "gamelog.h"
#include "safefile.h"

namespace
{

constexpr int LEVEL_MAX_WIDTH = 100000; // the widest map map_load accepts
constexpr char SOLID = '#';
constexpr char EMPTY = '.';
constexpr char FIRST_POWERUP = 'a'; // 'a' is type 0, 'b' type 1 ...
constexpr int POWERUP_TYPES = 4;

// Set only by level_read_file, around its parse and build, and null again before it returns. As
// one variable for the whole file, it serves one quiet read at a time.
std::string *error_sink; // while a level is read quietly, its first error goes here instead of stderr

// Builds "path:line:column: error: message", as in "a.txt:3:7: error: ...". level_load recognises
// a text's own error by the leading path and colon, so the two must change together.
void text_error(const char *path, int line, int column, const std::string &message)
{
    char where[64];
    snprintf(where, sizeof where, ":%d:%d: error: ", line, column);
    std::string text = std::string(path) + where + message;
    if (!error_sink)
        gamelog_print(stderr, text);
    else if (error_sink->empty())
        *error_sink = text;
}

// A level text by its name: "NAME.txt".
bool is_level_text(const char *path)
{
    size_t length = strlen(path);
    // The ending is matched in lower case only, and a name that is nothing but ".txt" does not
    // count.
    return length > 4 && strcmp(path + length - 4, ".txt") == 0;
}

// The whole file into text; false when it cannot be opened or read, is not
// a regular file (*refusal then says so), or is far larger than any level.
bool read_text(const char *path, std::string *text, std::string *refusal)
{
    std::string reason;
    if (safefile_read(path, 4u * LEVEL_MAX_WIDTH * 2 - 1, text, &reason))
        return true;
    // Only this error hands its reason on; after any other, *refusal stays as it was and
    // level_read_file words the message itself.
    if (errno == EINVAL)
        *refusal = reason;
    return false;
}

// An empty line is blank too.
bool is_blank(const std::string &line)
{
    for (char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

bool is_cell(char c)
{
    return c == SOLID || c == EMPTY || (c >= FIRST_POWERUP && c < FIRST_POWERUP + POWERUP_TYPES);
}

// Checks one row line; column numbers in messages count from 1.
bool check_row(const char *path, int line_number, const std::string &row, size_t width)
{
    // Cells are checked before the length, so a wrong character within the width is reported
    // first. Characters past the width are not looked at, as the length check refuses such a row
    // anyway.
    for (size_t i = 0; i < row.size() && i < width; i++) {
        if (!is_cell(row[i])) {
            text_error(path, line_number, static_cast<int>(i) + 1,
                       std::string("unexpected character '") + row[i] +
                           "'; a cell is '#', '.' or 'a' to 'd'");
            return false;
        }
    }
    if (row.size() != width) {
        // Points at the first missing or first surplus cell: with a width of 10, a row of 7 cells
        // gives column 8 and a row of 12 gives column 11.
        text_error(path, line_number, static_cast<int>(row.size() < width ? row.size() : width) + 1,
                   "row has " + std::to_string(row.size()) + " cells; the first row has " +
                       std::to_string(width));
        return false;
    }
    return true;
}

} // namespace

// On success level holds MAP_ROWS rows of one width, at least 1, made of valid cells only;
// level_build indexes them without checking again. On failure the rows read so far stay in level.
// row_lines runs parallel to rows and holds the file line of each.
bool level_parse(const char *path, const std::string &text, LEVEL_TEXT *level)
{
    level->rows.clear();
    level->row_lines.clear();
    int line_number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // A last line without a line end puts start past the text's size, which ends the loop; a
        // line end at the very end of the text adds no extra line.
        start = end + 1;
        line_number++;
        if (!line.empty() && line.back() == '\r')
            line.pop_back(); // a file saved with DOS line ends
        // A ';' opens a comment only as the line's first character; after cells it is a wrong
        // character. Skipped lines are already counted, so messages keep the file's own numbering.
        if ((!line.empty() && line[0] == ';') || is_blank(line))
            continue;
        if (level->rows.size() == MAP_ROWS) {
            text_error(path, line_number, 1, "more than 8 rows; a level is 8 rows high");
            return false;
        }
        // Testing the first row is enough, since check_row holds the later ones to its width.
        if (level->rows.empty() && line.size() > LEVEL_MAX_WIDTH) {
            text_error(path, line_number, LEVEL_MAX_WIDTH + 1,
                       "row is wider than " + std::to_string(LEVEL_MAX_WIDTH) + " columns");
            return false;
        }
        size_t width = level->rows.empty() ? line.size() : level->rows[0].size();
        if (!check_row(path, line_number, line, width))
            return false;
        level->rows.push_back(line);
        level->row_lines.push_back(line_number);
    }
    if (level->rows.size() != MAP_ROWS) {
        size_t rows = level->rows.size();
        text_error(path, line_number + 1, 1,
                   "only " + std::to_string(rows) + (rows == 1 ? " row" : " rows") +
                       "; a level is 8 rows high");
        return false;
    }
    return true;
}

// Needs a level that level_parse accepted. The map returned belongs to the caller.
MAP *level_build(const char *path, const LEVEL_TEXT &level)
{
    int width = static_cast<int>(level.rows[0].size());
    MAP *map = map_create(width);
    if (!map)
        return nullptr;
    int slot = 0;
    // Slots are filled column by column, top to bottom within each: a power-up at column 3, row 6
    // gets an earlier slot than one at column 5, row 2. level_print's check compares slot by slot,
    // so another order here would make it warn about maps built before.
    for (int column = 0; column < width; column++) {
        for (int row = 0; row < MAP_ROWS; row++) {
            char cell = level.rows[row][column];
            // One byte holds a column, with bit 0 for the first row of the text: solid cells in
            // rows 0 and 7 give 1 + 128 = 129.
            if (cell == SOLID)
                map->tiles[column] |= static_cast<uint8_t>(1 << row);
            if (cell == SOLID || cell == EMPTY)
                continue;
            // Tested only when another power-up turns up, so exactly MAX_POWERUPS of them still
            // fit.
            if (slot == MAX_POWERUPS) {
                text_error(path, level.row_lines[row], column + 1,
                           "more than " + std::to_string(MAX_POWERUPS) + " power-ups");
                map_destroy(&map);
                return nullptr;
            }
            POWERUP *p = &map->powerups[slot++];
            p->x = column;
            p->y = row;
            p->type = static_cast<int16_t>(cell - FIRST_POWERUP);
            p->empty = 0;
        }
    }
    return map;
}

// Power-ups that the text cannot show are left out with a warning each; of two in one cell, the
// lower slot is printed. The compile-back check runs only if *warnings is still empty, so entries
// already there on the call would skip it.
std::string level_print(const MAP *map, std::vector<std::string> *warnings)
{
    std::vector<std::string> rows(MAP_ROWS, std::string(map->width, EMPTY));
    for (int column = 0; column < map->width; column++)
        for (int row = 0; row < MAP_ROWS; row++)
            if (map_tile_solid(map, column, row))
                rows[row][column] = SOLID;

    for (int i = 0; i < MAX_POWERUPS; i++) {
        const POWERUP *p = &map->powerups[i];
        if (p->empty != 0)
            continue;
        std::string where = "power-up in slot " + std::to_string(i) + " at column " + std::to_string(p->x) +
                            ", row " + std::to_string(p->y);
        // The bounds test has to come first, because the later branches index rows with x and y.
        if (p->x < 0 || p->x >= map->width || p->y < 0 || p->y >= MAP_ROWS)
            warnings->push_back(where + " lies off the map; left out");
        else if (p->type < 0 || p->type >= POWERUP_TYPES)
            warnings->push_back(where + " has type " + std::to_string(p->type) + "; left out");
        else if (rows[p->y][p->x] == SOLID)
            warnings->push_back(where + " stands in a solid cell; left out");
        else if (rows[p->y][p->x] != EMPTY)
            warnings->push_back(where + " shares its cell with another; left out");
        else
            rows[p->y][p->x] = static_cast<char>(FIRST_POWERUP + p->type);
    }

    std::string text;
    for (const std::string &row : rows)
        text += row + "\n";

    // Whatever else differs (slot order, reserved bytes, odd empty slots)
    // shows when the text is compiled back.
    if (warnings->empty()) {
        LEVEL_TEXT level;
        MAP *back = nullptr;
        if (level_parse("(printed text)", text, &level))
            back = level_build("(printed text)", level);
        // A text that does not compile back at all counts as different too.
        if (!back || !level_maps_equal(map, back))
            warnings->push_back("the map's power-up slots are not in the form the compiler writes; "
                                "compiling this text gives a different file");
        map_destroy(&back);
    }
    return text;
}

bool level_save_map(const MAP *map, const char *output, std::string *reason)
{
    SAFE_FILE file;
    if (!safefile_begin(&file, output, reason))
        return false;
    // A write that failed (a full disk) is named by the commit; only a
    // complete file is read back.
    if (!map_write(map, file.out) || fflush(file.out) != 0)
        return safefile_commit(&file, reason);
    // The temporary file is opened a second time by name while file.out is still open; without the
    // flush before it, bytes still in the stream's buffer would be missing from what is read.
    MAP *written = map_load(file.temporary.c_str());
    bool same = written && level_maps_equal(map, written);
    map_destroy(&written);
    if (!same) {
        safefile_abandon(&file);
        *reason = std::string("couldn't write '") + output + "' (it did not read back as the same map)";
        return false;
    }
    return safefile_commit(&file, reason);
}

// Slots are compared by index, so the same power-ups in another order make the maps unequal, and
// so do leftover values in empty slots. The widths are compared first because the tile comparison
// reads a->width bytes from both maps.
bool level_maps_equal(const MAP *a, const MAP *b)
{
    if (a->width != b->width || memcmp(a->tiles, b->tiles, a->width) != 0)
        return false;
    for (int i = 0; i < MAX_POWERUPS; i++) {
        const POWERUP *p = &a->powerups[i];
        const POWERUP *q = &b->powerups[i];
        if (p->x != q->x || p->y != q->y || p->type != q->type || p->empty != q->empty ||
            memcmp(p->reserved, q->reserved, sizeof p->reserved) != 0)
            return false;
    }
    return true;
}

MAP *level_read_file(const char *path, std::string *why)
{
    if (!is_level_text(path))
        return map_read_file(path, why);
    std::string text, refusal;
    if (!read_text(path, &text, &refusal)) {
        *why = !refusal.empty() ? refusal : std::string("Couldn't read '") + path + "' as a level text";
        return nullptr;
    }
    // text_error stores a message only into an empty string, so old text left in *why would hide
    // the level's error.
    why->clear();
    error_sink = why;
    LEVEL_TEXT level;
    MAP *map = level_parse(path, text, &level) ? level_build(path, level) : nullptr;
    error_sink = nullptr;
    return map;
}

MAP *level_load(const char *path)
{
    std::string why;
    MAP *map = level_read_file(path, &why);
    if (!map) // a text's own errors name the file, line and column
        gamelog_print(stderr, (why.rfind(std::string(path) + ":", 0) == 0 ? "" : "ERROR: ") + why);
    return map;
}
