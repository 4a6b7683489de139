// Title screens and the typewritten story told before and after the game.
#include "intro.h"

#include <allegro.h>

#include <cstdlib>
#include <cstring>

#include "assets.h"
#include "controls.h"
#include "gamelog.h"
#include "music.h"
#include "quit.h"
#include "screen.h"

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

int title2(void)
{
    music_play("music/monster.it");
    _intro_log("Displaying second title screen...\n");
    clear_buttons();
    while (!button_Exit() && !button_B()) {
        blit(asset_bitmap(TITLE2), buffer, 0, 0, 0, 0, SCREEN_W, SCREEN_H);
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
