// The start-up log "log.txt": opened first at start-up and closed last at
// shutdown by the shell; the title screens and the story write to it too.
// Text that comes from files or folder names reaches the log and the
// terminal through gamelog_printable, one line a message.
#ifndef SNOW_GAMELOG_H
#define SNOW_GAMELOG_H

#include <cstdio>
#include <string>

extern FILE *f_log; // open for the whole run; null before start-up and after shutdown

// Opens gamelog_path() as f_log, each line reaching the
// file as it is written; when it cannot be made, a scratch file stands in
// (one line on stderr says so), as the screens write to the log
// unconditionally. False when neither opens.
bool gamelog_open(void);

// What a screen says of a failure whose whole line went to the log:
// "see log.txt", or, when no log.txt could be made, the failure's cause
// itself: the last parenthesis of reason ("Read-only file system"), else
// reason whole.
std::string gamelog_see(const std::string &reason);

// The log's file: "log.txt" in the current folder, or in folder once the
// shell names one (--installed: the player's state folder).
std::string gamelog_path(void);
void gamelog_set_folder(const std::string &folder);

// text as one printable line: a control byte (below 0x20, and 0x7f) shown
// escaped ("\n", "\r", "\t", else "\xNN"), a byte of no valid UTF-8
// character and a C1 control (U+0080 to U+009F) as "\xNN"; printable ASCII
// and the rest of UTF-8 as they are. Used by every message that quotes a
// file's bytes or names a file or folder, for the log and the terminal.
std::string gamelog_printable(const std::string &text);

// One line of the log, text made printable and a line feed after it;
// nothing when there is no log.
void gamelog_line(const std::string &text);

// The same line on stream (the terminal's stderr).
void gamelog_print(FILE *stream, const std::string &text);

#endif
