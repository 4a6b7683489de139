/* The key presser of the latency benchmark (bench.py latency): presses Right
 * and then Left, by XTest, in each of one or more programs in turn, each under
 * an Xvfb of its own, and times each key-down on CLOCK_MONOTONIC, the clock
 * the present shim notes its frames on, to the first presented frame that
 * changed (from the shim's frame and row logs) and to the moment the lowest
 * row that frame changed shows in the display server's framebuffer (the
 * Xvfb's -fbdir file, polled). Before each key-down it waits for the picture
 * to stand still, then for a random time of up to two ticks.
 *   latency_keys <presses> <seed> (<display> <run folder> <framebuffer file>)...
 * The run folder holds the shim's present.bin, frames.bin and rows.bin. One
 * line per key-down on standard output:
 *   press <program> <R|L> <key-down> <changed frame> <framebuffer> <first row> <last row> <next frame>
 * times in CLOCK_MONOTONIC seconds, -1 where nothing came within a second;
 * the next frame is the first presented after the key-down, changed or not. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

enum { FRAME_LOG_MAX = 1 << 21, STILL_FRAMES = 6, MAX_PROGRAMS = 4 };
static const double TICK = 1.0 / 60;
static const double GIVE_UP = 1.0; /* seconds to wait for a change */

typedef struct {
    Display *display;
    KeyCode right, left;
    volatile const double *counts;    /* the shim's present.bin: first frame time, frames */
    volatile const double *frame_log; /* frames.bin: each frame's time */
    volatile const int32_t *row_log;  /* rows.bin: each frame's first and last changed display row */
    const unsigned char *pixels;      /* the framebuffer's first row */
    long row_bytes, rows;             /* its bytes per row, its rows */
    unsigned char *still;             /* the framebuffer copied while the picture stood still */
} PROGRAM;

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static void pause_briefly(double seconds)
{
    struct timespec t = {(time_t)seconds, (long)((seconds - (time_t)seconds) * 1e9)};
    nanosleep(&t, NULL);
}

static void fail(const char *what, const char *detail)
{
    fprintf(stderr, "latency_keys: %s %s\n", what, detail);
    exit(1);
}

