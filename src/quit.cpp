// Requests to end the program, noted by the platform and passed on to the screens; the display's loss, ending
// it at once.
#include "quit.h"

#include <allegro.h>

#include "gamelog.h"
#include "platform.h"

namespace
{

constexpr int WATCH_MS = 100; // how often the timer looks for a request to end

void (*on_signal)(void); // quit_watch's leave; null when not watching

// The library's timer thread, every WATCH_MS.
void _watch(void)
{
    platform_watch(on_signal);
}

} // namespace

void quit_catch_signals(void)
{
    platform_catch_end();
}

void quit_last_words(const char *format, bool to_log)
{
    platform_last_words(format, to_log ? &f_log : nullptr);
}

void quit_ending(void)
{
    platform_ending();
}

int quit_allegro_init(void)
{
    return platform_library_init();
}

void quit_watch(void (*leave)(void))
{
    on_signal = leave;
    platform_watch_begin();
    install_int(_watch, WATCH_MS);
}

void quit_watch_off(void)
{
    remove_int(_watch);
    on_signal = nullptr;
}

int quit_signal(void)
{
    return platform_end_asked();
}

const char *quit_signal_name(int signal)
{
    return platform_end_name(signal);
}

void quit_on_display_lost(const char *line, int status)
{
    platform_on_display_lost(line, status, &f_log);
}
