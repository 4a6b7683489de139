// Title screens and the typewritten story told before and after the game.
#include "intro.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assets.h"
#include "controls.h"
#include "gamelog.h"
#include "levelmenu.h"
#include "music.h"
#include "progress.h"
#include "quit.h"
#include "recordscreen.h"
#include "screen.h"
#include "settings.h"
#include "setup.h"

// One page of the story: a picture and two lines typed over it.
struct STORY_PAGE {
    int picture;       // datafile object, 320x240
    const char *line1; // typed at y = LINE1_Y, from its second letter on
    const char *line2; // typed at y = LINE2_Y; may be empty
};

static const STORY_PAGE intro_pages[] = {
    {INTRO1, "Hello! My name is Tilko Carrot.", "I'm a vegetable."},
    {INTRO1, "Normally I live in", "a small cave under the earth."},
    {INTRO1, "Life there is great,", "drinking water, growing up,"},
    {INTRO1, "and showing your hair", "to the outside world."},
    {INTRO2, "But yesterday", "something awful happened."},
    {INTRO2, "Some kid dug me up,", "and stuck me into..."},
    {INTRO3, "... a snowman's face!", ""},
    {INTRO3, "Bad time for me...", "..but I have a plan!"},
    {INTRO3, "All carrots possess", "telepathic powers."},
    {INTRO3, "I think I can use them to", "control this snowman!"},
    {INTRO3, "Now it's time for revenge!", "This stupid kid is going to pay!"},
};
static const int INTRO_PAGE_COUNT = sizeof intro_pages / sizeof intro_pages[0];

static const STORY_PAGE outro_pages[] = {
    {OUTRO, "Hey, you!", "Thanks for playing."},
    {OUTRO, "My quest for revenge", "is finally over!"},
    {OUTRO, "Now that I'm free", "I want to give you..."},
    {OUTRO, "... a nice advice!", ""},
    {OUTRO, "Never use a carrot", "when building a snowman."},
    {OUTRO, "Or you will die", "a horrible death!"},
    {OUTRO, "Thank you again", "for playing this game."},
    {OUTRO, "Design, Code, GFX and Music", "Quillan Draxby"},
    {OUTRO, "Contact", "snowgame@example.org"},
};
static const int OUTRO_PAGE_COUNT = sizeof outro_pages / sizeof outro_pages[0];

static const int LINE1_Y = 190;       // top of the first story line, buffer pixels
static const int LINE2_Y = 210;       // top of the second story line
static const int CAPTION_Y = 200;     // top of the closing caption
static const int LETTER_MS = 50;      // wait after each typed frame
static const int LINE_PAUSE_MS = 100; // between the two lines of a page
static const int SLICE_MS = 10;       // longest sleep between two music refills
// The first title screen's module, checked ahead while the game starts.
static const char *const TITLE1_MUSIC = "music/dolocron.xm";

// The second title screen's prompts, as its picture shows them (a plate
// centred on PROMPT_X, drawn by tools/art's scene_title): redrawn with the
// key's name when the key is not the picture's.
static const int PROMPT_X = 104;       // centre of the prompts, buffer pixels
static const int PROMPT_START_Y = 150; // top of the letters of "Press S to start"
static const int PROMPT_QUIT_Y = 166;  // top of the letters of "Esc to quit"
static const char *const PICTURE_START = "Press S to start";
static const char *const PICTURE_QUIT = "Esc to quit";
// The pad's Y button (Xbox-style pads), which opens the options as O does,
// and its X button, which opens the levels screen as L does.
static const int PAD_OPTIONS_BUTTON = 3;
static const int PAD_LEVELS_BUTTON = 2;
// With records kept, one more prompt under the picture's own.
static const int PROMPT_RECORDS_Y = 214; // top of the letters of "R for records"

static void _intro_log(const char *line)
{
    if (f_log)
        fwrite(line, 1, strlen(line), f_log);
}

// Sleeps ms in 10 ms slices (a part slice counts whole), feeding the music
// after each; a signal that ends the program cuts it short.
static void _busy_wait(int ms)
{
    for (int waited = 0; waited < ms && !quit_signal(); waited += SLICE_MS) {
        rest(SLICE_MS);
        music_buffer_refill();
    }
}

// Draws the first n characters of a writable text, cutting it for the draw.
static void _intro_draw_prefix(char *text, int n, int x, int y, int colour)
{
    char cut = text[n];
    text[n] = '\0';
    textout_ex(buffer, asset_font(FONT_MAIN), text, x, y, colour, -1);
    text[n] = cut;
}

