/* LD_PRELOAD shim for the game soak (tests/soak/game_soak.py): watches the
 * plain game from outside, changing nothing it does, and keeps its counts in
 * a small file named by SNOW_SOAK_COUNTS (an array of doubles, see COUNT_*)
 * that the soak reads while the game runs.
 *
 * It wraps three library calls of the game:
 * - install_int_ex / remove_int: the game's timer_callback is run through a
 *   wrapper that counts the ticks the timer makes due;
 * - stretch_blit: each presented frame, with the screen that presented it
 *   (the caller of flip_screen: game, title1, title2, level_screen,
 *   pause_hold, or the story), and the game's own count of ticks due and
 *   not yet run (timer_ticks), read under the same lock as the timer's count;
 * - al_poll_duh: called at the end of every tick of game_tick that goes on
 *   (through music_buffer_refill), so the calls made from game_tick count
 *   the ticks the loop really ran.
 * The game's functions and timer_ticks are found from the offsets the soak
 * reads from the program's symbol table (SNOW_SOAK_SYMBOLS) and the
 * program's load address.
 *
 * A run of consecutive frames presented by game() is one "segment" of level
 * time. Between its first frame and its last, the loop runs exactly
 *   due(last) - due(first) + pending(first) - pending(last)
 * ticks when none is dropped or run twice; the shim compares that with the
 * ticks seen in game_tick. */
#define _GNU_SOURCE
#include <aldumb.h>
#include <allegro.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

enum {
    COUNT_VERSION,        /* 1 once the file is set up */
    COUNT_SYMBOLS_OK,     /* 1 when every offset was given */
    COUNT_DUE,            /* timer_callback calls: ticks made due */
    COUNT_FIRST_DUE_TIME, /* CLOCK_MONOTONIC seconds of the first call */
    COUNT_LAST_DUE_TIME,  /* ... and of the latest */
    COUNT_FRAMES,         /* frames presented */
    COUNT_GAME_FRAMES,    /* ... by game() */
    COUNT_SCREEN,         /* SCREEN_ of the latest frame */
    COUNT_TITLE1_ENTRIES, /* times the first title screen began presenting */
    COUNT_TITLE2_ENTRIES, /* times the second title screen began presenting */
    COUNT_PAUSE_FRAMES,   /* frames presented by pause_hold */
    COUNT_TICKS_SEEN,     /* al_poll_duh calls from game_tick: ticks run */
    COUNT_SEGMENTS,       /* segments of level time ended */
    COUNT_LEVEL_DUE,      /* ticks made due within ended segments */
    COUNT_LEVEL_EXPECTED, /* ticks the loop must have run within them */
    COUNT_LEVEL_SEEN,     /* ticks seen run within them */
    COUNT_LEVEL_SECONDS,  /* their length */
    COUNT_BAD_SEGMENTS,   /* segments where seen != expected */
    COUNT_MAX_BACKLOG,    /* most ticks due and not yet run during level time */
    COUNT_OPEN_DUE,       /* the segment going on: so far */
    COUNT_OPEN_EXPECTED,
    COUNT_OPEN_SEEN,
    COUNT_OPEN_SECONDS,
    COUNT_LAST_FRAME_TIME, /* CLOCK_MONOTONIC seconds of the latest frame */
    COUNT_SILENT_SEGMENTS, /* segments with a game frame while no music played: not compared */
    COUNT_SILENT_SECONDS,  /* their length */
    COUNT_LATE_TICKS,      /* level-time ticks made due while the one before was not yet run */
    COUNT_LEVEL_CALLBACKS, /* timer calls during level time */
    COUNT_SIZE = 32
};

enum { SCREEN_NONE, SCREEN_TITLE1, SCREEN_TITLE2, SCREEN_LEVEL_SCREEN, SCREEN_GAME, SCREEN_PAUSE, SCREEN_STORY };

/* The game's functions whose frames the shim looks for, in the order of
 * SNOW_SOAK_SYMBOLS after the two single addresses. */
enum { FN_GAME_TICK, FN_GAME, FN_TITLE1, FN_TITLE2, FN_LEVEL_SCREEN, FN_PAUSE_HOLD, FN_COUNT };
static const int fn_screen[FN_COUNT] = {SCREEN_NONE,   SCREEN_GAME,         SCREEN_TITLE1,
                                        SCREEN_TITLE2, SCREEN_LEVEL_SCREEN, SCREEN_PAUSE};

static volatile double *counts;
static uintptr_t fn_start[FN_COUNT], fn_end[FN_COUNT];
static _Atomic int *timer_ticks; /* the game's std::atomic<int>, same layout */
static void (*game_timer)(void); /* the game's timer_callback */
static pthread_mutex_t due_lock = PTHREAD_MUTEX_INITIALIZER;
static long due;                 /* under due_lock */
static int set_up;

