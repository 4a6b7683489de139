// The HUD: emblem, score and three life cells in the top-left corner.
#include "hud.h"

#include "assets.h"
#include "game.h"
#include "player.h"
#include "records.h"
#include "screen.h"
#include "settings.h"

constexpr int HUD_LIFE_CELLS = 3; // cells shown whatever the number of lives
constexpr int HUD_CELL_SIZE = 16; // a LIVES cell, pixels square
constexpr int HUD_LEFT = 2;       // the plate the HUD stands on, pixels
constexpr int HUD_TOP = 2;
constexpr int HUD_RIGHT = 105;
constexpr int HUD_BOTTOM = 50;

// A dark rounded plate with a thin frost rim: the score and the cells read
// the same over the bright day sky, the night and the collapsed ground.
static void _hud_plate(void)
{
    int rim = makecol(142, 164, 208); // the art's snow3
    int body = makecol(22, 26, 46);   // the art's outline colour
    const int r = 4;
    rectfill(buffer, HUD_LEFT + r, HUD_TOP, HUD_RIGHT - r, HUD_BOTTOM, rim);
    rectfill(buffer, HUD_LEFT, HUD_TOP + r, HUD_RIGHT, HUD_BOTTOM - r, rim);
    for (int cx : {HUD_LEFT + r, HUD_RIGHT - r})
        for (int cy : {HUD_TOP + r, HUD_BOTTOM - r})
            circlefill(buffer, cx, cy, r, rim);
    rectfill(buffer, HUD_LEFT + r, HUD_TOP + 1, HUD_RIGHT - r, HUD_BOTTOM - 1, body);
    rectfill(buffer, HUD_LEFT + 1, HUD_TOP + r, HUD_RIGHT - 1, HUD_BOTTOM - r, body);
    for (int cx : {HUD_LEFT + r, HUD_RIGHT - r})
        for (int cy : {HUD_TOP + r, HUD_BOTTOM - r})
            circlefill(buffer, cx, cy, r - 1, body);
}

// Endless lives: one full cell and an infinity mark, two loops side by side.
static void _hud_endless(int colour)
{
    masked_blit(asset_bitmap(LIVES), buffer, 0, 0, 50, 32, HUD_CELL_SIZE, HUD_CELL_SIZE);
    for (int thick = 0; thick < 2; thick++) {
        circle(buffer, 76 + thick, 40, 4 - thick, colour);
        circle(buffer, 85 - thick, 40, 4 - thick, colour);
    }
}

// The timer: the attempt's ticks as m:ss.cc in the plate's free row,
// between the score and the cells.
static void _hud_timer(void)
{
    std::string text = records_time_text(game_attempt_ticks());
    textout_ex(buffer, asset_font(FONT_MAIN), text.c_str(), 48, 20, makecol(170, 200, 240), -1);
}

void hud_display(const PLAYER *player, bool endless_lives)
{
    _hud_plate();
    if (settings.timer)
        _hud_timer();
    int score_colour = makecol(255, 255, 100);
    draw_sprite(buffer, asset_bitmap(HUD_ICON), 5, 5);
    // score is 32-bit: printed with %d, at least five digits.
    textprintf_ex(buffer, asset_font(FONT_MAIN), 48, 7, score_colour, -1, "%05d",
                  static_cast<int>(player->score));
    if (endless_lives) {
        _hud_endless(score_colour);
        return;
    }
    for (int i = 0; i < HUD_LIFE_CELLS; i++) {
        int source_x = i < player->lives ? 0 : HUD_CELL_SIZE; // full cell, else empty
        masked_blit(asset_bitmap(LIVES), buffer, source_x, 0, 50 + 18 * i, 32, HUD_CELL_SIZE, HUD_CELL_SIZE);
    }
}
