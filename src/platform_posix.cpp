// The platform seam on Linux: POSIX files, signals and processes, the XDG folders and the X display.
#include "platform.h"

#include <allegro.h>
#include <allegro/platform/aintunix.h> // the library's X input handler, _xwin_handle_input
#include <xalleg.h>                    // the library's X display and lock

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

extern char **environ;

namespace
{

// ---- Folders ----

// An XDG base folder: the variable when absolute, else home's fallback.
std::string _xdg_folder(const char *variable, const char *fallback)
{
    const char *value = getenv(variable);
    if (value && value[0] == '/')
        return value;
    const char *home = getenv("HOME");
    if (!home || home[0] != '/')
        return "";
    return std::string(home) + fallback;
}

// What `xdg-user-dir PICTURES` prints, without its line feed: "" when the
// tool is missing or fails. Started directly, no shell between.
std::string _xdg_user_pictures(void)
{
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0)
        return "";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>("xdg-user-dir"), const_cast<char *>("PICTURES"), nullptr};
    pid_t child;
    bool started = posix_spawnp(&child, argv[0], &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    std::string out;
    char chunk[256];
    ssize_t got;
    while (started && (got = read(pipe_ends[0], chunk, sizeof chunk)) != 0) {
        if (got > 0)
            out.append(chunk, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(pipe_ends[0]);
    int status = 0;
    if (started)
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "";
    while (!out.empty() && (out.back() == '\n' || out.back() == '/'))
        out.pop_back();
    return out;
}

// The folder that holds path, for syncing a rename into it.
std::string _folder_of(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Once renamed, the new name is made to last too; a folder that cannot be
// synced (some file systems refuse) changes nothing.
void _sync_folder(const std::string &path)
{
    int fd = open(_folder_of(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

// A file written anew is as readable as any other the user makes; one that
// is replaced keeps its own permissions.
void _set_mode(int fd, const std::string &like)
{
    struct stat there;
    if (stat(like.c_str(), &there) == 0 && S_ISREG(there.st_mode)) {
        fchmod(fd, there.st_mode & 07777);
        return;
    }
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

// What a file that is not a regular one is, for the line refusing it.
const char *_kind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a regular file";
}

// The descriptor back to blocking reads and writes, as a stream in mode;
// null with errno (the descriptor closed).
FILE *_blocking_stream(int fd, const char *mode)
{
    int flags = fcntl(fd, F_GETFL);
    FILE *stream = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, mode) : nullptr;
    if (!stream) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return stream;
}

// ---- Ending ----

const int caught_signals[] = {SIGTERM, SIGINT, SIGHUP};

constexpr int ANSWER_MS = 900;  // from a signal to the end at once, when the program has not ended
constexpr int LAST_WORDS = 160; // bytes of the lines an end at once leaves, per signal

volatile sig_atomic_t caught = 0;     // the first signal caught, 0 for none; set by the handler only
std::atomic<long long> caught_ms{0};  // when it came (CLOCK_MONOTONIC, ms); set by the handler only
std::atomic<long long> watched_ms{0}; // when the watch began to look
std::atomic<bool> ending{false};      // the program's own shutdown has begun (platform_ending)
pthread_t main_thread;                // the one that caught the signals: the screens' thread
const char *lost_line = "";           // platform_on_display_lost's line
int lost_status = 1;
FILE **lost_log = nullptr;
std::atomic<bool> lost{false}; // the display's loss is being told

// platform_last_words' lines for each caught signal, made before any signal
// comes (the handler may not build text), and where they go.
char last_words[3][LAST_WORDS];
FILE **last_words_log = nullptr; // the log they go to; null: stderr

long long _now_ms(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void _write_all(int fd, const char *text)
{
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t done = write(fd, text, left);
        if (done <= 0)
            return;
        text += done;
        left -= static_cast<size_t>(done);
    }
}

// The watch's own nudge to the screens' thread: a signal the process sent itself.
bool _own_nudge(const siginfo_t *info)
{
    return info && info->si_code == SI_TKILL && info->si_pid == getpid();
}

// A signal while ending at once ends the process there and then, as the
// default action would; a nudge still on its way changes nothing.
void _die(int signal, siginfo_t *info, void *)
{
    if (!_own_nudge(info))
        _exit(128 + signal);
}

// The end at once, from the handler or the timer's thread: what is left
// of the program's own end is not done, but its last lines are written
// (unless its shutdown wrote them already). Only calls that are safe in a
// signal handler. A process stuck even here is still ended by a signal.
[[noreturn]] void _end_at_once(void)
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : caught_signals) {
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_sigaction = _die;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        sigaddset(&set, signal);
    }
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr); // held while the handler runs
    if (!ending.exchange(true)) {
        int kind = 0;
        while (kind < 2 && caught_signals[kind] != caught)
            kind++;
        FILE *log = last_words_log ? *last_words_log : nullptr;
        int fd = last_words_log ? (log ? fileno(log) : -1) : STDERR_FILENO;
        if (fd >= 0)
            _write_all(fd, last_words[kind]);
    }
    _exit(0);
}

// The whole of the handler: the first signal is noted, and the screens
// leave as on Esc; a second one (of any of the three kinds) ends the
// program at once. The watch's own nudge to the screens' thread (a signal
// it sends itself) only breaks off a call that waits: no SA_RESTART, so
// that such a call returns to the screens.
void _note(int signal, siginfo_t *info, void *)
{
    if (_own_nudge(info))
        return;
    if (!caught) {
        caught_ms = _now_ms();
        caught = signal;
        return;
    }
    _end_at_once();
}

void _catch(int signal)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_sigaction = _note;
    sigemptyset(&action.sa_mask);
    for (int other : caught_signals)
        sigaddset(&action.sa_mask, other); // one handler at a time
    action.sa_flags = SA_SIGINFO;
    sigaction(signal, &action, nullptr);
}

sigset_t _caught_set(void)
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : caught_signals)
        sigaddset(&set, signal);
    return set;
}

