/* LD_PRELOAD shim for the benchmarks: counts the frames a program presents
 * (its stretch_blit calls) and notes when the first came, in a small file
 * named by SNOW_BENCH_PRESENT that the benchmark script reads while the
 * program runs: "<first frame, CLOCK_MONOTONIC seconds> <frames>" as two
 * doubles. Costs one clock read on the first frame and a store on each. */
#define _GNU_SOURCE
#include <allegro.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef void (*STRETCH_BLIT)(BITMAP *, BITMAP *, int, int, int, int, int, int, int, int);

static volatile double *counts; /* [0] first frame time, [1] frames */

static void shim_open(void)
{
    const char *path = getenv("SNOW_BENCH_PRESENT");
    if (!path)
        return;
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    if (ftruncate(fd, 2 * sizeof(double)) == 0) {
        void *map = mmap(NULL, 2 * sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED)
            counts = map;
    }
    close(fd);
}

void stretch_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int source_width,
                  int source_height, int dest_x, int dest_y, int dest_width, int dest_height)
{
    static STRETCH_BLIT real;
    static int opened;
    if (!real)
        real = (STRETCH_BLIT)dlsym(RTLD_NEXT, "stretch_blit");
    if (!opened) {
        opened = 1;
        shim_open();
        if (counts) {
            struct timespec now;
            clock_gettime(CLOCK_MONOTONIC, &now);
            counts[0] = now.tv_sec + now.tv_nsec / 1e9;
        }
    }
    real(source, dest, source_x, source_y, source_width, source_height, dest_x, dest_y, dest_width, dest_height);
    if (counts)
        counts[1] += 1;
}
