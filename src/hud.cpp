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
    // The emblem stands on the dark plate the score, the timer and the cells are printed on.
    draw_sprite(buffer, asset_bitmap(HUD_ICON), 5, 5);
    if (settings.timer)
        _hud_timer();
    int score_colour = makecol(255, 255, 100);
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
