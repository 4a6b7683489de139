// The text form of a level: 8 rows of '#' solid, '.' empty and 'a'..'d'
// power-ups of type 0..3, read into a map and printed back from one; and
// a level's map loaded from either form.
#ifndef SNOW_LEVEL_TEXT_H
#define SNOW_LEVEL_TEXT_H

#include <string>
#include <vector>

#include "map.h"

struct LEVEL_TEXT {
    std::vector<std::string> rows; // MAP_ROWS rows of equal length, top first
    std::vector<int> row_lines;    // line number of each row in the source
};

// Reads the rows of a level text, skipping ';' comments and blank lines.
// On bad input prints "path:line:column: error: ..." to stderr and returns false.
bool level_parse(const char *path, const std::string &text, LEVEL_TEXT *level);

// The map of parsed rows, power-ups filled column by column, top row first.
// Returns null after an error message when there are too many power-ups.
MAP *level_build(const char *path, const LEVEL_TEXT &level);

// The text of a map: MAP_ROWS lines. Anything the text cannot show (a
// power-up in a solid cell or off the map, an unknown type, slots out of
// the order the compiler gives them, reserved bytes) adds a warning.
std::string level_print(const MAP *map, std::vector<std::string> *warnings);

// The map of a level's file: a level text when its name ends in ".txt",
// else a map file. Null with one line in *why: the text's first error
// ("PATH:LINE:COLUMN: error: ..."), or what map_read_file says.
MAP *level_read_file(const char *path, std::string *why);

// The same, saying why not on stderr in one line: what the game uses to
// load a level's map, from the level table or the command line.
MAP *level_load(const char *path);

// Writes the map to a temporary file beside output (safefile.h) and moves
// it into place only once it reads back as the same map, so a failed write
// never leaves a half-written level nor touches the file there. False with
// one line in *reason when that fails.
bool level_save_map(const MAP *map, const char *output, std::string *reason);

// True when both maps would be saved as the same bytes.
bool level_maps_equal(const MAP *a, const MAP *b);

#endif
