"""The level editor as a level maker uses it: clicks and keys under Xvfb make
an expected level text, saved with its comments and as a .map the game's
map_load reads; unsaved changes are asked about; a test-play that cannot
start is reported in one line; the solver's way is drawn, orange when the
level is beaten and red when not; bad input ends with one line, and a pack
whose folder is a link leading out of its folder of packs is not opened."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main, near  # noqa: E402
from test_startup import require_game_data  # noqa: E402

EDITOR = "snow_editor"
WINDOW = (640, 560)
CELL = 60  # a level cell in the window: 30 pixels stretched twice
ORANGE = (255, 140, 0)  # the solver's way when the level is beaten
RED = (255, 30, 30)  # its furthest way when it is not

SOURCE = ("; A small level for the editor's test.\n"
          "; 0         1\n"
          "; 01234567890123\n"
          "..............\n"
          "..............\n"
          "..............\n"
          "..............\n"
          "..............\n"
          "...b..........\n"
          "##############\n"
          "##############\n"
          "; the end\n")


def rows_of(text):
    return [line for line in text.split("\n") if line and not line.startswith(";")]


def with_level(text, name="level1.txt"):
    def prepare(folder):
        with open(os.path.join(folder, name), "w") as f:
            f.write(text)
    return prepare


def editor_run(game_dir, artifacts, args, prepare=None, display=True):
    require_game_data(game_dir, EDITOR, "data.dat")
    return GameRun(game_dir, EDITOR, display=display, data_files=("data.dat",), artifacts=artifacts,
                   prepare=prepare, args=args, screen_size=WINDOW)


def centre(column, row):
    return str(column * CELL + CELL // 2), str(row * CELL + CELL // 2)


def settle():
    time.sleep(0.2)  # the editor looks at the mouse and keys every frame


def click(run, column, row, button="1"):
    run.xdotool("mousemove", *centre(column, row))
    run.xdotool("click", button)
    settle()


def drag(run, start, end, button="1"):
    run.xdotool("mousemove", *centre(*start))
    run.xdotool("mousedown", button)
    settle()
    run.xdotool("mousemove", *centre(*end))
    settle()
    run.xdotool("mouseup", button)
    settle()


def keys(run, *names):
    for name in names:
        run.xdotool("key", name)
        settle()


def open_window(run):
    run.wait_stable(20, "the editor's window", accept=lambda image: not image.is_black(0, 480))
    run.xdotool("mousemove", *centre(5, 1))  # focus follows the pointer
    settle()


def level_print(game_dir, map_path):
    """The map's rows as the game's map_load reads them (snow_level_print)."""
    printer = os.path.join(game_dir, "..", "tools", "snow_level_print")
    check(os.path.exists(printer), "snow_level_print is not built: %s" % printer)
    done = subprocess.run([printer, map_path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
    check(done.returncode == 0, "the saved map does not load: %s" % done.stderr.decode())
    return done.stdout.decode().split()


def edit_and_save(game_dir, artifacts):
    rows = [list(row) for row in rows_of(SOURCE)]
    with editor_run(game_dir, artifacts, ["level1.txt"], with_level(SOURCE)) as run:
        open_window(run)
        click(run, 2, 3)                     # solid
        rows[3][2] = "#"
        keys(run, "1")                       # brush: power-up a
        click(run, 4, 5)
        rows[5][4] = "a"
        keys(run, "3")                       # power-up c over the b
        click(run, 3, 5)
        rows[5][3] = "c"
        drag(run, (7, 6), (9, 6), "3")       # a pit emptied in one stroke
        for column in (7, 8, 9):
            rows[6][column] = "."
        keys(run, "0")                       # brush: solid
        drag(run, (10, 2), (10, 5))          # a pillar...
        keys(run, "ctrl+z")                  # ...taken back
        keys(run, "equal", "equal", "minus", "ctrl+z", "ctrl+y")  # one column wider
        for row in rows:
            row.append(".")
        run.screenshot("editor")
        before = os.path.getmtime(run.path("level1.txt"))
        keys(run, "F2")
        run.wait_for(lambda: os.path.exists(run.path("level1.map")), 10, "the saved map")
        check(os.path.getmtime(run.path("level1.txt")) >= before, "the text was not saved")
        keys(run, "Escape")                  # nothing unsaved: quits at once
        check(run.wait_exit(15) == 0, "the editor did not end with status 0")

        expected_rows = ["".join(row) for row in rows]
        lines = SOURCE.split("\n")
        for i, row in enumerate(expected_rows):
            lines[3 + i] = row
        with open(run.path("level1.txt")) as f:
            saved = f.read()
        check(saved == "\n".join(lines), "the saved text is not the level made:\n%s" % saved)
        printed = level_print(game_dir, run.path("level1.map"))
        check(printed == expected_rows, "the saved map is not the level made:\n%s" % "\n".join(printed))


def quit_asks(game_dir, artifacts):
    with editor_run(game_dir, artifacts, ["level1.txt"], with_level(SOURCE)) as run:
        open_window(run)
        click(run, 6, 2)
        keys(run, "Escape")
        time.sleep(1)
        check(run.game.poll() is None, "the editor quit with unsaved changes without asking")
        run.screenshot("asking")
        keys(run, "Escape")                  # back to editing
        time.sleep(0.5)
        check(run.game.poll() is None, "Esc at the question quit the editor")
        keys(run, "Escape", "q")             # asked again, quit without saving
        check(run.wait_exit(15) == 0, "the editor did not end with status 0")
        with open(run.path("level1.txt")) as f:
            check(f.read() == SOURCE, "the level file changed though nothing was saved")
        check(not os.path.exists(run.path("level1.map")), "a map was written though nothing was saved")


def test_play_fails(game_dir, artifacts):
    def prepare(folder):
        with_level(SOURCE, "level3.txt")(folder)
        game = os.path.join(folder, "snowgame_windowed")
        if os.path.exists(game):
            os.remove(game)  # no game to launch
    with editor_run(game_dir, artifacts, ["level3.txt"], prepare) as run:
        open_window(run)
        keys(run, "F5")
        run.wait_for(lambda: "test-play failed" in run.stderr_text(), 10, "the failed launch's report")
        lines = run.own_stderr_lines()
        check(len(lines) == 1 and "snowgame_windowed" in lines[0],
              "not one line about the launch: %r" % lines)
        click(run, 1, 1)                     # still editing
        keys(run, "ctrl+z", "Escape")
        check(run.wait_exit(15) == 0, "the editor did not carry on after the failed launch")


def game_started_by(run):
    """PID of the game that test-play started in the editor's run folder, or None."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if (os.readlink("/proc/%s/cwd" % entry) == run.folder and
                    os.path.basename(os.readlink("/proc/%s/exe" % entry)) == "snowgame_windowed"):
                return int(entry)
        except OSError:
            continue
    return None


