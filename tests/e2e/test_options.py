"""Pause, settings, the window and a gamepad, as a player meets them.

pause_by_p, pause_by_focus: in level 1, with the cursor key held, P (or the
window losing the input focus) holds the picture and silences the music
(recorded through ALSA's file plugin); P goes on and both move again.
remapped_key: allegro.cfg remaps jump and back; the new keys work, the old
ones no longer do, and a bad value gets one warning line on stderr and in
the log.
scale_3: `scale = 3` gives a 960x720 window titled with the game's title,
of class "snowgame" and carrying the game's icon, showing the same picture
as at the default scale, each pixel three times as large; the full-screen
program fills a 960x720 screen with it.
settings_refused: allegro.cfg as a FIFO, a folder or a file of 28 MB is
refused in one line, the game started with the defaults, the file kept.
settings_replaced: keys clashing by hand and Esc's X name for walk right
are warned about by name; the options screen's save replaces them by the
keys in use, says so in the log, and the next start has no warning.
spoilt_settings: an allegro.cfg holding a run of bytes that the library's
UTF-8 reader loops on for ever (0xFF and seven continuation bytes, found by
the settings fuzzer) still starts the game at the scale it asks for; the
spoilt name gets its one warning line.
gamepad: a stand-in pad (tests/e2e/gamepad_shim.c, loaded with LD_PRELOAD,
fed through the file named by SNOW_TEST_GAMEPAD) goes from the titles into
level 1 and walks and jumps through its first seconds.
options_keyboard, options_pad: the options screen from the second title
screen, with the keyboard alone and with the stand-in pad alone: a key or
button bound by pressing it, a clash swapped, a rebinding cancelled, the
music and effects volumes heard changing in the ALSA recording, allegro.cfg
written with the player's comment and unknown name kept, and the new keys
or buttons at work at the next start.
options_save_fails: a save on a full disk is refused on the screen and in
the log, allegro.cfg kept whole.
options_lines_keyboard, options_lines_pad: every line below the volumes
(scale, full screen, game speed, endless lives, no shake, timer, records,
ghost, reset to defaults) changed with the keyboard alone, or the stand-in
pad alone, in three visits of the screen, each checked in allegro.cfg after
leaving (steps of 10, the ends of each range kept); the screen at the next
start shows what was saved, and reset to defaults writes the defaults. With
the pad alone, a wait for a pad button counts down and ends by itself.
options_display_keys: Alt+Enter and F11 on the options screen switch the
display and pick no line (not "Reset to defaults", not "Leave"); the full
screen line follows the display and is saved on leaving; F11 on the second
title screen then switches for this run only, allegro.cfg left alone.
"""

import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main  # noqa: E402
from test_flow import FLOW_LOG, level_screen_shown, loudness  # noqa: E402
from test_startup import NORMAL_RUN, require_game_data  # noqa: E402
from test_demos import WINDOW_TITLE  # noqa: E402
from test_display import FULL_LINE, WINDOW_MODE_LINE, crop, log_lines, press_alt_enter  # noqa: E402

WHITE = (255, 255, 255)


def loudness_report(heard, artifacts):
    """The loudness of each named stretch of the recording on one line, kept
    among the artifacts; fails when a stretch has too little sound recorded."""
    report = ", ".join("%s %s" % (k, "n/a" if v is None else "%.4f" % v) for k, v in heard.items())
    if artifacts:
        with open(os.path.join(artifacts, "loudness.txt"), "w") as f:
            f.write(report + "\n")
    check(all(v is not None for v in heard.values()), "too little sound recorded (%s)" % report)
    return report


def settings_file(text):
    """A prepare step writing allegro.cfg with text (or bytes) into the run folder."""
    def prepare(folder):
        with open(os.path.join(folder, "allegro.cfg"), "wb") as f:
            f.write(text if isinstance(text, bytes) else text.encode())
    return prepare


def x_output(run, *args):
    return subprocess.run(list(args), env=dict(os.environ, DISPLAY=run.display), check=True,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=10).stdout.decode()


def game_window(run):
    """The id of the window titled with the game's title."""
    found = run.wait_for(lambda: x_output(run, "xdotool", "search", "--name", "^%s$" % WINDOW_TITLE).split(), 10,
                         "a window titled %s" % WINDOW_TITLE)
    return found[0]


def window_size(run, window):
    info = x_output(run, "xwininfo", "-id", window)
    fields = dict(line.strip().split(":", 1) for line in info.splitlines() if ":" in line)
    return int(fields["Width"]), int(fields["Height"])


def into_level_1(run):
    """From the start to level 1 running: returns its first screenshot."""
    run.to_second_title()
    run.press("s")
    run.wait_for(lambda: level_screen_shown(run.screenshot()), 10, "the level screen after S")
    run.press("s")
    return run.wait_for(lambda: (lambda now: now if not level_screen_shown(now) else None)(run.screenshot()),
                        10, "level 1 after S on the level screen")


def paused_picture(image):
    """Dimmed: no pixel brighter than half but the white "Paused" and the
    grey keys around display rows 200..280."""
    bright = image.bounding_box(lambda c: max(c) > 140)
    white = image.bounding_box(lambda c: c == WHITE)
    return (bright is not None and white is not None and 196 <= bright[1] and bright[3] < 290
            and 200 <= white[1] and white[3] < 240)


