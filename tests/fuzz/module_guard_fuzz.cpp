// Fuzz target: the module guard. Every input meets the refusal check that
// music_play makes before any loader sees a file (modguard_file_would_exit);
// what it passes goes to the four loaders in modguard_load's order and DUMB's
// length scan, as the guard's child runs them.
//
// In the game the loaders run first in the guard's child process, which may
// crash or spin for as long as it likes: the game refuses the file. Forking
// for each of millions of inputs would take days on this machine, so here
// this process stands for the child: a crash or a spin inside DUMB comes
// back through a signal handler, is counted, and its input is kept as
// module-unsafe-<hash> in SNOW_FUZZ_KEEP. tests/fuzz/campaign.sh then
// plays every kept input through the real music_play, fork and all
// (SNOW_FUZZ_THROUGH_GUARD), which must survive each one.
//
// A loader that ends the process (exit) is a finding at once, kept as
// module-exit-<hash>: the guard's child would run the game's exit handlers.
//
// So that a load cut short leaves nothing behind, the loaders read the input
// from memory, as the game's do, and while they run every
// allocation of this thread comes from an arena that is emptied after each
// load; an allocation the arena cannot hold fails, as one too big for the
// machine would. libFuzzer must leave the crash signals to this target
// (tests/fuzz/run-fuzz.sh sets its options).
#include <allegro.h>
#include <dumb.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "modguard.h"
#include "music.h"

// ---- The loaders' arena ----

extern "C" void *__libc_malloc(size_t);
extern "C" void *__libc_calloc(size_t, size_t);
extern "C" void *__libc_realloc(void *, size_t);
extern "C" void __libc_free(void *);
extern "C" void *__libc_memalign(size_t, size_t);

namespace
{

const size_t ARENA_SIZE = size_t(512) << 20;
char *arena;                       // reserved once, filled from the front
size_t arena_used;
thread_local bool arena_on = false; // this thread's allocations go to the arena

bool in_arena(const void *p)
{
    return arena && p >= arena && p < arena + ARENA_SIZE;
}

// Each block: its size in the 16 bytes before it.
void *arena_take(size_t size)
{
    size_t need = (size + 31) & ~size_t(15);
    if (size > ARENA_SIZE || need > ARENA_SIZE - arena_used)
        return nullptr;
    char *block = arena + arena_used;
    arena_used += need;
    *reinterpret_cast<size_t *>(block) = size;
    return block + 16;
}

size_t arena_block_size(const void *p)
{
    return *reinterpret_cast<const size_t *>(static_cast<const char *>(p) - 16);
}

} // namespace

extern "C" void *malloc(size_t size)
{
    return arena_on ? arena_take(size) : __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size)
{
    if (!arena_on)
        return __libc_calloc(count, size);
    if (size && count > SIZE_MAX / size)
        return nullptr;
    void *p = arena_take(count * size);
    if (p)
        memset(p, 0, count * size);
    return p;
}

extern "C" void free(void *p)
{
    if (p && !in_arena(p))
        __libc_free(p);
}

extern "C" void *realloc(void *p, size_t size)
{
    if (!in_arena(p) && !arena_on)
        return __libc_realloc(p, size);
    void *moved = arena_on ? arena_take(size) : __libc_malloc(size);
    if (moved && p) {
        size_t old = in_arena(p) ? arena_block_size(p) : size;
        memcpy(moved, p, old < size ? old : size);
        if (!in_arena(p))
            __libc_free(p);
    }
    return moved;
}

namespace
{

// CPU time a load may take before it counts as spinning. The guard gives
// its child two seconds, but tiny fuzzed modules load in well under a
// millisecond, and most of those that run long run for ever; cutting them
// short early keeps the fuzzer fast. Each is tried through the real guard
// afterwards all the same.
const long SPIN_LIMIT_NS = 1000000;

// How often the spin clock looks at the load's CPU time. The kernel's CPU
// time timers fire only on its tick (4 ms here), which let every spinning
// input run four times its limit; a monotonic timer is exact.
const long SPIN_CHECK_NS = 250000;

// Crashing or spinning inputs kept per run.
const long KEEP_UNSAFE_MAX = 1000;

// The guard's patience when the kept inputs are played through it: the
// game's two seconds for each of hundreds of spinning inputs would take an
// hour, and the way the guard ends a child does not depend on the limit.
const int THROUGH_GUARD_LIMIT_MS = 200;

const uint8_t *current_bytes; // the input being loaded, for the handlers
size_t current_size;
sigjmp_buf recover;             // where a crashed or spinning load comes back to
volatile sig_atomic_t loading;  // 1 while the loaders run
uintptr_t dumb_start, dumb_end; // DUMB's code, where a spin may be cut short
timer_t spin_clock;             // signals SIGVTALRM every SPIN_CHECK_NS while a load runs
long load_started_ns;           // this thread's CPU time when the load began
long unsafe_loads;

// Keeps the input as name-<hash> in SNOW_FUZZ_KEEP (or the current folder).
void keep_input(const char *name)
{
    uint64_t hash = 1469598103934665603ull; // FNV-1a: one file per distinct input
    for (size_t i = 0; i < current_size; i++)
        hash = (hash ^ current_bytes[i]) * 1099511628211ull;
    const char *folder = getenv("SNOW_FUZZ_KEEP");
    char path[4096];
    snprintf(path, sizeof path, "%s/%s-%016llx", folder ? folder : ".", name,
             static_cast<unsigned long long>(hash));
    if (FILE *f = fopen(path, "wb")) {
        fwrite(current_bytes, 1, current_size, f);
        fclose(f);
    }
}

void loader_exited(void)
{
    if (!loading)
        return;
    keep_input("module-exit");
    fprintf(stderr, "a module loader ended the process on a file the refusal check let through\n");
    abort();
}

// DUMB's executable mapping, from /proc/self/maps.
void find_dumb_code(void)
{
    FILE *maps = fopen("/proc/self/maps", "r");
    char line[512];
    while (maps && fgets(line, sizeof line, maps)) {
        unsigned long start = 0, end = 0;
        char perms[8] = "";
        if (strstr(line, "libdumb") && sscanf(line, "%lx-%lx %7s", &start, &end, perms) == 3 && perms[2] == 'x') {
            dumb_start = start;
            dumb_end = end;
        }
    }
    if (maps)
        fclose(maps);
    if (!dumb_end)
        abort();
}

long thread_cpu_ns(void)
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000000000L + now.tv_nsec;
}