// Xlib calls this when the connection breaks, on whichever thread met it,
// perhaps while that thread holds the display's lock: nothing may touch
// the display or the library any more, and it must not return. The log
// is written line by line, so its own buffer holds nothing to lose.
int _display_lost(Display *)
{
    if (!lost.exchange(true)) {
        _write_all(STDERR_FILENO, lost_line);
        FILE *log = lost_log ? *lost_log : nullptr;
        if (log)
            _write_all(fileno(log), lost_line);
        _exit(lost_status);
    }
    for (;;)
        pause(); // the first thread to meet it ends the process
}

// ---- Probes ----

// A probe's child and its gate (the write end of a pipe it waits on; -1
// once open or for none).
struct PROBE_CHILD {
    pid_t pid;
    int gate;
};
constexpr int PROBE_MAX = 32;
PROBE_CHILD probes[PROBE_MAX]; // pid 0: a free entry

PROBE_CHILD *_probe(long id)
{
    return id >= 1 && id <= PROBE_MAX && probes[id - 1].pid ? &probes[id - 1] : nullptr;
}

void _probe_close_gate(PROBE_CHILD *child)
{
    if (child->gate >= 0)
        close(child->gate);
    child->gate = -1;
}

// In the child: signals back to their defaults so that a crash there does
// not shut the library down through its handlers; every other probe's gate
// it was born holding closed, so that each gate opens when the game alone
// closes it; then the wait at its own gate, if held.
void _probe_child_begin(const int gate[2], pid_t game)
{
    static const int signals[] = {SIGABRT, SIGALRM, SIGBUS,  SIGFPE, SIGILL,
                                  SIGINT,  SIGQUIT, SIGSEGV, SIGTERM};
    for (int sig : signals)
        signal(sig, SIG_DFL);
    for (PROBE_CHILD &other : probes)
        if (other.pid && other.gate >= 0)
            close(other.gate);
    if (gate[0] < 0)
        return;
    close(gate[1]);
    char go;
    while (read(gate[0], &go, 1) < 0 && errno == EINTR) {
    }
    close(gate[0]);
    if (getppid() != game)
        _exit(1); // the game ended before it asked
}

} // namespace

// ---- The player's folders ----

std::string platform_state_home(void)
{
    return _xdg_folder("XDG_STATE_HOME", "/.local/state");
}

std::string platform_data_home(void)
{
    return _xdg_folder("XDG_DATA_HOME", "/.local/share");
}

std::string platform_pictures_folder(void)
{
    std::string pictures = _xdg_user_pictures();
    const char *home = getenv("HOME");
    std::string home_folder = home ? home : "";
    while (!home_folder.empty() && home_folder.back() == '/')
        home_folder.pop_back();
    if (pictures.empty() || pictures[0] != '/' || pictures == home_folder)
        return "";
    return pictures;
}

