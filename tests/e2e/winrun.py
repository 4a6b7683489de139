"""The Windows programs under Wine, run as snowrun.GameRun runs the Linux
ones: a run folder of their own, an Xvfb of their own, xdotool, screenshots
and ALSA's file plugin, all through GameRun. What Wine adds is a prefix:
one is made once in the Windows build folder (`winrun.py --make-prefix
DIR`, a CTest fixture) and each test works in a copy of it, so that the
player's folders (%LOCALAPPDATA%, Pictures) of one test are not another's,
and its wineserver is its own. Everything started is ended by its PID, then
`wineserver -k` for that prefix alone.

    with WinePrefix(windows_dir) as prefix:
        with WineRun(prefix, "snowgame_windowed.exe", args=["--installed"]) as run:
            run.to_second_title()
            ...
        log = prefix.state("log.txt")

The Windows build folder comes from SNOW_WINDOWS_DIR (set by CTest).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import CONVERT, GameRun, Image, TestFailure, check, end_process  # noqa: E402

WINE = "/usr/lib/wine/wine64"  # the 64-bit loader; Debian's `wine` wrapper wants the 32-bit part
WINESERVER = "/usr/lib/wine/wineserver"
READY = ".snowgame-prefix-ready"  # written into a template prefix once it is whole
DEFAULT_USER = "snowplayer"  # the prefix's Windows user; the Unix one (root here) would do too
# Under Wine a 640x480 window with its frame does not fit a 640x480 screen
# (the mode is refused): the screen is larger and screenshots are cropped
# to the game's window.
SCREEN = (800, 600)
WINDOW_TITLE = "Tilko's Revenge"


def windows_dir():
    folder = os.environ.get("SNOW_WINDOWS_DIR", "")
    check(folder, "SNOW_WINDOWS_DIR is not set (CTest sets it to the Windows build folder)")
    return os.path.abspath(folder)


def windows_game_dir():
    """The runnable folder of the cross build; a missing build fails."""
    game = os.path.join(windows_dir(), "cross", "game")
    missing = [n for n in ("snowgame.exe", "snowgame_windowed.exe", "data.dat", "maps", "music")
               if not os.path.exists(os.path.join(game, n))]
    check(not missing, "the Windows build %s lacks %s (run tools/windows/build.sh)" % (game, ", ".join(missing)))
    return game


def wine_env(prefix, user):
    # No menu entries in the Unix desktop for the installer's shortcuts.
    env = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all", USER=user, LOGNAME=user,
               LANG="C.UTF-8", LC_ALL="C.UTF-8", WINEDLLOVERRIDES="winemenubuilder.exe=d",
               HOME=os.path.dirname(prefix))
    env.pop("DISPLAY", None)
    env.pop("WINELOADER", None)
    return env


def end_wineserver(prefix, user):
    """Ends every process of the prefix and its wineserver."""
    subprocess.run([WINESERVER, "-k"], env=wine_env(prefix, user), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)


def make_prefix(prefix, user=DEFAULT_USER):
    """A new prefix (`wineboot -i`, about 10 s) whose user folders are
    folders of their own: Wine links Documents, Pictures and the like to
    the Unix home, and nothing a test writes may land there."""
    version = subprocess.run([WINE, "--version"], stdout=subprocess.PIPE, check=True, timeout=30).stdout.decode()
    stamp = "user %s\n%s" % (user, version)
    try:
        with open(os.path.join(prefix, READY)) as f:
            if f.read() == stamp:
                return  # made by this Wine: a newer one would update each copy, slowly
    except OSError:
        pass
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(os.path.dirname(prefix) or ".", exist_ok=True)
    env = wine_env(prefix, user)
    try:
        boot = subprocess.run([WINE, "wineboot", "-i"], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=180)
        check(boot.returncode == 0, "wineboot -i failed:\n%s" % boot.stdout.decode(errors="replace"))
        subprocess.run([WINESERVER, "-w"], env=env, timeout=120)
    finally:
        end_wineserver(prefix, user)
    users = os.path.join(prefix, "drive_c", "users", user)
    check(os.path.isdir(users), "wineboot made no user folder %s" % users)
    for top, folders, _ in os.walk(users):
        for name in folders:
            path = os.path.join(top, name)
            if os.path.islink(path):
                os.remove(path)
                os.mkdir(path)
    with open(os.path.join(prefix, READY), "w") as f:
        f.write(stamp)


class WinePrefix:
    """A prefix of one test's own: a copy of the build's template, or, for
    another user name (a name beyond ASCII), one made anew. Removed, its
    wineserver ended, when the `with` block is left."""

    def __init__(self, build_dir=None, user=DEFAULT_USER):
        self.build_dir = build_dir or windows_dir()
        self.user = user
        self.top = None
        self.path = None

    def __enter__(self):
        self.top = tempfile.mkdtemp(prefix="snow-wine-")
        self.path = os.path.join(self.top, "prefix")
        try:
            if self.user == DEFAULT_USER:
                template = os.path.realpath(os.path.join(self.build_dir, "wineprefix"))
                check(os.path.exists(os.path.join(template, READY)),
                      "no Wine prefix in %s (made by the wine_prefix test)" % template)
                subprocess.run(["cp", "-a", template, self.path], check=True, timeout=120)
            else:
                make_prefix(self.path, self.user)
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        if self.path and os.path.isdir(self.path):
            end_wineserver(self.path, self.user)
        if self.top:
            shutil.rmtree(self.top, ignore_errors=True)
        self.top = self.path = None

    def env(self):
        return {k: v for k, v in wine_env(self.path, self.user).items() if k not in os.environ or os.environ[k] != v}

    def user_folder(self, *names):
        """A path under the user's profile, C:\\users\\<user>\\..."""
        return os.path.join(self.path, "drive_c", "users", self.user, *names)

    def state(self, *names):
        """A path under the installed game's state folder, %LOCALAPPDATA%\\snowgame."""
        return self.user_folder("AppData", "Local", "snowgame", *names)

    def drive_c(self, *names):
        return os.path.join(self.path, "drive_c", *names)

    def run(self, args, timeout, display=None, cwd=None):
        """A Windows program (an installer, say) run to its end, and every
        process it left behind (an uninstaller copies itself and goes on
        from there) waited for. Returns the CompletedProcess."""
        env = wine_env(self.path, self.user)
        if display:
            env["DISPLAY"] = display
        process = subprocess.Popen([WINE] + list(args), env=env, cwd=cwd, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT)
        try:
            out, _ = process.communicate(timeout=timeout)
            subprocess.run([WINESERVER, "-w"], env=env, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("%r did not end within %s s" % (args, timeout))
        finally:
            end_process(process)
        return subprocess.CompletedProcess(args, process.returncode, out, None)


def save_png(image, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ppm = b"P6\n%d %d\n255\n" % (image.width, image.height) + image.rgb
    subprocess.run([CONVERT, "ppm:-", "png:" + path], input=ppm, check=True, timeout=20)


class WineRun(GameRun):
    """A Windows program in its run folder (the programs copied, the data
    linked, as GameRun does) under Wine in its own Xvfb. cwd: the folder it
    starts in instead of a run folder (an installed game's folder); title:
    the window's title that screenshots are cropped to (the editor's;
    changed while the editor runs the game). desktop: a size, "800x600",
    to run in a Wine virtual desktop of that size, where a full-screen
    mode is granted (the desktop takes its size) as Xvfb itself grants
    none."""

    PROGRAMS = ("snowgame.exe", "snowgame_windowed.exe")

    def __init__(self, prefix, program="snowgame_windowed.exe", game_dir=None, args=(), cwd=None,
                 screen_size=SCREEN, title=WINDOW_TITLE, desktop=None, **options):
        super().__init__(game_dir or windows_game_dir(), program, args=args, cwd=cwd, screen_size=screen_size,
                         **options)
        self.prefix = prefix
        self.title = title
        self.desktop = desktop
        self.command = ([WINE] + (["explorer", "/desktop=snowgame,%s" % desktop] if desktop else [])
                        + [os.path.join(cwd, program) if cwd else program] + list(args))
        players_prepare, players_env = self.prepare, self.env

        def prepare(folder):
            self._fill_folder()
            if players_prepare:
                players_prepare(folder)

        def env(folder):
            values = prefix.env()
            if players_env:
                values.update(players_env(folder) if callable(players_env) else players_env)
            return values

        self.prepare, self.env = prepare, env

    def start(self):
        program = os.path.join(self.cwd or self.game_dir, self.program)
        check(os.path.exists(program), "the program is not built: %s" % program)
        super().start()

    def press(self, key, hold=0.15):
        """As GameRun's, but let go before Wine's key repeat starts (250 ms,
        the Windows default it gives the X server): under Wine DirectInput
        passes each repeat on as a new press, which the next screen would
        take."""
        super().press(key, hold)

    def window(self, title=None):
        """The window of that title (the run's by default): (id, left,
        top, width, height), or None. In a virtual desktop, where Wine
        draws the window's frame, its inside (the frame's one child)."""
        tree = subprocess.run(["xwininfo", "-root", "-tree", "-display", self.display], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=True, timeout=10).stdout.decode(errors="replace")
        lines = tree.splitlines()
        for number, line in enumerate(lines):
            fields = line.split()
            if len(fields) >= 2 and line.strip().split(" ", 1)[1].startswith('"%s":' % (title or self.title)):
                if self.desktop and lines[number + 1:number + 2] == [" " * (len(line) - len(line.lstrip()) + 3)
                                                                       + "1 child:"]:
                    fields = lines[number + 2].split()
                size, place = fields[-2], fields[-1]  # WxH+x+y relative, then +X+Y absolute
                width, height = (int(n) for n in size.split("+")[0].split("x"))
                left, top = (int(n) for n in place.lstrip("+").replace("-", "+-").split("+") if n)
                return fields[0], left, top, width, height
        return None

    def screenshot(self, name=None):
        """The picture in the window titled self.title (the whole screen
        until it opens); saved among the artifacts when named."""
        for attempt in range(3):  # xwd fails now and then while Wine tries a full-screen mode
            try:
                whole = super().screenshot()
                break
            except subprocess.CalledProcessError:
                if attempt == 2:
                    raise
                time.sleep(0.3)
        found = self.window()
        if not found:
            image = whole
        else:
            _, left, top, width, height = found
            left, top = max(left, 0), max(top, 0)
            width, height = min(width, whole.width - left), min(height, whole.height - top)
            rows = [whole.rgb[((top + y) * whole.width + left) * 3:((top + y) * whole.width + left + width) * 3]
                    for y in range(height)]
            image = Image(width, height, b"".join(rows))
        if name and self.artifacts:
            save_png(image, os.path.join(self.artifacts, name + ".png"))
        return image

    def close(self):
        """The program by its PID, then what is left of the prefix's
        processes, then Xvfb and the run folder as GameRun does."""
        end_process(self.game)
        if self.prefix.path:
            end_wineserver(self.prefix.path, self.prefix.user)
        if self.artifacts and os.path.isfile(self.prefix.state("log.txt")):
            os.makedirs(self.artifacts, exist_ok=True)
            shutil.copy2(self.prefix.state("log.txt"), os.path.join(self.artifacts, "state-log.txt"))
        super().close()


def main():
    import argparse
    parser = argparse.ArgumentParser(description="Makes the Wine prefix the Windows tests copy.")
    parser.add_argument("--make-prefix", required=True, metavar="DIR")
    args = parser.parse_args()
    try:
        make_prefix(os.path.abspath(args.make_prefix))
    except TestFailure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    print("Wine prefix ready: %s" % args.make_prefix)
    return 0


if __name__ == "__main__":
    sys.exit(main())
