// Plays one tracker module at a time through DUMB and its Allegro stream player.
#include "music.h"

#include <aldumb.h>
#include <allegro.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "settings.h"

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <poll.h>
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
static int probe_limit_ms = MUSIC_PROBE_LIMIT_MS; // tools may shorten it (music_probe_limit)

// How the probe's child ends: a loader accepted the bytes, all refused
// them, or they wrote a file (see _music_probe_fork). Anything else (a
// crash, a hang, DUMB's own exit) refuses the file too.
static const int PROBE_LOADS = 0;
static const int PROBE_REFUSED = 1;
static const int PROBE_WROTE = 2;

// IT sample flags: DUMB 0.9.3 ends the process (exit 37) on a sample
// that is both stereo and compressed.
static const int IT_SAMPLE_STEREO = 0x04;
static const int IT_SAMPLE_COMPRESSED = 0x08;

// The loaders in the order they are tried; each looks only at the file's
// own signature, so the extension plays no part. They read the file from
// memory: DUMB's own file reading takes a call per byte. The quick readers
// skip the length scan, which only the probe needs (playback from position 0
// is the same sample for sample with or without it).
static DUH *_music_read(const std::vector<char> &bytes)
{
    static DUH *(*const readers[])(DUMBFILE *) = {dumb_read_it_quick, dumb_read_xm_quick, dumb_read_s3m_quick,
                                                  dumb_read_mod_quick};
    for (auto reader : readers) {
        DUMBFILE *f = dumbfile_open_memory(bytes.data(), static_cast<long>(bytes.size()));
        if (!f)
            return nullptr;
        DUH *duh = reader(f);
        dumbfile_close(f);
        if (duh)
            return duh;
    }
    return nullptr;
}

// The whole file; false when it cannot be read.
static bool _music_read_file(const char *path, std::vector<char> *bytes)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    bytes->clear();
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

static unsigned _read_le(const unsigned char *bytes, int count)
{
    unsigned value = 0;
    for (int i = count - 1; i >= 0; i--)
        value = value << 8 | bytes[i];
    return value;
}

// 1 when the bytes are an IT module with a sample that DUMB's IT loader
// would answer with exit(37). The sample headers are found through the
// offset table after the orders and instrument offsets.
static int _music_it_would_exit(const std::vector<char> &bytes)
{
    const unsigned char *b = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t size = bytes.size();
    if (size < 0xC0 || memcmp(b, "IMPM", 4) != 0)
        return 0;
    unsigned orders = _read_le(b + 0x20, 2);
    unsigned instruments = _read_le(b + 0x22, 2);
    unsigned samples = _read_le(b + 0x24, 2);
    size_t table = 0xC0 + orders + 4UL * instruments;
    for (unsigned i = 0; i < samples; i++) {
        size_t entry = table + 4UL * i;
        if (entry + 4 > size)
            break; // a cut-off table: the loader refuses the file itself
        size_t flags_at = size_t(_read_le(b + entry, 4)) + 0x12;
        if (flags_at >= size)
            continue;
        if ((b[flags_at] & IT_SAMPLE_STEREO) && (b[flags_at] & IT_SAMPLE_COMPRESSED))
            return 1;
    }
    return 0;
}

#ifdef MUSIC_CAN_PROBE
// FNV-1a of the bytes: which version of a file a verdict was given on.
static uint64_t _music_fingerprint(const std::vector<char> &bytes)
{
    uint64_t hash = 14695981039346656037ULL;
    for (char c : bytes)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return hash;
}

// A probe's verdict on one file, kept for the run: the same bytes at the
// same path are not probed again, and a changed file is, however little
// time passed. A probe may run in the background (music_probe_start);
// music_play then waits for its verdict.
struct MUSIC_VERDICT {
    std::string path;
    size_t size;             // the bytes probed: their count
    uint64_t fingerprint;    // and their _music_fingerprint
    pid_t child;             // the probe still running, or 0 when the verdict is in
    struct timespec started; // when the probe began, for its time limit
    int safe;                // 1 the bytes may be loaded here, 0 they are refused; valid when child is 0
};

// Verdicts of the run, one per path; when full, the oldest entry gives way.
static const int MUSIC_VERDICT_MAX = 16;
static MUSIC_VERDICT verdicts[MUSIC_VERDICT_MAX];
static int verdict_count; // entries in use, 0..MUSIC_VERDICT_MAX
static int verdict_next;  // the entry a new path takes when the table is full

static long _elapsed_ms(const struct timespec *since)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - since->tv_sec) * 1000L + (now.tv_nsec - since->tv_nsec) / 1000000L;
}

// DUMB's IT reader appends a note to "dupentry.txt" in the current folder
// when a pattern holds two events for one channel in one row. The probe's
// child reads in a scratch folder of its own instead and tells whether
// anything appeared there; the game then refuses the file rather than have
// its own reading leave that note in the player's folder. 1 when the
// scratch folder was empty; it is gone either way.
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