std::string platform_temp_folder(void)
{
    const char *tmp = getenv("TMPDIR");
    return tmp && tmp[0] == '/' ? tmp : "/tmp";
}

// ---- Files and folders ----

int platform_file_kind(const std::string &path, bool follow)
{
    struct stat info;
    if ((follow ? stat(path.c_str(), &info) : lstat(path.c_str(), &info)) != 0)
        return PLATFORM_MISSING;
    if (S_ISREG(info.st_mode))
        return PLATFORM_FILE;
    return S_ISDIR(info.st_mode) ? PLATFORM_FOLDER : PLATFORM_OTHER;
}

FILE *platform_fopen(const std::string &path, const char *mode)
{
    return fopen(path.c_str(), mode);
}

FILE *platform_open_regular(const std::string &path, const char **kind)
{
    // A path that is plainly no regular file is not opened at all (opening
    // a device may do something); the rest is opened without blocking (a
    // FIFO swapped in, with no writer, would wait for one for good), the
    // kind checked again on the opened file itself, and only then back to
    // blocking reads.
    *kind = nullptr;
    struct stat there;
    if (stat(path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
        *kind = _kind(there.st_mode);
        errno = EINVAL;
        return nullptr;
    }
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (fstat(fd, &there) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    if (!S_ISREG(there.st_mode)) {
        *kind = _kind(there.st_mode);
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    return _blocking_stream(fd, "rb");
}

FILE *platform_open_log(const std::string &path)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : _blocking_stream(fd, "w");
}

int platform_remove(const std::string &path)
{
    return unlink(path.c_str()) == 0 ? 0 : errno;
}

int platform_remove_folder(const std::string &path)
{
    return rmdir(path.c_str()) == 0 ? 0 : errno;
}

int platform_make_folder(const std::string &path)
{
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

int platform_make_folders(const std::string &folder)
{
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        int error = platform_make_folder(folder.substr(0, at));
        if (error)
            return error;
        if (at == std::string::npos)
            return 0;
    }
}

bool platform_list_folder(const std::string &folder, std::vector<std::string> *names)
{
    names->clear();
    DIR *dir = opendir(folder.c_str());
    if (!dir)
        return false;
    while (struct dirent *entry = readdir(dir))
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names->push_back(entry->d_name);
    closedir(dir);
    return true;
}

int platform_make_temporary_folder(std::string *name)
{
    return mkdtemp(&(*name)[0]) ? 0 : errno;
}

int platform_resolve(const std::string &path, std::string *real)
{
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved))
        return errno ? errno : EIO;
    *real = resolved;
    return 0;
}

std::string platform_program_name(const char *argv0)
{
    const char *slash = strrchr(argv0, '/');
    return slash ? slash + 1 : argv0;
}

std::string platform_program_path(const char *argv0)
{
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string(argv0 ? argv0 : "");
}

void platform_line_buffered(FILE *out)
{
    setvbuf(out, nullptr, _IOLBF, BUFSIZ);
}

FILE *platform_scratch_stream(void)
{
    return tmpfile();
}

// ---- Replacing a file safely ----

int platform_open_temporary(std::string *name, int suffix_length, const std::string &like, FILE **out)
{
    int fd = suffix_length ? mkstemps(&(*name)[0], suffix_length) : mkstemp(&(*name)[0]);
    *out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!*out) {
        int error = errno;
        if (fd >= 0) {
            close(fd);
            unlink(name->c_str());
        }
        return error ? error : EIO;
    }
    _set_mode(fd, like);
    return 0;
}

int platform_flush(FILE *out)
{
    if (fflush(out) != 0)
        return errno ? errno : EIO;
    return fsync(fileno(out)) == 0 ? 0 : (errno ? errno : EIO);
}

int platform_replace(const std::string &from, const std::string &to)
{
    if (rename(from.c_str(), to.c_str()) != 0)
        return errno ? errno : EIO;
    _sync_folder(to);
    return 0;
}

int platform_rename_new(const std::string &from, const std::string &to)
{
    // On a file system without such a rename: linked there and removed.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        if (link(from.c_str(), to.c_str()) != 0)
            return errno;
        unlink(from.c_str());
    }
    _sync_folder(to);
    return 0;
}

