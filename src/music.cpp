// Plays one tracker module at a time through DUMB and its Allegro stream player.
#include "music.h"

#include <aldumb.h>
#include <allegro.h>

#include <cstdio>
#include <utility>

#include "gamelog.h"
#include "modguard.h"
#include "settings.h"

static DUH *mod;          // the loaded module; null when nothing is loaded
static AL_DUH_PLAYER *dp; // renders mod into the audio stream; null when nothing plays
static int playing;       // 1 from a successful music_play until music_stop, else 0

// The module music_probe_start read while the game started: the
// music_play of that path that follows plays these bytes, the ones its
// probe checks, without reading the file again. Empty otherwise.
static MODULE_FILE read_ahead;

// A module asked for while the probe started ahead for it was still
// running: music_buffer_refill starts it once the verdict is in, so that
// the screen that asked for it shows at once. Empty when nothing waits.
static MODULE_FILE waiting;

// Stream settings, the same for every module.
static const int MUSIC_CHANNELS = 2;      // stereo
static const int MUSIC_BUFFER = 4096;     // sample frames per stream buffer, about 93 ms
static const int MUSIC_FREQUENCY = 44100; // Hz

void music_probe_start(const char *path)
{
    MODULE_FILE file;
    if (!modguard_read(path, &file))
        return;
    modguard_start_ahead(file);
    read_ahead = std::move(file);
}

int music_init(void)
{
    dumb_register_stdfiles();
    dumb_it_max_to_mix = 128;
    dumb_resampling_quality = 4; // cubic, DUMB's best
    return 0;
}

// Loads the file's bytes and starts them playing when they are safe (their
// verdict is in); otherwise, or when no loader takes them, reports the file.
static int _music_start(const MODULE_FILE &file)
{
    if (modguard_safe(file))
        mod = modguard_load(file.bytes);
    if (!mod) {
        gamelog_print(stderr, "Failed to load " + file.path + "!");
        return -1;
    }

    float volume = settings.music_volume / 100.0f; // the default 100 plays at full volume, 1.0
    dp = al_start_duh(mod, MUSIC_CHANNELS, 0, volume, MUSIC_BUFFER, MUSIC_FREQUENCY);
    playing = 1;
    return 0;
}

void music_volume_changed(void)
{
    if (dp)
        al_duh_set_volume(dp, settings.music_volume / 100.0f);
}

int music_play(const char *path)
{
    if (mod || playing || !waiting.path.empty())
        music_stop();
    modguard_reap();

    MODULE_FILE file;
    if (!read_ahead.path.empty() && read_ahead.path == path) {
        file = std::move(read_ahead);
    } else if (std::string refusal; !modguard_read(path, &file, &refusal)) {
        gamelog_print(stderr, std::string("Failed to load ") + path + "!" +
                                  (refusal.empty() ? "" : " (" + refusal + ")"));
        return -1;
    }
    read_ahead = MODULE_FILE();
    if (modguard_pending(file)) {
        waiting = std::move(file);
        return 0;
    }
    return _music_start(file);
}

// The module that waited for its verdict: started, or reported refused.
static void _music_start_waiting(void)
{
    if (modguard_pending(waiting))
        return;
    MODULE_FILE file = std::move(waiting);
    waiting = MODULE_FILE();
    _music_start(file);
}

void music_buffer_refill(void)
{
    if (!waiting.path.empty())
        _music_start_waiting();
    // The result (module ended) is not looked at: DUMB loops every module.
    if (playing)
        al_poll_duh(dp);
}

int music_stop(void)
{
    waiting = MODULE_FILE();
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
    waiting = MODULE_FILE();
    read_ahead = MODULE_FILE();
    modguard_forget();
    dumb_exit();
    return 0;
}

long music_position(void)
{
    return playing && dp ? al_duh_get_position(dp) : -1;
}
