"""The Windows programs under Wine (tests/e2e/winrun.py), checked against
the Linux ones: the same first title screen and the same log; the demos of
the regression set timed to their ends with the same state hashes; the
installed game (--installed) driven by keys through the title screens, a
level and the options screen, its settings, log and screenshot in the
player's folders and nothing written beside it; the window's close button
ending a recording; a demo kept whole on a full disk or a read-only
folder; the installer and uninstaller; a player whose name is not ASCII;
the display's keys and the levels screen; the editor on a pack.

    test_windows.py --game-dir build/game [--artifacts DIR] CASE

--game-dir is the Linux runnable folder; SNOW_WINDOWS_DIR the Windows
build folder.
"""

import os
import re
import shutil
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main, without_silent_line  # noqa: E402
from winrun import WINDOW_TITLE, WinePrefix, WineRun, windows_dir  # noqa: E402
from test_demos import (Scratch, closed_demo_times, demo_ticks, hold, level_screen, played_as_recorded,  # noqa: E402
                        timedemo, walk_and_close)
from test_display import FULL_LINE, WINDOW_MODE_LINE, log_lines, png_image, press_alt_enter, same_16_bit  # noqa: E402
from test_editor import ORANGE, RED, WINDOW as EDITOR_WINDOW, dots  # noqa: E402
from test_flow import level_screen_shown  # noqa: E402
from test_packmenu import highlighted_row, open_levels  # noqa: E402
from test_options import OPTIONS_CFG, KeyboardMenu, options_shown, volumes_heard  # noqa: E402
from test_startup import HEAD, NORMAL_RUN, UP_TO_DATA, require_game_data  # noqa: E402
from robust_ending import Place, _prepare  # noqa: E402

WINDOWED = "snowgame_windowed.exe"
FULLSCREEN = "snowgame.exe"
EDITOR = "snowgame_editor.exe"
WITH_PACKS = ("data.dat", "maps", "music", "levels")  # a run folder with the shipped packs
REFUSED = "The display refused full screen at scale 2 (640x480) (Can not set video mode): left as it was"
HARNESS_FILES = {"stdout.txt", "stderr.txt", "capture.conf", "audio.raw"}  # the tests' own, in a run folder
SKIPPED = 77  # CTest's SKIP_RETURN_CODE for these tests


def through_titles(run):
    """First title (a key), intro (Esc), second title (Esc): status 0.
    Returns the first title screen."""
    title1, _, _ = run.to_second_title(shots=True)
    run.press("Escape")
    status = run.wait_exit(20)
    check(status == 0, "%s: exit status %d; stderr:\n%s" % (run.program, status, run.stderr_text()))
    return title1


def raw_log(path):
    with open(path, "rb") as f:
        return f.read()


def start(game_dir, artifacts):
    """Both programs show the first title screen the Linux program shows,
    pixel for pixel in the game's colours, and write the Linux program's
    log byte for byte (all silent here: no sound device), with nothing on
    stderr. The full-screen one gets no full screen under Xvfb (Wine
    retries the mode a few times) and plays in a window instead."""
    require_game_data(game_dir, "data.dat", "music/dolocron.xm")
    with GameRun(game_dir, "snowgame_windowed", artifacts=artifacts and os.path.join(artifacts, "linux")) as run:
        linux_title = through_titles(run)
        linux_log = raw_log(run.path("log.txt"))
    check(without_silent_line(linux_log) == NORMAL_RUN, "the Linux log:\n%r" % linux_log)
    with WinePrefix() as prefix:
        for program in (WINDOWED, FULLSCREEN):
            with WineRun(prefix, program, artifacts=artifacts and os.path.join(artifacts, program)) as run:
                title = through_titles(run)
                check(same_16_bit(title, linux_title), "%s: the first title screen differs from Linux's" % program)
                log = raw_log(run.path("log.txt"))
                check(log == linux_log, "%s: log.txt:\n%r\nthe Linux program's:\n%r" % (program, log, linux_log))
                check(run.own_stderr_lines() == [], "%s: stderr: %r" % (program, run.own_stderr_lines()))


