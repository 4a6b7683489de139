/* LD_PRELOAD shim for the benchmarks: counts the frames a program presents
 * (its stretch_blit calls) and notes when the first came, in a small file
 * named by SNOW_BENCH_PRESENT that the benchmark script reads while the
 * program runs: "<first frame, CLOCK_MONOTONIC seconds> <frames>" as two
 * doubles. Costs one clock read on the first frame and a store on each.
 * With SNOW_BENCH_FRAMES naming a second file, every frame's time is noted
 * there too (CLOCK_MONOTONIC seconds as doubles, the first FRAME_LOG_MAX
 * frames), for the pacing and screen-change benchmarks: one clock read a frame. */
#define _GNU_SOURCE
#include <allegro.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef void (*STRETCH_BLIT)(BITMAP *, BITMAP *, int, int, int, int, int, int, int, int);

enum { FRAME_LOG_MAX = 1 << 21 }; /* about an hour at 585 frames/s */

static volatile double *counts; /* [0] first frame time, [1] frames */
static volatile double *frame_log; /* [i] frame i's time */

static volatile double *shim_map(const char *variable, size_t size)
{
    const char *path = getenv(variable);
    if (!path)
        return NULL;
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return NULL;
    void *map = MAP_FAILED;
    if (ftruncate(fd, size) == 0)
        map = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return map == MAP_FAILED ? NULL : map;
}

static double shim_now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

void stretch_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int source_width,
                  int source_height, int dest_x, int dest_y, int dest_width, int dest_height)
{
    static STRETCH_BLIT real;
    static int opened;
    static long frames;
    if (!real)
        real = (STRETCH_BLIT)dlsym(RTLD_NEXT, "stretch_blit");
    if (!opened) {
        opened = 1;
        counts = shim_map("SNOW_BENCH_PRESENT", 2 * sizeof(double));
        frame_log = shim_map("SNOW_BENCH_FRAMES", FRAME_LOG_MAX * sizeof(double));
        if (counts)
            counts[0] = shim_now();
    }
    real(source, dest, source_x, source_y, source_width, source_height, dest_x, dest_y, dest_width, dest_height);
    if (frame_log && frames < FRAME_LOG_MAX)
        frame_log[frames] = shim_now();
    frames++;
    if (counts)
        counts[1] += 1;
}
