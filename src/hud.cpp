// The HUD: emblem, score and three life cells in the top-left corner.
#include "hud.h"

#include "assets.h"
#include "player.h"
#include "screen.h"

constexpr int HUD_LIFE_CELLS = 3; // cells shown whatever the number of lives
constexpr int HUD_CELL_SIZE = 16; // a LIVES cell, pixels square

void hud_display(const PLAYER *player)
{
    draw_sprite(buffer, asset_bitmap(HUD_ICON), 5, 5);
    // score is 32-bit: printed with %d, at least five digits.
    textprintf_ex(buffer, asset_font(FONT_MAIN), 48, 7, makecol(255, 255, 100), -1, "%05d",
                  static_cast<int>(player->score));
    for (int i = 0; i < HUD_LIFE_CELLS; i++) {
        int source_x = i < player->lives ? 0 : HUD_CELL_SIZE; // full cell, else empty
        masked_blit(asset_bitmap(LIVES), buffer, source_x, 0, 50 + 18 * i, 32, HUD_CELL_SIZE, HUD_CELL_SIZE);
    }
}