static const void *map_file(const char *path, size_t *size)
{
    int fd = open(path, O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        fail("cannot open", path);
    void *map = mmap(NULL, st.st_size, PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        fail("cannot map", path);
    if (size)
        *size = st.st_size;
    return map;
}

static const void *map_log(const char *folder, const char *name)
{
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", folder, name);
    return map_file(path, NULL);
}

static uint32_t big_endian(const unsigned char *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

/* The framebuffer of an Xvfb started with -fbdir: an XWD file whose header
 * (big-endian words) says where the pixels start and how long a row is. */
static void map_framebuffer(PROGRAM *p, const char *path)
{
    size_t size;
    const unsigned char *file = map_file(path, &size);
    uint32_t header_size = big_endian(file), height = big_endian(file + 4 * 5);
    uint32_t row_bytes = big_endian(file + 4 * 12), colours = big_endian(file + 4 * 19);
    size_t start = header_size + (size_t)colours * 12; /* an XWDColor is 12 bytes */
    if (start + (size_t)row_bytes * height > size)
        fail("not an Xvfb framebuffer:", path);
    p->pixels = file + start;
    p->row_bytes = row_bytes;
    p->rows = height;
    p->still = malloc((size_t)row_bytes * height);
}

static void open_program(PROGRAM *p, const char *display, const char *folder, const char *framebuffer)
{
    p->display = XOpenDisplay(display);
    if (!p->display)
        fail("cannot open display", display);
    int event, error, major, minor;
    if (!XTestQueryExtension(p->display, &event, &error, &major, &minor))
        fail("no XTest on", display);
    p->right = XKeysymToKeycode(p->display, XK_Right);
    p->left = XKeysymToKeycode(p->display, XK_Left);
    /* The keyboard goes where the pointer is: the middle of the window. */
    XTestFakeMotionEvent(p->display, 0, 320, 240, CurrentTime);
    XSync(p->display, False);
    p->counts = map_log(folder, "present.bin");
    p->frame_log = map_log(folder, "frames.bin");
    p->row_log = map_log(folder, "rows.bin");
    map_framebuffer(p, framebuffer);
}

static long frames(const PROGRAM *p)
{
    long n = (long)p->counts[1];
    return n < FRAME_LOG_MAX ? n : FRAME_LOG_MAX;
}

/* Waits until STILL_FRAMES frames in a row changed nothing, then keeps a
 * copy of the framebuffer. 0, or -1 when the picture never stood still. */
static int wait_still(PROGRAM *p)
{
    double give_up = now() + 5;
    long seen = frames(p), still = 0;
    while (still < STILL_FRAMES) {
        if (now() > give_up)
            return -1;
        pause_briefly(0.002);
        for (long n = frames(p); seen < n; seen++)
            still = p->row_log[2 * seen] < 0 ? still + 1 : 0;
    }
    memcpy(p->still, p->pixels, (size_t)p->row_bytes * p->rows);
    return 0;
}

/* After a key-down at pressed: the first frame presented since that changed
 * the picture, or -1; *next the first presented since at all. */
static long wait_changed_frame(const PROGRAM *p, long seen, double pressed, long *next)
{
    *next = -1;
    while (now() < pressed + GIVE_UP) {
        for (long n = frames(p); seen < n; seen++) {
            if (p->frame_log[seen] < pressed)
                continue;
            if (*next < 0)
                *next = seen;
            if (p->row_log[2 * seen] >= 0)
                return seen;
        }
        pause_briefly(0.0001);
    }
    return -1;
}

/* The moment the framebuffer's row differs from the still picture, or -1. */
static double wait_framebuffer_row(const PROGRAM *p, long row, double pressed)
{
    if (row < 0 || row >= p->rows)
        return -1;
    size_t at = (size_t)p->row_bytes * row;
    while (now() < pressed + GIVE_UP) {
        if (memcmp((const void *)(p->pixels + at), p->still + at, p->row_bytes) != 0)
            return now();
        pause_briefly(0.0001);
    }
    return -1;
}

static void send_key(PROGRAM *p, KeyCode code, int down)
{
    XTestFakeKeyEvent(p->display, code, down, CurrentTime);
    XFlush(p->display);
}

/* One key-down timed and let go; its line on standard output. */
static void time_press(PROGRAM *p, int index, KeyCode code, const char *name, unsigned *seed)
{
    if (wait_still(p) != 0) {
        printf("still %d never\n", index);
        fflush(stdout);
        return;
    }
    pause_briefly(2 * TICK * rand_r(seed) / ((double)RAND_MAX + 1));
    long seen = frames(p);
    double pressed = now();
    send_key(p, code, True);
    long next;
    long frame = wait_changed_frame(p, seen, pressed, &next);
    double shown = frame >= 0 ? p->frame_log[frame] : -1;
    int first = frame >= 0 ? p->row_log[2 * frame] : -1, last = frame >= 0 ? p->row_log[2 * frame + 1] : -1;
    double in_framebuffer = frame >= 0 ? wait_framebuffer_row(p, last, pressed) : -1;
    send_key(p, code, False);
    printf("press %d %s %.6f %.6f %.6f %d %d %.6f\n", index, name, pressed, shown, in_framebuffer, first,
           last, next >= 0 ? p->frame_log[next] : -1);
    fflush(stdout);
}

int main(int argc, char **argv)
{
    if (argc < 6 || (argc - 3) % 3 != 0 || (argc - 3) / 3 > MAX_PROGRAMS)
        fail("usage:", "latency_keys <presses> <seed> (<display> <run folder> <framebuffer file>)...");
    int presses = atoi(argv[1]);
    unsigned seed = (unsigned)strtoul(argv[2], NULL, 10);
    int count = (argc - 3) / 3;
    PROGRAM programs[MAX_PROGRAMS] = {0};
    for (int i = 0; i < count; i++)
        open_program(&programs[i], argv[3 + 3 * i], argv[4 + 3 * i], argv[5 + 3 * i]);
    prctl(PR_SET_TIMERSLACK, 1UL); /* short sleeps when polling */
    /* Right is the press timed; Left walks the picture back. The programs
     * take turns, so that both meet the same load. */
    for (int press = 0; press < presses; press++) {
        for (int i = 0; i < count; i++)
            time_press(&programs[i], i, programs[i].right, "R", &seed);
        for (int i = 0; i < count; i++)
            time_press(&programs[i], i, programs[i].left, "L", &seed);
    }
    for (int i = 0; i < count; i++)
        XCloseDisplay(programs[i].display);
    return 0;
}