def timedemo_levels(game_dir, artifacts):
    """Every demo of the regression set (recorded on Linux) times to its
    end under Wine with every state hash met: one line, as many ticks as
    the demo holds, a frame for each tick."""
    names = ["level%d.dem" % level for level in range(1, 6)] + ["game.dem", "assists.dem", "ghost-timer.dem"]
    with WinePrefix() as prefix:
        def runner(**options):
            return WineRun(prefix, WINDOWED, **options)
        for name in names:
            demo = os.path.join(os.path.abspath(game_dir), "demos", name)
            require_game_data(game_dir, demo)
            prepare, after = played_as_recorded(game_dir) if name == "ghost-timer.dem" else (None, None)
            started = time.monotonic()
            ticks, frames, seconds = timedemo(game_dir, demo, artifacts, prepare=prepare, after=after, runner=runner)
            check(ticks == demo_ticks(demo), "%s: %d ticks of %d" % (name, ticks, demo_ticks(demo)))
            check(frames >= ticks and seconds > 0, "%s: %d frames in %s s" % (name, frames, seconds))
            print("%s: %d ticks, %d frames, %.2f s (%.1f s with Wine)"
                  % (name, ticks, frames, seconds, time.monotonic() - started))


def listing(folder):
    """Every file under a folder with its size and time, links as links."""
    entries = {}
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(top, name)
            stat = os.lstat(path)
            entries[os.path.relpath(path, folder)] = (stat.st_mode, stat.st_size, stat.st_mtime_ns)
    return entries


# The installed session's log: the player's unknown name warned of, the
# music heard (no silent line), the title screens, the options, F12.
SESSION_LOG = (HEAD + b'settings: [snowgame] "my_note" is not a setting; ignored\n' + UP_TO_DATA[len(HEAD):]
               + b"Running title screen...\n"
               + b"Displaying first title screen...\n" + b"Displaying second title screen...\n" * 2
               + b"Displaying options screen...\nDisplaying second title screen...\n"
               + b"Screenshot saved: C:/users/snowplayer/Pictures/snowgame/snowgame-0001.png\nCleaning up...\n")


def installed_session(game_dir, artifacts):
    """The installed game (--installed) as a player meets it: keys through
    the title screens into level 1, a walk, Esc back; O opens the options,
    the music heard on the options screen (ALSA recording) falls silent at
    volume 0, an effect is heard; leaving writes allegro.cfg in the state
    folder with the player's comment and unknown name kept; F12 saves the
    picture shown in Pictures\\snowgame; the log is in the state folder and
    nothing is written beside the program."""
    if artifacts:
        os.makedirs(artifacts, exist_ok=True)  # for the loudness report
    with WinePrefix() as prefix:
        os.makedirs(prefix.state(), exist_ok=True)
        with open(prefix.state("allegro.cfg"), "w") as f:
            f.write(OPTIONS_CFG)
        before = {}
        with WineRun(prefix, WINDOWED, args=["--installed"], capture_audio=True, artifacts=artifacts,
                     prepare=lambda folder: before.update(listing(folder))) as run:
            _, _, title2 = run.to_second_title()
            run.press("s")
            level = level_screen(run)
            check(level_screen_shown(level), "no level screen after S")
            run.press("s")
            first = run.wait_for(lambda: (lambda now: now if not level_screen_shown(now) else None)(run.screenshot()),
                                 10, "level 1 after S on the level screen")
            hold(run, ["Right"], 1.0)
            check(run.screenshot("level1").differs(first), "the level did not move with Right held")
            run.press("Escape")
            run.wait_stable(15, "the second title screen after Esc", accept=lambda image: not image.differs(title2))

            menu = KeyboardMenu(run)
            menu.open()
            options_shown(run, title2)
            run.screenshot("options")
            menu.move(6)  # Music volume
            volumes_heard(run, menu, artifacts)
            menu.leave()
            title = run.wait_stable(10, "the second title screen after the options",
                                    accept=lambda image: not image.differs(title2))
            with open(prefix.state("allegro.cfg")) as f:
                saved = f.read()
            check(saved == OPTIONS_CFG + "music_volume = 0\neffects_volume = 90\n", "allegro.cfg: %r" % saved)
            strays = [n for n in os.listdir(prefix.state()) if n.startswith("allegro.cfg.")]
            check(not strays, "left beside allegro.cfg: %r" % strays)

            run.press("F12")
            shot = prefix.user_folder("Pictures", "snowgame", "snowgame-0001.png")
            run.wait_for(lambda: os.path.exists(shot), 10, "the screenshot in Pictures\\snowgame")
            time.sleep(0.5)
            check(same_16_bit(png_image(shot), title), "the screenshot is not the picture on the screen")
            run.press("Escape")
            check(run.wait_exit(20) == 0, "exit status %d; stderr:\n%s" % (run.status, run.stderr_text()))
            after = {k: v for k, v in listing(run.folder).items() if k not in HARNESS_FILES}
            check(after == before, "written beside the program: %r" % sorted(set(after) ^ set(before)))
            log = raw_log(prefix.state("log.txt"))
            check(log == SESSION_LOG, "the state folder's log.txt:\n%r\nexpected:\n%r" % (log, SESSION_LOG))


