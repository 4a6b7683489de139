"""Ending cleanly whatever happens: signals at every moment of a run, the
X server killed under the game, a killed game's log, and writes that fail
(a full disk, a read-only folder, a folder in the way) for every writer.

    robust_ending.py --game-dir build/game [--artifacts DIR] CASE

The signal cases start the real program 20 times per signal under one
Xvfb of their own, each time in the same run folder, and send the signal
at a random point of the moment the case is named after. Every start must
end within a second of its signal with status 0 and, for the game, a log
that holds the whole start-up and ends with its shutdown lines.
"""

import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import check, end_process, main, require_tools, start_xvfb  # noqa: E402

GAME = "snowgame_windowed"
EDITOR = "snow_editor"
STARTS = 20  # starts per signal of each case
END_WITHIN = 1.0  # seconds from the signal to the program's end
LOST_WITHIN = 2.0  # seconds from the X server's death to the program's end
SCREEN = (800, 600)  # the editor's window is 640x556

START_UP = ["## Vintrafest 2006 - Entry by Quillan Draxby", "# This is the PC version!", "Init RNG...",
            "Opening Allegro...", "Installing Sound...", "Music (MikMod) init...", "Setting up screen...",
            "Loading data..."]
SILENT = "No sound device found: playing silently"
TITLE_LINES = {"Displaying first title screen...", "Displaying second title screen..."}
LOST_LINE = "Lost the display (the X server went away): ending at once"
SIGNAL_NAMES = {signal.SIGTERM: "SIGTERM", signal.SIGINT: "SIGINT", signal.SIGHUP: "SIGHUP"}


# ---- the display and the run folder ----

