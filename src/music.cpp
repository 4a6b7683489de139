// Plays one tracker module at a time through DUMB and its Allegro stream player.
#include "music.h"

#include <aldumb.h>
#include <allegro.h>

#include <cstdio>

#include "settings.h"

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <poll.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#define MUSIC_CAN_PROBE 1
#endif

static DUH *mod;          // the loaded module; null when nothing is loaded
static AL_DUH_PLAYER *dp; // renders mod into the audio stream; null when nothing plays
static int playing;       // 1 from a successful music_play until music_stop, else 0

// Stream settings, the same for every module.
static const int MUSIC_CHANNELS = 2;      // stereo
static const int MUSIC_BUFFER = 4096;     // sample frames per stream buffer, about 93 ms
static const int MUSIC_FREQUENCY = 44100; // Hz

// A load taking longer than this (ms) is DUMB's length scan caught in an
// endless pattern loop; real modules load in a few milliseconds.
static const int MUSIC_PROBE_LIMIT_MS = 2000;

// IT sample flags: DUMB 0.9.3 ends the process (exit 37) on a sample
// that is both stereo and compressed.
static const int IT_SAMPLE_STEREO = 0x04;
static const int IT_SAMPLE_COMPRESSED = 0x08;

// The loaders in the order they are tried; each looks only at the file's
// own signature, so the extension plays no part.
static DUH *_music_load(const char *path)
{
    DUH *duh = dumb_load_it(path);
    if (!duh)
        duh = dumb_load_xm(path);
    if (!duh)
        duh = dumb_load_s3m(path);
    if (!duh)
        duh = dumb_load_mod(path);
    return duh;
}

static unsigned _read_le(const unsigned char *bytes, int count)
{
    unsigned value = 0;
    for (int i = count - 1; i >= 0; i--)
        value = value << 8 | bytes[i];
    return value;
}

// The sample headers are found through the offset table after the orders
// and instrument offsets.
int music_file_would_exit(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return 0;
    unsigned char header[0xC0];
    int found = 0;
    if (fread(header, 1, sizeof header, f) == sizeof header && header[0] == 'I' && header[1] == 'M' &&
        header[2] == 'P' && header[3] == 'M') {
        unsigned orders = _read_le(header + 0x20, 2);
        unsigned instruments = _read_le(header + 0x22, 2);
        unsigned samples = _read_le(header + 0x24, 2);
        long table = 0xC0 + orders + 4L * instruments;
        for (unsigned i = 0; i < samples && !found; i++) {
            unsigned char offset[4];
            if (fseek(f, table + 4L * i, SEEK_SET) != 0 || fread(offset, 1, 4, f) != 4)
                break; // a cut-off table: the loader refuses the file itself
            if (fseek(f, (long)_read_le(offset, 4) + 0x12, SEEK_SET) != 0)
                continue;
            int flags = fgetc(f);
            if (flags != EOF && (flags & IT_SAMPLE_STEREO) && (flags & IT_SAMPLE_COMPRESSED))
                found = 1;
        }
    }
    fclose(f);
    return found;
}

// How long the probe waits for the loaders; tools may shorten it.
static int probe_limit_ms = MUSIC_PROBE_LIMIT_MS;

// What the probe found of a file.
enum PROBE_VERDICT {
    PROBE_LOADS,   // a loader accepted it in time
    PROBE_REFUSED, // every loader refused it cleanly
    PROBE_UNSAFE,  // the loaders crashed, hung or ended the process
    PROBE_WRITES,  // the loaders wrote a file into the current folder
};

// The exit status of a probe child whose loaders wrote a file.
static const int PROBE_WROTE_STATUS = 2;

#ifdef MUSIC_CAN_PROBE
static long _elapsed_ms(const struct timespec *since)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since->tv_sec) * 1000L + (now.tv_nsec - since->tv_nsec) / 1000000L;
}

// Waits for child to end, at most until limit_ms after start: 1 when it
// ended (status set), 0 when time ran out. A descriptor of the child wakes
// the wait the moment it ends; without one (an old kernel) the wait looks
// every millisecond.
static int _music_wait_child(pid_t child, const struct timespec *start, int limit_ms, int *status)
{
    int watch = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    for (;;) {
        pid_t done = waitpid(child, status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            if (done < 0)
                *status = 0; // reaped elsewhere: it did end
            break;
        }
        long left = limit_ms - _elapsed_ms(start);
        if (left <= 0) {
            if (watch >= 0)
                close(watch);
            return 0;
        }
        if (watch >= 0) {
            struct pollfd ended = {watch, POLLIN, 0};
            poll(&ended, 1, static_cast<int>(left));
        } else {
            struct timespec slice = {0, 1000000L};
            nanosleep(&slice, nullptr);
        }
    }
    if (watch >= 0)
        close(watch);
    return 1;
}

