"""Bad input to the real program under Xvfb: every kind of broken data.dat
ends start-up with its log line, one line on stderr and status -1; garbage
maps and garbage music leave a run that still reaches the second title
screen and ends normally. No case may crash or hang."""

import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, TestFailure, check, main  # noqa: E402

UP_TO_DATA = (b"## Vintrafest 2006 - Entry by Quillan Draxby\n"
              b"# This is the PC version!\n"
              b"Init RNG...\n"
              b"Opening Allegro...\n"
              b"Installing Sound...\n"
              b"Music (MikMod) init...\n"
              b"Setting up screen...\n"
              b"Loading data...\n")
LOG_C = UP_TO_DATA + b"Unable to load Datafile: data.dat"
STATUS_FAILED = 255  # main() returns -1
MODULES = ("dolocron.xm", "monster.it", "intro.xm", "breeze.xm", "terror.xm", "battle.xm")


def noise(size, seed):
    generator = random.Random(seed)
    return bytes(generator.getrandbits(8) for _ in range(size))


# ---- the datafile's own layout, to build broken copies of the real one ----

def datafile_objects(raw):
    """The objects of an unpacked datafile ("slh." "ALL." count, then per
    object its properties, type and chunk) as byte strings, whole."""
    check(raw[:8] == b"slh.ALL.", "data.dat is not an unpacked datafile: %r" % raw[:8])
    count = struct.unpack(">I", raw[8:12])[0]
    objects, pos = [], 12
    for _ in range(count):
        start = pos
        while raw[pos:pos + 4] == b"prop":
            size = struct.unpack(">I", raw[pos + 8:pos + 12])[0]
            pos += 12 + size
        stored = struct.unpack(">i", raw[pos + 4:pos + 8])[0]
        pos += 12 + abs(stored)
        objects.append(raw[start:pos])
    check(pos == len(raw), "data.dat has %d bytes after its %d objects" % (len(raw) - pos, count))
    return objects


def datafile_bytes(objects):
    return b"slh.ALL." + struct.pack(">I", len(objects)) + b"".join(objects)


def real_datafile(game_dir):
    with open(os.path.join(game_dir, "data.dat"), "rb") as f:
        return f.read()


BROKEN_DATAFILES = {
    # name: function(real bytes) -> broken bytes
    "zero_length": lambda real: b"",
    "truncated": lambda real: real[:len(real) // 2],
    "truncated_in_header": lambda real: real[:10],
    "garbage": lambda real: noise(100000, 1),
    "garbage_after_magic": lambda real: real[:12] + noise(100000, 2),
    "objects_31": lambda real: datafile_bytes(datafile_objects(real)[:31]),
    "sample_for_bitmap": lambda real: datafile_bytes(
        [datafile_objects(real)[18]] + datafile_objects(real)[1:]),
    "bitmap_for_font": lambda real: datafile_bytes(
        datafile_objects(real)[:31] + [datafile_objects(real)[0]]),
}


def broken_datafile(game_dir, artifacts):
    """Runs every case, then fails with all the cases that went wrong."""
    real = real_datafile(game_dir)
    failures = []
    for name, spoil in sorted(BROKEN_DATAFILES.items()):
        try:
            one_broken_datafile(game_dir, artifacts, name, spoil(real))
        except TestFailure as failure:
            failures.append(str(failure))
    check(not failures, "\n".join(failures))


def one_broken_datafile(game_dir, artifacts, name, broken):
    def prepare(folder):
        with open(os.path.join(folder, "data.dat"), "wb") as f:
            f.write(broken)

    with GameRun(game_dir, prepare=prepare, data_files=("maps", "music"),
                 artifacts=artifacts and os.path.join(artifacts, name)) as run:
        status = run.wait_exit(20)
        check(status == STATUS_FAILED, "%s: exit status %d, expected -1 (255) (a negative status is the "
              "signal that ended it); stderr:\n%s" % (name, status, run.stderr_text()))
        log = run.log()
        check(log == LOG_C, "%s: log.txt ends %r, expected %r" % (name, log[-60:], LOG_C[-60:]))
        lines = run.own_stderr_lines()
        check(len(lines) == 1 and lines[0].startswith("Unable to load Datafile: data.dat"),
              "%s: stderr should be one line on the datafile, is %r" % (name, lines))


# ---- garbage maps and music ----

def garbage_maps_and_music(game_dir, artifacts):
    """Every map and module is noise. The title screens run silent, S on the
    second title screen finds no map for level 1 and leads back to it, and
    Esc ends the run normally."""
    def prepare(folder):
        os.mkdir(os.path.join(folder, "maps"))
        os.mkdir(os.path.join(folder, "music"))
        for level in range(1, 6):
            with open(os.path.join(folder, "maps", "level%d.map" % level), "wb") as f:
                f.write(noise(900, 10 + level))
        for i, module in enumerate(MODULES):
            with open(os.path.join(folder, "music", module), "wb") as f:
                f.write(noise(50000, 20 + i))

    with GameRun(game_dir, prepare=prepare, data_files=("data.dat",), artifacts=artifacts) as run:
        title1 = run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
        run.press("space")
        intro = run.wait_for(lambda: (lambda now: now if now.differs(title1) else None)(run.screenshot()), 10,
                             "the intro after a key")
        run.press("Escape")
        title2 = run.wait_stable(15, "the second title screen",
                                 accept=lambda image: image.differs(intro, 0, 360) and image.differs(title1))
        run.press("s")
        # No map for level 1: the game goes back to the second title screen.
        run.wait_stable(15, "the second title screen again after S",
                        accept=lambda image: not image.differs(title2))
        run.press("Escape")
        status = run.wait_exit(15)
        check(status == 0, "exit status %d, expected 0; stderr:\n%s" % (status, run.stderr_text()))
        log = run.log()
        check(log.endswith(b"Displaying second title screen...\nDisplaying second title screen...\n"
                           b"Cleaning up...\n"), "log.txt ends %r" % log[-120:])
        lines = run.own_stderr_lines()
        expected_music = ["Failed to load music/%s!" % m for m in ("dolocron.xm", "intro.xm", "monster.it",
                                                                   "breeze.xm")]
        check(lines[:4] == expected_music, "the first four stderr lines: %r" % lines[:4])
        check(len(lines) == 7, "stderr should have 7 lines, has %r" % lines)
        check(lines[4].startswith("ERROR: ") and "'maps/level1.map'" in lines[4],
              "the map reader's line: %r" % lines[4])
        check(lines[5] == "ERROR! No map for level 1!", "get_map's line: %r" % lines[5])
        check(lines[6] == "Failed to load music/monster.it!", "the second title again: %r" % lines[6])


CASES = {
    "robust_broken_datafile": broken_datafile,
    "robust_garbage_maps_and_music": garbage_maps_and_music,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
