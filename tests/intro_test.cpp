// Tests of the title screens and the typewritten story. The screens run on a
// virtual clock: rest() only advances it, so every wait of the story is
// checked to the millisecond at no cost. Every text drawn and every flip is
// recorded with the clock's time.
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "allegro_fixture.h"
#include "assets.h"
#include "controls.h"
#include "intro.h"
#include "game.h"
#include "gamelog.h"
#include "music.h"
#include "screen.h"

namespace
{

// What the screens did, in order.
struct Event {
    enum Kind { TEXT, FLIP } kind;
    int time; // virtual ms
    std::string text;
    int x, y, colour;
    int white_before; // white pixels in the story rows just before the text was drawn
    int corner;       // the buffer's top left pixel then: the page's picture

    bool operator==(const Event &o) const
    {
        return kind == o.kind && time == o.time && text == o.text && x == o.x && y == o.y &&
               colour == o.colour;
    }
};

std::ostream &operator<<(std::ostream &out, const Event &e)
{
    if (e.kind == Event::FLIP)
        return out << "flip @" << e.time;
    return out << "text \"" << e.text << "\" (" << e.x << ", " << e.y << ") colour " << e.colour << " @"
               << e.time;
}

Event flip_at(int time)
{
    return {Event::FLIP, time, "", 0, 0, 0, 0, 0};
}

Event text_at(int time, const std::string &text, int x, int y, int colour)
{
    return {Event::TEXT, time, text, x, y, colour, 0, 0};
}

std::vector<Event> events;
int clock_ms;                               // the virtual clock
std::function<void()> on_rest;              // runs after every rest, the clock already advanced
std::function<void(const Event &)> on_text; // runs after every text is drawn
bool fail_strdup;                           // the story's copies of its lines cannot be made
std::vector<std::string> music_calls;       // music_play and music_stop, with the clock's time
int rests_since_refill;                     // sleeps since the music was last fed
int longest_unfed;                          // most sleeps in a row with no refill between them

TIMER_DRIVER virtual_timer;
FONT recording_font;
FONT_VTABLE recording_vtable;
void (*real_render)(const FONT *, const char *, int, int, BITMAP *, int, int);
uintptr_t (*real_write_bank)(BITMAP *, int);

int white_pixels_in_story_rows()
{
    int white = makecol(255, 255, 255), count = 0;
    for (int y = 180; y < 230; y++)
        for (int x = 0; x < 320; x++)
            count += getpixel(buffer, x, y) == white;
    return count;
}

void virtual_rest(unsigned int ms, void (*)(void))
{
    longest_unfed = std::max(longest_unfed, ++rests_since_refill);
    clock_ms += ms;
    if (on_rest)
        on_rest();
}

void recording_render(const FONT *f, const char *text, int fg, int bg, BITMAP *bmp, int x, int y)
{
    Event e = text_at(clock_ms, text, x, y, fg);
    e.white_before = white_pixels_in_story_rows();
    e.corner = getpixel(bmp, 0, 0);
    real_render(f, text, fg, bg, bmp, x, y);
    events.push_back(e);
    if (on_text)
        on_text(e);
}

// flip_screen stretches buffer over the whole display, starting at its top line.
uintptr_t recording_write_bank(BITMAP *bmp, int line)
{
    if (line == 0)
        events.push_back(flip_at(clock_ms));
    return real_write_bank(bmp, line);
}

BITMAP *plain_picture(int r, int g, int b)
{
    BITMAP *picture = create_bitmap(320, 240);
    clear_to_color(picture, makecol(r, g, b));
    return picture;
}

void press(int scancode, int ascii)
{
    simulate_keypress(scancode << 8 | ascii);
}

class StoryTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        snow_test_start_allegro();
        snow_test_start_display();
        music_init();