// Types line from its first-th character on, one frame and 50 ms per
// letter, checking Esc before each: -1 when Esc was held, else 0. A line
// that cannot be copied is not typed but shown whole in its last frame,
// with the same frames and waits.
static int _intro_type_line(const char *line, int x, int y, int first)
{
    char *copy = strdup(line);
    int length = (int)strlen(line);
    for (int n = first; n <= length; n++) {
        if (button_Exit()) {
            free(copy);
            return -1;
        }
        if (copy)
            _intro_draw_prefix(copy, n, x, y, makecol(255, 255, 255));
        else if (n == length)
            textout_ex(buffer, asset_font(FONT_MAIN), line, x, y, makecol(255, 255, 255), -1);
        flip_screen();
        _busy_wait(LETTER_MS);
    }
    free(copy);
    return 0;
}

// Types one page's pair of lines over the picture already in buffer, then
// waits for a key (left in the key buffer). 0, or -1 when Esc was held.
static int _intro_do_line(const char *line1, const char *line2)
{
    FONT *f = asset_font(FONT_MAIN);
    int x1 = (320 - text_length(f, line1)) / 2; // each line centred by its full length
    int x2 = (320 - text_length(f, line2)) / 2;

    if (_intro_type_line(line1, x1, LINE1_Y, 2) != 0) // the first frame shows two letters
        return -1;
    _busy_wait(LINE_PAUSE_MS);
    if (_intro_type_line(line2, x2, LINE2_Y, 1) != 0)
        return -1;

    clear_keybuf();
    while (!keypressed2()) {
        music_buffer_refill();
        screen_wait(); // full screen and screenshots at their keys while the page waits
        rest(SLICE_MS);
    }
    return 0;
}

// Tells the pages in order, each over a fresh copy of its picture.
static int _intro_tell(const STORY_PAGE *pages, int count)
{
    for (int i = 0; i < count; i++) {
        blit(asset_bitmap(pages[i].picture), buffer, 0, 0, 0, 0, 320, 240);
        music_buffer_refill();
        if (_intro_do_line(pages[i].line1, pages[i].line2) != 0)
            return -1;
    }
    return 0;
}

// The closing caption over the OUTRO picture: "The End" typed, a question
// mark, then an exclamation mark in a warmer colour. 0, or -1 on Esc.
// Without a writable copy of the caption it is not shown.
static int _do_the_end(void)
{
    char *caption = strdup("The End?");
    if (!caption)
        return 0;
    FONT *f = asset_font(FONT_MAIN);
    int last = (int)strlen(caption) - 1;
    int x = (320 - text_length(f, caption)) / 2;
    int typing = makecol(255, 255, 100);
    int final = makecol(255, 200, 100);

    for (int n = 1; n <= last; n++) { // "The End" without its question mark
        if (button_Exit()) {
            free(caption);
            return -1;
        }
        _intro_draw_prefix(caption, n, x, CAPTION_Y, typing);
        flip_screen();
        _busy_wait(LETTER_MS);
    }
    _busy_wait(500);

    textout_ex(buffer, f, caption, x, CAPTION_Y, typing, -1);
    flip_screen();
    _busy_wait(1000);

    caption[last] = ' ';
    rectfill(buffer, x, CAPTION_Y, 320, 240, 0); // takes the picture's corner with it
    textout_ex(buffer, f, caption, x, CAPTION_Y, typing, -1);
    flip_screen();
    _busy_wait(500);

    caption[last] = '!';
    textout_ex(buffer, f, caption, x, CAPTION_Y, final, -1); // redrawn in place: all letters turn
    flip_screen();
    _busy_wait(2000);

    free(caption);
    return 0;
}

void title_prepare(void)
{
    music_probe_start(TITLE1_MUSIC);
}