def close_saves_demo(game_dir, artifacts):
    """A game recorded from the title screens (-record) ended by the
    window's close button: status 0, the shutdown lines, the demo written,
    and it plays to its end on Linux with the same state hashes."""
    require_game_data(game_dir, "data.dat", "maps/level1.map")
    with Scratch() as scratch, WinePrefix() as prefix:
        demo = scratch.path("closed.dem")
        with WineRun(prefix, WINDOWED, args=["-record", demo], artifacts=artifacts) as run:
            status = walk_and_close(run, 20)
            check(status == 0, "status %d after the close button; stderr:\n%s" % (status, run.stderr_text()))
            log = run.log()
            check(log.endswith(b"Cleaning up...\n"), "log.txt: %r" % log)
        check(os.listdir(scratch.folder) == ["closed.dem"], "beside the demo: %r" % os.listdir(scratch.folder))
        closed_demo_times(game_dir, demo, "-timedemo on Linux")


def write_fails(game_dir, artifacts):
    """-record-over into a full folder (a tmpfs of 256 KiB filled) and into
    a read-only one: the earlier file stays byte for byte, nothing is left
    beside it, status 1 and one line naming the file. Needs a tmpfs mount
    (root); otherwise the case is skipped."""
    probe = Place()
    mounted = probe.mounted
    probe.close()
    if not mounted:
        print("skipped: no tmpfs can be mounted here")
        sys.exit(SKIPPED)
    with WinePrefix() as prefix:
        for how in ("full", "read_only"):
            place = Place()
            try:
                before = _prepare(place, "old.dem", how)
                path = os.path.join(place.path, "old.dem")
                with WineRun(prefix, WINDOWED, args=["-record-over", path, "-warp", "1"], artifacts=artifacts) as run:
                    # A folder that cannot take a file may be refused at the start.
                    deadline = time.monotonic() + 30
                    while run.game.poll() is None and not level_screen_shown(run.screenshot()):
                        check(time.monotonic() < deadline, "%s: neither the level screen nor the end" % how)
                        time.sleep(0.1)
                    if run.game.poll() is None:
                        run.press("s")
                        time.sleep(0.5)
                        run.press("Escape")
                    status = run.wait_exit(30)
                    lines = run.own_stderr_lines()
                    check(status == 1, "%s: exit status %d; stderr %r" % (how, status, lines))
                    check(any(path in line for line in lines), "%s: no line naming %s: %r" % (how, path, lines))
                check(raw_log(path) == before, "%s: the earlier demo changed" % how)
                left = sorted(n for n in os.listdir(place.path) if n != "filler")
                check(left == ["old.dem"], "%s: left in the folder: %r" % (how, left))
            finally:
                place.close()


# ---- the installer ----

