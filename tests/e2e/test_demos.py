"""Demos in the real programs: a game recorded with keys pressed by xdotool
and played back with the same state hashes and the same picture; a game
recorded from the title screens and ended by the window's close button;
level 5 recorded through the battle and its outro; a map played alone and
recorded; every demo of the regression set timed, and the proofs of the
packs that ship with the game with their pack; an existing file never
replaced without asking; bad command lines and bad demos refused in one
line with status 1; a demo from changed levels refused at once naming both
levels' hashes; a level pack's demo recorded and played back with its pack."""

import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main  # noqa: E402
from test_packs import TABLE, finish_holding_right, pack  # noqa: E402
from test_startup import own_levels, require_game_data  # noqa: E402

PROGRAM = "snowgame_windowed"
WINDOW_TITLE = "Tilko's Revenge"  # both programs title their window with the game's title
TIMEDEMO_LINE = re.compile(r"^timedemo (\S+): (\d+) ticks, (\d+) frames, ([0-9.]+) seconds, ([0-9.]+) frames/s$")


class Scratch:
    """A folder for the demos of one case, which outlives its runs."""

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="snow-demos-")
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def path(self, name):
        return os.path.join(self.folder, name)


def demo_ticks(path):
    """The ticks a demo file holds, from its 'end' line."""
    with open(path) as f:
        ends = [line.split() for line in f if line.startswith("end ")]
    check(len(ends) == 1, "%s has no single 'end' line" % path)
    return int(ends[0][1])


def level_screen(run):
    return run.wait_stable(30, "the level screen", accept=lambda image: not image.is_black())


def hold(run, keys, seconds):
    run.xdotool("mousemove", "320", "240")
    for key in keys:
        run.xdotool("keydown", key)
    time.sleep(seconds)
    for key in reversed(keys):
        run.xdotool("keyup", key)


def close_window(run):
    """Asks the game's window to close as a window manager's close button
    does: a WM_DELETE_WINDOW client message (xdotool has no such command)."""

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    found = subprocess.run(["xdotool", "search", "--name", "^%s$" % WINDOW_TITLE], env=dict(os.environ, DISPLAY=run.display),
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10)
    windows = found.stdout.split()
    check(len(windows) == 1, "expected one window named %s, found %r" % (WINDOW_TITLE, windows))
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(run.display.encode())
    check(display, "cannot open the display %s" % run.display)
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(windows[0])
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, int(windows[0]), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def timedemo(game_dir, demo, artifacts=None, args=(), prepare=None, after=None, runner=None):
    """Times a demo; returns (ticks, frames, seconds) from its line. after,
    when given, is called with the run once it has ended. runner(**options)
    makes the run (the windowed program of game_dir unless given)."""
    runner = runner or (lambda **options: GameRun(game_dir, PROGRAM, **options))
    with runner(args=["-timedemo", demo] + list(args), artifacts=artifacts, prepare=prepare) as run:
        status = run.wait_exit(120)
        check(status == 0, "-timedemo %s: status %d; stderr:\n%s" % (demo, status, run.stderr_text()))
        lines = run.stdout_text().splitlines()
        check(len(lines) == 1 and TIMEDEMO_LINE.match(lines[0]), "-timedemo printed %r" % lines)
        match = TIMEDEMO_LINE.match(lines[0])
        check(match.group(1) == demo, "the line names %s, not %s" % (match.group(1), demo))
        if after:
            after(run)
        return int(match.group(2)), int(match.group(3)), float(match.group(4))


def played_as_recorded(game_dir):
    """ghost-timer.dem's settings: the records, the timer and the ghost on,
    level 1's proof kept as the ghost. Returns (prepare, after): after
    checks that the ghost was read and left as it was."""
    proof = os.path.join(os.path.abspath(game_dir), "demos", "level1.dem")

    def prepare(folder):
        with open(os.path.join(folder, "allegro.cfg"), "w") as f:
            f.write("[snowgame]\nrecords = on\ntimer = on\nghost = on\n")
        os.mkdir(os.path.join(folder, "ghosts"))
        shutil.copy(proof, os.path.join(folder, "ghosts", "level1.dem"))

    def after(run):
        check(b"ghost" not in run.log(), "the ghost was not taken:\n%s" % run.log().decode())
        with open(run.path("ghosts/level1.dem"), "rb") as kept, open(proof, "rb") as original:
            check(kept.read() == original.read(), "the kept ghost changed")
    return prepare, after


