/* LD_PRELOAD shim for the benchmarks: counts the frames a program presents
 * (its stretch_blit calls) and notes when the first came, in a small file
 * named by SNOW_BENCH_PRESENT that the benchmark script reads while the
 * program runs: "<first frame, CLOCK_MONOTONIC seconds> <frames>" as two
 * doubles. Costs one clock read on the first frame and a store on each.
 * With SNOW_BENCH_FRAMES naming a second file, every frame's time is noted
 * there too (CLOCK_MONOTONIC seconds as doubles, the first FRAME_LOG_MAX
 * frames), for the pacing and screen-change benchmarks: one clock read a frame.
 * With SNOW_BENCH_ROWS naming a third file, every frame also notes which of
 * the display's rows it changed against the frame before, as two int32 (the
 * first and the last row, -1 -1 for none), for the latency benchmark: a copy
 * and a comparison of the presented picture a frame. */
#define _GNU_SOURCE
#include <allegro.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

typedef void (*STRETCH_BLIT)(BITMAP *, BITMAP *, int, int, int, int, int, int, int, int);

enum { FRAME_LOG_MAX = 1 << 21 }; /* about an hour at 585 frames/s */

static volatile double *counts;     /* [0] first frame time, [1] frames */
static volatile double *frame_log;  /* [i] frame i's time */
static volatile int32_t *row_log;   /* [2i], [2i+1] the display rows frame i changed, -1 for none */
static unsigned char *last_picture; /* the picture presented last, for row_log */

static volatile void *shim_map(const char *variable, size_t size)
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

/* Notes in row_log[2 * frame] the first and last display rows that the
 * picture about to be presented changes against the one presented before
 * (-1 -1 when none), and keeps the picture for the next frame. */
static void shim_note_rows(long frame, BITMAP *source, int source_x, int source_y, int source_width,
                           int source_height, int dest_y, int dest_height)
{
    int bytes = (bitmap_color_depth(source) + 7) / 8 * source_width;
    if (!last_picture)
        last_picture = calloc((size_t)bytes * source_height, 1);
    int first = -1, last = -1;
    for (int y = 0; y < source_height && last_picture; y++) {
        const unsigned char *row = source->line[source_y + y] + (size_t)bytes / source_width * source_x;
        unsigned char *kept = last_picture + (size_t)bytes * y;
        if (frame > 0 && memcmp(row, kept, bytes) == 0)
            continue;
        memcpy(kept, row, bytes);
        if (first < 0)
            first = dest_y + y * dest_height / source_height;
        last = dest_y + (y + 1) * dest_height / source_height - 1;
    }
    row_log[2 * frame] = first;
    row_log[2 * frame + 1] = last;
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
        row_log = shim_map("SNOW_BENCH_ROWS", FRAME_LOG_MAX * 2 * sizeof(int32_t));
        if (counts)
            counts[0] = shim_now();
    }
    if (row_log && frames < FRAME_LOG_MAX)
        shim_note_rows(frames, source, source_x, source_y, source_width, source_height, dest_y, dest_height);
    real(source, dest, source_x, source_y, source_width, source_height, dest_x, dest_y, dest_width, dest_height);
    if (frame_log && frames < FRAME_LOG_MAX)
        frame_log[frames] = shim_now();
    frames++;
    if (counts)
        counts[1] += 1;
}
