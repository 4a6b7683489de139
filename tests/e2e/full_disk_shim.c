/* A full disk for the writers, where no small file system can be mounted:
   preloaded (LD_PRELOAD), it lets mkstemp and mkstemps make their temporary
   file as usual and then points the descriptor at /dev/full, so that every
   write to it fails with ENOSPC. The file itself stays, empty, for the
   writer to remove. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static int full_disk(int fd)
{
    if (fd < 0)
        return fd;
    int full = open("/dev/full", O_WRONLY);
    if (full >= 0) {
        dup2(full, fd);
        close(full);
    }
    return fd;
}

int mkstemp(char *template_name)
{
    int (*real)(char *) = (int (*)(char *))dlsym(RTLD_NEXT, "mkstemp");
    return full_disk(real(template_name));
}

int mkstemps(char *template_name, int suffix_length)
{
    int (*real)(char *, int) = (int (*)(char *, int))dlsym(RTLD_NEXT, "mkstemps");
    return full_disk(real(template_name, suffix_length));
}