def shortcut(path):
    """A .lnk file's (target, arguments, working folder), as Windows paths."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:4] == b"L\0\0\0", "%s is not a shortcut" % path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos, target = 0x4C, None
    if flags & 0x01:  # an item id list
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    if flags & 0x02:  # link info: the local base path
        size, header, _, _, base = struct.unpack_from("<IIIII", data, pos)
        target = data[pos + base:data.index(b"\0", pos + base)].decode("latin-1")
        pos += size
    unicode = flags & 0x80
    strings = {}
    for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "folder"), (0x20, "arguments"), (0x40, "icon")):
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            width = 2 if unicode else 1
            raw = data[pos + 2:pos + 2 + count * width]
            strings[name] = raw.decode("utf-16-le" if unicode else "latin-1").rstrip("\0")  # Wine counts the NUL
            pos += 2 + count * width
    return target, strings.get("arguments", ""), strings.get("folder", "")


def unix_path(prefix, windows):
    check(windows[:3].upper() == "C:\\", "not on drive C: %r" % windows)
    return prefix.drive_c(*windows[3:].split("\\"))


def uninstall_string(prefix):
    """The uninstaller named in HKCU's Uninstall\\snowgame key, or None."""
    with open(os.path.join(prefix.path, "user.reg"), encoding="latin-1") as f:
        text = f.read()
    key = "[Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\snowgame]"
    if key not in text:
        return None
    section = text.split(key, 1)[1].split("\n[", 1)[0]
    for line in section.splitlines():
        if line.startswith('"UninstallString"='):
            value = re.sub(r"\\(.)", r"\1", line.split("=", 1)[1][1:-1])  # a .reg string, unescaped
            return value.strip('"')
    return None


def installer(game_dir, artifacts):
    """setup.exe /S installs per user into the folder /D names; the
    Start-menu shortcuts run the programs with --installed from that
    folder; the windowed one, started as its shortcut says, plays the title
    screens, writes its log in the state folder and nothing beside itself;
    the uninstaller /S, as registered in HKCU, removes the programs and the
    shortcuts and keeps the player's files."""
    packages = os.path.join(windows_dir(), "packages")
    setups = sorted(n for n in os.listdir(packages) if n.endswith("-setup.exe")) if os.path.isdir(packages) else []
    check(len(setups) == 1, "expected one installer in %s, found %r" % (packages, setups))
    with WinePrefix() as prefix:
        folder = prefix.drive_c("users", prefix.user, "AppData", "Local", "Programs", "snowgame")
        result = prefix.run([os.path.join(packages, setups[0]), "/S", "/D=C:\\users\\%s\\AppData\\Local\\Programs\\"
                             "snowgame" % prefix.user], 180)
        check(result.returncode == 0, "the installer: status %d\n%s" % (result.returncode, result.stdout))
        for name in (WINDOWED, FULLSCREEN, "snowgame_editor.exe", "data.dat", "maps", "music", "levels"):
            check(os.path.exists(os.path.join(folder, name)), "not installed: %s" % name)
        menu = prefix.user_folder("AppData", "Roaming", "Microsoft", "Windows", "Start Menu", "Programs")
        links = {}
        for top, _, files in os.walk(menu):
            for name in files:
                if name.endswith(".lnk"):
                    links[name[:-4]] = shortcut(os.path.join(top, name))
        for title, program in (("Tilko's Revenge", FULLSCREEN), ("Tilko's Revenge (windowed)", WINDOWED),
                               ("Tilko's Revenge level editor", "snowgame_editor.exe")):
            check(title in links, "no Start-menu entry %r among %r" % (title, sorted(links)))
            target, arguments, start_in = links[title]
            check(target and os.path.samefile(unix_path(prefix, target), os.path.join(folder, program)),
                  "%r runs %r" % (title, target))
            check(arguments.split() == ["--installed"], "%r passes %r" % (title, arguments))
            check(os.path.samefile(unix_path(prefix, start_in), folder), "%r starts in %r" % (title, start_in))

        os.makedirs(prefix.state(), exist_ok=True)
        with open(prefix.state("notes.txt"), "w") as f:
            f.write("the player's own\n")
        before = listing(folder)
        target, arguments, start_in = links["Tilko's Revenge (windowed)"]
        with WineRun(prefix, WINDOWED, game_dir=folder, cwd=unix_path(prefix, start_in),
                     args=arguments.split(), artifacts=artifacts) as run:
            run.command[1] = target
            through_titles(run)
        check(listing(folder) == before, "written beside the installed game: %r"
              % sorted(set(listing(folder)) ^ set(before)))
        log = raw_log(prefix.state("log.txt"))
        check(without_silent_line(log) == NORMAL_RUN, "the state folder's log.txt:\n%r" % log)

        uninstaller = uninstall_string(prefix)
        check(uninstaller, "no UninstallString under HKCU's Uninstall\\snowgame")
        result = prefix.run([uninstaller, "/S"], 180)
        check(result.returncode == 0, "the uninstaller: status %d\n%s" % (result.returncode, result.stdout))
        deadline = time.monotonic() + 30  # the uninstaller goes on from a copy of itself
        while os.path.exists(os.path.join(folder, WINDOWED)) and time.monotonic() < deadline:
            time.sleep(0.5)
        left = [n for n in (WINDOWED, FULLSCREEN, "snowgame_editor.exe", "data.dat") if os.path.exists(os.path.join(folder, n))]
        check(not left, "left installed: %r" % left)
        left = [top for top, _, files in os.walk(menu) for n in files if n.startswith("Tilko")]
        check(not left, "Start-menu entries left: %r" % left)
        check(uninstall_string(prefix) is None, "the uninstaller is still registered")
        for name in ("notes.txt", "log.txt"):
            check(os.path.exists(prefix.state(name)), "the uninstaller removed the player's %s" % name)


