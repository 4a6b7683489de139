/* A call that waits for good and is not broken off by a signal, as a read
   from a hung network file system would: preloaded (LD_PRELOAD), it makes
   open() of any path holding SNOW_HANG_OPEN wait for ever, a signal or not.
   It says so on stderr first, so that a test knows the program is held. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void hold_if_named(const char *path)
{
    const char *named = getenv("SNOW_HANG_OPEN");
    if (!named || !named[0] || !path || !strstr(path, named))
        return;
    static const char said[] = "hang_shim: holding the open\n";
    ssize_t ignored = write(STDERR_FILENO, said, sizeof said - 1);
    (void)ignored;
    for (;;)
        pause(); /* back to waiting after every signal's handler */
}

static int real_open(const char *name, const char *path, int flags, mode_t mode)
{
    int (*real)(const char *, int, ...) = (int (*)(const char *, int, ...))dlsym(RTLD_NEXT, name);
    return real(path, flags, mode);
}

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    va_end(args);
    hold_if_named(path);
    return real_open("open", path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
    va_end(args);
    hold_if_named(path);
    return real_open("open64", path, flags, mode);
}
