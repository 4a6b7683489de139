"""The .deb as a player gets it: unpacked with dpkg -x into a temporary
root and started through its launchers from another folder, with HOME (its
name holding a space) and XDG_STATE_HOME inside the temporary folder. The
launcher makes the state folder, links the unpacked data into it, keeps
what the player put there, runs the game in it (log.txt lands there, the
player's allegro.cfg is read) and passes the exit status on.

Through the launcher the levels screen lists and plays a pack of the
player's data folder, its records kept in the state folder apart.
The level packs that ship with the game are installed in the data folder,
and their proofs play there.

The level editor likewise: started through its launcher it makes a pack in
the player's data folder (XDG_DATA_HOME inside the temporary folder) and
test-plays it in the unpacked game.

The deb comes from the environment variable SNOW_DEB (set by CTest)."""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main, near, without_silent_line  # noqa: E402
from test_startup import HEAD, STATUS_FAILED, UP_TO_DATA  # noqa: E402
from test_packs import TABLE, finish_holding_right, pack  # noqa: E402

DATA = ("data.dat", "maps", "music", "levels")
DATA_DIR = "usr/share/games/snowgame"


class Unpacked:
    """The deb unpacked into a fresh temporary folder, removed on leaving."""

    def __enter__(self):
        deb = os.environ.get("SNOW_DEB", "")
        check(os.path.isfile(deb), "no package at SNOW_DEB=%r (built by the package_deb test)" % deb)
        self.top = tempfile.mkdtemp(prefix="snow-deb-")
        self.root = os.path.join(self.top, "root")
        subprocess.run(["dpkg", "-x", deb, self.root], check=True)
        self.home = os.path.join(self.top, "home with space")
        os.mkdir(self.home)
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.top, ignore_errors=True)
        return False

    def launcher(self, name):
        return os.path.join(self.root, "usr/games", name)

    def data(self, name):
        return os.path.join(self.root, DATA_DIR, name)

    def env(self, state_home):
        """HOME and XDG_STATE_HOME (None: unset) for a run."""
        def make(folder):
            values = {"HOME": self.home}
            if state_home is not None:
                values["XDG_STATE_HOME"] = state_home
            return values
        return make


def snapshot(folder):
    """Every entry of a folder: a link's target, a file's bytes, a
    folder's entries."""
    entries = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.islink(path):
            entries[name] = ("link", os.readlink(path))
        elif os.path.isdir(path):
            entries[name] = ("folder", snapshot(path))
        else:
            with open(path, "rb") as f:
                entries[name] = ("file", f.read())
    return entries


def check_links(state, deb, names=DATA):
    for name in names:
        path = os.path.join(state, name)
        check(os.path.islink(path) and os.readlink(path) == deb.data(name),
              "%s should link to %s, is %r" % (path, deb.data(name),
                                               os.path.islink(path) and os.readlink(path)))


# ---- the launcher's state folder, without a display ----

def old_install(state, deb):
    """Links made by an earlier install elsewhere, one of them to an
    existing folder, and a broken link: all are pointed at this install."""
    os.makedirs(state)
    old = os.path.join(deb.top, "old/usr/share/games/snowgame")
    os.makedirs(os.path.join(old, "maps"))
    os.symlink("/opt/gone/share/games/snowgame/data.dat", os.path.join(state, "data.dat"))
    os.symlink(os.path.join(old, "maps"), os.path.join(state, "maps"))
    os.symlink("/nowhere/tunes", os.path.join(state, "music"))


def players_own(state, deb):
    """A data.dat file, a link of the player's to other maps, a music folder
    and notes: the launcher changes none of them."""
    os.makedirs(os.path.join(state, "music"))
    with open(os.path.join(state, "music", "mine.xm"), "wb") as f:
        f.write(b"the player's module")
    with open(os.path.join(state, "data.dat"), "wb") as f:
        f.write(b"the player's datafile")
    os.makedirs(os.path.join(deb.home, "my maps"))
    os.symlink(os.path.join(deb.home, "my maps"), os.path.join(state, "maps"))
    with open(os.path.join(state, "notes.txt"), "wb") as f:
        f.write(b"level 4 is hard\n")
    with open(os.path.join(state, "log.txt"), "wb") as f:
        f.write(b"an earlier run's log, longer than this one's\n" * 20)