def non_ascii_user(game_dir, artifacts):
    """A player named Jürgen: the installed game's state folder
    C:\\users\\Jürgen\\AppData\\Local\\snowgame holds its log, and F12 saves
    into C:\\users\\Jürgen\\Pictures\\snowgame."""
    with WinePrefix(user="Jürgen") as prefix:
        with WineRun(prefix, WINDOWED, args=["--installed"], artifacts=artifacts) as run:
            title = run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
            run.press("F12")
            shot = prefix.user_folder("Pictures", "snowgame", "snowgame-0001.png")
            run.wait_for(lambda: os.path.exists(shot), 10, "the screenshot in Jürgen's Pictures")
            time.sleep(0.5)
            check(same_16_bit(png_image(shot), title), "the screenshot is not the picture on the screen")
            through_titles(run)
        lines = raw_log(prefix.state("log.txt")).decode().splitlines(True)
        saved = [line for line in lines if line.startswith("Screenshot saved: ")]
        check(len(saved) == 1 and re.fullmatch(r"Screenshot saved: C:[/\\]users[/\\]Jürgen[/\\]Pictures[/\\]snowgame"
                                               r"[/\\]snowgame-0001\.png\n", saved[0]), "the screenshot's line: %r" % saved)
        rest = "".join(line for line in lines if line not in saved).encode()
        check(without_silent_line(rest) == NORMAL_RUN, "Jürgen's log.txt:\n%r" % "".join(lines))
        # A name converted wrongly on the way would make a second user folder.
        users = sorted(os.listdir(prefix.drive_c("users")))
        check(users == ["Jürgen", "Public"], "the users' folders: %r" % users)


def levels_session(run, refusals=()):
    """The first title screen, each of refusals (a key press and the log
    line it must add, the picture and the window staying as they were),
    then the levels screen, the second row picked (the shipped pack), its
    level 1 started with S, Esc back and Esc out: status 0. Returns the
    levels screen and the pack's level screen."""
    title = run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
    window = run.window() if refusals else None
    for press, line in refusals:
        count = log_lines(run).count(line)
        press()
        run.wait_for(lambda: log_lines(run).count(line) == count + 1, 30, "the log's line %r" % line)
        now = run.wait_stable(10, "the picture after the refusal")
        check(not now.differs(title), "the first title screen changed with the refusal")
        check(run.window() == window, "the window moved or changed: %r, was %r" % (run.window(), window))
    title2, levels = open_levels(run)
    for _ in range(3):  # past the last row: the bar stays on it
        run.press("Down")
    run.wait_stable(5, "the last row chosen", accept=lambda image: highlighted_row(image) == 1)
    run.press("Return")
    pack_level = run.wait_stable(10, "the pack's level screen", accept=level_screen_shown)
    run.press("s")
    run.wait_for(lambda: not level_screen_shown(run.screenshot()), 10, "the pack's level 1 after S")
    run.press("Escape")
    run.wait_stable(15, "the second title screen after Esc", accept=lambda image: not image.differs(title2))
    run.press("Escape")
    status = run.wait_exit(20)
    check(status == 0, "%s: exit status %d; stderr:\n%s" % (run.program, status, run.stderr_text()))
    return levels, pack_level