/* The segment going on: its first frame's due, pending, seen and time. */
static int segment_open;
static long segment_due, segment_pending, segment_seen;
static double segment_time;
static long ticks_seen;
static int music_on;       /* a module is playing: game_tick polls it every tick */
static int segment_silent; /* the segment had a game frame without music */
static atomic_int in_level; /* read by the timer thread for the backlog */

static double _now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

static int _first_object(struct dl_phdr_info *info, size_t size, void *base)
{
    (void)size;
    *(uintptr_t *)base = info->dlpi_addr;
    return 1; /* the program itself comes first */
}

/* SNOW_SOAK_SYMBOLS: "timer_ticks timer_callback" then start and size of
 * each FN_ function, all hexadecimal offsets into the program. */
static int _read_symbols(void)
{
    const char *text = getenv("SNOW_SOAK_SYMBOLS");
    if (!text)
        return 0;
    uintptr_t base = 0;
    dl_iterate_phdr(_first_object, &base);
    char *end;
    unsigned long ticks = strtoul(text, &end, 16);
    unsigned long callback = strtoul(end, &end, 16);
    for (int i = 0; i < FN_COUNT; i++) {
        unsigned long start = strtoul(end, &end, 16);
        unsigned long size = strtoul(end, &end, 16);
        if (!start || !size)
            return 0;
        fn_start[i] = base + start;
        fn_end[i] = base + start + size;
    }
    if (!ticks || !callback)
        return 0;
    timer_ticks = (_Atomic int *)(base + ticks);
    game_timer = (void (*)(void))(base + callback);
    return 1;
}