class Xvfb:
    """One X server for a whole case; ended by its PID."""

    def __init__(self):
        require_tools("Xvfb", "xdotool")
        self.process, self.display = start_xvfb(SCREEN)

    def press(self, key, hold=0.15):
        """A key held long enough for a screen that polls it; the pointer
        over the window gives it the focus (there is no window manager)."""
        env = dict(os.environ, DISPLAY=self.display)
        for args in (["mousemove", "320", "240"], ["keydown", key]):
            subprocess.run(["xdotool"] + args, env=env, check=True, timeout=10,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(hold)
        subprocess.run(["xdotool", "keyup", key], env=env, check=True, timeout=10,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        end_process(self.process)


class Folder:
    """A run folder with both programs copied in (the library looks for
    allegro.cfg beside the program) and the game's data linked."""

    def __init__(self, game_dir, artifacts):
        self.game_dir = os.path.abspath(game_dir)
        self.artifacts = artifacts
        self.path = tempfile.mkdtemp(prefix="snow-ending-")
        for name in (GAME, EDITOR):
            check(os.path.exists(os.path.join(self.game_dir, name)), "not built: %s" % name)
            shutil.copy2(os.path.join(self.game_dir, name), self.path)
        for name in ("data.dat", "maps", "music"):
            os.symlink(os.path.join(self.game_dir, name), os.path.join(self.path, name))

    def file(self, name):
        return os.path.join(self.path, name)

    def read(self, name):
        with open(self.file(name), "rb") as f:
            return f.read()

    def keep(self, name, as_name):
        """Keeps a file of a failed start among the artifacts."""
        if self.artifacts and os.path.exists(self.file(name)):
            os.makedirs(self.artifacts, exist_ok=True)
            shutil.copy2(self.file(name), os.path.join(self.artifacts, as_name))

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)


class Program:
    """One start of a program in the folder, on the display; its stderr
    kept in a file. Ended by its PID whatever happens."""

    def __init__(self, folder, display, program, args=(), env=None):
        self.folder = folder
        for name in ("log.txt", "stderr.txt"):
            if os.path.exists(folder.file(name)):
                os.remove(folder.file(name))
        env = dict(os.environ, DISPLAY=display, HOME=folder.path, **(env or {}))
        env.pop("ALLEGRO", None)
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        self.stderr = open(folder.file("stderr.txt"), "wb")
        self.process = subprocess.Popen(["./" + program] + list(args), cwd=folder.path, env=env,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)

    def log(self):
        try:
            return self.folder.read("log.txt").decode(errors="replace")
        except FileNotFoundError:
            return ""

    def stderr_text(self):
        self.stderr.flush()
        return self.folder.read("stderr.txt").decode(errors="replace")

    def wait_log(self, line, timeout=15):
        """Until the log holds line (the log is written line by line)."""
        deadline = time.monotonic() + timeout
        while line + "\n" not in self.log():
            check(self.process.poll() is None, "the program ended (status %s) before logging %r; stderr:\n%s"
                  % (self.process.returncode, line, self.stderr_text()))
            check(time.monotonic() < deadline, "no %r in the log after %s s" % (line, timeout))
            time.sleep(0.01)

    def end_after(self, number, within):
        """Sends the signal and waits for the end: (status, seconds taken),
        or a failure when it does not end in time (then killed)."""
        sent = time.monotonic()
        self.process.send_signal(number)
        try:
            status = self.process.wait(within)
        except subprocess.TimeoutExpired:
            raise AssertionError("still running %.1f s after %s (hung)" % (within, SIGNAL_NAMES.get(number, number)))
        return status, time.monotonic() - sent

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(5)
        self.stderr.close()


def own_stderr(text):
    """stderr without ALSA's own lines."""
    return [line for line in text.splitlines() if not line.startswith("ALSA lib ")]


def check_log_complete(log, last_lines, started_with):
    """The whole start-up, the line that started the screens, only title
    lines after it, then last_lines; every line ends in a line feed."""
    check(log.endswith("\n"), "the log does not end with a line feed: %r" % log[-80:])
    lines = [line for line in log[:-1].split("\n") if line != SILENT]
    check(lines[:len(START_UP) + 1] == START_UP + [started_with], "the log's start-up is not whole:\n%s" % log)
    middle = lines[len(START_UP) + 1:len(lines) - len(last_lines)]
    check(all(line in TITLE_LINES for line in middle), "unexpected lines in the log:\n%s" % log)
    check(lines[len(lines) - len(last_lines):] == last_lines, "the log does not end with %r:\n%s" % (last_lines, log))


# ---- the moments a signal comes at ----
# Each gets the program to its moment and returns when the signal is due.

def at_start_up(run, x):
    run.wait_log("Init RNG...")
    time.sleep(random.uniform(0, 0.25))


def at_title(run, x):
    run.wait_log("Displaying first title screen...")
    time.sleep(random.uniform(0, 0.4))


def at_story(run, x):
    run.wait_log("Displaying first title screen...")
    time.sleep(0.2)
    x.press("space")
    time.sleep(random.uniform(0.1, 0.8))  # typing a line, or waiting for a key


def _into_level(run, x):
    run.wait_log("Playing one level...")
    time.sleep(0.2)
    x.press("s")  # the level screen's key, then a jump


def in_level(run, x):
    _into_level(run, x)
    time.sleep(random.uniform(0.05, 0.6))


def at_pause(run, x):
    _into_level(run, x)
    x.press("p")
    time.sleep(random.uniform(0.05, 0.4))


def in_editor(run, x):
    time.sleep(random.uniform(0.3, 1.0))


def editor_test_playing(run, x):
    time.sleep(0.5)
    x.press("F5")
    run.wait_log("Playing one level...")  # the game's log, in the same folder
    time.sleep(random.uniform(0.1, 0.6))


def editor_solving(run, x):
    time.sleep(0.5)
    x.press("F6")
    time.sleep(random.uniform(0.1, 1.0))


LEVEL_TEXT = "; a level for the signal cases\n" + "\n".join(
    ["." * 40] * 6 + ["#" * 40] * 2) + "\n"

# moment: (program, arguments, how it gets there, signals)
ALL = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)
MOMENTS = {
    "start_up": (GAME, [], at_start_up, ALL),
    "title": (GAME, [], at_title, ALL),
    "story": (GAME, [], at_story, (signal.SIGTERM, signal.SIGHUP)),
    "level": (GAME, ["-warp", "1"], in_level, ALL),
    "pause": (GAME, ["-warp", "1"], at_pause, (signal.SIGTERM, signal.SIGINT)),
    "record": (GAME, ["-record-over", "demo.dem", "-warp", "1"], in_level, (signal.SIGTERM, signal.SIGHUP)),
    "editor": (EDITOR, ["level1.txt"], in_editor, ALL),
    "editor_play": (EDITOR, ["level1.txt"], editor_test_playing, (signal.SIGTERM,)),
    "editor_solve": (EDITOR, ["level1.txt"], editor_solving, (signal.SIGTERM,)),
}


