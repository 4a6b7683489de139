// Files written through a temporary file and a rename, so that a failed write leaves the old one whole.
#include "safefile.h"

#include <cerrno>
#include <cstring>

#include "platform.h"

namespace
{

// The one line a failed write gives: what, why, and what is left.
std::string _failure(const std::string &path, int error)
{
    bool kept = platform_file_kind(path, false) == PLATFORM_FILE;
    return "couldn't write '" + path + "' (" + strerror(error) + ")" +
           (kept ? "; the earlier file is kept whole" : "");
}

// The temporary file's name: "<path>.XXXXXX", with path's extension after
// it, so that writers which choose the format by the name (the library's
// save_bitmap) write the same kind of file into it.
std::string _temporary_name(const std::string &path, int *suffix_length)
{
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    bool has_extension = dot != std::string::npos && dot > (slash == std::string::npos ? 0 : slash + 1) &&
                         dot + 1 < path.size();
    std::string extension = has_extension ? path.substr(dot) : "";
    *suffix_length = static_cast<int>(extension.size());
    return path + ".XXXXXX" + extension;
}

// The temporary file's bytes made to last: flushed, synced and closed. 0, or
// the first error.
int _finish(SAFE_FILE *file)
{
    // A write that failed earlier left its error in errno and the stream's
    // error flag; the first step that fails names the cause.
    int error = ferror(file->out) ? (errno ? errno : EIO) : 0;
    int flushed = platform_flush(file->out);
    if (!error)
        error = flushed;
    if (fclose(file->out) != 0 && !error)
        error = errno ? errno : EIO;
    file->out = nullptr;
    return error;
}

// The line for a file that could not be opened to read.
std::string _read_failure(const char *path, const char *kind, int error)
{
    std::string quoted = std::string("'") + path + "'";
    if (kind)
        return quoted + " is " + kind + ", not a file";
    return "couldn't read " + quoted + " (" + strerror(error) + ")";
}

} // namespace

FILE *safefile_open_read(const char *path, std::string *reason)
{
    const char *kind = nullptr;
    FILE *in = platform_open_regular(path, &kind);
    if (in)
        return in;
    int error = errno;
    *reason = _read_failure(path, kind, error);
    errno = error;
    return nullptr;
}

bool safefile_read(const char *path, size_t limit, std::string *bytes, std::string *reason)
{
    FILE *in = safefile_open_read(path, reason);
    if (!in)
        return false;
    bytes->clear();
    char chunk[65536];
    size_t got = 0;
    errno = 0;
    // One byte past the limit tells a file of exactly limit bytes from a larger one.
    while (bytes->size() <= limit && (got = fread(chunk, 1, sizeof chunk, in)) > 0)
        bytes->append(chunk, got);
    bool failed = ferror(in) != 0;
    int error = errno ? errno : EIO;
    fclose(in);
    if (failed) {
        *reason = _read_failure(path, nullptr, error);
        errno = error;
        return false;
    }
    if (bytes->size() > limit) {
        bytes->clear();
        *reason = std::string("'") + path + "' is larger than " + std::to_string(limit) + " bytes";
        errno = EFBIG;
        return false;
    }
    return true;
}

bool safefile_check_read(const char *path, std::string *reason)
{
    FILE *in = safefile_open_read(path, reason);
    if (!in)
        return false;
    fclose(in);
    return true;
}

FILE *safefile_open_log(const char *path)
{
    return platform_open_log(path);
}

bool safefile_begin(SAFE_FILE *file, const char *path, std::string *reason)
{
    file->path = path;
    int suffix_length = 0;
    file->temporary = _temporary_name(file->path, &suffix_length);
    int error = platform_open_temporary(&file->temporary, suffix_length, file->path, &file->out);
    if (error) {
        file->out = nullptr;
        *reason = _failure(file->path, error);
        return false;
    }
    return true;
}

bool safefile_commit(SAFE_FILE *file, std::string *reason)
{
    if (!file->out) {
        *reason = _failure(file->path, EBADF);
        return false;
    }
    int error = _finish(file);
    if (!error)
        error = platform_replace(file->temporary, file->path);
    if (!error)
        return true;
    platform_remove(file->temporary);
    *reason = _failure(file->path, error);
    return false;
}

bool safefile_commit_new(SAFE_FILE *file, std::string *reason)
{
    if (!file->out) {
        *reason = _failure(file->path, EBADF);
        return false;
    }
    int error = _finish(file);
    if (!error)
        error = platform_rename_new(file->temporary, file->path);
    if (!error)
        return true;
    platform_remove(file->temporary);
    *reason = _failure(file->path, error);
    return false;
}

void safefile_abandon(SAFE_FILE *file)
{
    if (!file->out)
        return;
    fclose(file->out);
    file->out = nullptr;
    platform_remove(file->temporary);
}

bool safefile_set_aside(const char *path, std::string *aside, std::string *reason)
{
    std::string base = std::string(path) + ".damaged";
    for (int n = 1; n < 1000; n++) {
        *aside = n == 1 ? base : base + "-" + std::to_string(n);
        int error = platform_rename_new(path, *aside);
        if (error == 0)
            return true;
        if (error != EEXIST) {
            *reason = strerror(error);
            return false;
        }
    }
    *reason = "a thousand files set aside already";
    return false;
}

bool safefile_write(const char *path, const void *bytes, size_t size, std::string *reason)
{
    SAFE_FILE file;
    if (!safefile_begin(&file, path, reason))
        return false;
    if (size > 0 && fwrite(bytes, 1, size, file.out) != size) {
        int error = errno ? errno : EIO;
        safefile_abandon(&file);
        *reason = _failure(path, error);
        return false;
    }
    return safefile_commit(&file, reason);
}