def test_play(game_dir, artifacts):
    """F5 plays the level in the real game (-map, -warp); the game ends with
    the level left by Esc, and the editor goes on."""
    def prepare(folder):
        with_level(SOURCE, "level1.txt")(folder)
        for name in ("maps", "music"):
            os.symlink(os.path.join(os.path.abspath(game_dir), name), os.path.join(folder, name))
    with editor_run(game_dir, artifacts, ["level1.txt"], prepare) as run:
        open_window(run)
        keys(run, "F5")
        game = run.wait_for(lambda: game_started_by(run), 15, "the game started by test-play")
        try:
            time.sleep(2)
            run.screenshot("level_screen")
            run.press("s")                   # the level screen: start
            time.sleep(1)
            run.screenshot("playing")
            run.press("Escape")              # leave the level: the game ends
            run.wait_for(lambda: not os.path.exists("/proc/%d" % game) or
                         open("/proc/%d/stat" % game).read().split()[2] == "Z", 15, "the game's end")
        finally:
            if os.path.exists("/proc/%d" % game):
                os.kill(game, 9)
        check(b"Playing one level...\n" in run.log(), "the game did not play one level: %r" % run.log())
        time.sleep(0.5)
        check(run.game.poll() is None, "the editor ended with the game")
        check("test-play failed" not in run.stderr_text(), "the test-play failed: %s" % run.stderr_text())
        open_window(run)
        keys(run, "Escape")                  # nothing unsaved: quits at once
        check(run.wait_exit(15) == 0, "the editor did not go on after the test-play")


def dots(image, colour):
    """How many pixels of the view show the colour."""
    box = image.bounding_box(lambda c: near(c, colour, 14), 0, 480)
    if box is None:
        return 0
    return sum(1 for y in range(box[1], box[3] + 1) for x in range(box[0], box[2] + 1)
               if near(image.pixel(x, y), colour, 14))


