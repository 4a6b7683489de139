// Program entry: everything else lives in the snowcore library.
#include <allegro.h>

#include "platform.h"
#include "shell.h"
#include "snowgame_icon.xpm" // made at build time from the desktop icon

int main(int argc, char **argv)
{
    platform_window_icon(const_cast<char **>(snowgame_icon));
    return shell_run(SNOW_GFX_CARD, argc, argv);
}
END_OF_MAIN()