def display_keys_and_levels(game_dir, artifacts):
    """On the first title screen F11 and Alt+Enter ask for full screen,
    which Wine under Xvfb refuses after its retries: one log line each, the
    window where it was with the same picture, the title screen still
    waiting for its key; in a Wine virtual desktop, which grants the mode,
    F11 switches to full screen and back, with the same picture, and a key
    then starts the story. L on the
    second title screen then shows the levels
    screen the Linux program shows (the game's own levels and the shipped
    pack, two rows), and the pack picked shows its level 1's screen as on
    Linux; S starts it. The log is the Linux one with the two lines."""
    require_game_data(game_dir, "data.dat", "levels/longthaw/levels.txt")
    with GameRun(game_dir, "snowgame_windowed", data_files=WITH_PACKS,
                 artifacts=artifacts and os.path.join(artifacts, "linux")) as run:
        linux_levels, linux_level = levels_session(run)
        linux_log = raw_log(run.path("log.txt"))
    check(b"Playing the level pack 'The Long Thaw' from levels/longthaw\n" in linux_log,
          "the Linux log:\n%r" % linux_log)
    with WinePrefix() as prefix:
        with WineRun(prefix, WINDOWED, data_files=WITH_PACKS, artifacts=artifacts) as run:
            levels, level = levels_session(run, [(lambda: run.press("F11"), REFUSED),
                                                 (lambda: press_alt_enter(run), REFUSED)])
            run.screenshot("after")
            check(same_16_bit(levels, linux_levels), "the levels screen differs from Linux's")
            check(same_16_bit(level, linux_level), "the pack's level screen differs from Linux's")
            first = b"Displaying first title screen...\n"
            expected = linux_log.replace(first, first + (REFUSED + "\n").encode() * 2, 1)
            log = raw_log(run.path("log.txt"))
            check(log == expected, "log.txt:\n%r\nexpected:\n%r" % (log, expected))
            check(run.own_stderr_lines() == [], "stderr: %r" % run.own_stderr_lines())

    # In a Wine virtual desktop the mode is granted: F11 makes the desktop
    # the picture's size, the game's window over it, and F11 brings the
    # window and the desktop back; the title screen still waits for a key.
    with WinePrefix() as prefix:
        with WineRun(prefix, WINDOWED, desktop="800x600",
                     artifacts=artifacts and os.path.join(artifacts, "desktop")) as run:
            title = run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
            window = run.window()[1:]
            desktop = "snowgame - Wine desktop"
            for press, line, place, size in ((lambda: run.press("F11"), FULL_LINE, (0, 0, 640, 480), (640, 480)),
                                             (lambda: run.press("F11"), WINDOW_MODE_LINE, window, (800, 600))):
                press()
                run.wait_for(lambda: line in log_lines(run), 30, "the log's line %r" % line)
                now = run.wait_stable(10, "the window at %r" % (place,), accept=lambda image: run.window()[1:] == place)
                run.screenshot(line.split(" ")[1])
                # In the game's colours: the full screen's 16-bit mode widens them otherwise.
                check(same_16_bit(now, title), "the title screen's picture changed with %r" % line)
                check(run.window(desktop)[3:] == size, "the desktop is %r after %r" % (run.window(desktop), line))
            check(log_lines(run).count(FULL_LINE) == 1 and log_lines(run).count(WINDOW_MODE_LINE) == 1,
                  "not one line for each switch: %r" % log_lines(run))
            run.press("space")
            run.wait_for(lambda: run.screenshot().differs(title), 10, "the story after a key")


