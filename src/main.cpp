// Program entry: everything else lives in the snowcore library.
#include <allegro.h>

#include "shell.h"
#include "snowgame_icon.xpm" // made at build time from the desktop icon

// The library's X driver: the icon the game's window is made with.
extern "C" char **allegro_icon;

int main(int argc, char **argv)
{
    allegro_icon = const_cast<char **>(snowgame_icon);
    return shell_run(SNOW_GFX_CARD, argc, argv);
}
END_OF_MAIN()
