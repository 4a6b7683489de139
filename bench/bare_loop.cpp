// The cost floor of the game's presentation: a loop that does nothing but
// present a 320x240 buffer stretched to a 640x480 window at 60 Hz, waiting
// in 1 ms rests like the game loop, optionally streaming a module through
// DUMB with the game's settings. Prints what it presented and what it cost.
//   bare_loop <seconds> [module] [--every-pass] [--keys]
// --every-pass presents on every 1 ms pass, as the title screens do.
// --keys reads the cursor keys at the start of each tick, as the game did
// before it took in the display's input at the tick, and walks a box
// across the picture as the snowman walks: the latency benchmark's reference.
#include <aldumb.h>
#include <allegro.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

static std::atomic<int> due{0}; // ticks due and not yet run

static const int WALK = 3;    // pixels the box walks a tick (the snowman's WALK_SPEED)
static const int BOX = 24;    // the box's side, pixels (the snowman's height)
static const int BOX_Y = 156; // its top row in the picture, where the snowman stands in level 1

static void tick_callback(void)
{
    due++;
}

static double seconds_now(void)
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static double cpu_seconds(void)
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

int main(int argc, char **argv)
{
    double run_for = argc > 1 ? atof(argv[1]) : 20;
    const char *module = nullptr;
    bool every_pass = false, keys = false;
    for (int i = 2; i < argc; i++) {
        if (strcmp(argv[i], "--every-pass") == 0)
            every_pass = true;
        else if (strcmp(argv[i], "--keys") == 0)
            keys = true;
        else
            module = argv[i];
    }

    if (allegro_init() != 0 || install_timer() != 0 || install_keyboard() != 0) {
        fprintf(stderr, "bare_loop: no display\n");
        return 1;
    }
    if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0) {
        fprintf(stderr, "bare_loop: no sound driver: %s\n", allegro_error);
        return 1;
    }
    dumb_register_stdfiles();
    dumb_it_max_to_mix = 128;
    dumb_resampling_quality = 4;
    set_color_depth(16);
    if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0) {
        fprintf(stderr, "bare_loop: no 640x480 window: %s\n", allegro_error);
        return 1;
    }
    BITMAP *buffer = create_bitmap(SCREEN_W / 2, SCREEN_H / 2);
    BITMAP *backdrop = create_bitmap(SCREEN_W / 2, SCREEN_H / 2);
    for (int y = 0; y < buffer->h; y++)
        hline(backdrop, 0, y, buffer->w - 1, makecol(y, 255 - y, (y * 3) & 255));
    blit(backdrop, buffer, 0, 0, 0, 0, buffer->w, buffer->h);
    int box_x = (buffer->w - BOX) / 2; // the box's left column, wrapping round the picture

    DUH *duh = nullptr;
    AL_DUH_PLAYER *player = nullptr;
    if (module) {
        duh = dumb_load_it(module);
        if (!duh)
            duh = dumb_load_xm(module);
        if (!duh)
            duh = dumb_load_s3m(module);
        if (!duh)
            duh = dumb_load_mod(module);
        if (!duh) {
            fprintf(stderr, "bare_loop: cannot load %s\n", module);
            return 1;
        }
        player = al_start_duh(duh, 2, 0, 1.0f, 4096, 44100);
    }

    install_int_ex(tick_callback, BPS_TO_TIMER(60));
    double cpu_start = cpu_seconds();
    double start = seconds_now();
    long frames = 0, ticks = 0;
    due = 0;
    while (seconds_now() - start < run_for) {
        // The game loop's shape: run the due ticks, present once, then wait
        // for the next tick in 1 ms rests, feeding the music before each.
        while (due > 0) {
            if (player)
                al_poll_duh(player);
            if (keys)
                box_x = (box_x + (key[KEY_RIGHT] ? WALK : key[KEY_LEFT] ? -WALK : 0) + buffer->w) % buffer->w;
            ticks++;
            due--;
        }
        if (keys) {
            blit(backdrop, buffer, 0, 0, 0, 0, buffer->w, buffer->h);
            rectfill(buffer, box_x, BOX_Y, box_x + BOX - 1, BOX_Y + BOX - 1, makecol(255, 255, 255));
        }
        stretch_blit(buffer, screen, 0, 0, SCREEN_W / 2, SCREEN_H / 2, 0, 0, SCREEN_W, SCREEN_H);
        frames++;
        if (every_pass) {
            if (player)
                al_poll_duh(player);
            rest(1);
            continue;
        }
        while (due <= 0) {
            if (player)
                al_poll_duh(player);
            rest(1);
        }
    }
    double wall = seconds_now() - start;
    double cpu = cpu_seconds() - cpu_start;
    printf("bare_loop seconds=%.2f frames=%ld ticks=%ld cpu_seconds=%.3f cpu_ms_per_frame=%.3f cpu_percent=%.2f\n",
           wall, frames, ticks, cpu, 1000 * cpu / frames, 100 * cpu / wall);
    remove_int(tick_callback);
    if (player)
        al_stop_duh(player);
    if (duh)
        unload_duh(duh);
    destroy_bitmap(backdrop);
    destroy_bitmap(buffer);
    return 0;
}
END_OF_MAIN()
