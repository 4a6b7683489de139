// Holding ALSA's lines on stderr while the sound device is looked for.
#include "soundnoise.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform.h"

namespace
{

// ALSA's error handler (alsa/error.h), reached through the loader so that
// the game needs no ALSA headers nor ALSA itself.
using ERROR_HANDLER = void (*)(const char *file, int line, const char *function, int err, const char *fmt,
                               ...);
using SET_HANDLER = int (*)(ERROR_HANDLER handler);

SET_HANDLER set_handler; // ALSA's snd_lib_error_set_handler; null without ALSA
std::string held;        // the lines held so far, each with its line feed

// The line ALSA's own handler would write, kept.
void _hold(const char *file, int line, const char *function, int err, const char *fmt, ...)
{
    char text[512];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    char head[256];
    snprintf(head, sizeof head, "ALSA lib %s:%i:(%s) ", file, line, function);
    held += head;
    held += text;
    if (err)
        held += std::string(": ") + strerror(err < 0 ? -err : err);
    held += "\n";
}

} // namespace

void soundnoise_hold(void)
{
    // The same library the sound driver loads; none on Windows.
    set_handler = reinterpret_cast<SET_HANDLER>(
        platform_library_function("libasound.so.2", "snd_lib_error_set_handler"));
    held.clear();
    if (set_handler)
        set_handler(_hold);
}

void soundnoise_release(bool show)
{
    if (!set_handler)
        return;
    set_handler(nullptr); // ALSA's own handler again
    if (show)
        fputs(held.c_str(), stderr);
    held.clear();
}
