// snow_art: draws every picture, sprite, tile, the font and the sound effects
// of data.dat from the sources in assets/art, as numbered BMP and WAV files in
// the order of the datafile (src/asset_list.h), ready for `dat` (tools/art/pack.cmake).
// With --icons it draws the game's icon instead, as PNGs in the hicolor layout.
// Usage: snow_art [--icons] <assets/art folder> <output folder>
#include <cstdio>
#include <string>

#include "art_font.h"
#include "art_icon.h"
#include "art_image.h"
#include "art_scenes.h"
#include "art_sound.h"
#include "art_sprites.h"

static std::string out_dir; // where the numbered files go

static std::string numbered(int index, const char *name, const char *ext)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%02d_%s.%s", index, name, ext);
    return out_dir + "/" + buf;
}

static void picture(int index, const char *name, const Image &img)
{
    bmp_write24(img, numbered(index, name, "bmp"));
}

static void sample(int index, const char *name)
{
    wav_write(sound_make(name), numbered(index, name, "wav"));
}

// The datafile's objects by position, from its one list.
enum {
#define ASSET(name, kind, file, size) ART_##name,
#include "asset_list.h"
    ART_COUNT
};

// Each object's kind and file name, in the datafile's order.
enum { ART_BITMAP, ART_SAMPLE, ART_FONT };
struct ART_OBJECT {
    int kind; // ART_BITMAP, ART_SAMPLE or ART_FONT
    const char *file;
};
static const ART_OBJECT objects[ART_COUNT] = {
#define ASSET(name, kind, file, size) {ART_##kind, file},
#include "asset_list.h"
};

// How each picture is drawn, by the object's name.
struct ART_DRAWING {
    int index;
    Image (*draw)();
};
static const ART_DRAWING drawings[] = {
    {ART_BACKGROUND1, [] { return scene_background(1); }},
    {ART_BACKGROUND2, [] { return scene_background(2); }},
    {ART_BACKGROUND3, [] { return scene_background(3); }},
    {ART_CLOSEUP1, [] { return scene_closeup(1); }},
    {ART_CLOSEUP2, [] { return scene_closeup(2); }},
    {ART_BOSS, sprite_boss},
    {ART_CARROT, sprite_carrot},
    {ART_ENEMY_STILL, [] { return sprite_enemy(0); }},
    {ART_ENEMY_LEFT, [] { return sprite_enemy(-1); }},
    {ART_ENEMY_RIGHT, [] { return sprite_enemy(1); }},
    {ART_ENEMY_DEAD, sprite_enemy_dead},
    {ART_HUD_ICON, sprite_hud_icon},
    {ART_INTRO1, [] { return scene_intro(1); }},
    {ART_INTRO2, [] { return scene_intro(2); }},
    {ART_INTRO3, [] { return scene_intro(3); }},
    {ART_LIVES, sprite_lives},
    {ART_OUTRO, scene_outro},
    {ART_POWERUPS, sprite_powerups},
    {ART_PLAYER_RIGHT, sprite_player_right},
    {ART_PLAYER_LEFT, [] { return strip_mirror_cells(sprite_player_right(), 6); }},
    {ART_PLAYER_DIE_RIGHT, sprite_player_die_right},
    {ART_PLAYER_DIE_LEFT, [] { return strip_mirror_cells(sprite_player_die_right(), 8); }},
    {ART_TILES, sprite_tiles},
    {ART_TITLE1, [] { return scene_title(1); }},
    {ART_TITLE2, [] { return scene_title(2); }},
};

// The picture drawn for the object at index; an empty one when the tool
// draws none for it.
static Image draw(int index)
{
    for (const ART_DRAWING &drawing : drawings)
        if (drawing.index == index)
            return drawing.draw();
    return Image();
}

// Writes the object at index to its numbered file; false when it has no drawing.
static bool write_object(int index)
{
    const ART_OBJECT &object = objects[index];
    if (object.kind == ART_SAMPLE) {
        sample(index, object.file);
    } else if (object.kind == ART_FONT) {
        font_write_sheet(numbered(index, object.file, "bmp"));
    } else {
        Image img = draw(index);
        if (img.w == 0) {
            fprintf(stderr, "snow_art: no drawing for object %d (%s)\n", index, object.file);
            return false;
        }
        picture(index, object.file, img);
    }
    return true;
}

int main(int argc, char **argv)
{
    bool icons = argc == 4 && std::string(argv[1]) == "--icons";
    if (argc != 3 && !icons) {
        fprintf(stderr, "usage: snow_art [--icons] <assets/art folder> <output folder>\n");
        return 1;
    }
    std::string src = argv[argc - 2];
    out_dir = argv[argc - 1];
    if (!palette_load(src + "/palette.txt"))
        return 1;
    if (icons) {
        icon_write_all(out_dir);
        return 0;
    }
    font_load(src + "/font.txt");

    for (int index = 0; index < ART_COUNT; index++)
        if (!write_object(index))
            return 1;
    return 0;
}