def pause_case(pause, resume):
    """Level 1 with the cursor key held: pause(run) pauses, resume(run) goes
    on. The picture and the recording are watched before, during and after."""
    def case(game_dir, artifacts):
        require_game_data(game_dir, "data.dat", "maps/level1.map", "music/breeze.xm")
        with GameRun(game_dir, capture_audio=True, artifacts=artifacts) as run:
            into_level_1(run)
            marks = {}

            def mark(name):
                marks[name] = (time.monotonic(), run.audio_size())

            time.sleep(0.5)
            mark("playing")
            time.sleep(1.5)
            mark("playing end")
            # A short walk: the snowman meets the first wall after about
            # a second and a half, and must still be walking after the pause.
            run.xdotool("keydown", "Right")
            time.sleep(0.3)
            pause(run)
            held = run.wait_for(lambda: (lambda now: now if paused_picture(now) else None)(run.screenshot()),
                                10, "the paused picture")
            mark("paused")
            time.sleep(2.0)
            still = run.screenshot("paused")
            mark("paused end")
            check(not still.differs(held), "the picture moved while paused with the cursor key held")
            check(paused_picture(still), "the paused picture is not dimmed with \"Paused\" on it")

            resume(run)
            run.wait_for(lambda: run.screenshot().differs(still), 10, "the level going on after the pause")
            first = run.screenshot()
            time.sleep(0.3)
            later = run.screenshot("going-on")
            check(later.differs(first), "nothing moved after the pause with the cursor key held")
            check(not paused_picture(later), "still the paused picture after going on")
            run.xdotool("keyup", "Right")
            mark("again")
            time.sleep(1.5)
            mark("again end")

            raw = run.audio()

            def window(start, end, skip=0.5):
                (t0, b0), (t1, b1) = marks[start], marks[end]
                rate = (b1 - b0) / (t1 - t0)
                return loudness(raw, b0 + int(rate * skip), b1)

            heard = {"playing": window("playing", "playing end"), "paused": window("paused", "paused end"),
                     "going on": window("again", "again end")}
            report = loudness_report(heard, artifacts)
            check(heard["playing"] > 0.01, "no music in level 1 (%s)" % report)
            check(heard["paused"] < 0.001, "the pause is not silent (%s)" % report)
            check(heard["going on"] > 0.01, "no music after the pause (%s)" % report)

            run.press("Escape")
            run.wait_stable(15, "the second title screen after Esc in the level",
                            accept=lambda image: not level_screen_shown(image))
            run.press("Escape")
            status = run.wait_exit(15)
            check(status == 0, "exit status %d; stderr:\n%s" % (status, run.stderr_text()))
            check(run.log() == FLOW_LOG, "log.txt:\n%r\nexpected:\n%r" % (run.log(), FLOW_LOG))
    return case


def press_p(run):
    run.press("p")


def focus_away(run):
    """The focus to the root window: the game's window loses it."""
    root = x_output(run, "xwininfo", "-root").split("Window id:")[1].split()[0]
    run.xdotool("windowfocus", root)


def focus_back_and_p(run):
    run.xdotool("windowfocus", game_window(run))
    time.sleep(0.3)
    run.xdotool("keyup", "Right")  # the key held before the focus went: pressed anew below
    run.xdotool("keydown", "p")
    time.sleep(0.25)
    run.xdotool("keyup", "p")
    run.xdotool("keydown", "Right")


def remapped_key(game_dir, artifacts):
    """Jump on Space and back on Q: S and Esc do nothing on the screens that
    wait for them; Space starts, Q leaves and quits. A bad volume is named
    on stderr and in the log and changes nothing else."""
    require_game_data(game_dir, "data.dat", "maps/level1.map")
    cfg = "[snowgame]\nkey_jump = SPACE\nkey_back = Q\nmusic_volume = loud\n"
    with GameRun(game_dir, prepare=settings_file(cfg), artifacts=artifacts) as run:
        title1 = run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
        run.press("space")  # any key leaves the first title screen
        intro = run.wait_for(lambda: (lambda now: now if now.differs(title1) else None)(run.screenshot()), 10,
                             "the intro")
        run.press("q")  # the back key cuts the story short
        title2 = run.wait_stable(15, "the second title screen after Q in the intro",
                                 accept=lambda image: image.differs(intro, 0, 360) and image.differs(title1))
        run.press("s")
        time.sleep(1.0)
        check(not run.screenshot().differs(title2), "S still starts a game with jump on Space")
        run.press("space")
        run.wait_for(lambda: level_screen_shown(run.screenshot()), 10, "the level screen after Space")
        run.press("Escape")
        run.press("s")
        time.sleep(1.0)
        check(level_screen_shown(run.screenshot("level-screen")), "Esc or S left the level screen")
        run.press("q")
        run.wait_stable(15, "the second title screen after Q", accept=lambda image: not image.differs(title2))
        run.press("Escape")
        time.sleep(1.0)
        check(run.game.poll() is None, "Esc still quits with back on Q")
        run.press("q")
        status = run.wait_exit(15)
        check(status == 0, "exit status %d" % status)
        warning = 'settings: [snowgame] music_volume = "loud" is not a whole number from 0 to 100; using 100'
        # The warning is kept in the log too, for a player who started the game from a menu.
        expected = FLOW_LOG.replace(b"Installing Sound...\n", warning.encode() + b"\nInstalling Sound...\n", 1)
        check(run.log() == expected, "log.txt:\n%r\nexpected:\n%r" % (run.log(), expected))
        lines = run.own_stderr_lines()
        check(lines == [warning], "stderr: %r" % lines)


