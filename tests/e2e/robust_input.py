"""Bad input to the real program under Xvfb: every kind of broken data.dat
ends start-up with its log line, one line on stderr and status -1; garbage
maps and garbage music leave a run that still reaches the second title
screen and ends normally; a missing, truncated or garbage map met in play at
each level leads back to the second title screen with its two lines, and
missing modules leave silence with one line each. No case may crash or hang,
and no run changes a file it was given. (A missing data.dat: test_startup.)"""

import hashlib
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, TestFailure, check, main  # noqa: E402
from test_flow import level_screen_shown  # noqa: E402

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
        title1, intro, title2 = run.to_second_title()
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


# ---- a broken map for each level, reached in play, with no music at all ----

def quick_map():
    """Eleven columns the snowman crosses holding right, with no power-ups:
    it walks on a shelf (row 5) above a tunnel (row 6) in which the enemies
    of levels 2 and 4 roll below its feet; the collapse of levels 3 and 4
    has not filled a column by the time it leaves on the right."""
    columns = bytes([0xE0] + [0xA0] * 10)
    slot = struct.pack("<iihhi", -1, -1, -1, 0, -1)
    return struct.pack("<i", len(columns)) + columns + slot * 50


BROKEN_MAPS = (
    ("missing", None),
    ("truncated", lambda real: real[:len(real) // 2]),
    ("garbage", lambda real: noise(len(real), len(real))),
)


def file_digests(folder):
    """Every file below folder (through symlinks) by relative path."""
    digests = {}
    for root, _, names in os.walk(folder, followlinks=True):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                digests[os.path.relpath(path, folder)] = hashlib.sha256(f.read()).hexdigest()
    return digests


def broken_level_maps(game_dir, artifacts):
    """For each level and each kind of broken map, a new game that plays
    through the levels before it and then meets the broken one: its two
    lines on stderr and back to the second title screen, where the next
    game starts. The music folder is empty, so every module is missing too:
    one line each and silence. At the end the run folder holds exactly what
    it held before, plus the log."""
    real_maps = {}
    for level in range(1, 6):
        with open(os.path.join(game_dir, "maps", "level%d.map" % level), "rb") as f:
            real_maps[level] = f.read()

    def prepare(folder):
        os.mkdir(os.path.join(folder, "maps"))
        os.mkdir(os.path.join(folder, "music"))

    def write_maps(folder, broken_level, spoil):
        written = {}
        for level in range(1, 6):
            path = os.path.join(folder, "maps", "level%d.map" % level)
            if os.path.exists(path):
                os.remove(path)
            content = quick_map() if level != broken_level else spoil and spoil(real_maps[level])
            if content is not None:
                with open(path, "wb") as f:
                    f.write(content)
                written[os.path.join("maps", "level%d.map" % level)] = content
        return written

    def map_lines(lines):
        return [line for line in lines if not line.startswith("Failed to load music/")]

    with GameRun(game_dir, prepare=prepare, data_files=("data.dat",), artifacts=artifacts) as run:
        before = file_digests(run.folder)
        title1, intro, title2 = run.to_second_title()
        seen = 0
        written = {}
        for level in range(1, 6):
            for kind, spoil in BROKEN_MAPS:
                what = "level %d, %s map" % (level, kind)
                written = write_maps(run.folder, level, spoil)
                run.press("s")  # a new game from the second title screen
                run.xdotool("keydown", "Right")
                try:
                    for played in range(1, level):
                        run.wait_for(lambda: level_screen_shown(run.screenshot()), 15,
                                     "the level screen of level %d (%s)" % (played, what))
                        run.press("s")
                        run.wait_for(lambda: not level_screen_shown(run.screenshot()), 10,
                                     "level %d after S (%s)" % (played, what))
                        if level == 3 and played == 2 and spoil is None:
                            run.screenshot("short-level2")  # the snowman above the enemies' tunnel
                    if level > 1:
                        run.wait_for(lambda: level_screen_shown(run.screenshot()), 15,
                                     "the level screen of level %d (%s)" % (level, what))
                        run.press("s")
                finally:
                    run.xdotool("keyup", "Right")
                # The reader's line (which says what is wrong) and get_map's.
                seen += 2
                run.wait_for(lambda: len(map_lines(run.own_stderr_lines())) >= seen, 15,
                             "the two lines on the %s" % what)
                lines = map_lines(run.own_stderr_lines())
                check(len(lines) == seen and lines[-2].startswith("ERROR: ") and
                      "'maps/level%d.map'" % level in lines[-2] and
                      lines[-1] == "ERROR! No map for level %d!" % level,
                      "%s: stderr without the music lines ends %r" % (what, lines[-3:]))
                run.wait_stable(15, "the second title screen after the %s" % what,
                                accept=lambda image: not image.differs(title2))
        run.screenshot("title2-at-end")
        run.press("Escape")
        status = run.wait_exit(15)
        check(status == 0, "exit status %d, expected 0; stderr:\n%s" % (status, run.stderr_text()))
        missing = set(line for line in run.own_stderr_lines() if line.startswith("Failed to load music/"))
        check(missing == set("Failed to load music/%s!" % m for m in MODULES if m != "battle.xm"),
              "the missing modules' lines: %r" % sorted(missing))
        # Nothing of the player's was changed: the same files with the same
        # bytes, the maps as last written, and only the log (and the test's
        # own capture of the output streams) added.
        after = file_digests(run.folder)
        for name in ("log.txt", "stdout.txt", "stderr.txt"):
            after.pop(name, None)
            before.pop(name, None)
        for name, content in written.items():
            before[name] = hashlib.sha256(content).hexdigest()
        check(after == before, "the run folder changed: %r" % sorted(
            set(after.items()).symmetric_difference(before.items())))


CASES = {
    "robust_broken_datafile": broken_datafile,
    "robust_garbage_maps_and_music": garbage_maps_and_music,
    "robust_broken_level_maps": broken_level_maps,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