LAUNCHER_CASES = (
    # what, XDG_STATE_HOME (None: unset), where the state folder must be,
    # prepare(state, deb) or None, the links that must be the launcher's.
    # <top> is the temporary folder, ~ the HOME inside it.
    ("a first start", "<top>/state home", "<top>/state home/snowgame", None, DATA),
    ("XDG_STATE_HOME unset", None, "~/.local/state/snowgame", None, DATA),
    ("XDG_STATE_HOME relative", "relative/state", "~/.local/state/snowgame", None, DATA),
    ("links of an earlier install", "<top>/state home", "<top>/state home/snowgame", old_install, DATA),
    # The player's own data.dat, maps and music are kept; levels, which they have not, is linked.
    ("the player's own files", "<top>/state home", "<top>/state home/snowgame", players_own, ("levels",)),
)


def launcher_state(game_dir, artifacts):
    """Each case starts the windowed launcher with no display: the game
    fails at once (status 255, "Unable to init Allegro!"), which shows
    where it ran and that the status comes back through the launcher."""
    for what, state_home, where, prepare, ours in LAUNCHER_CASES:
        with Unpacked() as deb:
            def place(path):
                return path and path.replace("<top>", deb.top).replace("~", deb.home)
            state = place(where)
            if prepare:
                prepare(state, deb)
            before = snapshot(state) if prepare else {}
            with GameRun(game_dir, display=False, command=[deb.launcher("snowgame-windowed")],
                         env=deb.env(place(state_home)), artifacts=artifacts) as run:
                status = run.wait_exit(20)
                check(status == STATUS_FAILED, "%s: exit status %d, expected 255; stderr:\n%s"
                      % (what, status, run.stderr_text()))
                check(sorted(os.listdir(run.folder)) == ["stderr.txt", "stdout.txt"],
                      "%s: the launcher wrote into the folder it was started from: %r"
                      % (what, os.listdir(run.folder)))
            with open(os.path.join(state, "log.txt"), "rb") as f:
                log = f.read()
            check(log == HEAD + b"Unable to init Allegro!", "%s: log.txt in %s is %r" % (what, state, log))
            check_links(state, deb, ours)
            after = snapshot(state)
            for name in ours + ("log.txt",):
                before.pop(name, None)
                after.pop(name, None)
            check(after == before, "%s: the launcher changed the player's files: %r, were %r"
                  % (what, after, before))


# ---- the game itself, under Xvfb ----

def package_title(game_dir, artifacts):
    """The windowed launcher shows the first title screen; Esc ends the run
    with status 0 and the log in the state folder."""
    with Unpacked() as deb:
        state = os.path.join(deb.top, "state home", "snowgame")
        with GameRun(game_dir, command=[deb.launcher("snowgame-windowed")],
                     env=deb.env(os.path.join(deb.top, "state home")), artifacts=artifacts) as run:
            run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
            run.screenshot("title1")
            run.press("Escape")
            status = run.wait_exit(15)
            check(status == 0, "exit status %d, expected 0; stderr:\n%s" % (status, run.stderr_text()))
            check(not os.path.exists(run.path("log.txt")), "log.txt was written where the launcher was started")
        with open(os.path.join(state, "log.txt"), "rb") as f:
            log = without_silent_line(f.read())
        expected = UP_TO_DATA + b"Running title screen...\nDisplaying first title screen...\nCleaning up...\n"
        check(log == expected, "log.txt in the state folder:\n%r\nexpected:\n%r" % (log, expected))
        check_links(state, deb)


def package_settings(game_dir, artifacts):
    """The player's allegro.cfg in the state folder is the game's: naming a
    graphics driver that cannot open under Xvfb stops the full-screen game
    at its screen, with status 255 through the launcher."""
    with Unpacked() as deb:
        state = os.path.join(deb.top, "state home", "snowgame")
        os.makedirs(state)
        with open(os.path.join(state, "allegro.cfg"), "w") as f:
            f.write("[graphics]\ngfx_card = DGA2\n")
        with GameRun(game_dir, command=[deb.launcher("snowgame")],
                     env=deb.env(os.path.join(deb.top, "state home")), artifacts=artifacts) as run:
            status = run.wait_exit(20)
            check(status == STATUS_FAILED, "exit status %d, expected 255; stderr:\n%s"
                  % (status, run.stderr_text()))
        with open(os.path.join(state, "log.txt"), "rb") as f:
            log = f.read()
        check(log.endswith(b"Setting up screen...\nError while trying to set up screen!"),
              "log.txt in the state folder ends %r" % log[-80:])