def title_picture(game_dir, artifacts, program, scale, screen_size, name):
    """The first title screen at a scale: (window size, screenshot)."""
    prepare = settings_file("[snowgame]\nscale = %d\n" % scale) if scale != 2 else None
    with GameRun(game_dir, program, prepare=prepare, artifacts=artifacts, screen_size=screen_size) as run:
        image = run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
        run.screenshot(name)
        # Titled with the game's name. (In full screen the library shows an
        # untitled window of the screen's size and keeps the titled one hidden.)
        window = game_window(run)
        size = window_size(run, window)
        # Its class is the desktop entry's StartupWMClass, and it carries the game's icon.
        names = x_output(run, "xprop", "-id", window, "WM_CLASS", "WM_NAME", "WM_HINTS")
        check(names.startswith('WM_CLASS(STRING) = "snowgame", "snowgame"\nWM_NAME(STRING) = "%s"\n' % WINDOW_TITLE)
              and "bitmap id # to use for icon:" in names, "the window's class, name and icon: %r" % names)
        run.press("Escape")
        check(run.wait_exit(15) == 0, "%s at scale %d did not end cleanly" % (program, scale))
        check(run.own_stderr_lines() == [], "stderr: %r" % run.own_stderr_lines())
        return size, image


def scale_3(game_dir, artifacts):
    require_game_data(game_dir, "data.dat", "music/dolocron.xm")
    size2, normal = title_picture(game_dir, artifacts, "snowgame_windowed", 2, (640, 480), "scale2")
    check(size2 == (640, 480), "the default window is %dx%d" % size2)
    size3, large = title_picture(game_dir, artifacts, "snowgame_windowed", 3, (1280, 960), "scale3")
    check(size3 == (960, 720), "the window at scale 3 is %dx%d, expected 960x720" % size3)
    _, full = title_picture(game_dir, artifacts, "snowgame", 3, (960, 720), "fullscreen3")
    for name, image in (("windowed", large), ("full-screen", full)):
        wrong = 0
        for y in range(240):
            for x in range(320):
                pixel = normal.pixel(2 * x, 2 * y)
                block = {image.pixel(3 * x + dx, 3 * y + dy) for dx in range(3) for dy in range(3)}
                if block != {pixel}:
                    wrong += 1
        check(wrong == 0, "%s at scale 3: %d picture pixels are not the 3x3 enlargement" % (name, wrong))
        check(image.is_black(720, image.height) and image.bounding_box(any, 0, 720)[2] < 960,
              "%s at scale 3 draws outside its 960x720" % name)


def spoilt_settings(game_dir, artifacts):
    require_game_data(game_dir, "data.dat", "music/dolocron.xm")
    cfg = b"[snowgame]\nscale = 3\n\xff" + b"\xbd" * 7 + b" = 1\n"
    with GameRun(game_dir, prepare=settings_file(cfg), artifacts=artifacts, screen_size=(1280, 960)) as run:
        run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
        size = window_size(run, game_window(run))
        check(size == (960, 720), "the window is %dx%d, expected 960x720 (scale 3 read)" % size)
        run.press("Escape")
        status = run.wait_exit(15)
        check(status == 0, "exit status %d" % status)
        lines = run.own_stderr_lines()
        check(lines == ['settings: [snowgame] "?%s = 1" is not a setting; ignored' % ("?" * 7)]
              or (len(lines) == 1 and "is not a setting" in lines[0]), "stderr: %r" % lines)


def settings_refused(game_dir, artifacts):
    """allegro.cfg as a FIFO, a folder or a file of 28 MB (350 000 lines of
    junk): each is refused in one line on stderr and in the log at once, the
    game starts with the default settings and leaves on Esc, the file as it
    was."""
    require_game_data(game_dir, "data.dat", "music/dolocron.xm")

    def fifo(folder):
        os.mkfifo(os.path.join(folder, "allegro.cfg"))

    def folder_in_place(folder):
        os.mkdir(os.path.join(folder, "allegro.cfg"))

    def huge(folder):
        with open(os.path.join(folder, "allegro.cfg"), "w") as f:
            f.write("[snowgame]\nscale = 3\n")
            for i in range(350000):
                f.write("unknown_setting_%07d = some value of junk text to make the line about eighty b\n" % i)

    for name, prepare, why in (("fifo", fifo, "is a FIFO, not a file"),
                               ("folder", folder_in_place, "is a folder, not a file"),
                               ("huge", huge, "is larger than 262144 bytes")):
        with GameRun(game_dir, prepare=prepare, artifacts=artifacts and os.path.join(artifacts, name)) as run:
            path = run.path("allegro.cfg")
            before = os.stat(path)
            run.wait_stable(30, "the first title screen (%s)" % name, accept=lambda image: not image.is_black())
            size = window_size(run, game_window(run))
            check(size == (640, 480), "%s: the window is %dx%d, not at the default scale" % ((name,) + size))
            run.press("Escape")
            check(run.wait_exit(15) == 0, "%s: exit status %d" % (name, run.status))
            line = "settings: '%s' %s; using the default settings" % (os.path.realpath(path), why)
            check(run.own_stderr_lines() == [line], "%s: stderr: %r" % (name, run.own_stderr_lines()))
            check(b"Opening Allegro...\n" + line.encode() + b"\nInstalling Sound...\n" in run.log(),
                  "%s: log.txt:\n%r" % (name, run.log()))
            after = os.stat(path)
            check((after.st_mode, after.st_size, after.st_mtime_ns) == (before.st_mode, before.st_size, before.st_mtime_ns),
                  "%s: allegro.cfg changed" % name)


