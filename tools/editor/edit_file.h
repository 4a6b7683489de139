// The editor's files: opening a level text or a .map into the level being
// edited, and saving it as its text (comments kept) and as its .map beside
// it, each written to a temporary file, read back and only then moved into
// place. Called by the editor's start-up and by its save key.
#ifndef SNOW_EDIT_FILE_H
#define SNOW_EDIT_FILE_H

#include <string>

constexpr int EDIT_NEW_WIDTH = 40; // columns of a new level: a floor of two rows

// Opens path into the level being edited: a .map through map_load, anything
// else as level text; a text that does not exist yet starts a new level.
// False with a one-line reason in *error, empty when the level parser or
// map_load has printed its own line on stderr already.
bool edit_file_open(const char *path, std::string *error);

// Writes the level: a level text to its own file and the .map beside it
// (same name, ".map"); a .map back to itself. A file already there is
// replaced only when it reads as a level of its kind, and only by a file
// that reads back as what was meant. False with a one-line reason in
// *message; true with what was written.
bool edit_file_save(std::string *message);

// The paths written by edit_file_save: the text ("" when a .map was
// opened) and the map.
const std::string &edit_file_text_path(void);
const std::string &edit_file_map_path(void);

// The whole file at path into *text, when it is a regular one and not far
// larger than any level or table (1 MiB): a FIFO or a device in its place
// is refused, with its one line in *reason when given.
bool edit_file_read(const std::string &path, std::string *text, std::string *reason = nullptr);

// The level slot a file name asks for: N from "levelN" in its last part,
// or 0 when there is none.
int edit_file_slot_guess(const char *path);

#endif