void make_spin_clock(void)
{
    sigevent event = {};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGVTALRM;
    if (timer_create(CLOCK_MONOTONIC, &event, &spin_clock) != 0)
        abort();
}

void spin_clock_run(bool on)
{
    itimerspec every = {};
    if (on) {
        load_started_ns = thread_cpu_ns();
        every.it_value.tv_nsec = SPIN_CHECK_NS;
        every.it_interval.tv_nsec = SPIN_CHECK_NS;
    }
    timer_settime(spin_clock, 0, &every, nullptr);
}

// A crash while loading comes back to load_once. A spin is cut short only
// inside DUMB's own code, which holds no lock: were it cut inside malloc,
// the next allocation would wait for ever; so elsewhere the clock simply
// looks again a moment later.
void loader_signal(int sig, siginfo_t *, void *context)
{
    if (!loading) {
        if (sig == SIGVTALRM)
            return; // the clock's last tick, after the load
        signal(sig, SIG_DFL); // not in a loader: a real crash, for libFuzzer to see
        raise(sig);
        return;
    }
    if (sig == SIGVTALRM) {
        uintptr_t pc = static_cast<ucontext_t *>(context)->uc_mcontext.gregs[REG_RIP];
        if (thread_cpu_ns() - load_started_ns < SPIN_LIMIT_NS || pc < dumb_start || pc >= dumb_end)
            return;
    }
    siglongjmp(recover, sig);
}

// What the guard's child does with a file's bytes: the four quick readers
// in modguard_load's order, from memory, then DUMB's length scan.
void load_like_the_guard(void)
{
    static DUH *(*const readers[])(DUMBFILE *) = {dumb_read_it_quick, dumb_read_xm_quick, dumb_read_s3m_quick,
                                                  dumb_read_mod_quick};
    DUH *duh = nullptr;
    for (auto reader : readers) {
        DUMBFILE *f = dumbfile_open_memory(reinterpret_cast<const char *>(current_bytes),
                                           static_cast<long>(current_size));
        duh = f ? reader(f) : nullptr;
        if (f)
            dumbfile_close(f);
        if (duh)
            break;
    }
    if (duh) {
        dumb_it_do_initial_runthrough(duh);
        unload_duh(duh);
    }
}

// The loaders on the input as the guard's child runs them. A crash or a
// spin keeps the input; either way the arena is emptied, as the child's
// memory goes with it.
void load_once(void)
{
    arena_used = 0;
    loading = 1;
    arena_on = true;
    if (sigsetjmp(recover, 1) == 0) {
        spin_clock_run(true);
        load_like_the_guard();
        spin_clock_run(false);
    } else {
        spin_clock_run(false);
        arena_on = false;
        // The first thousand are plenty to replay through the real guard.
        if (++unsafe_loads <= KEEP_UNSAFE_MAX)
            keep_input("module-unsafe");
    }
    arena_on = false;
    loading = 0;
}

// SNOW_FUZZ_THROUGH_GUARD: each input goes through the real music_play,
// guard and all. A new file each time, so that nothing the guard may
// remember of one file stands for the next.
void through_guard(const uint8_t *bytes, size_t size)
{
    int in = memfd_create("snow-fuzz-module", 0);
    if (in < 0 || (size && write(in, bytes, size) != static_cast<ssize_t>(size)))
        abort();
    const std::string path = "/proc/self/fd/" + std::to_string(in);
    // Refused or played (a slow load may pass in its two seconds), the game goes on.
    if (music_play(path.c_str()) == 0)
        music_stop();
    close(in);
}

void report(void)
{
    if (unsafe_loads)
        fprintf(stderr, "module loads that crashed or spun (kept as module-unsafe-*): %ld\n", unsafe_loads);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0 || install_sound(DIGI_NONE, MIDI_NONE, nullptr) != 0)
        abort();
    music_init();
    if (getenv("SNOW_FUZZ_THROUGH_GUARD")) {
        modguard_probe_limit(THROUGH_GUARD_LIMIT_MS);
        return 0;
    }
    find_dumb_code();
    make_spin_clock();
    arena = static_cast<char *>(mmap(nullptr, ARENA_SIZE, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    if (arena == MAP_FAILED)
        abort();
    atexit(loader_exited);
    atexit(report);
    for (int sig : {SIGSEGV, SIGFPE, SIGBUS, SIGILL, SIGVTALRM}) {
        struct sigaction action = {};
        action.sa_sigaction = loader_signal;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigaction(sig, &action, nullptr);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    static const bool guarded = getenv("SNOW_FUZZ_THROUGH_GUARD") != nullptr;
    if (guarded) {
        through_guard(bytes, size);
        return 0;
    }
    static int in = memfd_create("snow-fuzz-module", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(in);
    if (ftruncate(in, 0) != 0 || (size && pwrite(in, bytes, size, 0) != static_cast<ssize_t>(size)))
        abort();
    if (modguard_file_would_exit(path.c_str()))
        return 0;
    current_bytes = bytes;
    current_size = size;
    load_once();
    return 0;
}