def settings_replaced(game_dir, artifacts):
    """Keys clashing by hand (key_left = A, key_jump = A) and a key only
    Back may have (key_right = Escape, Esc's name under X) each get one
    warning naming the setting at fault. Leaving the options screen with the
    music volume changed replaces them by the keys in use, says so in the
    log, and the next start reads the file without a warning."""
    require_game_data(game_dir, "data.dat", "music/monster.it")
    cfg = "# mine\n[snowgame]\nkey_left = A\nkey_jump = A\nkey_right = Escape\n"
    with GameRun(game_dir, prepare=settings_file(cfg), artifacts=artifacts) as run:
        _, _, title2 = run.to_second_title()
        menu = KeyboardMenu(run)
        menu.open()
        options_shown(run, title2)
        menu.move(6)  # Music volume
        menu.left()
        run.wait_stable(5, "the music volume changed")
        menu.leave()
        run.wait_stable(10, "the second title screen again", accept=lambda image: not image.differs(title2))
        run.press("Escape")
        check(run.wait_exit(15) == 0, "exit status %d" % run.status)
        check(run.own_stderr_lines() == [
            'settings: [snowgame] key_right = "Escape" is Esc, which leaves every screen; using RIGHT',
            'settings: [snowgame] key_jump = "A" is also the key of key_left; '
            'using the default keys LEFT, RIGHT, S and ESC'], "stderr: %r" % run.own_stderr_lines())
        path = run.path("allegro.cfg")
        saved = open(path).read()
        expected = "# mine\n[snowgame]\nkey_left = LEFT\nkey_jump = S\nkey_right = RIGHT\nmusic_volume = 90\n"
        check(saved == expected, "allegro.cfg:\n%r\nexpected:\n%r" % (saved, expected))
        notice = ("Settings saved to '%s': key_left, key_right, key_jump replaced by the values in use\n"
                  % os.path.realpath(path)).encode()
        check(notice in run.log(), "log.txt:\n%r\nexpected the line %r" % (run.log(), notice))

    with GameRun(game_dir, prepare=settings_file(saved), artifacts=artifacts) as run:
        run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
        run.press("Escape")
        check(run.wait_exit(15) == 0, "exit status %d" % run.status)
        check(run.own_stderr_lines() == [], "stderr at the next start: %r" % run.own_stderr_lines())