def package_relative_files(game_dir, artifacts):
    """Started from another folder, the windowed launcher takes a relative
    file argument from that folder: a demo there plays (and, records being
    on under the launcher, its level is kept in the state folder), a
    recording is written there, a level pack there is played, and an error
    names the command as typed and the path it tried there."""
    demo = os.path.join(os.path.abspath(game_dir), "demos", "level1.dem")
    check(os.path.isfile(demo), "no demo at %s" % demo)
    with Unpacked() as deb:
        env = deb.env(os.path.join(deb.top, "state home"))
        command = [deb.launcher("snowgame-windowed")]
        with GameRun(game_dir, command=command + ["-timedemo", "mine.dem"], env=env, artifacts=artifacts,
                     prepare=lambda folder: shutil.copy(demo, os.path.join(folder, "mine.dem"))) as run:
            status = run.wait_exit(60)
            out = run.stdout_text()
            check(status == 0 and out.startswith("timedemo %s: " % run.path("mine.dem")),
                  "-timedemo mine.dem: status %d, stdout %r, stderr:\n%s" % (status, out, run.stderr_text()))
        # The launcher's game keeps records with no allegro.cfg written: level 1 finished reaches 2.
        state = os.path.join(deb.top, "state home", "snowgame")
        with open(os.path.join(state, "records.txt")) as f:
            check("reached 2" in f.read().splitlines(), "the launcher's game kept no records")
        check(not os.path.exists(os.path.join(state, "allegro.cfg")), "the launcher wrote an allegro.cfg")
        # A recording and a level pack named from there.
        with GameRun(game_dir, command=command + ["-warp", "1", "-record", "new.dem"], env=env,
                     artifacts=artifacts) as run:
            run.wait_for(lambda: is_level_screen(run.screenshot()), 20, "level 1's screen")
            run.press("s")
            run.wait_for(lambda: not is_level_screen(run.screenshot()), 10, "level 1 after S")
            time.sleep(1.0)
            run.press("Escape")
            status = run.wait_exit(15)
            check(status == 0, "-record new.dem: status %d; stderr:\n%s" % (status, run.stderr_text()))
            with open(run.path("new.dem")) as f:
                recorded = f.read()
            check("\nsnowdemo 2\n" in recorded and "\nattempt 1\n" in recorded,
                  "new.dem where the launcher was started is no recording of level 1:\n%s" % recorded[:400])
        with GameRun(game_dir, command=command + ["-levels", "pack", "-warp", "2"], env=env, prepare=pack(TABLE),
                     artifacts=artifacts) as run:
            status = finish_holding_right(run)
            check(status == 0, "-levels pack: status %d; stderr:\n%s" % (status, run.stderr_text()))
        with open(os.path.join(state, "log.txt"), "rb") as f:
            check(b"Playing one level...\n" in f.read(), "the pack's level was not played")
        cases = [
            (["-playdemo", "gone.dem"], "snowgame-windowed: %s: cannot be opened", "gone.dem"),
            (["-record", "no/new.dem"], "snowgame-windowed: -record: '%s' cannot be written there", "no/new.dem"),
            (["-map", "gone.map"], "ERROR: Couldn't open '%s'", "gone.map"),
        ]
        for args, expected, name in cases:
            with GameRun(game_dir, command=command + args, env=env, display=False) as run:
                status = run.wait_exit(30)
                lines = run.own_stderr_lines()
                check(status == 1 and lines[:1] == [expected % run.path(name)],
                      "%r: status %d, stderr %r" % (args, status, lines))