def demo_record_and_play(game_dir, artifacts):
    """A game at level 1 (-warp 1) recorded while xdotool walks and jumps the
    snowman, then stands it still and presses Esc. Played back, the demo
    passes its state hashes (status 0, nothing on stderr) and shows the
    picture the recording ended on: the last two seconds of both runs are
    the same still frame, tick for tick, so a screenshot of them is the
    picture at the same tick."""
    require_game_data(game_dir, "data.dat", "maps/level1.map")
    with Scratch() as scratch:
        demo = scratch.path("walk.dem")
        with GameRun(game_dir, PROGRAM, args=["-warp", "1", "-record", demo], artifacts=artifacts) as run:
            level_screen(run)
            run.press("s")
            time.sleep(0.5)
            hold(run, ["Right"], 1.0)
            hold(run, ["Right", "s"], 0.4)
            hold(run, ["Right"], 0.8)
            recorded = run.wait_stable(10, "the snowman standing still", settle=0.5)
            run.screenshot("recorded-end")
            time.sleep(1.5)
            check(not run.screenshot().differs(recorded), "the still picture changed before Esc")
            run.press("Escape")
            status = run.wait_exit(15)
            check(status == 0, "recording: status %d; stderr:\n%s" % (status, run.stderr_text()))
            check(run.own_stderr_lines() == [], "recording said: %r" % run.own_stderr_lines())
            log = run.log()
            check(b"Playing one level...\n" in log and log.endswith(b"Cleaning up...\n"), "log.txt: %r" % log)
        ticks = demo_ticks(demo)
        check(ticks > 120, "the demo holds only %d ticks" % ticks)
        check(oct(os.stat(demo).st_mode & 0o777) == oct(0o666 & ~current_umask()), "the demo's mode")

        with GameRun(game_dir, PROGRAM, args=["-playdemo", demo], artifacts=artifacts) as run:
            run.wait_for(lambda: not run.screenshot().differs(recorded), ticks / 60 + 20,
                         "the picture the recording ended on")
            run.screenshot("played-end")
            status = run.wait_exit(15)
            check(status == 0, "playback: status %d; stderr:\n%s" % (status, run.stderr_text()))
            check(run.own_stderr_lines() == [], "playback said: %r" % run.own_stderr_lines())

        played_ticks, _, _ = timedemo(game_dir, demo)
        check(played_ticks == ticks, "-timedemo ran %d ticks of %d" % (played_ticks, ticks))


def current_umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def walk_and_close(run, seconds):
    """From the first title screen: S on the second title, S on the level
    screen, a walk, then the window's close button; the program's status,
    waited for up to seconds."""
    run.to_second_title()
    run.press("s")
    level_screen(run)
    run.press("s")
    time.sleep(0.5)
    hold(run, ["Right"], 1.5)
    close_window(run)
    return run.wait_exit(seconds)


def closed_demo_times(game_dir, demo, what):
    """The demo of walk_and_close times to its end in the Linux program."""
    ticks, _, _ = timedemo(game_dir, demo)
    check(ticks == demo_ticks(demo) and ticks >= 60, "%s ran %d ticks of %d" % (what, ticks, demo_ticks(demo)))