class Pad:
    """The stand-in pad's state file: left stick x, buttons, left stick y."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "pad")
        self.set(0, 0)

    def set(self, x, buttons, y=0):
        with open(self.path, "r+b" if os.path.exists(self.path) else "wb") as f:
            f.write(struct.pack("=iii", x, buttons, y))

    def stick(self, x=0, y=0, hold=0.15):
        """The left stick pushed once and let go."""
        self.set(x, 0, y)
        time.sleep(hold)
        self.set(0, 0)
        time.sleep(0.1)

    def press(self, button, hold=0.25, x=0):
        self.set(x, 1 << button)
        time.sleep(hold)
        self.set(x, 0)


def gamepad(game_dir, artifacts):
    """Button 2 leaves the first title screen and each story page, Start
    (button 7) cuts the story short, button 2 opens the levels screen and
    Back (button 6) leaves it, button 0 starts a game and the level,
    the stick walks, button 1 jumps, Back (button 6) leaves the level."""
    shim = os.environ.get("SNOW_GAMEPAD_SHIM")
    check(shim and os.path.exists(shim), "the gamepad shim is not built: %r" % shim)
    require_game_data(game_dir, "data.dat", "maps/level1.map")
    work = tempfile.mkdtemp(prefix="snow-pad-")
    pad = Pad(work)
    env = {"LD_PRELOAD": shim, "SNOW_TEST_GAMEPAD": pad.path,
           "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0"}
    try:
        with GameRun(game_dir, env=env, artifacts=artifacts) as run:
            title1 = run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
            pad.press(2)
            page1 = run.wait_for(lambda: (lambda now: now if now.differs(title1) else None)(run.screenshot()),
                                 10, "the intro after a pad button")
            time.sleep(3.0)  # the first page's lines are typed
            typed = run.wait_stable(10, "the first page typed")
            pad.press(2)
            run.wait_for(lambda: run.screenshot().differs(typed), 10, "the next page after a pad button")
            pad.press(7)
            title2 = run.wait_stable(15, "the second title screen after Start in the story",
                                     accept=lambda image: image.differs(page1, 0, 360) and image.differs(title1))
            pad.press(2)
            run.wait_stable(10, "the levels screen after button 2", accept=lambda image: image.differs(title2))
            pad.press(6)
            run.wait_stable(10, "the second title screen after Back", accept=lambda image: not image.differs(title2))
            pad.press(0)
            run.wait_for(lambda: level_screen_shown(run.screenshot()), 10, "the level screen after button 0")
            pad.press(0)
            first = run.wait_for(lambda: (lambda now: now if not level_screen_shown(now) else None)(
                run.screenshot()), 10, "level 1 after button 0")
            run.screenshot("level1-start")
            pad.set(1, 0)  # the stick to the right
            time.sleep(1.0)
            walked = run.screenshot("level1-walked")
            check(walked.differs(first), "nothing moved with the stick held right")
            for _ in range(3):  # jumps while walking
                pad.press(1, hold=0.4, x=1)
                time.sleep(0.3)
            pad.set(0, 0)
            time.sleep(0.5)
            here = run.screenshot("level1-stopped")
            # Only jumps reach the power-ups over the first wall: the score
            # (the digits at display columns 90..160, rows 8..30) goes up.
            def score(image):
                return [image.pixel(x, y) for y in range(8, 30) for x in range(90, 160)]
            check(score(here) != score(walked), "the score did not change: no jump over the first wall")
            time.sleep(0.5)
            check(run.game.poll() is None, "the game ended in level 1")
            pad.press(6)  # Back leaves the level
            run.wait_stable(15, "the second title screen after Back in the level",
                            accept=lambda image: not image.differs(title2) and image.differs(here))
            pad.press(7)  # Start quits there, as Esc does
            status = run.wait_exit(15)
            check(status == 0, "exit status %d; stderr:\n%s" % (status, run.stderr_text()))
            # The flow's log with the levels screen opened and left on the way.
            expected = FLOW_LOG.replace(b"Displaying second title screen...\n",
                                        b"Displaying second title screen...\nDisplaying levels...\n"
                                        b"Displaying second title screen...\n", 1)
            check(run.log() == expected, "log.txt:\n%r\nexpected:\n%r" % (run.log(), expected))
    finally:
        if os.path.exists(pad.path):
            os.remove(pad.path)
        os.rmdir(work)


# ---- the options screen

# The player's own file before the options screen writes to it: a comment
# and a name that is no setting, both to be kept.
OPTIONS_CFG = "# my settings, kept\n[snowgame]\nmy_note = kept too\n"
UNKNOWN_WARNING = 'settings: [snowgame] "my_note" is not a setting; ignored'
OPTIONS_LOG_LINE = b"Displaying options screen...\n"


class KeyboardMenu:
    """The options screen driven from the keyboard alone."""

    def __init__(self, run):
        self.run = run

    def open(self):
        self.run.press("o")

    def move(self, lines):
        for _ in range(lines):
            self.run.press("Down", 0.1)
            time.sleep(0.1)

    def left(self):
        self.run.press("Left", 0.1)
        time.sleep(0.1)

    def right(self):
        self.run.press("Right", 0.1)
        time.sleep(0.1)

    def pick(self):
        self.run.press("Return")

    def leave(self):
        self.run.press("Escape")


class PadMenu:
    """The options screen driven from the stand-in pad alone: Y opens it,
    the stick moves, the jump button picks, the back button leaves."""

    def __init__(self, run, pad):
        self.run, self.pad = run, pad
        self.jump, self.back = 0, 6

    def tap(self, button):
        """A button pressed and let go long enough for the next press to count."""
        self.pad.press(button)
        time.sleep(0.15)

    def open(self):
        self.tap(3)

    def move(self, lines):
        for _ in range(lines):
            self.pad.stick(y=1)

    def left(self):
        self.pad.stick(x=-1)

    def right(self):
        self.pad.stick(x=1)

    def pick(self):
        self.tap(self.jump)

    def leave(self):
        self.tap(self.back)


def options_shown(run, title2):
    """The options screen: waits for it over the second title screen."""
    return run.wait_stable(10, "the options screen", accept=lambda image: image.differs(title2))


def rebind_cancelled(run, menu, cancel):
    """The selected line picked, then cancel(): the line waits (its picture
    changes) and cancelling gives the screen back as it was."""
    before = run.wait_stable(5, "the options screen before picking")
    menu.pick()
    run.wait_stable(5, "the line waiting for a key", accept=lambda image: image.differs(before))
    run.screenshot("options-waiting")
    cancel()
    run.wait_stable(5, "the line no longer waiting", accept=lambda image: not image.differs(before))


def volumes_heard(run, menu, artifacts):
    """On the music volume line: ten steps left silence the music while it
    plays on; one step left on the effects volume line plays an effect."""
    marks = {}

    def mark(name):
        marks[name] = (time.monotonic(), run.audio_size())

    mark("music")
    time.sleep(1.5)
    mark("music end")
    for _ in range(10):
        menu.left()
    time.sleep(0.5)
    mark("silent")
    time.sleep(1.5)
    mark("silent end")
    menu.move(1)
    mark("effect")
    menu.left()
    time.sleep(1.0)
    mark("effect end")
    raw = run.audio()
    heard = {name: loudness(raw, marks[name][1], marks[name + " end"][1]) for name in ("music", "silent", "effect")}
    report = loudness_report(heard, artifacts)
    check(heard["music"] > 0.01, "no music on the options screen (%s)" % report)
    check(heard["silent"] < 0.001, "the music is not silent at volume 0 (%s)" % report)
    check(heard["effect"] > 0.002, "no effect heard at the effects volume's change (%s)" % report)


def saved_settings(run, expected):
    """allegro.cfg as the options screen left it: the player's lines kept,
    the changes appended to the section, nothing else beside it."""
    with open(run.path("allegro.cfg")) as f:
        text = f.read()
    check(text == expected, "allegro.cfg:\n%r\nexpected:\n%r" % (text, expected))
    strays = [name for name in os.listdir(run.folder) if name.startswith("allegro.cfg.")]
    check(not strays, "left beside allegro.cfg: %r" % strays)
    check(run.log().count(OPTIONS_LOG_LINE) == 1, "log.txt:\n%r" % run.log())


def options_keyboard(game_dir, artifacts):
    """O opens the options; Walk left takes Right (Walk right gets Left in
    exchange), Jump takes Space, Esc cancels a rebinding of Back, the music
    volume goes to 0 while the music plays on, the effects volume to 90 with
    an effect heard; Esc leaves and writes allegro.cfg, keeping the player's
    comment and unknown name. At the next start the second title screen says
    "Press SPACE to start", S no longer starts and Space does."""
    require_game_data(game_dir, "data.dat", "maps/level1.map", "music/monster.it")
    with GameRun(game_dir, capture_audio=True, prepare=settings_file(OPTIONS_CFG), artifacts=artifacts) as run:
        _, _, title2 = run.to_second_title()
        menu = KeyboardMenu(run)
        menu.open()
        options_shown(run, title2)
        run.screenshot("options")
        menu.pick()  # Walk left
        run.press("Right")
        menu.move(2)  # Jump
        menu.pick()
        run.press("space")
        menu.move(1)  # Back
        rebind_cancelled(run, menu, lambda: run.press("Escape"))
        menu.move(3)  # Music volume
        volumes_heard(run, menu, artifacts)
        run.screenshot("options-changed")
        menu.leave()
        renamed = run.wait_stable(10, "the second title screen again",
                                  accept=lambda image: image.differs(title2) and not image.differs(title2, 0, 280))
        run.screenshot("title2-space")
        saved_settings(run, OPTIONS_CFG + "key_left = RIGHT\nkey_right = LEFT\nkey_jump = SPACE\n"
                                          "music_volume = 0\neffects_volume = 90\n")
        saved = open(run.path("allegro.cfg")).read()
        run.press("Escape")
        check(run.wait_exit(15) == 0, "exit status %d" % run.status)
        check(run.own_stderr_lines() == [UNKNOWN_WARNING], "stderr: %r" % run.own_stderr_lines())

    with GameRun(game_dir, prepare=settings_file(saved), artifacts=artifacts) as run:
        _, _, again = run.to_second_title()
        check(not again.differs(renamed), "the second title screen at the next start is not the one naming Space")
        run.press("s")
        time.sleep(1.0)
        check(not run.screenshot().differs(again), "S still starts a game with jump on Space")
        run.press("space")
        run.wait_for(lambda: level_screen_shown(run.screenshot()), 10, "the level screen after Space")
        run.press("Escape")
        run.wait_stable(15, "the second title screen after Esc", accept=lambda image: not image.differs(again))
        run.press("Escape")
        check(run.wait_exit(15) == 0, "exit status %d" % run.status)
        check(open(run.path("allegro.cfg")).read() == saved, "allegro.cfg written with nothing changed")


def options_pad(game_dir, artifacts):
    """The same with the stand-in pad alone: Y opens the options, the stick
    moves, A picks; the pad's back cancels a rebinding of a key; pad jump
    takes button 2, then pad back takes button 2 (pad jump gets Back in
    exchange); the volumes as with the keyboard; button 2 leaves. At the next
    start button 2 is back and Back (6) starts a game, A no longer."""
    shim = os.environ.get("SNOW_GAMEPAD_SHIM")
    check(shim and os.path.exists(shim), "the gamepad shim is not built: %r" % shim)
    require_game_data(game_dir, "data.dat", "maps/level1.map", "music/monster.it")
    work = tempfile.mkdtemp(prefix="snow-pad-")
    pad = Pad(work)
    env = {"LD_PRELOAD": shim, "SNOW_TEST_GAMEPAD": pad.path,
           "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0"}
    try:
        with GameRun(game_dir, env=env, capture_audio=True, prepare=settings_file(OPTIONS_CFG),
                     artifacts=artifacts) as run:
            _, _, title2 = run.to_second_title()
            menu = PadMenu(run, pad)
            menu.open()
            options_shown(run, title2)
            menu.move(2)  # Jump (a key)
            rebind_cancelled(run, menu, lambda: menu.tap(6))
            menu.move(2)  # Pad jump
            menu.pick()
            menu.tap(2)
            menu.jump = 2
            menu.move(1)  # Pad back
            menu.pick()
            menu.tap(2)
            menu.jump, menu.back = 6, 2
            menu.move(1)  # Music volume
            volumes_heard(run, menu, artifacts)
            menu.leave()
            run.wait_stable(10, "the second title screen again", accept=lambda image: not image.differs(title2))
            saved_settings(run, OPTIONS_CFG + "music_volume = 0\neffects_volume = 90\npad_jump = 6\npad_back = 2\n")
            saved = open(run.path("allegro.cfg")).read()
            run.press("Escape")
            check(run.wait_exit(15) == 0, "exit status %d" % run.status)

        with GameRun(game_dir, env=env, prepare=settings_file(saved), artifacts=artifacts) as run:
            title1 = run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
            pad.press(4)  # any button leaves the first title screen
            run.wait_for(lambda: run.screenshot().differs(title1), 10, "the intro after a pad button")
            pad.press(2)  # back now: cuts the story short
            title2 = run.wait_stable(15, "the second title screen after button 2 in the story",
                                     accept=lambda image: image.differs(title1) and not image.is_black(0, 200))
            pad.press(0)
            time.sleep(1.0)
            check(not run.screenshot().differs(title2), "A still starts a game with pad jump on Back")
            pad.press(6)
            run.wait_for(lambda: level_screen_shown(run.screenshot()), 10, "the level screen after Back (jump)")
            pad.press(2)
            run.wait_stable(15, "the second title screen after button 2", accept=lambda image: not image.differs(title2))
            pad.press(2)
            check(run.wait_exit(15) == 0, "exit status %d" % run.status)
    finally:
        if os.path.exists(pad.path):
            os.remove(pad.path)
        os.rmdir(work)


def options_save_fails(game_dir, artifacts):
    """A full disk (SNOW_FULL_DISK_SHIM, preloaded: the temporary file is
    /dev/full): leaving the options with a change says on the screen that
    nothing was saved, the log says why, allegro.cfg stays as it was with
    nothing beside it; leaving again goes back to the second title screen."""
    shim = os.environ.get("SNOW_FULL_DISK_SHIM")
    check(shim and os.path.exists(shim), "the full disk shim is not built: %r" % shim)
    require_game_data(game_dir, "data.dat", "music/monster.it")
    with GameRun(game_dir, env={"LD_PRELOAD": shim}, prepare=settings_file(OPTIONS_CFG),
                 artifacts=artifacts) as run:
        _, _, title2 = run.to_second_title()
        menu = KeyboardMenu(run)
        menu.open()
        options_shown(run, title2)
        menu.move(6)  # Music volume
        menu.left()
        changed = run.wait_stable(5, "the music volume changed")
        menu.leave()
        refused = run.wait_stable(5, "the options screen saying the settings were not saved",
                                  accept=lambda image: image.differs(changed, 430, 470))
        run.screenshot("not-saved")
        check(not refused.differs(changed, 0, 430), "the options screen changed above its message line")
        path = run.path("allegro.cfg")
        expected = ("Settings not saved: couldn't write '%s' (No space left on device); "
                    "the earlier file is kept whole\n" % os.path.realpath(path)).encode()
        check(expected in run.log(), "log.txt:\n%r\nexpected the line %r" % (run.log(), expected))
        check(open(path).read() == OPTIONS_CFG, "allegro.cfg changed: %r" % open(path).read())
        strays = [name for name in os.listdir(run.folder) if name.startswith("allegro.cfg.")]
        check(not strays, "left beside allegro.cfg: %r" % strays)
        menu.leave()
        run.wait_stable(10, "the second title screen after leaving again",
                        accept=lambda image: not image.differs(title2))
        run.press("Escape")
        check(run.wait_exit(15) == 0, "exit status %d" % run.status)


# The lines of the options screen, in order.
LINES = ["Walk left", "Walk right", "Jump", "Back", "Pad jump", "Pad back", "Music volume", "Effects volume",
         "Scale", "Full screen", "Game speed", "Endless lives", "No shake", "Timer", "Records", "Ghost",
         "Reset to defaults", "Leave"]
DISPLAY_LINES = ("Scale", "Full screen")  # the display is set anew: the screen waits for it

# Visits of the options screen: each line's presses, then the [snowgame]
# section's values after leaving (the player's own name kept).
VISITS = [
    ([("Scale", ["right"]), ("Full screen", ["pick"]), ("Game speed", ["right", "left"]),
      ("Endless lives", ["pick"]), ("No shake", ["right"]), ("Timer", ["pick"]), ("Records", ["left"]),
      ("Ghost", ["pick"])],
     {"scale": "3", "fullscreen": "on", "game_speed": "90", "endless_lives": "on", "no_shake": "on",
      "timer": "on", "records": "on", "ghost": "on"}),
    ([("Scale", ["right", "right"]), ("Full screen", ["left"]), ("Game speed", ["left"] * 5),
      ("Endless lives", ["left"]), ("No shake", ["pick"])],
     {"scale": "4", "fullscreen": "off", "game_speed": "50", "endless_lives": "off", "no_shake": "off",
      "timer": "on", "records": "on", "ghost": "on"}),
    ([("Scale", ["left"]), ("Game speed", ["right", "right"])],
     {"scale": "3", "fullscreen": "off", "game_speed": "70", "endless_lives": "off", "no_shake": "off",
      "timer": "on", "records": "on", "ghost": "on"}),
]
# Reset to defaults at the next start: the defaults written, the full screen
# line taken away (the program's own mode).
RESET = ([("Reset to defaults", ["pick"])],
         {"scale": "2", "game_speed": "100", "endless_lives": "off", "no_shake": "off", "timer": "off",
          "records": "off", "ghost": "off"})


def section_values(path):
    """The names and values of allegro.cfg's [snowgame] section."""
    values, inside = {}, False
    with open(path) as f:
        for line in f.read().splitlines():
            text = line.strip()
            if text.startswith("["):
                inside = text.lower() == "[snowgame]"
            elif inside and "=" in text and not text.startswith("#"):
                name, value = text.split("=", 1)
                values[name.strip()] = value.strip()
    return values


