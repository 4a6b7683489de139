// The level's background picture, blitted with a parallax shift.
#include "background.h"

#include "assets.h"
#include "levels.h"
#include "map.h"
#include "screen.h"

// Datafile picture of a level, or -1 for a level without one.
static int _background_picture(int level)
{
    const LEVEL *row = levels_get(level);
    return row ? row->background : -1;
}

// Source x of the picture: 0 at the level's start, toward 320 at its end.
static int32_t _background_source_x(const MAP *map)
{
    int32_t level_pixels = TILESIZE * map->width;
    if (level_pixels <= 0)
        return 0; // an empty map has no length to scroll over
    int32_t view_x = map->scroll_column * TILESIZE + map->scroll_offset;
    return view_x * 320 / level_pixels;
}

void background_display(const MAP *map, int level)
{
    int picture = _background_picture(level);
    if (picture < 0)
        return;
    BITMAP *bmp = asset_bitmap(picture);
    // The library clips the copy; pixels it does not reach keep the last frame.
    blit(bmp, buffer, _background_source_x(map), 0, 0, 0, bmp->w, bmp->h);
}