def demo_record_closed_window(game_dir, artifacts):
    """A game recorded from the title screens (-record alone): S on the
    second title, S on the level screen, a walk, then the window's close
    button. The demo is written, the program ends with status 0 and the
    demo times to the end."""
    require_game_data(game_dir, "data.dat", "maps/level1.map", "music/dolocron.xm")
    with Scratch() as scratch:
        demo = scratch.path("closed.dem")
        with GameRun(game_dir, PROGRAM, args=["-record", demo], artifacts=artifacts) as run:
            status = walk_and_close(run, 15)
            check(status == 0, "status %d after the close button; stderr:\n%s" % (status, run.stderr_text()))
            check(b"Running title screen...\n" in run.log(), "log.txt: %r" % run.log())
        check(os.path.exists(demo), "no demo written after the close button")
        check(os.listdir(scratch.folder) == ["closed.dem"], "left beside the demo: %r" % os.listdir(scratch.folder))
        closed_demo_times(game_dir, demo, "-timedemo")


def demo_record_battle(game_dir, artifacts):
    """Level 5 recorded to its end: the snowman jumps its way right into the
    battle, the cinema runs, the player pages through the outro with keys.
    The demo leaves the outro out (Esc in the battle's last tick), so it
    times to its end with no key pressed."""
    require_game_data(game_dir, "data.dat", "maps/level5.map")
    with Scratch() as scratch:
        demo = scratch.path("battle.dem")
        with GameRun(game_dir, PROGRAM, args=["-warp", "5", "-record", demo], artifacts=artifacts) as run:
            deadline = time.monotonic() + 150
            while run.game.poll() is None:
                check(time.monotonic() < deadline, "level 5 did not end in time")
                image = run.screenshot()
                if image.is_black(0, 190) and image.is_black(290, 480) and not image.is_black(190, 290):
                    run.press("s")  # the level screen, first or after a death
                    hold(run, ["Right", "s"], 6.0)
                else:
                    run.press("space")  # the next page of the outro; nothing in the battle
                    time.sleep(1.0)
            status = run.wait_exit(5)
            check(status == 0, "status %d; stderr:\n%s" % (status, run.stderr_text()))
        with open(demo) as f:
            runs = [line for line in f if line[:1].isdigit()]
        check(runs[-1].endswith("E\n"), "the last tick holds no Esc: %r" % runs[-1])
        ticks, _, _ = timedemo(game_dir, demo, artifacts)
        check(ticks == demo_ticks(demo), "-timedemo ran %d ticks of %d" % (ticks, demo_ticks(demo)))


def demo_map_level(game_dir, artifacts):
    """A level maker's run: -map FILE alone plays the map in level 1's place
    and, recorded, ends the program once the level is done (no title
    screens after it). The demo names the map and plays back on it."""
    flat = os.path.abspath(os.path.join(game_dir, "..", "test-levels", "flat.map"))
    require_game_data(game_dir, "data.dat", flat)
    with Scratch() as scratch:
        demo = scratch.path("flat.dem")
        with GameRun(game_dir, PROGRAM, args=["-map", flat, "-record", demo], artifacts=artifacts) as run:
            level_screen(run)
            run.press("s")
            run.xdotool("keydown", "Right")
            try:
                status = run.wait_exit(20)
            finally:
                if run.game.poll() is None:
                    run.xdotool("keyup", "Right")
            check(status == 0, "status %d; stderr:\n%s" % (status, run.stderr_text()))
        with open(demo) as f:
            check("\nmap 1 %s\nattempt 1\n" % flat in f.read(), "the demo does not name the map")
        ticks, _, _ = timedemo(game_dir, demo, artifacts)
        check(ticks == demo_ticks(demo), "-timedemo ran %d ticks of %d" % (ticks, demo_ticks(demo)))


def demo_timedemo_levels(game_dir, artifacts):
    """Every demo of the regression set (kept in assets/demos: each level's
    proof, the whole game, a game with assists, a level played with the
    records, the timer and the ghost on, and timed so, level 1's proof as
    its ghost) times to its end with its state hashes: one line, ticks as
    the demo holds them, a frame presented for each tick."""
    names = ["level%d.dem" % level for level in range(1, 6)] + ["game.dem", "assists.dem", "ghost-timer.dem"]
    for name in names:
        demo = os.path.join(os.path.abspath(game_dir), "demos", name)
        require_game_data(game_dir, demo)
        prepare, after = played_as_recorded(game_dir) if name == "ghost-timer.dem" else (None, None)
        ticks, frames, seconds = timedemo(game_dir, demo, artifacts, prepare=prepare, after=after)
        check(ticks == demo_ticks(demo), "%s: %d ticks of %d" % (name, ticks, demo_ticks(demo)))
        check(frames >= ticks and seconds > 0, "%s: %d frames in %s s" % (name, frames, seconds))
        print("%s: %d ticks, %d frames, %.2f s" % (name, ticks, frames, seconds))


