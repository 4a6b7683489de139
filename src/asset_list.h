// The objects of data.dat, one line each in the datafile's order: the name
// the game addresses it by, its kind (BITMAP, SAMPLE or FONT), the name of
// the file the art tool draws it to, and for a picture its size in
// data.dat ("WxH", the size the game cuts it by, or "*" where the game
// leaves the size to the art; "" for a sample or the font). This is the one list of the datafile:
// assets.h numbers the positions from it, assets.cpp makes the catalogue,
// snow_art draws the files in its order, and the art build packs data.dat
// and checks its listing by it (tools/art/asset_list.cmake reads the lines
// below, so each stays on one line of this form).
// Each includer defines ASSET(name, kind, file, size) before including the
// list, which undefines it at the end; being included several times, the
// list has no header guard.
ASSET(BACKGROUND1, BITMAP, "background1", "640x240") // levels 1 and 2, drawn opaque with parallax
ASSET(BACKGROUND2, BITMAP, "background2", "640x240") // levels 3 and 4
ASSET(BACKGROUND3, BITMAP, "background3", "640x240") // level 5
ASSET(CLOSEUP1, BITMAP, "closeup1", "320x240")       // the snowman's face in the battle
ASSET(CLOSEUP2, BITMAP, "closeup2", "320x240")       // the kid's face in the battle
ASSET(BOSS, BITMAP, "boss", "240x30")                // strip of 30x30 frames 0..7
ASSET(CARROT, BITMAP, "carrot", "*")                 // the thrown carrot
ASSET(ENEMY_STILL, BITMAP, "enemy_still", "*")       // enemy halted
ASSET(ENEMY_LEFT, BITMAP, "enemy_left", "*")         // enemy rolling left
ASSET(ENEMY_RIGHT, BITMAP, "enemy_right", "*")       // enemy rolling right
ASSET(ENEMY_DEAD, BITMAP, "enemy_dead", "*")         // flattened enemy, 30x30 cell at (0, 0)
ASSET(HUD_ICON, BITMAP, "hud_icon", "*")             // HUD emblem at (5, 5)
ASSET(INTRO1, BITMAP, "intro1", "320x240")           // the story's pictures
ASSET(INTRO2, BITMAP, "intro2", "320x240")
ASSET(INTRO3, BITMAP, "intro3", "320x240")
ASSET(LIVES, BITMAP, "lives", "32x16") // two 16x16 cells: life left, life lost
ASSET(OUTRO, BITMAP, "outro", "320x240")
ASSET(POWERUPS, BITMAP, "powerups", "120x30") // strip of 30x30 cells, one per power-up type 0..3
ASSET(SND_DEATH, SAMPLE, "death", "")
ASSET(SND_STOMP, SAMPLE, "stomp", "")
ASSET(SND_LEVEL_DONE, SAMPLE, "level_done", "")
ASSET(SND_GAME_OVER, SAMPLE, "game_over", "")
ASSET(SND_JUMP, SAMPLE, "jump", "")
ASSET(SND_POWERUP, SAMPLE, "powerup", "")
ASSET(PLAYER_RIGHT, BITMAP, "player_right", "240x30")         // strip of 30x30 frames 0..7
ASSET(PLAYER_LEFT, BITMAP, "player_left", "180x30")           // strip of 30x30 frames 0..5
ASSET(PLAYER_DIE_RIGHT, BITMAP, "player_die_right", "240x30") // frames 1..7 shown while dying
ASSET(PLAYER_DIE_LEFT, BITMAP, "player_die_left", "240x30")
ASSET(TILES, BITMAP, "tiles", "480x30")    // strip of 16 autotile shapes of 30x30
ASSET(TITLE1, BITMAP, "title1", "320x240") // the game takes any at least this large
ASSET(TITLE2, BITMAP, "title2", "320x240")
ASSET(FONT_MAIN, FONT, "font_main", "")
#undef ASSET