// ---- Ending cleanly ----

void platform_catch_end(void)
{
    main_thread = pthread_self();
    for (int signal : caught_signals)
        _catch(signal);
}

void platform_last_words(const char *format, FILE **log)
{
    for (int kind = 0; kind < 3; kind++)
        snprintf(last_words[kind], sizeof last_words[kind], format, platform_end_name(caught_signals[kind]));
    last_words_log = log;
}

void platform_ending(void)
{
    ending = true;
}

int platform_library_init(void)
{
    sigset_t held = _caught_set(), before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    int result = allegro_init();
    for (int number : caught_signals)
        _catch(number);
    // SIGQUIT (Ctrl and backslash) asks to quit at once, as it does everywhere,
    // not through the library's shutdown from inside the signal.
    signal(SIGQUIT, SIG_DFL);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return result;
}

void platform_watch_begin(void)
{
    watched_ms = _now_ms();
}

void platform_watch(void (*leave)(void))
{
    if (!caught)
        return;
    long long since = caught_ms > watched_ms ? caught_ms.load() : watched_ms.load();
    if (_now_ms() - since >= ANSWER_MS)
        _end_at_once();
    if (ending)
        return;
    if (leave)
        leave();
    pthread_kill(main_thread, caught);
}

int platform_end_asked(void)
{
    return caught;
}

const char *platform_end_name(int request)
{
    switch (request) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "";
    }
}

void platform_end_done(void) {}

void platform_on_display_lost(const char *line, int status, FILE **log)
{
    lost_line = line;
    lost_status = status;
    lost_log = log;
    XSetIOErrorHandler(_display_lost);
}

// ---- The module guard's child process ----

long platform_probe_start(const std::vector<char> &bytes, bool held, int limit_ms, PLATFORM_PROBE probe)
{
    long id = 0;
    for (int i = 0; i < PROBE_MAX && !id; i++)
        if (!probes[i].pid)
            id = i + 1;
    if (!id)
        return -1;
    int gate[2] = {-1, -1};
    if (held && pipe(gate) != 0)
        gate[0] = gate[1] = -1; // no gate: the probe starts at once
    pid_t game = getpid();
    pid_t child = fork();
    if (child == 0) {
        // The child leaves with _exit so that no atexit handler of the game
        // (the library talks to X in one) runs twice.
        _probe_child_begin(gate, game);
        alarm(static_cast<unsigned>(limit_ms / 1000 + 2)); // never outlives the parent's patience
        _exit(probe(bytes));
    }
    if (gate[0] >= 0)
        close(gate[0]);
    if (child < 0) {
        if (gate[1] >= 0)
            close(gate[1]);
        return -1;
    }
    probes[id - 1] = {child, gate[1]};
    return id;
}

void platform_probe_release(long id)
{
    if (PROBE_CHILD *child = _probe(id))
        _probe_close_gate(child);
}

