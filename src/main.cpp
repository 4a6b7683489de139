// Program entry: everything else lives in the snowcore library.
#include <allegro.h>

#include "shell.h"

int main(int argc, char **argv)
{
    return shell_run(SNOW_GFX_CARD, argc, argv);
}
END_OF_MAIN()
