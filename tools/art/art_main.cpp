// snow_art: draws every picture, sprite, tile, the font and the sound effects
// of data.dat from the sources in assets/art, as numbered BMP and WAV files in
// the order of the datafile, ready for `dat` (tools/art/pack.cmake).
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

    picture(0, "background1", scene_background(1));
    picture(1, "background2", scene_background(2));
    picture(2, "background3", scene_background(3));
    picture(3, "closeup1", scene_closeup(1));
    picture(4, "closeup2", scene_closeup(2));
    picture(5, "boss", sprite_boss());
    picture(6, "carrot", sprite_carrot());
    picture(7, "enemy_still", sprite_enemy(0));
    picture(8, "enemy_left", sprite_enemy(-1));
    picture(9, "enemy_right", sprite_enemy(1));
    picture(10, "enemy_dead", sprite_enemy_dead());
    picture(11, "hud_icon", sprite_hud_icon());
    picture(12, "intro1", scene_intro(1));
    picture(13, "intro2", scene_intro(2));
    picture(14, "intro3", scene_intro(3));
    picture(15, "lives", sprite_lives());
    picture(16, "outro", scene_outro());
    picture(17, "powerups", sprite_powerups());
    sample(18, "death");
    sample(19, "stomp");
    sample(20, "level_done");
    sample(21, "game_over");
    sample(22, "jump");
    sample(23, "powerup");
    Image right = sprite_player_right();
    picture(24, "player_right", right);
    picture(25, "player_left", strip_mirror_cells(right, 6));
    Image die = sprite_player_die_right();
    picture(26, "player_die_right", die);
    picture(27, "player_die_left", strip_mirror_cells(die, 8));
    picture(28, "tiles", sprite_tiles());
    picture(29, "title1", scene_title(1));
    picture(30, "title2", scene_title(2));
    font_write_sheet(numbered(31, "font_main", "bmp"));
    return 0;
}
