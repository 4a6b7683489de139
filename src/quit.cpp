// Signals that end the program, noted and passed on to the screens; the display's loss, ending it at once.
#include "quit.h"

#include <X11/Xlib.h>
#include <allegro.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "gamelog.h"

namespace
{

const int caught_signals[] = {SIGTERM, SIGINT, SIGHUP};

constexpr int WATCH_MS = 100; // how often the timer looks for a signal

volatile sig_atomic_t caught = 0; // the first signal caught, 0 for none; set by the handler only
void (*on_signal)(void);          // quit_watch's leave; null when not watching
const char *lost_line = "";       // quit_on_display_lost's line
int lost_status = 1;
std::atomic<bool> lost{false}; // the display's loss is being told

// The whole of the handler. SA_RESETHAND puts the default action back, so
// that a second signal of the kind ends a program that no longer answers.
void _note(int signal)
{
    if (!caught)
        caught = signal;
}

void _catch(int signal)
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = _note;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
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

// The library's timer thread, every WATCH_MS.
void _watch(void)
{
    if (caught && on_signal)
        on_signal();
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
    for (int signal : caught_signals)
        _catch(signal);
}

int quit_allegro_init(void)
{
    sigset_t held = _caught_set(), before;
    pthread_sigmask(SIG_BLOCK, &held, &before);
    int result = allegro_init();
    // A kind caught before has its default action back, as after its
    // first signal; the others are caught again.
    for (int number : caught_signals) {
        if (caught == number)
            signal(number, SIG_DFL);
        else
            _catch(number);
    }
    // SIGQUIT (Ctrl and backslash) asks to quit at once, as it does everywhere,
    // not through the library's shutdown from inside the signal.
    signal(SIGQUIT, SIG_DFL);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return result;
}

void quit_watch(void (*leave)(void))
{
    on_signal = leave;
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
