// Signals that end the program, noted and passed on to the screens; the display's loss, ending it at once.
#include "quit.h"

#include <X11/Xlib.h>
#include <allegro.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "gamelog.h"

namespace
{

const int caught_signals[] = {SIGTERM, SIGINT, SIGHUP};

constexpr int WATCH_MS = 100;   // how often the timer looks for a signal
constexpr int ANSWER_MS = 900;  // from a signal to the end at once, when the program has not ended
constexpr int LAST_WORDS = 160; // bytes of the lines an end at once leaves, per signal

volatile sig_atomic_t caught = 0; // the first signal caught, 0 for none; set by the handler only
std::atomic<long long> caught_ms{0};  // when it came (CLOCK_MONOTONIC, ms); set by the handler only
std::atomic<long long> watched_ms{0}; // when the watch began to look
std::atomic<bool> ending{false};      // the program's own shutdown has begun (quit_ending)
pthread_t main_thread;                // the one that caught the signals: the screens' thread
void (*on_signal)(void);          // quit_watch's leave; null when not watching
const char *lost_line = "";       // quit_on_display_lost's line
int lost_status = 1;
std::atomic<bool> lost{false}; // the display's loss is being told

// quit_last_words' lines for each caught signal, made before any signal
// comes (the handler may not build text), and where they go.
char last_words[3][LAST_WORDS];
bool last_words_to_log;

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
        FILE *log = f_log;
        int fd = last_words_to_log ? (log ? fileno(log) : -1) : STDERR_FILENO;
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

// The library's timer thread, every WATCH_MS: after a signal the screens
// are told to leave, and the screens' thread is nudged out of any call that
// waits; when the program has not ended ANSWER_MS after the signal (or
// after the watch began, for one caught before), it ends at once, with its
// last lines unless its shutdown has written them.
void _watch(void)
{
    if (!caught)
        return;
    long long since = caught_ms > watched_ms ? caught_ms.load() : watched_ms.load();
    if (_now_ms() - since >= ANSWER_MS)
        _end_at_once();
    if (ending)
        return;
    if (on_signal)
        on_signal();
    pthread_kill(main_thread, caught);
}

// Xlib calls this when the connection breaks, on whichever thread met it,
// perhaps while that thread holds the display's lock: nothing may touch
// the display or the library any more, and it must not return. The log
// is written line by line, so its own buffer holds nothing to lose.
int _display_lost(Display *)
{
    if (!lost.exchange(true)) {
        _write_all(STDERR_FILENO, lost_line);
        FILE *log = f_log;
        if (log)
            _write_all(fileno(log), lost_line);
        _exit(lost_status);
    }
    for (;;)
        pause(); // the first thread to meet it ends the process
}

} // namespace

void quit_catch_signals(void)
{
    main_thread = pthread_self();
    for (int signal : caught_signals)
        _catch(signal);
}

void quit_last_words(const char *format, bool to_log)
{
    for (int kind = 0; kind < 3; kind++)
        snprintf(last_words[kind], sizeof last_words[kind], format, quit_signal_name(caught_signals[kind]));
    last_words_to_log = to_log;
}

void quit_ending(void)
{
    ending = true;
}

int quit_allegro_init(void)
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

void quit_watch(void (*leave)(void))
{
    on_signal = leave;
    watched_ms = _now_ms();
    install_int(_watch, WATCH_MS);
}

void quit_watch_off(void)
{
    remove_int(_watch);
    on_signal = nullptr;
}

int quit_signal(void)
{
    return caught;
}

const char *quit_signal_name(int signal)
{
    switch (signal) {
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

void quit_on_display_lost(const char *line, int status)
{
    lost_line = line;
    lost_status = status;
    XSetIOErrorHandler(_display_lost);
}