// DUMB's IT reader appends a note to "dupentry.txt" in the current folder
// when a pattern holds two events for one channel in one row. The probe's
// child loads in a scratch folder of its own instead, and tells whether
// anything appeared there; the game then refuses the file rather than leave
// that note in the player's folder. 1 when the scratch folder was empty.
static int _music_scratch_clean(const char *scratch)
{
    if (rmdir(scratch) == 0)
        return 1;
    if (DIR *folder = opendir(scratch)) {
        while (struct dirent *entry = readdir(folder))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                unlinkat(dirfd(folder), entry->d_name, 0);
        closedir(folder);
    }
    rmdir(scratch);
    return 0;
}

// The probe child's work: the loaders on path, from a scratch folder when
// one can be made. Its exit status: 0 loaded, 1 refused, PROBE_WROTE_STATUS.
[[noreturn]] static void _music_probe_child(const char *path)
{
    char absolute[PATH_MAX];
    const char *tmp = getenv("TMPDIR");
    std::string scratch = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/snowgame-probe-XXXXXX";
    bool moved = realpath(path, absolute) && mkdtemp(&scratch[0]) && chdir(scratch.c_str()) == 0;
    DUH *duh = _music_load(moved ? absolute : path);
    if (moved && !_music_scratch_clean(scratch.c_str()))
        _exit(PROBE_WROTE_STATUS);
    _exit(duh ? 0 : 1);
}

// Runs the loaders once in a child process and says how they fared; the
// child is killed when it takes too long. The child leaves with _exit so
// that no atexit handler of the game (Allegro talks to X in one) runs
// twice; its signals go back to their defaults so that a crash there does
// not shut the library down through Allegro's handlers.
static PROBE_VERDICT _music_probe_load(const char *path)
{
    pid_t child = fork();
    if (child < 0)
        return PROBE_LOADS; // no probe possible: load in place
    if (child == 0) {
        static const int signals[] = {SIGABRT, SIGALRM, SIGBUS,  SIGFPE, SIGILL,
                                      SIGINT,  SIGQUIT, SIGSEGV, SIGTERM};
        for (int sig : signals)
            signal(sig, SIG_DFL);
        alarm(probe_limit_ms / 1000 + 2); // never outlives the parent's patience
        _music_probe_child(path);
    }

    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    int status = 0;
    if (!_music_wait_child(child, &start, probe_limit_ms, &status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return PROBE_UNSAFE;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return PROBE_LOADS;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
        return PROBE_REFUSED;
    if (WIFEXITED(status) && WEXITSTATUS(status) == PROBE_WROTE_STATUS)
        return PROBE_WRITES;
    return PROBE_UNSAFE;
}
#else
static PROBE_VERDICT _music_probe_load(const char *)
{
    return PROBE_LOADS;
}
#endif

// The IT check comes first: the probe's child must never reach DUMB's
// exit(37), which would run the game's exit handlers there.
int music_file_safe(const char *path)
{
    return !music_file_would_exit(path) && _music_probe_load(path) == PROBE_LOADS;
}

void music_probe_limit(int ms)
{
    probe_limit_ms = ms > 0 ? ms : MUSIC_PROBE_LIMIT_MS;
}

int music_init(void)
{
    dumb_register_stdfiles();
    dumb_it_max_to_mix = 128;
    dumb_resampling_quality = 4; // cubic, DUMB's best
    return 0;
}

int music_play(const char *path)
{
    if (mod || playing)
        music_stop();

    // A file the probe saw refused is not tried again here: it would only be
    // refused again (and DUMB's XM reader leaks a buffer on each refusal).
    if (music_file_safe(path))
        mod = _music_load(path);
    if (!mod) {
        fprintf(stderr, "Failed to load %s!\n", path);
        return -1;
    }

    float volume = settings.music_volume / 100.0f; // the default 100 plays at full volume, 1.0
    dp = al_start_duh(mod, MUSIC_CHANNELS, 0, volume, MUSIC_BUFFER, MUSIC_FREQUENCY);
    playing = 1;
    return 0;
}

void music_buffer_refill(void)
{
    // The result (module ended) is not looked at: DUMB loops every module.
    if (playing)
        al_poll_duh(dp);
}

int music_stop(void)
{
    if (!playing)
        return 0;
    al_stop_duh(dp);
    dp = nullptr;
    unload_duh(mod);
    mod = nullptr;
    playing = 0;
    return 0;
}

void music_pause(void)
{
    if (playing && dp)
        al_pause_duh(dp);
}

void music_resume(void)
{
    if (playing && dp)
        al_resume_duh(dp);
}

int music_quit(void)
{
    dumb_exit();
    return 0;
}

long music_position(void)
{
    return playing && dp ? al_duh_get_position(dp) : -1;
}
