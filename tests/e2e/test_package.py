"""The .deb as a player gets it: unpacked with dpkg -x into a temporary
root and started through its launchers from another folder, with HOME (its
name holding a space) and XDG_STATE_HOME inside the temporary folder. The
launcher makes the state folder, links the unpacked data into it, keeps
what the player put there, runs the game in it (log.txt lands there, the
player's allegro.cfg is read) and passes the exit status on.

The deb comes from the environment variable SNOW_DEB (set by CTest)."""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main, without_silent_line  # noqa: E402
from test_startup import HEAD, STATUS_FAILED, UP_TO_DATA  # noqa: E402

DATA = ("data.dat", "maps", "music")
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
    ("the player's own files", "<top>/state home", "<top>/state home/snowgame", players_own, ()),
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
    on under the launcher, its level is kept in the state folder), and an
    error names the command as typed and the path it tried there."""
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


CASES = {
    "package_launcher_state": launcher_state,
    "package_title": package_title,
    "package_settings": package_settings,
    "package_relative_files": package_relative_files,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