        static DATAFILE catalogue[ASSET_COUNT + 1];
        const struct {
            int index, r, g, b;
        } pictures[] = {
            {TITLE1, 200, 0, 0},   {TITLE2, 0, 200, 0},   {INTRO1, 0, 0, 200},
            {INTRO2, 200, 200, 0}, {INTRO3, 0, 200, 200}, {OUTRO, 200, 0, 200},
        };
        for (const auto &p : pictures) {
            catalogue[p.index].type = DAT_BITMAP;
            catalogue[p.index].dat = plain_picture(p.r, p.g, p.b);
        }
        recording_font = *font;
        recording_vtable = *font->vtable;
        real_render = recording_vtable.render;
        recording_vtable.render = recording_render;
        recording_font.vtable = &recording_vtable;
        catalogue[FONT_MAIN].type = DAT_FONT;
        catalogue[FONT_MAIN].dat = &recording_font;
        catalogue[ASSET_COUNT].type = DAT_END;
        data = catalogue;
    }

    void SetUp() override
    {
        events.clear();
        clock_ms = 0;
        on_rest = nullptr;
        on_text = nullptr;
        fail_strdup = false;
        music_calls.clear();
        rests_since_refill = 0;
        longest_unfed = 0;
        for (int k = 0; k < KEY_MAX; k++)
            key[k] = 0;
        controls_stand_in(0); // the game's buttons: none held unless a test holds them
        clear_keybuf();
        clear_to_color(buffer, 0);
        screen_shake = 0;

        virtual_timer.rest = virtual_rest;
        timer_driver = &virtual_timer;
        real_write_bank = reinterpret_cast<uintptr_t (*)(BITMAP *, int)>(screen->write_bank);
        screen->write_bank = reinterpret_cast<void *>(recording_write_bank);

        log_file = tmpfile();
        f_log = log_file;
    }

    void TearDown() override
    {
        screen->write_bank = reinterpret_cast<void *>(real_write_bank);
        timer_driver = nullptr; // the library must not shut a stand-in down
        controls_stand_in(-1);
        music_stop();
        f_log = nullptr;
        fclose(log_file);
    }

    std::string log_text()
    {
        fflush(log_file);
        rewind(log_file);
        std::string text;
        for (int c; (c = fgetc(log_file)) != EOF;)
            text += char(c);
        return text;
    }

    static int picture_colour(int index) { return getpixel(static_cast<BITMAP *>(data[index].dat), 0, 0); }

    static int count(Event::Kind kind)
    {
        int n = 0;
        for (const Event &e : events)
            n += e.kind == kind;
        return n;
    }

    FILE *log_file = nullptr;
};

struct Page {
    int picture;
    const char *line1, *line2;
};