def package_levels(game_dir, artifacts):
    """Through the windowed launcher, the levels screen lists a pack of the
    player's data folder and plays it, and the shipped pack through the state
    folder's link to the installed levels/; records being on under the launcher,
    the pack's level 1 finished is kept in the state folder's pack-records,
    and the game's own records.txt is not written."""
    from test_packmenu import finish_holding_right, open_levels, pick_row, table, write_pack
    from test_flow import level_screen_shown
    with Unpacked() as deb:
        data_home = os.path.join(deb.top, "data home")
        write_pack(os.path.join(data_home, "snowgame", "levels", "two"), table("Quick", ("One", ""), ("Two", "")))

        def env(folder):
            return dict(deb.env(os.path.join(deb.top, "state home"))(folder), XDG_DATA_HOME=data_home)
        state = os.path.join(deb.top, "state home", "snowgame")
        with GameRun(game_dir, command=[deb.launcher("snowgame-windowed")], env=env, artifacts=artifacts) as run:
            title2, levels = open_levels(run)
            run.screenshot("levels-screen")
            pick_row(run, levels, 1)
            finish_holding_right(run, level_screen_shown, "level 2's screen after level 1")
            run.press("Escape")
            # The shipped pack, reached through the state folder's link to the installed levels/.
            run.wait_stable(10, "the second title screen", accept=lambda image: not image.differs(title2))
            run.press("l")
            levels = run.wait_stable(10, "the levels screen again", accept=lambda image: image.differs(title2))
            pick_row(run, levels, 2)
            run.wait_stable(10, "the shipped pack's level screen", accept=level_screen_shown)
            run.press("Escape")
            run.quit_from_second_title(title2)
        with open(os.path.join(state, "log.txt")) as f:
            log = f.read()
        check("Playing the level pack 'The Long Thaw' from levels/longthaw\n" in log,
              "the shipped pack was not played through the levels link:\n%s" % log)
        check_links(state, deb)
        kept = glob.glob(os.path.join(state, "pack-records", "Quick-*", "records.txt"))
        check(len(kept) == 1, "the pack's records in the state folder: %r" % kept)
        with open(kept[0]) as f:
            check("reached 2" in f.read().splitlines(), "the pack's level 1 was not kept")
        check(not os.path.exists(os.path.join(state, "records.txt")), "the pack's game wrote records.txt")


def is_level_screen(image):
    """Black but for the level screen's lines in the middle (a best time below them)."""
    return image.is_black(0, 190) and image.is_black(330, 480) and not image.is_black(190, 290)


def package_names(game_dir, artifacts):
    """The game has one name: the window's title, the desktop entry's Name
    and the AppStream metadata's name, as the package installs them."""
    with Unpacked() as deb:
        entry = open(deb.root + "/usr/share/applications/snowgame.desktop").read()
        group = entry.split("[Desktop Entry]", 1)[1].split("\n[", 1)[0]
        desktop = re.search(r"^Name=(.*)$", group, re.M).group(1)
        metainfo = glob.glob(deb.root + "/usr/share/metainfo/*.metainfo.xml")
        check(len(metainfo) == 1, "AppStream files: %r" % metainfo)
        appstream = re.search(r"<name>([^<]*)</name>", open(metainfo[0]).read()).group(1)
        appstream = appstream.replace("&apos;", "'").replace("&amp;", "&")
        with GameRun(game_dir, command=[deb.launcher("snowgame-windowed")],
                     env=deb.env(os.path.join(deb.top, "state home")), artifacts=artifacts) as run:
            run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
            def xdotool(*args):
                return subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=run.display),
                                      stdout=subprocess.PIPE, check=True, timeout=10).stdout.decode()

            names = {xdotool("getwindowname", w).strip() for w in xdotool("search", "--class", "snowgame").split()}
            run.press("Escape")
            check(run.wait_exit(15) == 0, "exit status %d" % run.status)
        check(names == {desktop} and appstream == desktop,
              "the window's title %r, the desktop entry's Name %r, the AppStream name %r" % (names, desktop, appstream))


def package_level_pack(game_dir, artifacts):
    """The packs that ship with the game are installed in the data folder,
    levels/<pack>, each file as the build made it, and the windowed launcher
    plays each pack's proofs there with -levels to their recorded end."""
    game_dir = os.path.abspath(game_dir)
    demos = os.path.join(game_dir, "demos")
    packs = sorted(name for name in os.listdir(demos) if os.path.isdir(os.path.join(demos, name)))
    check(packs, "no pack's proofs in %s" % demos)
    with Unpacked() as deb:
        env = deb.env(os.path.join(deb.top, "state home"))
        for pack in packs:
            built, installed = os.path.join(game_dir, "levels", pack), deb.data(os.path.join("levels", pack))
            check(os.path.isdir(installed), "the pack %s is not installed in %s" % (pack, installed))
            check(snapshot(installed) == snapshot(built), "the installed pack %s differs from the build's" % pack)
            proofs = os.path.join(demos, pack)
            for name in sorted(os.listdir(proofs)):
                demo = os.path.join(proofs, name)
                command = [deb.launcher("snowgame-windowed"), "-levels", installed, "-timedemo", demo]
                with GameRun(game_dir, command=command, env=env, artifacts=artifacts) as run:
                    status = run.wait_exit(60)
                    out = run.stdout_text()
                    check(status == 0 and out.startswith("timedemo %s: " % demo),
                          "%s/%s: status %d, stdout %r, stderr:\n%s" % (pack, name, status, out, run.stderr_text()))


