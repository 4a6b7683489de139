/* LD_PRELOAD shim for the start-up breakdown (bench.py steps): notes on
 * standard error, as "STEP <ms> <name>", when the program enters and leaves
 * each library call of start-up, in milliseconds from the moment the shim
 * was loaded (before main). Calls made by a forked child are not noted. */
#define _GNU_SOURCE
#include <aldumb.h>
#include <allegro.h>
#include <dlfcn.h>
#include <stdio.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

static double start_ms;
/* A forked child inherits this value while its own getpid() differs, which is how step tells the
   two apart. */
static pid_t main_pid;

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Runs when the library is loaded. Until it has set main_pid, the field is 0, which matches no
   process, so step prints nothing. */
__attribute__((constructor)) static void steps_start(void)
{
    start_ms = now_ms();
    main_pid = getpid();
}

/* By convention a name ending in > marks entry to a call and < its return; the difference of the
   two times is the call's cost. A null detail adds neither a space nor text. */
static void step(const char *name, const char *detail)
{
    if (getpid() == main_pid)
        fprintf(stderr, "STEP %.2f %s%s%s\n", now_ms() - start_ms, name, detail ? " " : "", detail ? detail : "");
}

/* Declares a static pointer in the wrapper that uses it, typed from the header's prototype and
   looked up on the first call. RTLD_NEXT skips this library's own definition; without that the
   wrapper would call itself for ever. */
#define REAL(name)                                                                                            \
    static __typeof__(name) *real;                                                                            \
    if (!real)                                                                                                \
    real = (__typeof__(name) *)dlsym(RTLD_NEXT, #name)

/* Allegro's allegro_init and install_allegro expand to this call, so the wrapper has to take its
   name. */
int _install_allegro_version_check(int system_id, int *errno_ptr, int (*atexit_ptr)(void (*)(void)), int version)
{
    REAL(_install_allegro_version_check);
    step("allegro_init>", NULL);
    int result = real(system_id, errno_ptr, atexit_ptr, version);
    step("allegro_init<", NULL);
    return result;
}

int install_keyboard(void)
{
    REAL(install_keyboard);
    step("install_keyboard>", NULL);
    int result = real();
    step("install_keyboard<", NULL);
    return result;
}

int install_sound(int digi, int midi, const char *cfg)
{
    REAL(install_sound);
    step("install_sound>", NULL);
    int result = real(digi, midi, cfg);
    step("install_sound<", NULL);
    return result;
}

int set_gfx_mode(int card, int w, int h, int v_w, int v_h)
{
    REAL(set_gfx_mode);
    step("set_gfx_mode>", NULL);
    int result = real(card, w, h, v_w, v_h);
    step("set_gfx_mode<", NULL);
    return result;
}

PACKFILE *pack_fopen(const char *path, const char *mode)
{
    REAL(pack_fopen);
    step("pack_fopen", path);
    return real(path, mode);
}

DATAFILE *load_datafile(const char *path)
{
    REAL(load_datafile);
    step("load_datafile>", NULL);
    DATAFILE *result = real(path);
    step("load_datafile<", NULL);
    return result;
}

/* Both processes return from real() and reach the second step, but only the parent's pid passes
   the check there, so "fork<" appears once. */
pid_t fork(void)
{
    REAL(fork);
    step("fork>", NULL);
    pid_t result = real();
    step("fork<", NULL);
    return result;
}

pid_t waitpid(pid_t pid, int *status, int options)
{
    REAL(waitpid);
    pid_t result = real(pid, status, options);
    /* A WNOHANG poll that returns 0 stays silent. The pid > 0 test matters when waiting for any
       child: pid is -1, and a failed call also returns -1, which would otherwise count as a match. */
    if (result == pid && pid > 0)
        step("waitpid: child ended", NULL);
    return result;
}

AL_DUH_PLAYER *al_start_duh(DUH *duh, int channels, long pos, float volume, long bufsize, int freq)
{
    REAL(al_start_duh);
    step("al_start_duh>", NULL);
    AL_DUH_PLAYER *result = real(duh, channels, pos, volume, bufsize, freq);
    step("al_start_duh<", NULL);
    return result;
}

void stretch_blit(BITMAP *source, BITMAP *dest, int source_x, int source_y, int source_width,
                  int source_height, int dest_x, int dest_y, int dest_width, int dest_height)
{
    REAL(stretch_blit);
    static int frames;
    if (frames == 0)
        step("first frame>", NULL);
    real(source, dest, source_x, source_y, source_width, source_height, dest_x, dest_y, dest_width, dest_height);
    /* The increment happens on every call, so both tests see 0 only during the first. */
    if (frames++ == 0)
        step("first frame<", NULL);
}