class OptionsVisits:
    """The options screen opened from the second title screen, lines
    changed, left; synchronised by the log's lines."""

    def __init__(self, run, menu):
        self.run, self.menu = run, menu

    def count(self, line):
        return log_lines(self.run).count(line)

    def open(self):
        opened = self.count("Displaying options screen...")
        self.menu.open()
        self.run.wait_for(lambda: self.count("Displaying options screen...") > opened, 10, "the options screen")
        time.sleep(0.5)

    def leave(self):
        back = self.count("Displaying second title screen...")
        self.menu.leave()
        self.run.wait_for(lambda: self.count("Displaying second title screen...") > back, 10,
                          "the second title screen after leaving the options")
        time.sleep(0.3)

    def visit(self, changes, expected):
        self.open()
        at = 0
        for line, presses in changes:
            self.menu.move(LINES.index(line) - at)
            at = LINES.index(line)
            for press in presses:
                getattr(self.menu, press)()
                if line in DISPLAY_LINES:
                    time.sleep(1.0)  # the display set anew; the screen looks again after it
        self.leave()
        values = section_values(self.run.path("allegro.cfg"))
        expected = dict(expected, my_note="kept too")
        check(values == expected, "after %r: allegro.cfg's values %r, expected %r" % (changes, values, expected))
        with open(self.run.path("allegro.cfg")) as f:
            check(f.read().startswith("# my settings, kept\n"), "the player's comment was not kept")