int title1(void)
{
    music_play(TITLE1_MUSIC);
    _intro_log("Displaying first title screen...\n");
    clear_buttons();
    while (!keypressed2()) {
        // the screen's size: the buffer clips it to its 320x240
        blit(asset_bitmap(TITLE1), buffer, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
        music_buffer_refill();
        flip_screen();
        rest(1);
    }
    return button_Exit() ? -1 : 0; // the key stays in the key buffer
}

int intro(void)
{
    music_play("music/intro.xm");
    return _intro_tell(intro_pages, INTRO_PAGE_COUNT);
}

// The picture's plate for a prompt of width w: its corners, inclusive.
static void _prompt_plate_box(int w, int y, int *x0, int *y0, int *x1, int *y1)
{
    int x = PROMPT_X - w / 2;
    *x0 = x - 5, *y0 = y - 3;
    *x1 = x + w + 3, *y1 = y + text_height(asset_font(FONT_MAIN)) + 1;
}

// Takes the picture's own prompt away: the first title screen is the same
// picture without the prompts.
static void _prompt_cover(const char *text, int y)
{
    int x0, y0, x1, y1;
    _prompt_plate_box(text_length(asset_font(FONT_MAIN), text), y, &x0, &y0, &x1, &y1);
    blit(asset_bitmap(TITLE1), buffer, x0, y0, x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// A prompt as the picture draws one: a dark plate with its corners cut,
// the letters over their shadow.
static void _prompt_draw(const char *text, int y, int colour)
{
    FONT *f = asset_font(FONT_MAIN);
    int x0, y0, x1, y1;
    _prompt_plate_box(text_length(f, text), y, &x0, &y0, &x1, &y1);
    int plate = makecol(12, 16, 40); // the palette's night0
    rectfill(buffer, x0, y0, x1, y1, plate);
    for (int x : {x0, x1})
        for (int corner_y : {y0, y1})
            blit(asset_bitmap(TITLE1), buffer, x, corner_y, x, corner_y, 1, 1);
    int x = x0 + 5;
    textout_ex(buffer, f, text, x + 1, y + 1, makecol(44, 54, 108), -1); // night2
    textout_ex(buffer, f, text, x, y, colour, -1);
}

// One prompt of the picture, named anew for a remapped key.
static void _prompt_rename(const char *picture_text, const char *format, const char *name, int y, int colour)
{
    char text[64];
    snprintf(text, sizeof text, format, name);
    _prompt_cover(picture_text, y);
    _prompt_draw(text, y, colour);
}

// The second title screen, its prompts naming the keys in use: with the
// default keys, the picture as it is.
static void _title2_display(void)
{
    blit(asset_bitmap(TITLE2), buffer, 0, 0, 0, 0, SCREEN_W, SCREEN_H); // clipped to the buffer's 320x240
    if (settings.key_jump != KEY_S)
        _prompt_rename(PICTURE_START, "Press %s to start", settings_key_name(settings.key_jump),
                       PROMPT_START_Y, makecol(255, 248, 160)); // yellow2
    if (settings.key_back != KEY_ESC)
        _prompt_rename(PICTURE_QUIT, "%s to quit", settings_key_name(settings.key_back), PROMPT_QUIT_Y,
                       makecol(255, 255, 255)); // snow0
    if (progress_on())
        _prompt_draw("R for records", PROMPT_RECORDS_Y, makecol(255, 255, 255));
}

// O or the pad's Y button held.
static bool _title2_options_held(void)
{
    return key[KEY_O] || (controls_pad_buttons() & 1u << PAD_OPTIONS_BUTTON);
}

// L or the pad's X button held; X only while the options have not made it
// the pad's jump or back.
static bool _title2_levels_held(void)
{
    bool pad_free = PAD_LEVELS_BUTTON != settings.pad_jump && PAD_LEVELS_BUTTON != settings.pad_back;
    return key[KEY_L] || (pad_free && (controls_pad_buttons() & 1u << PAD_LEVELS_BUTTON));
}

// The levels screen from the second title screen: the level to start at
// with the levels picked in play, else 0.
static int _title2_levels(void)
{
    _intro_log("Displaying levels...\n");
    int picked = levelmenu_run();
    if (!picked)
        _intro_log("Displaying second title screen...\n");
    return picked;
}

// L opens the levels screen; with records kept, R shows them. The level
// to start at, picked on the levels screen, else 0.
static int _title2_menu_keys(bool *levels_held, bool *records_held)
{
    bool levels = _title2_levels_held() && !*levels_held;
    bool records = progress_on() && key[KEY_R] && !*records_held;
    int picked = 0;
    if (levels) {
        picked = _title2_levels();
    } else if (records) {
        _intro_log("Displaying records...\n");
        const RECORDS &shown = progress_records(); // read first: a damaged file is found there
        recordscreen_show(shown, progress_damage_text());
        _intro_log("Displaying second title screen...\n");
    }
    if (levels || records)
        clear_buttons(); // the key that left the screen starts nothing here
    *levels_held = _title2_levels_held(), *records_held = key[KEY_R];
    return picked;
}

int title2(void)
{
    levelmenu_put_back(); // after a game of a pack picked, the levels of before
    music_play("music/monster.it");
    _intro_log("Displaying second title screen...\n");
    clear_buttons();
    bool options_held = _title2_options_held(); // held from before: no press
    bool levels_held = _title2_levels_held(), records_held = key[KEY_R];
    while (!button_Exit() && !button_B()) {
        bool held = _title2_options_held();
        if (held && !options_held) {
            setup_screen();
            clear_buttons(); // the key that left the options leaves nothing here
            _intro_log("Displaying second title screen...\n");
            held = _title2_options_held();
            levels_held = _title2_levels_held(), records_held = key[KEY_R];
        }
        options_held = held;
        int picked = _title2_menu_keys(&levels_held, &records_held);
        if (picked)
            return picked;
        _title2_display();
        music_buffer_refill();
        flip_screen();
        rest(1);
    }
    return button_Exit() ? -1 : 0; // Esc wins when both are held
}

int outro(void)
{
    music_stop(); // a second of black without music
    clear_bitmap(buffer);
    flip_screen();
    _busy_wait(1000);

    music_play("music/intro.xm");
    if (_intro_tell(outro_pages, OUTRO_PAGE_COUNT) != 0)
        return -1;

    blit(asset_bitmap(OUTRO), buffer, 0, 0, 0, 0, 320, 240);
    _do_the_end(); // Esc here still counts as a finished outro
    return 0;
}
