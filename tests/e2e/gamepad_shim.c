/* LD_PRELOAD shim for the end-to-end gamepad test: puts a stand-in pad in
 * the library's list of Linux joystick drivers, so the real game finds a
 * pad with no device. The pad holds what the test writes into the small
 * file named by SNOW_TEST_GAMEPAD, read through a shared mapping at every
 * poll: three 32-bit ints, the left stick's x (-1, 0, 1), the buttons held
 * (bit n = button n) and the left stick's y (-1 up, 0, 1 down). Without
 * that variable the pad is not found, as if none were plugged in. Only the
 * test loads this; the game has no path to it. */
#include <allegro.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#define PAD_BUTTONS 10

static volatile int32_t *held; /* [0] x, [1] buttons, [2] y */

static int pad_init(void)
{
    const char *path = getenv("SNOW_TEST_GAMEPAD");
    int fd = path ? open(path, O_RDONLY) : -1;
    if (fd < 0)
        return -1;
    void *map = mmap(NULL, 3 * sizeof(int32_t), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return -1;
    held = map;
    num_joysticks = 1;
    joy[0].flags = JOYFLAG_DIGITAL | JOYFLAG_ANALOGUE | JOYFLAG_SIGNED;
    joy[0].num_sticks = 1;
    joy[0].stick[0].flags = joy[0].flags;
    joy[0].stick[0].num_axis = 2;
    joy[0].stick[0].name = "stick";
    joy[0].num_buttons = PAD_BUTTONS;
    return 0;
}

static void pad_exit(void)
{
    if (held)
        munmap((void *)held, 3 * sizeof(int32_t));
    held = NULL;
}

static int pad_poll(void)
{
    int32_t x = held[0];
    joy[0].stick[0].axis[0].pos = x * 127;
    joy[0].stick[0].axis[0].d1 = x < 0;
    joy[0].stick[0].axis[0].d2 = x > 0;
    int32_t y = held[2];
    joy[0].stick[0].axis[1].pos = y * 127;
    joy[0].stick[0].axis[1].d1 = y < 0;
    joy[0].stick[0].axis[1].d2 = y > 0;
    for (int b = 0; b < PAD_BUTTONS; b++)
        joy[0].button[b].b = (held[1] >> b) & 1;
    return 0;
}

static JOYSTICK_DRIVER stand_in_pad = {
    AL_ID('S', 'T', 'N', 'D'),
    "stand-in pad",
    "stand-in pad",
    "stand-in pad",
    pad_init,
    pad_exit,
    pad_poll,
    NULL,
    NULL,
    NULL,
    NULL,
};

_DRIVER_INFO _linux_joystick_driver_list[] = {
    {AL_ID('S', 'T', 'N', 'D'), &stand_in_pad, TRUE},
    {JOY_TYPE_NONE, &joystick_none, TRUE},
    {0, NULL, 0},
};