def options_lines(device):
    """options_lines_keyboard or options_lines_pad: see the top."""
    def case(game_dir, artifacts):
        require_game_data(game_dir, "data.dat", "music/monster.it")
        env = {}
        if device == "pad":
            shim = os.environ.get("SNOW_GAMEPAD_SHIM")
            check(shim and os.path.exists(shim), "the gamepad shim is not built: %r" % shim)
            work = tempfile.mkdtemp(prefix="snow-pad-")
            pad = Pad(work)
            env = {"LD_PRELOAD": shim, "SNOW_TEST_GAMEPAD": pad.path,
                   "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0"}
        try:
            def started(cfg):
                run = GameRun(game_dir, prepare=settings_file(cfg), env=env, artifacts=artifacts,
                              screen_size=(1280, 960))
                run.pointer = (20, 20)  # over the window at every scale
                return run

            def menu_of(run):
                return PadMenu(run, pad) if device == "pad" else KeyboardMenu(run)

            with started(OPTIONS_CFG) as run:
                run.to_second_title()
                visits = OptionsVisits(run, menu_of(run))
                if device == "pad":
                    pad_wait_ends(run, visits)
                for changes, expected in VISITS:
                    visits.visit(changes, expected)
                visits.open()
                saved_screen = run.screenshot("options-saved")
                visits.leave()
                saved = open(run.path("allegro.cfg")).read()
                run.press("Escape")
                check(run.wait_exit(15) == 0, "exit status %d" % run.status)

            with started(saved) as run:
                run.to_second_title()
                visits = OptionsVisits(run, menu_of(run))
                visits.open()
                again = run.screenshot("options-next-start")
                check(not again.differs(saved_screen), "the options screen at the next start is not the one saved")
                visits.leave()
                visits.visit(*RESET)
                run.press("Escape")
                check(run.wait_exit(15) == 0, "exit status %d" % run.status)
        finally:
            if device == "pad":
                if os.path.exists(pad.path):
                    os.remove(pad.path)
                os.rmdir(work)
    return case