const Page intro_story[] = {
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

const Page outro_story[] = {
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

int centred_x(const char *text)
{
    return (320 - text_length(font, text)) / 2;
}

// The frames one page types from time t on, with the key waited for in the
// first 10 ms slice. Returns the time the page ends.
int expect_page(std::vector<Event> *script, const Page &page, int t)
{
    const int white = makecol(255, 255, 255);
    std::string line1 = page.line1, line2 = page.line2;
    for (size_t n = 2; n <= line1.size(); n++, t += 50) {
        script->push_back(text_at(t, line1.substr(0, n), centred_x(page.line1), 190, white));
        script->push_back(flip_at(t));
    }
    t += 100;
    for (size_t n = 1; n <= line2.size(); n++, t += 50) {
        script->push_back(text_at(t, line2.substr(0, n), centred_x(page.line2), 210, white));
        script->push_back(flip_at(t));
    }
    return t + 10;
}

// A key for every 10 ms slice: each wait for a key ends in its first slice.
void press_a_key_at_every_rest()
{
    on_rest = [] { press(KEY_SPACE, ' '); };
}

TEST_F(StoryTest, IntroTypesElevenPagesOverTheirPictures)
{
    press_a_key_at_every_rest();
    EXPECT_EQ(0, intro());

    std::vector<Event> script;
    int t = 0;
    for (const Page &page : intro_story)
        t = expect_page(&script, page, t);
    EXPECT_EQ(script, events);
    EXPECT_EQ(t, clock_ms);

    // Each page starts on a fresh copy of its picture: no text left from the page before.
    size_t next = 0;
    for (const Page &page : intro_story) {
        SCOPED_TRACE(page.line1);
        ASSERT_LT(next, events.size());
        EXPECT_EQ(0, events[next].white_before);
        EXPECT_EQ(picture_colour(page.picture), events[next].corner);
        next += 2 * (strlen(page.line1) - 1 + strlen(page.line2));
    }
}

TEST_F(StoryTest, OutroTellsNinePagesAfterASilentSecondThenTheCaption)
{
    press_a_key_at_every_rest();
    EXPECT_EQ(0, outro());

    const int typing = makecol(255, 255, 100), final_colour = makecol(255, 200, 100);
    const int x = centred_x("The End?");
    std::vector<Event> script = {flip_at(0)};
    int t = 1000;
    for (const Page &page : outro_story)
        t = expect_page(&script, page, t);
    std::string caption = "The End?";
    for (size_t n = 1; n <= 7; n++, t += 50) {
        script.push_back(text_at(t, caption.substr(0, n), x, 200, typing));
        script.push_back(flip_at(t));
    }
    t += 500;
    for (const auto &step : {std::make_pair("The End?", 1000), std::make_pair("The End ", 500)}) {
        script.push_back(text_at(t, step.first, x, 200, typing));
        script.push_back(flip_at(t));
        t += step.second;
    }
    script.push_back(text_at(t, "The End!", x, 200, final_colour));
    script.push_back(flip_at(t));
    t += 2000;
    EXPECT_EQ(script, events);
    EXPECT_EQ(t, clock_ms);

    // The caption's blank erased the picture from its left edge to the
    // bottom right corner; all its letters now show in the final colour.
    const int outro_colour = picture_colour(OUTRO);
    EXPECT_EQ(0, getpixel(buffer, 319, 239));
    EXPECT_EQ(0, getpixel(buffer, x, 239));
    EXPECT_EQ(outro_colour, getpixel(buffer, x - 1, 239));
    EXPECT_EQ(outro_colour, getpixel(buffer, 319, 199));
    int caption_pixels = 0, typing_pixels = 0;
    for (int py = 200; py < 208; py++)
        for (int px = x; px < x + text_length(font, "The End!"); px++) {
            caption_pixels += getpixel(buffer, px, py) == final_colour;
            typing_pixels += getpixel(buffer, px, py) == typing;
        }
    EXPECT_GT(caption_pixels, 0);
    EXPECT_EQ(0, typing_pixels);
}

// The first outro page types for 1450 ms, then waits as long as no key comes.
// Esc as that key also ends the outro at the next page's first letter.
TEST_F(StoryTest, PageWaitsForAKeyAndEscThereEndsTheStory)
{
    struct {
        const char *name;
        int scancode, ascii;
        bool next_page_typed;
    } cases[] = {{"space", KEY_SPACE, ' ', true}, {"Esc", KEY_ESC, 27, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        clock_ms = 0;
        controls_stand_in(0);
        bool stop_at_page_two = false;
        on_rest = [&] {
            if (clock_ms == 5000) {
                if (c.scancode == KEY_ESC)
                    controls_stand_in(BUTTON_EXIT);
                press(c.scancode, c.ascii);
            }
        };
        on_text = [&](const Event &e) {
            if (e.text == "My") { // page two typed its first frame: enough
                stop_at_page_two = true;
                controls_stand_in(BUTTON_EXIT);
            }
        };
        EXPECT_EQ(-1, outro());

        std::vector<Event> page_one = {flip_at(0)};
        EXPECT_EQ(1000 + 1450 + 10, expect_page(&page_one, outro_story[0], 1000)) << "1450 ms of typing";
        ASSERT_GE(events.size(), page_one.size());
        EXPECT_EQ(page_one, std::vector<Event>(events.begin(), events.begin() + page_one.size()));
        EXPECT_EQ(c.next_page_typed, stop_at_page_two);
        if (c.next_page_typed)
            EXPECT_EQ(5000, events[page_one.size()].time) << "typing went on only with the key";
        else
            EXPECT_EQ(page_one.size(), events.size());
        EXPECT_EQ(c.next_page_typed ? 5050 : 5000, clock_ms);
    }
}

TEST_F(StoryTest, PageWithEmptySecondLineWaitsAfterThePause)
{
    press_a_key_at_every_rest();
    on_text = [](const Event &e) {
        if (e.text == "Ne") // page five
            controls_stand_in(BUTTON_EXIT);
    };
    EXPECT_EQ(-1, outro());
    std::vector<Event> script = {flip_at(0)};
    int t = 1000;
    for (int page = 0; page < 4; page++)
        t = expect_page(&script, outro_story[page], t);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(text_at(t, "Ne", centred_x("Never use a carrot"), 190, makecol(255, 255, 255)),
              events[events.size() - 2]);
    events.resize(events.size() - 2);
    EXPECT_EQ(script, events);
}

TEST_F(StoryTest, EscHeldEndsEachStoryBeforeItsFirstLetter)
{
    struct {
        const char *name;
        int (*screen)(void);
        int picture;
        int flips, time;
    } cases[] = {
        {"intro", intro, INTRO1, 0, 0},
        {"outro", outro, OUTRO, 1, 1000}, // the silent black second comes first
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        clock_ms = 0;
        controls_stand_in(BUTTON_EXIT);
        EXPECT_EQ(-1, c.screen());
        EXPECT_EQ(0, count(Event::TEXT));
        EXPECT_EQ(c.flips, count(Event::FLIP));
        EXPECT_EQ(c.time, clock_ms);
        EXPECT_EQ(picture_colour(c.picture), getpixel(buffer, 160, 200));
    }
}

TEST_F(StoryTest, EscWhileTheCaptionIsTypedStillFinishesTheOutro)
{
    press_a_key_at_every_rest();
    on_text = [](const Event &e) {
        if (e.text == "Th" && e.y == 200)
            controls_stand_in(BUTTON_EXIT);
    };
    EXPECT_EQ(0, outro());
    EXPECT_EQ("Th", events[events.size() - 2].text) << "no letter after Esc";
    EXPECT_EQ(Event::FLIP, events.back().kind);
}

TEST_F(StoryTest, LineThatCannotBeCopiedShowsWholeInItsLastFrame)
{
    fail_strdup = true;
    on_rest = [] {
        if (clock_ms >= 2460) {
            controls_stand_in(BUTTON_EXIT);
            press(KEY_ESC, 27);
        }
    };
    EXPECT_EQ(-1, outro());

    const int white = makecol(255, 255, 255);
    std::vector<Event> script = {flip_at(0)};
    int t = 1000;
    for (int n = 2; n <= 9; n++, t += 50)
        script.push_back(flip_at(t));
    script.insert(script.end() - 1, text_at(t - 50, "Hey, you!", centred_x("Hey, you!"), 190, white));
    t += 100;
    for (int n = 1; n <= 19; n++, t += 50)
        script.push_back(flip_at(t));
    script.insert(script.end() - 1,
                  text_at(t - 50, "Thanks for playing.", centred_x("Thanks for playing."), 210, white));
    EXPECT_EQ(script, events);
}

TEST_F(StoryTest, CaptionThatCannotBeCopiedIsLeftOut)
{
    press_a_key_at_every_rest();
    on_text = [](const Event &e) {
        if (e.text == "snowgame@example.org")
            fail_strdup = true;
    };
    EXPECT_EQ(0, outro());
    EXPECT_EQ("snowgame@example.org", events[events.size() - 2].text);
}

TEST_F(StoryTest, FirstTitleEndsOnAnyKeyAndTellsWhetherEscWasHeld)
{
    // Esc held from the screen before, and still held when S or space
    // comes, was cleared on entry: it does not count.
    struct {
        const char *name;
        int scancode, ascii;
        int held_before, held; // the buttons held before the screen, and from the key on
        int result;
    } cases[] = {{"Esc", KEY_ESC, 27, 0, BUTTON_EXIT, -1},
                 {"S", KEY_S, 's', BUTTON_EXIT, BUTTON_EXIT | BUTTON_JUMP, 0},
                 {"space", KEY_SPACE, ' ', BUTTON_EXIT, BUTTON_EXIT, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        clock_ms = 0;
        clear_keybuf();
        controls_stand_in(c.held_before);
        clear_to_color(buffer, 0);
        on_rest = [&] {
            if (clock_ms == 5) {
                controls_stand_in(c.held);
                press(c.scancode, c.ascii);
            }
        };
        EXPECT_EQ(c.result, title1());
        EXPECT_EQ(5, count(Event::FLIP)) << "one frame per millisecond until the key";
        EXPECT_EQ(picture_colour(TITLE1), getpixel(buffer, 319, 239));
        EXPECT_TRUE(keypressed()) << "the key stays in the buffer";
    }
}

TEST_F(StoryTest, FirstTitleWithAKeyAlreadyWaitingShowsNoFrame)
{
    press(KEY_SPACE, ' ');
    controls_stand_in(BUTTON_EXIT); // held from before: cleared on entry
    EXPECT_EQ(0, title1());
    EXPECT_EQ(0, count(Event::FLIP));
    EXPECT_EQ(0, getpixel(buffer, 160, 120));
    EXPECT_EQ("Displaying first title screen...\n", log_text());
}

TEST_F(StoryTest, SecondTitleAnswersOnlySAndEsc)
{
    // S held from the screen before is cleared on entry: let go in the
    // first millisecond, it counts only when pressed again. Keys that are
    // none of the game's buttons go down at 5 ms in the last case.
    struct {
        const char *name;
        std::vector<int> other_keys;
        int held_at_5, held_at_20; // buttons, held on once pressed
        int result, time;
    } cases[] = {
        {"S", {}, BUTTON_JUMP, 0, 0, 5},
        {"Esc", {}, BUTTON_EXIT, 0, -1, 5},
        {"Esc and S", {}, BUTTON_EXIT | BUTTON_JUMP, 0, -1, 5},
        {"other keys, then S",
         {KEY_Z, KEY_X, KEY_A, KEY_Q, KEY_W, KEY_UP, KEY_DOWN, KEY_SPACE},
         0,
         BUTTON_JUMP,
         0,
         20},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        clock_ms = 0;
        for (int k = 0; k < KEY_MAX; k++)
            key[k] = 0;
        controls_stand_in(BUTTON_JUMP); // held from before: cleared on entry
        on_rest = [&] {
            controls_stand_in((clock_ms >= 5 ? c.held_at_5 : 0) | (clock_ms >= 20 ? c.held_at_20 : 0));
            if (clock_ms == 5)
                for (int k : c.other_keys)
                    key[k] = 1;
        };
        EXPECT_EQ(c.result, title2());
        EXPECT_EQ(c.time, clock_ms);
        EXPECT_EQ(c.time, count(Event::FLIP));
        EXPECT_EQ(picture_colour(TITLE2), getpixel(buffer, 319, 239));
    }
    std::string line = "Displaying second title screen...\n";
    EXPECT_EQ(line + line + line + line, log_text());
}

// Each screen starts its own module (the outro after its silent second), and
// the music is fed between the sleeps: at most two 10 ms slices in a row go
// unfed (a page's last wait for a key, then the caption's first letter).
TEST_F(StoryTest, ScreensPlayTheirMusicAndFeedItWhileWaiting)
{
    const struct {
        const char *name;
        int (*screen)(void);
        std::vector<std::string> calls;
    } cases[] = {
        {"title1", title1, {"play music/dolocron.xm @0"}},
        {"intro", intro, {"play music/intro.xm @0"}},
        {"title2", title2, {"play music/monster.it @0"}},
        {"outro", outro, {"stop @0", "play music/intro.xm @1000"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clock_ms = 0;
        music_calls.clear();
        rests_since_refill = 0;
        longest_unfed = 0;
        clear_keybuf();
        on_rest = [] { // the title screens show a few frames first
            if (clock_ms >= 20)
                press(KEY_SPACE, ' ');
            controls_stand_in(clock_ms >= 20 ? BUTTON_JUMP : 0);
        };
        EXPECT_EQ(0, c.screen());
        EXPECT_GE(clock_ms, 20);
        EXPECT_EQ(c.calls, music_calls);
        EXPECT_LE(longest_unfed, 2);
        EXPECT_GE(longest_unfed, 1);
    }
}

TEST_F(StoryTest, TitlesWriteNoLogWithoutALogFile)
{
    f_log = nullptr;
    press(KEY_SPACE, ' ');
    EXPECT_EQ(0, title1());
    on_rest = [] { controls_stand_in(BUTTON_JUMP); };
    EXPECT_EQ(0, title2());
    EXPECT_EQ("", log_text());
}

} // namespace

// The story's copies of its lines, failing on demand (linked with --wrap=strdup).
extern "C" char *__real_strdup(const char *text);
extern "C" char *__wrap_strdup(const char *text)
{
    return fail_strdup ? nullptr : __real_strdup(text);
}

// The music calls of the screens, observed (linked with --wrap of each
// function's mangled name).
extern "C" int __real__Z10music_playPKc(const char *path);
extern "C" int __wrap__Z10music_playPKc(const char *path)
{
    music_calls.push_back(std::string("play ") + path + " @" + std::to_string(clock_ms));
    return __real__Z10music_playPKc(path);
}
extern "C" int __real__Z10music_stopv(void);
extern "C" int __wrap__Z10music_stopv(void)
{
    music_calls.push_back("stop @" + std::to_string(clock_ms));
    return __real__Z10music_stopv();
}
extern "C" void __real__Z19music_buffer_refillv(void);
extern "C" void __wrap__Z19music_buffer_refillv(void)
{
    rests_since_refill = 0;
    __real__Z19music_buffer_refillv();
}
