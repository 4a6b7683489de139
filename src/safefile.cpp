// Files written through a temporary file and a rename, so that a failed write leaves the old one whole.
#include "safefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio> // renameat2
#include <cstring>

namespace
{

// The one line a failed write gives: what, why, and what is left.
std::string _failure(const std::string &path, int error)
{
    struct stat there;
    bool kept = lstat(path.c_str(), &there) == 0 && S_ISREG(there.st_mode);
    return "couldn't write '" + path + "' (" + strerror(error) + ")" +
           (kept ? "; the earlier file is kept whole" : "");
}

// The folder that holds path, for syncing the rename into it.
std::string _folder(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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

// A file written anew is as readable as any other the user makes; one that
// is replaced keeps its own permissions.
void _set_mode(int fd, const std::string &path)
{
    struct stat there;
    if (stat(path.c_str(), &there) == 0 && S_ISREG(there.st_mode)) {
        fchmod(fd, there.st_mode & 07777);
        return;
    }
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

// Once renamed, the new name is made to last too; a folder that cannot be
// synced (some file systems refuse) changes nothing.
void _sync_folder(const std::string &path)
{
    int fd = open(_folder(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// The temporary file's bytes made to last: flushed, synced and closed. 0, or
// the first error.
int _finish(SAFE_FILE *file)
{
    // A write that failed earlier left its error in errno and the stream's
    // error flag; the first step that fails names the cause.
    int error = ferror(file->out) ? (errno ? errno : EIO) : 0;
    auto step = [&error](bool done) {
        if (!done && !error)
            error = errno ? errno : EIO;
    };
    step(fflush(file->out) == 0);
    step(fsync(fileno(file->out)) == 0);
    step(fclose(file->out) == 0);
    file->out = nullptr;
    return error;
}

// The temporary file renamed to path only while no file has that name; on a
// file system without such a rename, linked there and removed. 0, or errno.
int _rename_new(const std::string &from, const std::string &to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (link(from.c_str(), to.c_str()) != 0)
        return errno;
    unlink(from.c_str());
    return 0;
}

// What a file that is not a regular one is, for the line refusing it.
const char *_kind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

// The one open every reader goes through. A path that is plainly no
// regular file is not opened at all (opening a device may do something);
// the rest is opened without blocking (a FIFO swapped in, with no writer,
// would wait for one for good), never taking a terminal as the controlling
// one, the kind checked again on the opened file itself, and only then back
// to blocking reads. The descriptor, or -1 with errno set (EINVAL for a file
// of another kind, *kind then naming it; else *kind is null).
int _open_regular(const char *path, const char **kind)
{
    *kind = nullptr;
    struct stat there;
    if (stat(path, &there) == 0 && !S_ISREG(there.st_mode)) {
        *kind = _kind(there.st_mode);
        errno = EINVAL;
        return -1;
    }
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, &there) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(there.st_mode)) {
        *kind = _kind(there.st_mode);
        close(fd);
        errno = EINVAL;
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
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
    int fd = _open_regular(path, &kind);
    FILE *in = fd >= 0 ? fdopen(fd, "rb") : nullptr;
    if (in)
        return in;
    int error = errno;
    if (fd >= 0)
        close(fd);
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
    const char *kind = nullptr;
    int fd = _open_regular(path, &kind);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    int error = errno;
    *reason = _read_failure(path, kind, error);
    errno = error;
    return false;
}

FILE *safefile_open_log(const char *path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    int flags = fcntl(fd, F_GETFL);
    FILE *out = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "w") : nullptr;
    if (!out) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return out;
}

bool safefile_begin(SAFE_FILE *file, const char *path, std::string *reason)
{
    file->path = path;
    int suffix_length = 0;
    file->temporary = _temporary_name(file->path, &suffix_length);
    int fd = suffix_length ? mkstemps(&file->temporary[0], suffix_length) : mkstemp(&file->temporary[0]);
    file->out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!file->out) {
        int error = errno;
        if (fd >= 0) {
            close(fd);
            unlink(file->temporary.c_str());
        }
        *reason = _failure(file->path, error);
        return false;
    }
    _set_mode(fd, file->path);
    return true;
}

bool safefile_commit(SAFE_FILE *file, std::string *reason)
{
    if (!file->out) {
        *reason = _failure(file->path, EBADF);
        return false;
    }
    int error = _finish(file);
    if (!error && rename(file->temporary.c_str(), file->path.c_str()) != 0)
        error = errno ? errno : EIO;
    if (!error) {
        _sync_folder(file->path);
        return true;
    }
    unlink(file->temporary.c_str());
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
        error = _rename_new(file->temporary, file->path);
    if (!error) {
        _sync_folder(file->path);
        return true;
    }
    unlink(file->temporary.c_str());
    *reason = _failure(file->path, error);
    return false;
}

void safefile_abandon(SAFE_FILE *file)
{
    if (!file->out)
        return;
    fclose(file->out);
    file->out = nullptr;
    unlink(file->temporary.c_str());
}

bool safefile_set_aside(const char *path, std::string *aside, std::string *reason)
{
    std::string base = std::string(path) + ".damaged";
    for (int n = 1; n < 1000; n++) {
        *aside = n == 1 ? base : base + "-" + std::to_string(n);
        int error = _rename_new(path, *aside);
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