def solve(game_dir, artifacts):
    with editor_run(game_dir, artifacts, ["level1.txt"], with_level(SOURCE)) as run:
        open_window(run)
        before = run.screenshot()
        check(dots(before, ORANGE) == 0 and dots(before, RED) == 0, "orange or red in the level before solving")
        keys(run, "F6")
        beaten = run.wait_for(lambda: (lambda image: image if dots(image, ORANGE) > 20 else None)(run.screenshot()),
                              60, "the solver's way in orange")
        run.screenshot("beaten")
        check(dots(beaten, RED) == 0, "a beaten level shows a red way too")
        drag(run, (8, 0), (8, 5))            # a wall no jump clears
        check(dots(run.screenshot(), ORANGE) == 0, "the old way stays after the level changed")
        keys(run, "F6")
        stuck = run.wait_for(lambda: (lambda image: image if dots(image, RED) > 20 else None)(run.screenshot()),
                             60, "the furthest way in red")
        run.screenshot("stuck")
        box = stuck.bounding_box(lambda c: near(c, RED, 14), 0, 480)
        check(box[2] < 8 * CELL, "the furthest way goes past the wall: %r" % (box,))


def bad_input(game_dir, artifacts):
    cases = [  # (arguments, file made first, its text, exit status, part of the one line on stderr)
        (["level1.txt"], "level1.txt", "##\n##\n", 1, "level1.txt:3:1: error: only 2 rows"),
        (["old.map"], "old.map", "not a map", 1, "Map 'old.map' has width"),
        (["new.map"], None, None, 1, "no map 'new.map'"),
        (["-level", "9", "level1.txt"], "level1.txt", SOURCE, 2, "-level needs a level number"),
        (["-zoom", "level1.txt"], "level1.txt", SOURCE, 2, "unexpected argument '-zoom'"),
        ([], None, None, 2, "no level file given"),
        (["-pack", "my pack"], None, None, 1, "-pack: 'my pack' is no pack name"),
        (["-pack", "mine", "level1.txt"], "level1.txt", SOURCE, 2, "a pack or a level file, not both"),
        (["-pack", "./level1.txt"], "level1.txt", SOURCE, 1, "level1.txt' is not a folder"),
        (["level1.txt"], "level1.txt", SOURCE, 1, "Allegro could not start"),  # no display
    ]
    for args, name, text, status, says in cases:
        prepare = with_level(text, name) if name else None
        with editor_run(game_dir, artifacts, args, prepare, display=False) as run:
            check(run.wait_exit(15) == status, "%r: exit status %r, not %d" % (args, run.status, status))
            lines = run.own_stderr_lines()
            check(len(lines) == 1 and says in lines[0], "%r: not one line saying %r: %r" % (args, says, lines))
            if name:
                with open(run.path(name)) as f:
                    check(f.read() == text, "%r: the file changed" % (args,))

    # A pack's folder that is a link leading out of its folder of packs
    # (levels/evil -> ~/Documents) is not opened: a save would write there.
    def evil(folder):
        os.makedirs(os.path.join(folder, "Documents"))
        with open(os.path.join(folder, "Documents", "notes.txt"), "w") as f:
            f.write("mine\n")
        os.makedirs(os.path.join(folder, "levels"))
        os.symlink(os.path.join(folder, "Documents"), os.path.join(folder, "levels", "evil"))
    with editor_run(game_dir, artifacts, ["-pack", "levels/evil"], evil, display=False) as run:
        check(run.wait_exit(15) == 1, "-pack levels/evil: exit status %r, not 1" % run.status)
        lines = run.own_stderr_lines()
        says = ("snow_editor: 'levels/evil' leads out of the folder it lies in (or nowhere); "
                "not opened, as a save would write there")
        check(lines == [says], "-pack levels/evil: not one line saying %r: %r" % (says, lines))
        check(os.listdir(run.path("Documents")) == ["notes.txt"], "the editor wrote into the link's target")


CASES = {
    "editor_edit_save": edit_and_save,
    "editor_quit_asks": quit_asks,
    "editor_test_play": test_play,
    "editor_test_play_fails": test_play_fails,
    "editor_solve": solve,
    "editor_bad_input": bad_input,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