def demo_timedemo_packs(game_dir, artifacts):
    """Every proof of a pack that ships with the game (demos/<pack>/ of the
    runnable folder) times to its end with its pack in play, -levels
    levels/<pack>: one line, ticks as the demo holds them, a frame presented
    for each tick."""
    game_dir = os.path.abspath(game_dir)
    demos = os.path.join(game_dir, "demos")
    packs = sorted(name for name in os.listdir(demos) if os.path.isdir(os.path.join(demos, name)))
    check(packs, "no pack's proofs in %s" % demos)

    def with_levels(folder):
        os.symlink(os.path.join(game_dir, "levels"), os.path.join(folder, "levels"))
    for pack in packs:
        require_game_data(game_dir, os.path.join("levels", pack, "levels.txt"))
        names = sorted(os.listdir(os.path.join(demos, pack)))
        check(names, "the pack %s has no proofs" % pack)
        for name in names:
            demo = os.path.join(demos, pack, name)
            ticks, frames, seconds = timedemo(game_dir, demo, artifacts, args=["-levels", "levels/" + pack],
                                              prepare=with_levels)
            check(ticks == demo_ticks(demo), "%s/%s: %d ticks of %d" % (pack, name, ticks, demo_ticks(demo)))
            check(frames >= ticks and seconds > 0, "%s/%s: %d frames in %s s" % (pack, name, frames, seconds))
            print("%s/%s: %d ticks, %d frames, %.2f s" % (pack, name, ticks, frames, seconds))


def levels_line(path):
    """The (hash, name) of a demo's 'levels' line."""
    with open(path) as f:
        found = [line.rstrip("\n").split(" ", 2)[1:] for line in f if line.startswith("levels ")]
    check(len(found) == 1, "%s has no single 'levels' line" % path)
    return found[0]


def demo_changed_levels(game_dir, artifacts):
    """A demo recorded now names the game's logic and levels. With one foe of
    the game's own table moved, it is refused at once: one line naming the
    levels it was recorded on and these, status 1, no log written."""
    with Scratch() as scratch:
        demo = scratch.path("short.dem")
        with GameRun(game_dir, PROGRAM, args=["-warp", "2", "-record", demo], artifacts=artifacts) as run:
            level_screen(run)
            run.press("s")
            hold(run, ["Right"], 1.0)
            run.press("Escape")
            status = run.wait_exit(15)
            check(status == 0, "status %d; stderr:\n%s" % (status, run.stderr_text()))
        with open(demo) as f:
            text = f.read()
        check(re.search(r"\nsnowdemo 2\nlogic \d+\nlevels [0-9a-f]{8} Tilko's Revenge\nseed ", text),
              "the demo does not name its logic and levels:\n%s" % text[:400])
        recorded, name = levels_line(demo)
        with open(os.path.join(game_dir, "maps", "levels.txt")) as f:
            table = f.read()
        check("foe 12 left\n" in table, "level 2 has no foe at column 12 to move")
        prepare = own_levels(table.replace("foe 12 left\n", "foe 13 left\n", 1))
        prepare.game_dir = game_dir
        files = refused(game_dir, ["-playdemo", demo], "%s: recorded on levels '%s' %s, these are '%s' "
                        % (demo, name, recorded, name), prepare=prepare, data_files=("data.dat", "music"))
        check("log.txt" not in files, "a refused demo wrote log.txt")