# ---- the level editor ----

EDITOR_WINDOW = (640, 560)
CELL = 60  # a level cell in the editor's window


def editor_key(run, *names):
    for name in names:
        run.xdotool("key", name)
        time.sleep(0.2)  # the editor looks at the keys every frame


def point_at(run, column, row):
    run.xdotool("mousemove", str(column * CELL + CELL // 2), str(row * CELL + CELL // 2))
    time.sleep(0.2)


def game_of(deb):
    """PID of the unpacked game's program while it runs, or None."""
    program = os.path.join(deb.root, "usr/lib/games/snowgame/snowgame_windowed")
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.readlink("/proc/%s/exe" % entry) == program:
                return int(entry)
        except OSError:
            continue
    return None


def ended(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split()[2] == "Z"
    except OSError:
        return True


def level_print(game_dir, map_path):
    """The map's rows as the game's map_load reads them (snow_level_print of the build)."""
    printer = os.path.join(game_dir, "..", "tools", "snow_level_print")
    done = subprocess.run([printer, map_path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
    check(done.returncode == 0, "the saved map does not load: %s" % done.stderr.decode())
    return done.stdout.decode().split()


def solver_dots(image):
    """Pixels of the level's view in the solver's colours: orange (beaten) or red (the furthest way)."""
    return sum(1 for y in range(0, 480, 2) for x in range(0, 640, 2)
               if near(image.pixel(x, y), (255, 140, 0), 14) or near(image.pixel(x, y), (255, 30, 30), 14))


def package_editor(game_dir, artifacts):
    """snowgame-editor -pack mine: a foe placed with the mouse (the ground
    it is clicked on kept), a hurdle, a title typed and the ground painted
    are saved as a new pack in the data folder (table and map); F5 plays it in the unpacked game, whose log in
    the state folder shows the level played, and the copy it played is
    gone afterwards; F6 draws the solver's way."""
    with Unpacked() as deb:
        data_home = os.path.join(deb.top, "data home")
        state = os.path.join(deb.top, "state home", "snowgame")
        pack = os.path.join(data_home, "snowgame", "levels", "mine")

        def env(folder):
            return dict(deb.env(os.path.join(deb.top, "state home"))(folder), XDG_DATA_HOME=data_home)
        with GameRun(game_dir, command=[deb.launcher("snowgame-editor"), "-pack", "mine"], env=env,
                     artifacts=artifacts, screen_size=EDITOR_WINDOW) as run:
            run.wait_stable(30, "the editor's window", accept=lambda image: not image.is_black(0, 480))
            point_at(run, 5, 1)  # focus follows the pointer
            editor_key(run, "6")  # brush: a foe going right
            point_at(run, 5, 6)  # over the ground, which stays
            run.xdotool("click", "1")
            editor_key(run, "0")  # brush: solid
            point_at(run, 3, 4)
            run.xdotool("click", "1")
            time.sleep(0.2)
            editor_key(run, "c")  # the ground collapses...
            point_at(run, 7, 2)
            editor_key(run, "h", "h")  # ...with a hurdle on column 7 at stage 1
            editor_key(run, "t", *["BackSpace"] * 7)
            run.xdotool("type", "--delay", "60", "Frost Bite")
            editor_key(run, "Return")
            run.screenshot("editor")
            check(not os.path.exists(pack), "the pack was written before the save")
            editor_key(run, "F2")
            run.wait_for(lambda: os.path.exists(os.path.join(pack, "levels.txt")), 10, "the saved table")
            with open(os.path.join(pack, "levels.txt")) as f:
                table = f.read()
            expected = ("snowgame levels 1\n# A level pack made with snowgame-editor.\nname mine\n\n"
                        "level Frost Bite\nmap level1.map\nmusic breeze.xm\nbackground background1\n"
                        "foe 5 right\ncollapse 7/1\n")
            check(table == expected, "the saved table:\n%s\nexpected:\n%s" % (table, expected))
            rows = level_print(game_dir, os.path.join(pack, "level1.map"))
            check(len(rows) == 8 and rows[4][3] == "#" and rows[6] == "#" * 40,
                  "the saved map is not the level made:\n%s" % "\n".join(rows))

            editor_key(run, "F5")
            game = run.wait_for(lambda: game_of(deb), 20, "the game started by test-play")
            try:
                with open("/proc/%d/cmdline" % game, "rb") as f:
                    command = f.read().split(b"\0")
                copy = command[command.index(b"-levels") + 1].decode()
                check(command[-3:-1] == [b"-warp", b"1"], "the game's command line: %r" % command)
                time.sleep(2)
                run.screenshot("level_screen")
                run.press("s")  # the level screen: start
                time.sleep(1)
                run.screenshot("playing")
                run.press("Escape")  # leave the level: the game ends
                run.wait_for(lambda: ended(game), 15, "the game's end")
            finally:
                if not ended(game):
                    os.kill(game, 9)
            with open(os.path.join(state, "log.txt"), "rb") as f:
                log = f.read()
            check(b"Playing one level...\n" in log, "the game did not play the level: %r" % log)
            check(not os.path.exists(os.path.join(state, "pack-records")),
                  "a level tried out from the editor kept records: %r" % os.listdir(state))
            run.wait_for(lambda: not os.path.exists(copy), 10, "the test-play copy taken away")
            check("test-play failed" not in run.stderr_text(), "the test-play failed: %s" % run.stderr_text())
            point_at(run, 5, 1)
            check(solver_dots(run.screenshot()) == 0, "the solver's colours in the level before F6")
            editor_key(run, "F6")  # the solver, built into the editor: its way drawn, orange or red
            run.wait_for(lambda: solver_dots(run.screenshot()) > 20, 60, "the solver's way")
            run.screenshot("solved")
            editor_key(run, "Escape")  # nothing unsaved: quits at once
            status = run.wait_exit(15)
            check(status == 0, "exit status %d, expected 0; stderr:\n%s" % (status, run.stderr_text()))
            check(sorted(os.listdir(run.folder)) == ["stderr.txt", "stdout.txt"],
                  "the editor wrote into the folder it was started from: %r" % os.listdir(run.folder))


def package_editor_relative(game_dir, artifacts):
    """Started from another folder, the editor's launcher takes a relative
    level file or pack folder from there: what is wrong with each is told in
    one line naming it there (status 1). With nothing asked for it opens a
    pack and gets as far as the window, which a run with no display lacks."""
    def prepare(folder):
        os.mkdir(os.path.join(folder, "theirs"))
        with open(os.path.join(folder, "theirs", "levels.txt"), "w") as f:
            f.write("my shopping list\n")
        with open(os.path.join(folder, "old.map"), "w") as f:
            f.write("not a map")
    cases = [
        (["-pack", "theirs/"], "snow_editor: %s:1: not a level table", "theirs/levels.txt"),
        (["old.map"], "Map '%s' has width", "old.map"),
        ([], "snow_editor: Allegro could not start", None),  # the pack my-levels opened: no window here
    ]
    with Unpacked() as deb:
        for args, expected, name in cases:
            with GameRun(game_dir, command=[deb.launcher("snowgame-editor")] + args, display=False,
                         env=deb.env(os.path.join(deb.top, "state home")), prepare=prepare) as run:
                status = run.wait_exit(20)
                lines = run.own_stderr_lines()
                says = expected % run.path(name) if name else expected
                check(status == 1 and len(lines) == 1 and says in lines[0],
                      "%r: status %d, stderr %r" % (args, status, lines))


CASES = {
    "package_editor": package_editor,
    "package_editor_relative": package_editor_relative,
    "package_launcher_state": launcher_state,
    "package_title": package_title,
    "package_settings": package_settings,
    "package_relative_files": package_relative_files,
    "package_levels": package_levels,
    "package_names": package_names,
    "package_level_pack": package_level_pack,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