// Runs the loaders on the bytes, length scan included, in a child process,
// which ends with PROBE_LOADS, PROBE_REFUSED or PROBE_WROTE when they
// finish; a hang or a crash shows as anything else. The child leaves with
// _exit so that no atexit handler of the game (Allegro talks to X in one)
// runs twice; its signals go back to their defaults so that a crash there
// does not shut the library down through Allegro's handlers. -1 when no
// child could be started.
static pid_t _music_probe_fork(const std::vector<char> &bytes)
{
    pid_t child = fork();
    if (child != 0)
        return child;
    static const int signals[] = {SIGABRT, SIGALRM, SIGBUS,  SIGFPE, SIGILL,
                                  SIGINT,  SIGQUIT, SIGSEGV, SIGTERM};
    for (int sig : signals)
        signal(sig, SIG_DFL);
    alarm(probe_limit_ms / 1000 + 2); // never outlives the parent's patience
    const char *tmp = getenv("TMPDIR");
    std::string scratch = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/snowgame-probe-XXXXXX";
    bool moved = mkdtemp(&scratch[0]) && chdir(scratch.c_str()) == 0;
    DUH *duh = _music_read(bytes);
    if (duh)
        dumb_it_do_initial_runthrough(duh); // the length scan that can loop for ever
    if (moved && !_music_scratch_clean(scratch.c_str()))
        _exit(PROBE_WROTE);
    _exit(duh ? PROBE_LOADS : PROBE_REFUSED);
}

// Waits until child ends or limit_ms after start have passed: 1 when it
// ended (status set), 0 when time ran out. A descriptor of the child wakes
// the wait the moment it ends; without one (an old kernel) the wait looks
// every millisecond.
static int _music_wait_child(pid_t child, const struct timespec *start, int limit_ms, int *status)
{
    int watch = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    int ended = 0;
    for (;;) {
        pid_t done = waitpid(child, status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) {
            if (done < 0)
                *status = 0; // reaped elsewhere: it did end
            ended = 1;
            break;
        }
        long left = limit_ms - _elapsed_ms(start);
        if (left <= 0)
            break;
        if (watch >= 0) {
            struct pollfd child_end = {watch, POLLIN, 0};
            poll(&child_end, 1, static_cast<int>(left));
        } else {
            struct timespec slice = {0, 1000000L};
            nanosleep(&slice, nullptr);
        }
    }
    if (watch >= 0)
        close(watch);
    return ended;
}

// Waits for the entry's probe until its time limit, counted from its start;
// a probe over the limit is killed and its file refused. Only bytes a
// loader accepted may be loaded here: bytes all loaders refused would only
// be refused again (and DUMB's XM reader leaks a buffer on each refusal).
static void _music_probe_wait(MUSIC_VERDICT *entry)
{
    int status = 0;
    if (_music_wait_child(entry->child, &entry->started, probe_limit_ms, &status)) {
        entry->safe = WIFEXITED(status) && WEXITSTATUS(status) == PROBE_LOADS;
    } else {
        kill(entry->child, SIGKILL);
        waitpid(entry->child, &status, 0);
        entry->safe = 0;
    }
    entry->child = 0;
}

// The entry for path: the verdict on these bytes, given or still coming.
// The IT check comes first: the probe's child must never reach DUMB's
// exit(37), which would run the game's exit handlers there.
static MUSIC_VERDICT *_music_probe(const char *path, const std::vector<char> &bytes)
{
    uint64_t fingerprint = _music_fingerprint(bytes);
    MUSIC_VERDICT *entry = nullptr;
    for (int i = 0; i < verdict_count && !entry; i++)
        if (verdicts[i].path == path)
            entry = &verdicts[i];
    if (entry && entry->size == bytes.size() && entry->fingerprint == fingerprint)
        return entry;
    if (!entry) {
        if (verdict_count < MUSIC_VERDICT_MAX) {
            entry = &verdicts[verdict_count++];
        } else {
            entry = &verdicts[verdict_next];
            verdict_next = (verdict_next + 1) % MUSIC_VERDICT_MAX;
        }
    }
    if (entry->child)
        _music_probe_wait(entry); // the probe of an earlier file there: reaped, its verdict dropped
    entry->path = path;
    entry->size = bytes.size();
    entry->fingerprint = fingerprint;
    entry->child = 0;
    entry->safe = 0;
    if (_music_it_would_exit(bytes))
        return entry;
    clock_gettime(CLOCK_MONOTONIC, &entry->started);
    pid_t child = _music_probe_fork(bytes);
    if (child < 0)
        entry->safe = 1; // no probe possible: load in place
    else
        entry->child = child;
    return entry;
}

// 1 when loading the bytes can neither end the game nor freeze it.
static int _music_bytes_safe(const char *path, const std::vector<char> &bytes)
{
    MUSIC_VERDICT *entry = _music_probe(path, bytes);
    if (entry->child)
        _music_probe_wait(entry);
    return entry->safe;
}

void music_probe_start(const char *path)
{
    std::vector<char> bytes;
    if (_music_read_file(path, &bytes))
        _music_probe(path, bytes);
}

// Probes still running at the end are ended and reaped.
static void _music_forget_verdicts(void)
{
    for (int i = 0; i < verdict_count; i++) {
        if (verdicts[i].child) {
            kill(verdicts[i].child, SIGKILL);
            waitpid(verdicts[i].child, nullptr, 0);
        }
        verdicts[i] = MUSIC_VERDICT();
    }
    verdict_count = verdict_next = 0;
}
#else
static int _music_bytes_safe(const char *, const std::vector<char> &bytes)
{
    return !_music_it_would_exit(bytes);
}

void music_probe_start(const char *) {}

static void _music_forget_verdicts(void) {}
#endif

int music_file_safe(const char *path)
{
    std::vector<char> bytes;
    return _music_read_file(path, &bytes) && _music_bytes_safe(path, bytes);
}

int music_file_would_exit(const char *path)
{
    std::vector<char> bytes;
    return _music_read_file(path, &bytes) && _music_it_would_exit(bytes);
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

    std::vector<char> bytes;
    if (_music_read_file(path, &bytes) && _music_bytes_safe(path, bytes))
        mod = _music_read(bytes);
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
    _music_forget_verdicts();
    dumb_exit();
    return 0;
}

long music_position(void)
{
    return playing && dp ? al_duh_get_position(dp) : -1;
}