def demo_level_pack(game_dir, artifacts):
    """-record with -levels: the demo names the pack and plays back with
    -levels to its end; without -levels it is refused naming the pack."""
    with Scratch() as scratch:
        demo = scratch.path("pack.dem")
        with GameRun(game_dir, PROGRAM, prepare=pack(TABLE), args=["-levels", "pack", "-warp", "2", "-record", demo],
                     artifacts=artifacts) as run:
            status = finish_holding_right(run)
            check(status == 0, "status %d; stderr:\n%s" % (status, run.stderr_text()))
        recorded, name = levels_line(demo)
        check(name == "Quick", "the demo names the levels %r, not the pack" % name)
        ticks, _, _ = timedemo(game_dir, demo, artifacts, args=["-levels", "pack"], prepare=pack(TABLE))
        check(ticks == demo_ticks(demo), "-timedemo -levels ran %d ticks of %d" % (ticks, demo_ticks(demo)))
        refused(game_dir, ["-playdemo", demo], "%s: recorded on levels 'Quick' %s, these are 'Tilko's Revenge' "
                % (demo, recorded))


def refused(game_dir, args, expected, artifacts=None, display=False, prepare=None,
            data_files=("data.dat", "maps", "music")):
    """Runs the program with args; it must end with status 1 and one line on
    stderr that contains expected. Returns the run folder's file names."""
    with GameRun(game_dir, PROGRAM, args=args, display=display, artifacts=artifacts, prepare=prepare,
                 data_files=data_files) as run:
        status = run.wait_exit(60)
        lines = run.own_stderr_lines()
        check(status == 1, "%r: status %d, expected 1; stderr: %r" % (args, status, lines))
        check(len(lines) == 1 and expected in lines[0], "%r: stderr %r, expected one line with %r"
              % (args, lines, expected))
        return sorted(os.listdir(run.folder))


def demo_refuse_replace(game_dir, artifacts):
    """-record never replaces a file: one line, status 1, the file as it was
    and no log.txt written. -record-over replaces it."""
    with Scratch() as scratch:
        mine = scratch.path("mine.dem")
        with open(mine, "w") as f:
            f.write("the player's own notes\n")
        files = refused(game_dir, ["-warp", "1", "-record", mine],
                        "-record: '%s' exists; not replaced (use -record-over to replace it)" % mine)
        check("log.txt" not in files, "a refused command line wrote log.txt")
        with open(mine) as f:
            check(f.read() == "the player's own notes\n", "the existing file changed")
        refused(game_dir, ["-record", scratch.path("no-folder/x.dem")], "cannot be written there")

        with GameRun(game_dir, PROGRAM, args=["-warp", "1", "-record-over", mine], artifacts=artifacts) as run:
            level_screen(run)
            run.press("s")
            time.sleep(1.0)
            run.press("Escape")
            status = run.wait_exit(15)
            check(status == 0, "-record-over: status %d; stderr:\n%s" % (status, run.stderr_text()))
        with open(mine) as f:
            check(f.read().count("\nsnowdemo 2\n") == 1, "-record-over did not write a demo")


