// Program entry: everything else lives in the snowcore library.
#include <allegro.h>

#include "shell.h"

int main(void)
{
    return shell_run(SNOW_GFX_CARD);
}
END_OF_MAIN()