int platform_probe_wait(long id, int wait_ms, int *status)
{
    PROBE_CHILD *child = _probe(id);
    if (!child) {
        *status = -1;
        return 1;
    }
    // A descriptor of the child wakes the wait the moment it ends; without
    // one (an old kernel) the wait looks every millisecond.
    int watch = wait_ms > 0 ? static_cast<int>(syscall(SYS_pidfd_open, child->pid, 0)) : -1;
    long until = platform_milliseconds() + wait_ms;
    int ended = 0, how = 0;
    for (;;) {
        pid_t done = waitpid(child->pid, &how, WNOHANG);
        if (done == child->pid || (done < 0 && errno != EINTR)) {
            // Reaped elsewhere (done < 0): it did end, and is taken as loaded.
            *status = done < 0 ? 0 : (WIFEXITED(how) ? WEXITSTATUS(how) : -1);
            ended = 1;
            break;
        }
        long left = until - platform_milliseconds();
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
    if (ended) {
        _probe_close_gate(child);
        child->pid = 0;
    }
    return ended;
}

void platform_probe_kill(long id)
{
    PROBE_CHILD *child = _probe(id);
    if (!child)
        return;
    _probe_close_gate(child);
    kill(child->pid, SIGKILL);
    // A signal breaks the wait off (no call is restarted after one): wait again.
    while (waitpid(child->pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    child->pid = 0;
}

void platform_probe_main(int, char **, PLATFORM_PROBE) {}

bool platform_scratch_enter(std::string *folder)
{
    *folder = platform_temp_folder() + "/snowgame-probe-XXXXXX";
    return mkdtemp(&(*folder)[0]) && chdir(folder->c_str()) == 0;
}

bool platform_scratch_leave(const std::string &folder)
{
    if (rmdir(folder.c_str()) == 0)
        return true;
    if (DIR *dir = opendir(folder.c_str())) {
        while (struct dirent *entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                unlinkat(dirfd(dir), entry->d_name, 0);
        closedir(dir);
    }
    rmdir(folder.c_str());
    return false;
}

long platform_milliseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// ---- Other programs ----

bool platform_run_program(const std::vector<std::string> &args, const char *dir, int *status,
                          std::string *ending, std::string *why)
{
    std::vector<char *> argv;
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    // This environment with the records off.
    static char records_off[] = "SNOWGAME_RECORDS=off";
    std::vector<char *> env;
    for (char **entry = environ; *entry; entry++)
        if (strncmp(*entry, "SNOWGAME_RECORDS=", 17) != 0)
            env.push_back(*entry);
    env.push_back(records_off);
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (dir)
        posix_spawn_file_actions_addchdir_np(&actions, dir);
    pid_t pid;
    int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        *why = strerror(error);
        return false;
    }
    // A signal that ends this program ends the other too, which then leaves as on Esc.
    bool passed_on = false;
    int how = 0;
    for (;;) {
        pid_t done = waitpid(pid, &how, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR) {
            *why = std::string("lost the game's process: ") + strerror(errno);
            return false;
        }
        if (caught && !passed_on) {
            kill(pid, caught);
            passed_on = true;
        }
        usleep(10000); // how often the wait looks for a signal
    }
    if (WIFEXITED(how)) {
        *status = WEXITSTATUS(how);
        *ending = "exited with status " + std::to_string(*status);
    } else {
        *status = -1;
        *ending = WIFSIGNALED(how) ? "was ended by signal " + std::to_string(WTERMSIG(how)) : "ended";
    }
    return true;
}

void *platform_library_function(const char *library, const char *function)
{
    void *loaded = dlopen(library, RTLD_LAZY); // it stays loaded
    return loaded ? dlsym(loaded, function) : nullptr;
}

// ---- The display and the sound ----

static bool _on_x(void)
{
    return system_driver && system_driver->id == SYSTEM_XWINDOWS && _xwin.display;
}

extern "C" char **allegro_icon; // the library's X driver's

void platform_window_icon(char **xpm)
{
    allegro_icon = xpm;
}

void platform_name_window(const char *name)
{
    xwin_set_window_name(name, name);
}

void platform_take_input(void)
{
    // The library's own handler, as its input thread calls it every 10 ms:
    // it holds the library's X lock while it reads the events and sets the
    // key table, so the thread and the game never read the display at once.
    if (system_driver && system_driver->id == SYSTEM_XWINDOWS)
        _xwin_handle_input();
}

void platform_send_frame(void)
{
    // The library queues the picture's rows for the display server and
    // leaves the last of them queued until its input thread next looks, up
    // to 10 ms later: sent now, under its X lock, the whole frame goes at once.
    if (!_on_x())
        return;
    XLOCK();
    XFlush(_xwin.display);
    XUNLOCK();
}

void platform_settle_display(void)
{
    if (!_on_x())
        return;
    XLOCK();
    XSync(_xwin.display, False);
    XUNLOCK();
    _xwin_handle_input();
}

bool platform_keys_held(const int *scancodes, int count, bool *held)
{
    if (!_on_x())
        return false;
    char keymap[32] = {0};
    XLOCK();
    XQueryKeymap(_xwin.display, keymap);
    XUNLOCK();
    for (int i = 0; i < count; i++) {
        held[i] = false;
        for (int code = 0; code < 256 && !held[i]; code++)
            held[i] = _xwin.keycode_to_scancode[code] == scancodes[i] && (keymap[code / 8] >> (code % 8) & 1);
    }
    return true;
}

bool platform_library_reads_names(void)
{
    return true;
}

int platform_install_sound(int card, bool *silent)
{
    // Without a device the library picks no driver and returns 0.
    int result = install_sound(card, MIDI_NONE, nullptr);
    *silent = result == 0 && card == DIGI_AUTODETECT && digi_card == DIGI_NONE;
    return result;
}
