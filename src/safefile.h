// Writing a file so that a failure never spoils it: the bytes go to a
// temporary file beside it, which is synced and then renamed over it. A
// full disk, a read-only folder or a folder in the way leaves the file that
// was there before whole, and the caller gets one line saying so. Every
// file the game and its tools write goes through here.
#ifndef SNOW_SAFEFILE_H
#define SNOW_SAFEFILE_H

#include <cstddef>
#include <cstdio>
#include <string>

// A file being written: out is the temporary file, open for writing.
struct SAFE_FILE {
    FILE *out = nullptr;   // write the file's bytes here; null once committed or abandoned
    std::string path;      // the file it becomes
    std::string temporary; // beside it: "<path>.XXXXXX", and path's extension again ("a.bmp.XXXXXX.bmp")
};

// Opens a temporary file beside path (mode 0666 less the umask, or the
// mode of the file it replaces). False with the reason in *reason. A
// writer that writes by name (the library's save_bitmap) may write to
// file->temporary instead of out, before the commit.
bool safefile_begin(SAFE_FILE *file, const char *path, std::string *reason);

// Flushes, syncs and closes the temporary file and renames it over path.
// False, the temporary file removed and the earlier file untouched, with
// one line in *reason: "couldn't write 'PATH' (why)", followed by "; the
// earlier file is kept whole" when there was one.
bool safefile_commit(SAFE_FILE *file, std::string *reason);

// As safefile_commit, but a file already at path is never replaced: the
// temporary file takes the name only while it is free. False when it is not
// (path then exists) or the write failed, the temporary file removed.
bool safefile_commit_new(SAFE_FILE *file, std::string *reason);

// Closes and removes the temporary file; path is left as it was.
void safefile_abandon(SAFE_FILE *file);

// The whole file at once: begin, the bytes, commit.
bool safefile_write(const char *path, const void *bytes, size_t size, std::string *reason);

// A file that cannot be read as what it should be, moved out of the way,
// never deleted: renamed to "<path>.damaged", or the first free
// "<path>.damaged-N", never replacing a file. The new name in *aside; false
// with why in *reason when it could not be moved.
bool safefile_set_aside(const char *path, std::string *aside, std::string *reason);

#endif
