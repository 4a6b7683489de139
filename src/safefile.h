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

// Reading a file: only a regular file is opened, and opening never blocks.
// A FIFO, a device, a socket or a folder where a file should be is refused
// at once in one line naming it ("'PATH' is a FIFO, not a file"); a file that
// cannot be opened gives "couldn't read 'PATH' (why)". On failure errno is
// ENOENT when there is no such file (a reader for which a missing file is
// normal can tell that case apart) and EINVAL for a file of another kind (a
// reader with its own words for a failed open keeps them for the rest).

// The file opened for reading ("rb"), or null with the line in *reason.
FILE *safefile_open_read(const char *path, std::string *reason);

// The whole file into *bytes, refused when it is larger than limit bytes
// ("'PATH' is larger than N bytes", errno EFBIG). False with the line in
// *reason.
bool safefile_read(const char *path, size_t limit, std::string *bytes, std::string *reason);

// For the library's loaders, which open by name: true when path is a regular
// file that can be opened, else false with the line in *reason. The file is
// opened and closed again, so a file swapped for a FIFO between this check
// and the loader's own open could still block the loader.
bool safefile_check_read(const char *path, std::string *reason);

// The log, the one file written in place, line by line as the run goes:
// opened for writing (emptied), without blocking on a FIFO that no one
// reads (null then, errno ENXIO). Null with errno set when it cannot be.
FILE *safefile_open_log(const char *path);

#endif