def demo_bad_inputs(game_dir, artifacts):
    """Bad options, bad level numbers, bad maps and garbage, truncated or
    foreign demos: one line naming the option or the file and line, status
    1, nothing started. A demo whose hash does not match stops there.
    --help and --version answer on stdout with status 0."""
    level1 = os.path.join(os.path.abspath(game_dir), "demos", "level1.dem")
    require_game_data(game_dir, level1)
    with open(level1) as f:
        lines = f.read().splitlines(True)
    with Scratch() as scratch:
        def demo_file(name, content):
            path = scratch.path(name)
            with open(path, "wb") as f:
                f.write(content if isinstance(content, bytes) else content.encode())
            return path

        garbage = demo_file("garbage.dem", bytes(range(256)) * 4)
        truncated = demo_file("truncated.dem", "".join(lines[:len(lines) // 2]))
        cut_line = demo_file("cut.dem", "".join(lines)[:-len(lines[-1]) - 30])  # into the last hash
        bad_map = demo_file("bad.map", b"\x05\x00\x00")
        cases = [
            (["-warp", "9"], "-warp: '9' is not a level number (1 to 5)"),
            (["-warp", "two"], "-warp: 'two' is not a level number"),
            (["-warp"], "-warp needs a level number"),
            (["-fullscreen"], "unknown option '-fullscreen'"),
            (["-playdemo", level1, "-warp", "2"], "-playdemo goes with no other option"),
            (["-map", bad_map], bad_map),
            (["-playdemo", scratch.path("missing.dem")], scratch.path("missing.dem") + ": cannot be opened"),
            (["-playdemo", garbage], garbage + ":1: not a demo of this game"),
            (["-timedemo", truncated], truncated + ":%d: cut short: no 'end' line" % (len(lines) // 2)),
            (["-timedemo", cut_line], cut_line + ":%d: not 'hash <tick> <five hashes>'" % (len(lines) - 1)),
        ]
        for args, expected in cases:
            refused(game_dir, args, expected)

        # A demo that went astray: a hash of tick 120 that the game does not pass through.
        astray = demo_file("astray.dem", "".join(re.sub(r"^hash 120 \w{8}", "hash 120 00000000", line)
                                                 for line in lines))
        refused(game_dir, ["-timedemo", astray],
                astray + ": attempt 1 (level 1), tick 120: the game differs from the demo in player",
                artifacts=artifacts, display=True)

        # A demo whose level has no map here: one that names its levels is
        # refused before it starts (they are not these); an older one, which
        # names none, fails at the level: the map's lines, then the demo's.
        def maps_without_level1(folder):
            os.mkdir(os.path.join(folder, "maps"))
            for level in range(2, 6):
                name = "level%d.map" % level
                os.symlink(os.path.join(os.path.abspath(game_dir), "maps", name), os.path.join(folder, "maps", name))
        refused(game_dir, ["-timedemo", level1], level1 + ": recorded on levels 'Tilko's Revenge' ",
                prepare=maps_without_level1, data_files=("data.dat", "music"))
        older = demo_file("older.dem", "".join(line for line in lines if not line.startswith(("logic ", "levels ")))
                          .replace("\nsnowdemo 2\n", "\nsnowdemo 1\n"))
        with GameRun(game_dir, PROGRAM, args=["-timedemo", older], data_files=("data.dat", "music"),
                     prepare=maps_without_level1, artifacts=artifacts) as run:
            status = run.wait_exit(60)
            lines = run.own_stderr_lines()
            check(status == 1, "a demo with no map: status %d, expected 1; stderr: %r" % (status, lines))
            check(lines and lines[-1].endswith(older + ": no map for level 1"), "a demo with no map: stderr %r" % lines)

    # --help and --version answer on stdout, start nothing and end with status 0.
    answers = [
        (["--help"], r"Usage: %s \[OPTION\]\.\.\.\n(  -[-a-z]+ .*\n){10}$" % PROGRAM),
        (["--version"], r"snowgame \d+\.\d+\.\d+\n$"),
    ]
    for args, pattern in answers:
        with GameRun(game_dir, PROGRAM, args=args, display=False) as run:
            status = run.wait_exit(30)
            out = run.stdout_text()
            check(status == 0 and re.match(pattern, out), "%r: status %d, stdout %r" % (args, status, out))
            check(run.own_stderr_lines() == [] and not os.path.exists(run.path("log.txt")),
                  "%r: wrote to stderr or a log" % args)


CASES = {
    "demo_record_and_play": demo_record_and_play,
    "demo_record_closed_window": demo_record_closed_window,
    "demo_record_battle": demo_record_battle,
    "demo_map_level": demo_map_level,
    "demo_timedemo_levels": demo_timedemo_levels,
    "demo_timedemo_packs": demo_timedemo_packs,
    "demo_refuse_replace": demo_refuse_replace,
    "demo_bad_inputs": demo_bad_inputs,
    "demo_changed_levels": demo_changed_levels,
    "demo_level_pack": demo_level_pack,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