def pad_wait_ends(run, visits):
    """Pad jump picked and no button pressed: the line counts down, and after
    five seconds the wait ends with a message, nothing bound or saved."""
    visits.open()
    visits.menu.move(LINES.index("Pad jump"))
    before = run.wait_stable(5, "the options screen on Pad jump")
    visits.menu.pick()
    first = run.wait_stable(2, "the line waiting", settle=0.2, accept=lambda image: image.differs(before))
    time.sleep(1.0)
    check(run.screenshot("pad-waiting").differs(first, 0, 440), "the wait for a pad button shows no count down")
    time.sleep(4.5)
    ended = run.screenshot("pad-wait-ended")
    check(not ended.differs(before, 0, 440), "the line still waits after five seconds")
    check(ended.differs(before, 440, 480), "no message that the wait ended")
    visits.leave()
    check(not os.path.exists(run.path("allegro.cfg")) or "pad_jump" not in section_values(run.path("allegro.cfg")),
          "a pad button was saved")


def options_display_keys(game_dir, artifacts):
    require_game_data(game_dir, "data.dat", "music/monster.it")
    title2_line = "Displaying second title screen..."
    with GameRun(game_dir, prepare=settings_file(OPTIONS_CFG), artifacts=artifacts, screen_size=(800, 600)) as run:
        _, _, title2 = run.to_second_title()
        menu = KeyboardMenu(run)
        menu.open()
        options_shown(run, title2)
        menu.move(6)  # Music volume
        menu.left()
        menu.move(10)  # Reset to defaults
        for press, line, count, what in ((lambda: press_alt_enter(run), FULL_LINE, 1, "reset"),
                                         (lambda: menu.move(1) or press_alt_enter(run), WINDOW_MODE_LINE, 1, "left"),
                                         (lambda: run.press("F11"), FULL_LINE, 2, "left")):
            press()
            run.wait_for(lambda: log_lines(run).count(line) == count, 10, "%r %d times in the log" % (line, count))
            time.sleep(0.5)
            lines = log_lines(run)
            check(lines[-1] == line and lines.count(title2_line) == 1,
                  "the switch %s the options screen: the log ends %r" % (what, lines[-4:]))
        full = run.wait_stable(5, "the options screen in full screen")
        run.screenshot("options-full-screen")
        check(crop(full, 80, 60, 640, 480).differs(crop(title2, 0, 0, 640, 480)) and full.is_black(0, 60),
              "not the options screen in the middle of the full screen")
        menu.leave()
        run.wait_for(lambda: log_lines(run).count(title2_line) == 2, 10, "the second title screen again")
        expected = OPTIONS_CFG + "music_volume = 90\nfullscreen = on\n"
        saved_settings(run, expected)
        run.press("F11")  # outside the options screen: this run only
        run.wait_for(lambda: log_lines(run).count(WINDOW_MODE_LINE) == 2, 10, "the window again after F11")
        time.sleep(0.5)
        run.press("Escape")
        check(run.wait_exit(15) == 0, "exit status %d" % run.status)
        saved_settings(run, expected)


CASES = {
    "pause_by_p": pause_case(press_p, press_p),
    "pause_by_focus": pause_case(focus_away, focus_back_and_p),
    "remapped_key": remapped_key,
    "scale_3": scale_3,
    "spoilt_settings": spoilt_settings,
    "settings_refused": settings_refused,
    "settings_replaced": settings_replaced,
    "gamepad": gamepad,
    "options_keyboard": options_keyboard,
    "options_pad": options_pad,
    "options_save_fails": options_save_fails,
    "options_display_keys": options_display_keys,
    "options_lines_keyboard": options_lines("keyboard"),
    "options_lines_pad": options_lines("pad"),
}

if __name__ == "__main__":
    sys.exit(main(CASES))