def check_start(moment, folder, run, number, status):
    name = SIGNAL_NAMES[number]
    check(status == 0, "exit status %s, not 0; stderr:\n%s" % (status, run.stderr_text()))
    if MOMENTS[moment][0] == EDITOR:
        lines = own_stderr(run.stderr_text())
        check(lines == ["snow_editor: ended by %s" % name], "the editor's stderr: %r" % lines)
        if moment == "editor_play":  # the game it played ended as on Esc too
            check_log_complete(run.log(), ["Ending on %s..." % name, "Cleaning up..."], "Playing one level...")
        return
    started_with = "Playing one level..." if "-warp" in MOMENTS[moment][1] else "Running title screen..."
    check_log_complete(run.log(), ["Ending on %s..." % name, "Cleaning up..."], started_with)
    check(own_stderr(run.stderr_text()) == [], "stderr: %r" % run.stderr_text())
    if moment == "record":
        demo = folder.read("demo.dem").decode()
        check(demo.startswith("; A game of snowgame") and demo.split("\n")[-2].startswith("end "),
              "the demo written is not whole:\n%s" % demo[-200:])


def signal_case(moment):
    def run_case(game_dir, artifacts):
        program, args, get_there, numbers = MOMENTS[moment]
        x, folder = Xvfb(), Folder(game_dir, artifacts)
        took = []
        try:
            with open(folder.file("level1.txt"), "w") as f:
                f.write(LEVEL_TEXT)
            for number in numbers:
                for start in range(STARTS):
                    if os.path.exists(folder.file("demo.dem")):
                        os.remove(folder.file("demo.dem"))
                    run = Program(folder, x.display, program, args)
                    try:
                        get_there(run, x)
                        status, seconds = run.end_after(number, END_WITHIN)
                        check_start(moment, folder, run, number, status)
                        took.append(seconds)
                    except Exception as failure:
                        folder.keep("log.txt", "log-%s-%d.txt" % (SIGNAL_NAMES[number], start))
                        folder.keep("stderr.txt", "stderr-%s-%d.txt" % (SIGNAL_NAMES[number], start))
                        check(False, "%s at %s, start %d: %s" % (SIGNAL_NAMES[number], moment, start + 1, failure))
                    finally:
                        run.close()
        finally:
            folder.close()
            x.close()
        print("%d starts, ended %.2f s after the signal at most (median %.2f s)"
              % (len(took), max(took), sorted(took)[len(took) // 2]))
    return run_case


# ---- the X server killed, a killed game's log ----

def x_killed(game_dir, artifacts):
    """The X server killed under the game, at the title screen and in a
    level: one line on stderr and in the log, status 1, within two seconds."""
    for args, line in (([], "Displaying first title screen..."), (["-warp", "1"], "Playing one level...")):
        for how in (signal.SIGTERM, signal.SIGKILL):
            x, folder = Xvfb(), Folder(game_dir, artifacts)
            run = Program(folder, x.display, GAME, args)
            try:
                run.wait_log(line)
                if args:
                    x.press("s")
                time.sleep(0.3)
                x.process.send_signal(how)
                try:
                    status = run.process.wait(LOST_WITHIN)
                except subprocess.TimeoutExpired:
                    check(False, "the game still runs %s s after its X server was killed" % LOST_WITHIN)
                check(status == 1, "exit status %s after the display was lost" % status)
                check(own_stderr(run.stderr_text()) == [LOST_LINE], "stderr: %r" % run.stderr_text())
                log = run.log()
                check(log.endswith(line + "\n" + LOST_LINE + "\n"), "the log's end:\n%s" % log)
            finally:
                run.close()
                folder.close()
                x.close()


def killed_log(game_dir, artifacts):
    """A game killed outright (SIGKILL) in a level leaves every line of its
    log written up to the kill."""
    x, folder = Xvfb(), Folder(game_dir, artifacts)
    run = Program(folder, x.display, GAME, ["-warp", "1"])
    try:
        run.wait_log("Playing one level...")
        x.press("s")
        time.sleep(0.5)
        run.process.kill()
        run.process.wait(5)
        lines = run.log().splitlines()
        check([line for line in lines if line != SILENT] == START_UP + ["Playing one level..."],
              "the killed game's log:\n%s" % run.log())
    finally:
        run.close()
        folder.close()
        x.close()


# ---- a game held in a call that a signal does not break off ----

HELD = "hang_shim: holding the open"
SECOND_WITHIN = 0.5  # seconds from a second signal to the end


def held_game(game_dir, artifacts):
    """The game held for good in its open of the level's module (the
    preloaded hang_shim.c, SNOW_HANG_SHIM: a wait that every signal's
    handler returns to, as on a hung network file system). SIGTERM still
    ends it within a second, status 0, the log ending with its shutdown
    lines; so does SIGINT followed by SIGTERM, at once after the second."""
    shim = os.environ.get("SNOW_HANG_SHIM", "")
    check(os.path.exists(shim), "no SNOW_HANG_SHIM")
    x, folder = Xvfb(), Folder(game_dir, artifacts)
    try:
        for numbers in ((signal.SIGTERM,), (signal.SIGINT, signal.SIGTERM)):
            env = {"LD_PRELOAD": shim, "SNOW_HANG_OPEN": "music/breeze.xm"}
            run = Program(folder, x.display, GAME, ["-warp", "1"], env)
            try:
                run.wait_log("Playing one level...")
                x.press("s")
                deadline = time.monotonic() + 15
                while HELD not in run.stderr_text():
                    check(run.process.poll() is None and time.monotonic() < deadline,
                          "the game was not held (status %s)" % run.process.returncode)
                    time.sleep(0.02)
                time.sleep(0.3)
                check(run.process.poll() is None, "the held game ended by itself")
                if len(numbers) > 1:
                    run.process.send_signal(numbers[0])
                    time.sleep(0.1)
                status, _ = run.end_after(numbers[-1], SECOND_WITHIN if len(numbers) > 1 else END_WITHIN)
                check(status == 0, "exit status %s, not 0; stderr:\n%s" % (status, run.stderr_text()))
                name = SIGNAL_NAMES[numbers[0]]
                check_log_complete(run.log(), ["Ending on %s..." % name, "Cleaning up..."], "Playing one level...")
                rest = [line for line in own_stderr(run.stderr_text()) if line != HELD]
                check(rest == [], "stderr: %r" % rest)
            finally:
                run.close()
    finally:
        folder.close()
        x.close()


# ---- without a sound device ----

def silent_sound(game_dir, artifacts):
    """Without a sound device the game plays silently: one line in the log
    right after "Installing Sound...", and none of ALSA's lines from its
    search on stderr. With a device (ALSA's file plugin) there is no such
    line. Each run ends at its first title screen, by SIGTERM."""
    x, folder = Xvfb(), Folder(game_dir, artifacts)
    try:
        with open(folder.file("none.conf"), "w") as f:
            f.write("pcm.!default { type hw; card 99 }\nctl.!default { type hw; card 99 }\n")
        with open(folder.file("file.conf"), "w") as f:
            f.write('pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n'
                    % folder.file("audio.raw"))
        for conf, silent in (("none.conf", True), ("file.conf", False)):
            env = {"ALSA_CONFIG_PATH": "/usr/share/alsa/alsa.conf:" + folder.file(conf)}
            run = Program(folder, x.display, GAME, [], env)
            try:
                run.wait_log("Displaying first title screen...")
                status, _ = run.end_after(signal.SIGTERM, END_WITHIN)
                check(status == 0, "exit status %s" % status)
                lines = run.log().split("\n")
                at = lines.index("Installing Sound...")
                check((lines[at + 1] == SILENT) == silent and lines.count(SILENT) == (1 if silent else 0),
                      "%s: the log:\n%s" % (conf, run.log()))
                # With the file plugin ALSA still finds no mixer and says so:
                # the lines of a search that found a device are all shown.
                quiet = run.stderr_text() == "" if silent else own_stderr(run.stderr_text()) == []
                check(quiet, "%s: stderr:\n%s" % (conf, run.stderr_text()))
            finally:
                run.close()
    finally:
        folder.close()
        x.close()


# ---- writes that fail ----

class Place:
    """A folder to write into that can be made full or read-only: a small
    tmpfs of its own where the machine lets the test mount one, else a plain
    folder, with a preloaded shim (SNOW_FULL_DISK_SHIM) that makes every file
    the writers open for writing /dev/full, and chmod for read-only."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="snow-place-")
        self.mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k,mode=0777", "tmpfs", self.path],
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        self.env = {}

    def fill(self):
        """No space left: the rest of the tmpfs taken by a filler file, or
        the shim preloaded."""
        if self.mounted:
            with open(os.path.join(self.path, "filler"), "wb", buffering=0) as f:
                try:
                    while True:
                        f.write(b"\0" * 4096)
                except OSError:
                    pass
        else:
            shim = os.environ.get("SNOW_FULL_DISK_SHIM", "")
            check(os.path.exists(shim), "cannot mount a tmpfs here and no SNOW_FULL_DISK_SHIM")
            self.env = {"LD_PRELOAD": shim}

    def read_only(self):
        if self.mounted:
            subprocess.run(["mount", "-o", "remount,ro", self.path], check=True)
        else:
            check(os.geteuid() != 0, "as root a folder cannot be made read-only without a mount")
            os.chmod(self.path, 0o555)

    def close(self):
        if self.mounted:
            subprocess.run(["umount", self.path], check=False)
        else:
            os.chmod(self.path, 0o755)
        shutil.rmtree(self.path, ignore_errors=True)


def _listing(folder):
    return sorted(name for name in os.listdir(folder) if name != "filler")


def _check_kept(place, name, before, stderr, reason):
    """The earlier file byte for byte, no temporary file left, and the
    one line that says why."""
    path = os.path.join(place.path, name)
    if before is None:
        check(os.path.isdir(path), "the folder in the way went")
    else:
        with open(path, "rb") as f:
            check(f.read() == before, "%s changed after a failed write" % name)
    check(_listing(place.path) == [name], "left in the folder: %r" % _listing(place.path))
    expected = "couldn't write '%s' (%s)" % (path, reason)
    check(expected in stderr, "no %r on stderr:\n%s" % (expected, stderr))


FAILURES = {  # how the write fails: what Place does, and strerror's words
    "full": (Place.fill, "No space left on device"),
    "read_only": (Place.read_only, None),  # read-only file system, or permission denied
    "folder": (None, "Is a directory"),
}


def _prepare(place, name, how):
    """The earlier file (or a folder in its place) and the failure set up;
    the earlier bytes, None for a folder."""
    path = os.path.join(place.path, name)
    if how == "folder":
        os.makedirs(os.path.join(path, "inside"))
        return None
    before = b"; the earlier file, to be kept whole\n" + bytes(range(256)) * 4
    with open(path, "wb") as f:
        f.write(before)
    FAILURES[how][0](place)
    return before


def _reason(place, how):
    if how != "read_only":
        return FAILURES[how][1]
    return "Read-only file system" if place.mounted else "Permission denied"


def demo_write_fails(game_dir, artifacts):
    """-record-over into a folder that is full, read-only, or where a
    folder stands under the demo's name: the game plays and ends, the
    earlier file stays whole, one line on stderr and in the log, status 1.
    (A read-only folder is refused at the start, as a folder that cannot
    take a file; that is checked by the demo tests.)"""
    for how in ("full", "folder"):
        place, x, folder = Place(), Xvfb(), Folder(game_dir, artifacts)
        try:
            before = _prepare(place, "old.dem", how)
            run = Program(folder, x.display, GAME,
                          ["-record-over", os.path.join(place.path, "old.dem"), "-warp", "1"], place.env)
            try:
                run.wait_log("Playing one level...")
                x.press("s")
                time.sleep(0.3)
                x.press("Escape")
                status = run.process.wait(10)
                stderr = run.stderr_text()
                check(status == 1, "exit status %s after a demo that could not be written" % status)
                _check_kept(place, "old.dem", before, stderr, _reason(place, how))
                log = run.log()
                line = "couldn't write '%s' (%s)" % (os.path.join(place.path, "old.dem"), _reason(place, how))
                check(line in log and log.endswith("Cleaning up...\n"), "the log:\n%s" % log)
            finally:
                run.close()
        finally:
            folder.close()
            x.close()
            place.close()


def level_compile_fails(game_dir, artifacts):
    """The level compiler writing over a map in a full or read-only folder,
    or where a folder stands: the earlier map stays whole, one line."""
    tool = os.path.join(os.path.dirname(os.path.abspath(game_dir)), "tools", "snow_level_compile")
    check(os.path.exists(tool), "not built: %s" % tool)
    work = tempfile.mkdtemp(prefix="snow-compile-")
    try:
        source = os.path.join(work, "level1.txt")
        with open(source, "w") as f:
            f.write(LEVEL_TEXT)
        for how in ("full", "read_only", "folder"):
            place = Place()
            try:
                before = _prepare(place, "level1.map", how)
                result = subprocess.run([tool, source, os.path.join(place.path, "level1.map")],
                                        env=dict(os.environ, **place.env), stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, timeout=30)
                check(result.returncode != 0, "the compiler said it wrote the map (%s)" % how)
                _check_kept(place, "level1.map", before, result.stderr.decode(), _reason(place, how))
            finally:
                place.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def editor_save_fails(game_dir, artifacts):
    """The editor saving (F2) a changed level into a full or read-only
    folder, or over a folder: the earlier text stays whole, one line on
    stderr, and the editor goes on (Esc then Q leaves it, status 0)."""
    for how in ("full", "read_only", "folder"):
        place, x, folder = Place(), Xvfb(), Folder(game_dir, artifacts)
        try:
            text = os.path.join(place.path, "level1.txt")
            if how == "folder":  # a folder where the map goes; the text saves
                with open(text, "w") as f:
                    f.write(LEVEL_TEXT)
                before, name = _prepare(place, "level1.map", how), "level1.map"
            else:
                with open(text, "w") as f:
                    f.write(LEVEL_TEXT)
                with open(text, "rb") as f:
                    before, name = f.read(), "level1.txt"
                FAILURES[how][0](place)
            run = Program(folder, x.display, EDITOR, [text], place.env)
            try:
                time.sleep(0.8)
                x.press("KP_Add")  # a column more: a change to save
                x.press("F2")
                time.sleep(0.5)
                x.press("Escape")
                x.press("q")
                status = run.process.wait(10)
                check(status == 0, "the editor's exit status %s" % status)
                stderr = run.stderr_text()
                if how == "folder":
                    check(_listing(place.path) == ["level1.map", "level1.txt"], "left: %r" % _listing(place.path))
                    check(os.path.isdir(os.path.join(place.path, "level1.map")), "the folder in the way went")
                    check("'%s' is not a level map; not overwritten" % os.path.join(place.path, "level1.map")
                          in stderr, "stderr:\n%s" % stderr)
                else:
                    with open(text, "rb") as f:
                        check(f.read() == before, "the level text changed after a failed save")
                    check(_listing(place.path) == ["level1.txt"], "left: %r" % _listing(place.path))
                    line = "couldn't write '%s' (%s); the earlier file is kept whole" % (text, _reason(place, how))
                    check(line in stderr, "no %r on stderr:\n%s" % (line, stderr))
            finally:
                run.close()
        finally:
            folder.close()
            x.close()
            place.close()


CASES = {"ending_signal_" + moment: signal_case(moment) for moment in MOMENTS}
CASES.update({
    "ending_x_killed": x_killed,
    "ending_killed_log": killed_log,
    "ending_silent_sound": silent_sound,
    "ending_held_game": held_game,
    "ending_demo_write_fails": demo_write_fails,
    "ending_level_compile_fails": level_compile_fails,
    "ending_editor_save_fails": editor_save_fails,
})

if __name__ == "__main__":
    sys.exit(main(CASES))