static void _set_up(void)
{
    if (set_up)
        return;
    set_up = 1;
    const char *path = getenv("SNOW_SOAK_COUNTS");
    if (!path)
        return;
    int fd = open(path, O_RDWR | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    if (ftruncate(fd, COUNT_SIZE * sizeof(double)) == 0) {
        void *map = mmap(NULL, COUNT_SIZE * sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED)
            counts = map;
    }
    close(fd);
    if (!counts)
        return;
    counts[COUNT_SYMBOLS_OK] = _read_symbols();
    counts[COUNT_VERSION] = 1;
}

/* Which FN_ function holds one of the few return addresses above the
 * caller of the wrapped call, or -1. */
static int _called_from(void)
{
    void *frames[4];
    int depth = backtrace(frames, 4);
    for (int f = 1; f < depth; f++) {
        uintptr_t at = (uintptr_t)frames[f];
        for (int i = 0; i < FN_COUNT; i++)
            if (at > fn_start[i] && at <= fn_end[i])
                return i;
    }
    return -1;
}

/* ---- the timer ---- */

static void _soak_timer(void)
{
    pthread_mutex_lock(&due_lock);
    if (atomic_load(&in_level) && counts) {
        double backlog = atomic_load(timer_ticks) + 1; /* with the tick now made due */
        if (backlog > counts[COUNT_MAX_BACKLOG])
            counts[COUNT_MAX_BACKLOG] = backlog;
        if (backlog > 1)
            counts[COUNT_LATE_TICKS] += 1;
        counts[COUNT_LEVEL_CALLBACKS] += 1;
    }
    game_timer();
    due++;
    pthread_mutex_unlock(&due_lock);
    if (counts) {
        double now = _now();
        if (due == 1)
            counts[COUNT_FIRST_DUE_TIME] = now;
        counts[COUNT_LAST_DUE_TIME] = now;
        counts[COUNT_DUE] = due;
    }
}

int install_int_ex(void (*proc)(void), long speed)
{
    static int (*real)(void (*)(void), long);
    if (!real)
        real = (int (*)(void (*)(void), long))dlsym(RTLD_NEXT, "install_int_ex");
    _set_up();
    if (counts && counts[COUNT_SYMBOLS_OK] && proc == game_timer)
        proc = _soak_timer;
    return real(proc, speed);
}

void remove_int(void (*proc)(void))
{
    static void (*real)(void (*)(void));
    if (!real)
        real = (void (*)(void (*)(void)))dlsym(RTLD_NEXT, "remove_int");
    if (game_timer && proc == game_timer)
        proc = _soak_timer;
    real(proc);
}

/* ---- ticks run ---- */

int al_poll_duh(AL_DUH_PLAYER *dp)
{
    static int (*real)(AL_DUH_PLAYER *);
    if (!real)
        real = (int (*)(AL_DUH_PLAYER *))dlsym(RTLD_NEXT, "al_poll_duh");
    if (counts && counts[COUNT_SYMBOLS_OK] && _called_from() == FN_GAME_TICK) {
        ticks_seen++;
        counts[COUNT_TICKS_SEEN] = ticks_seen;
    }
    return real(dp);
}

AL_DUH_PLAYER *al_start_duh(DUH *duh, int n_channels, long pos, float volume, long bufsize, int freq)
{
    static AL_DUH_PLAYER *(*real)(DUH *, int, long, float, long, int);
    if (!real)
        real = (AL_DUH_PLAYER * (*)(DUH *, int, long, float, long, int)) dlsym(RTLD_NEXT, "al_start_duh");
    AL_DUH_PLAYER *player = real(duh, n_channels, pos, volume, bufsize, freq);
    music_on = player != NULL;
    return player;
}

void al_stop_duh(AL_DUH_PLAYER *dp)
{
    static void (*real)(AL_DUH_PLAYER *);
    if (!real)
        real = (void (*)(AL_DUH_PLAYER *))dlsym(RTLD_NEXT, "al_stop_duh");
    music_on = 0;
    real(dp);
}

/* ---- frames and segments ---- */

/* An ended segment with music throughout joins the totals. */
static void _segment_add(void)
{
    counts[COUNT_SEGMENTS] += 1;
    counts[COUNT_LEVEL_DUE] += counts[COUNT_OPEN_DUE];
    counts[COUNT_LEVEL_EXPECTED] += counts[COUNT_OPEN_EXPECTED];
    counts[COUNT_LEVEL_SEEN] += counts[COUNT_OPEN_SEEN];
    counts[COUNT_LEVEL_SECONDS] += counts[COUNT_OPEN_SECONDS];
    if (counts[COUNT_OPEN_SEEN] != counts[COUNT_OPEN_EXPECTED])
        counts[COUNT_BAD_SEGMENTS] += 1;
}

static void _segment_frame(int screen, double now)
{
    pthread_mutex_lock(&due_lock);
    long due_now = due;
    long pending = atomic_load(timer_ticks);
    pthread_mutex_unlock(&due_lock);

    if (screen == SCREEN_GAME) {
        if (!segment_open) {
            segment_open = 1;
            segment_due = due_now;
            segment_pending = pending;
            segment_seen = ticks_seen;
            segment_time = now;
            segment_silent = 0;
            atomic_store(&in_level, 1);
        }
        if (!music_on)
            segment_silent = 1;
        counts[COUNT_OPEN_DUE] = due_now - segment_due;
        counts[COUNT_OPEN_EXPECTED] = due_now - segment_due + segment_pending - pending;
        counts[COUNT_OPEN_SEEN] = ticks_seen - segment_seen;
        counts[COUNT_OPEN_SECONDS] = now - segment_time;
        return;
    }
    if (!segment_open)
        return;
    /* The segment ended at its last game frame, whose figures are the open ones. */
    segment_open = 0;
    atomic_store(&in_level, 0);
    if (segment_silent) {
        counts[COUNT_SILENT_SEGMENTS] += 1;
        counts[COUNT_SILENT_SECONDS] += counts[COUNT_OPEN_SECONDS];
    } else {
        _segment_add();
    }
    counts[COUNT_OPEN_DUE] = counts[COUNT_OPEN_EXPECTED] = counts[COUNT_OPEN_SEEN] = 0;
    counts[COUNT_OPEN_SECONDS] = 0;
}

void stretch_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int source_width,
                  int source_height, int dest_x, int dest_y, int dest_width, int dest_height)
{
    static void (*real)(BITMAP *, BITMAP *, int, int, int, int, int, int, int, int);
    if (!real)
        real = (void (*)(BITMAP *, BITMAP *, int, int, int, int, int, int, int, int))dlsym(RTLD_NEXT,
                                                                                        "stretch_blit");
    real(source, dest, source_x, source_y, source_width, source_height, dest_x, dest_y, dest_width,
         dest_height);
    if (!counts || !counts[COUNT_SYMBOLS_OK])
        return;
    int from = _called_from();
    int screen = from >= 0 ? fn_screen[from] : SCREEN_STORY;
    double now = _now();
    if (screen != counts[COUNT_SCREEN]) {
        if (screen == SCREEN_TITLE1)
            counts[COUNT_TITLE1_ENTRIES] += 1;
        if (screen == SCREEN_TITLE2)
            counts[COUNT_TITLE2_ENTRIES] += 1;
    }
    _segment_frame(screen, now);
    counts[COUNT_FRAMES] += 1;
    if (screen == SCREEN_GAME)
        counts[COUNT_GAME_FRAMES] += 1;
    if (screen == SCREEN_PAUSE)
        counts[COUNT_PAUSE_FRAMES] += 1;
    counts[COUNT_SCREEN] = screen;
    counts[COUNT_LAST_FRAME_TIME] = now;
}