def editor_pack(game_dir, artifacts):
    """The editor opens a copy of the shipped pack (-pack packs/longthaw)
    at its level 1; F6 finds it beaten, the way drawn in orange as the
    Linux editor draws it, pixel for pixel; F5 plays it in
    snowgame_windowed.exe from a copy of the pack in %TEMP%, S starts it
    and Esc ends the game, the copy is removed and the editor goes on,
    saying nothing on stderr (a failed test-play says so there), and quits
    at Esc with the pack as it was."""
    require_game_data(game_dir, "snow_editor", "levels/longthaw/levels.txt")
    pack = os.path.join(os.path.abspath(game_dir), "levels", "longthaw")

    def copy_pack(folder):
        shutil.copytree(pack, os.path.join(folder, "packs", "longthaw"))

    def solved(run):
        run.wait_stable(30, "the editor's window", accept=lambda image: not image.is_black())
        run.press("F6")
        return run.wait_for(lambda: (lambda image: image if dots(image, ORANGE) > 20 else None)(run.screenshot()),
                            90, "the solver's way in orange")

    with GameRun(game_dir, "snow_editor", data_files=("data.dat",), args=["-pack", "packs/longthaw"],
                 prepare=copy_pack, screen_size=EDITOR_WINDOW, artifacts=artifacts and os.path.join(artifacts, "linux")) as run:
        solved(run)
        linux_solved = run.wait_stable(10, "the way drawn")
        run.press("Escape")
        check(run.wait_exit(15) == 0, "the Linux editor: exit status %r" % run.status)
    with WinePrefix() as prefix:
        temp = prefix.user_folder("Temp")  # the prefix's %TEMP%
        with WineRun(prefix, EDITOR, args=["-pack", "packs/longthaw"], prepare=copy_pack,
                     title="snow_editor", artifacts=artifacts) as run:
            solved(run)
            beaten = run.wait_stable(10, "the way drawn")
            run.screenshot("solved")
            check(dots(beaten, RED) == 0, "a red way beside the orange one")
            check(same_16_bit(beaten, linux_solved), "the solved level differs from the Linux editor's")
            temp_before = sorted(os.listdir(temp)) if os.path.isdir(temp) else []
            run.press("F5")
            run.wait_for(lambda: run.window(WINDOW_TITLE), 30, "the game's window")
            run.title = WINDOW_TITLE  # the game's window over the editor's
            play = run.wait_stable(20, "the game's level screen", accept=level_screen_shown)
            run.screenshot("test-play")
            played = sorted(os.listdir(temp))
            check(len(played) == len(temp_before) + 1, "no copy of the pack in %%TEMP%%: %r" % played)
            run.press("s")
            run.wait_for(lambda: not level_screen_shown(run.screenshot()), 10, "the level after S")
            run.press("Escape")
            run.wait_for(lambda: not run.window(WINDOW_TITLE), 20, "the game's end")
            run.title = "snow_editor"
            back = run.wait_stable(10, "the editor again", accept=lambda image: image.differs(play))
            run.screenshot("back")
            check(not back.differs(beaten, 0, 500), "the editor's level view changed with the test-play")
            log = run.log()
            check(log.startswith(HEAD) and b"Playing one level...\n" in log and log.endswith(b"Cleaning up...\n"),
                  "the test-play's log.txt: %r" % log)
            left = sorted(os.listdir(temp)) if os.path.isdir(temp) else []
            check(left == temp_before, "left in %%TEMP%%: %r" % sorted(set(left) - set(temp_before)))
            check(run.game.poll() is None, "the editor ended with the game")
            run.press("Escape")  # nothing changed: quits at once
            check(run.wait_exit(20) == 0, "the editor: exit status %r" % run.status)
            check(run.own_stderr_lines() == [], "the editor's stderr: %r" % run.own_stderr_lines())
            saved = {name: raw_log(os.path.join(run.folder, "packs", "longthaw", name)) for name in os.listdir(pack)}
        original = {name: raw_log(os.path.join(pack, name)) for name in os.listdir(pack)}
        check(saved == original, "the pack's files changed")


CASES = {
    "win_start": start,
    "win_timedemo_levels": timedemo_levels,
    "win_installed_session": installed_session,
    "win_close_saves_demo": close_saves_demo,
    "win_write_fails": write_fails,
    "win_installer": installer,
    "win_non_ascii_user": non_ascii_user,
    "win_display_keys_levels": display_keys_and_levels,
    "win_editor_pack": editor_pack,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
