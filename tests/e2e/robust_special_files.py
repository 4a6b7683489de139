"""A FIFO where a file should be, in the real programs: refused at once in one
line naming it, never a hang.

    robust_special_files.py --game-dir build/game [--artifacts DIR] CASE

special_command_line: the game with a pack (-levels) whose map, level text or
table is a FIFO, with -map or -playdemo naming one, the editor on a FIFO level
text, map or pack table, and the level compiler, the music writer and the
solver (its data.dat) on a FIFO: each ends by itself
with status 1 and its line on stderr, and the game writes no log.
special_levels_screen: a FIFO as the table of a pack in the player's data
folder: L still opens the levels screen, the pack picked shows its refusal,
and SIGTERM then ends the game within a second with its shutdown lines.
special_start_up: data.dat a FIFO stops the start in one line (status 255);
log.txt a FIFO with no reader is no log and no wait: the game runs without
one and ends on SIGTERM within a second.
"""

import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main, near  # noqa: E402
from test_packmenu import REFUSAL, data_packs, open_levels, pick_row, table, write_pack  # noqa: E402
from test_startup import require_game_data  # noqa: E402

ENDS_WITHIN = 10  # seconds for a refusal: it comes at once, and never after a wait
END_WITHIN = 1.0  # seconds from a signal to the end
SHUTDOWN = "Ending on SIGTERM...\nCleaning up...\n"


def fifo_pack(folder, fifo, table_text=None):
    """A one-level pack in folder; the file named fifo in it a FIFO."""
    write_pack(folder, table_text or table("Pipe", ("One", "")))
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, fifo)
    if os.path.exists(path):
        os.remove(path)
    os.mkfifo(path)
    return path


def one_text_level_table():
    return "snowgame levels 1\nname Pipe\nlevel One\nmap a.txt\nmusic none\nbackground none\n"


def _refused(game_dir, artifacts, program, args, prepare, line):
    """program args in a run folder that prepare fills: status 1 and line on stderr, no log."""
    with GameRun(game_dir, program, display=False, prepare=prepare, args=args, artifacts=artifacts) as run:
        status = run.wait_exit(ENDS_WITHIN)
        check(status == 1, "%s %s: exit status %s; stderr:\n%s" % (program, args, status, run.stderr_text()))
        check(line in run.stderr_text().splitlines(), "%s %s: no %r on stderr:\n%s"
              % (program, args, line, run.stderr_text()))
        check(not os.path.exists(run.path("log.txt")), "%s %s wrote a log" % (program, args))


def fifo(name):
    """A preparation: a FIFO named name in the run folder."""
    return lambda folder: os.mkfifo(os.path.join(folder, name))


def special_command_line(game_dir, artifacts):
    require_game_data(game_dir, "data.dat", "maps/level1.map")

    def pack(fifo_name, text=None):
        return lambda folder: fifo_pack(os.path.join(folder, "P"), fifo_name, text)

    game, editor, fifo_line = "snowgame_windowed", "snow_editor", "'%s' is a FIFO, not a file"
    cases = [
        # A pack whose map is a FIFO, as found; its level text, its table.
        (game, ["-levels", "P"], pack("quick.map"), game + ": -levels: P/levels.txt:3: " + fifo_line % "P/quick.map"),
        (game, ["-levels", "P"], pack("a.txt", one_text_level_table()),
         game + ": -levels: P/levels.txt:3: " + fifo_line % "P/a.txt"),
        (game, ["-levels", "P"], pack("levels.txt"), game + ": -levels: " + fifo_line % "P/levels.txt"),
        (game, ["-map", "a.map"], fifo("a.map"), "ERROR: " + fifo_line % "a.map"),
        (game, ["-playdemo", "a.dem"], fifo("a.dem"), game + ": " + fifo_line % "a.dem"),
        (editor, ["level1.txt"], fifo("level1.txt"), editor + ": " + fifo_line % "level1.txt"),
        (editor, ["level1.map"], fifo("level1.map"), "ERROR: " + fifo_line % "level1.map"),
        (editor, ["-pack", "./P"], pack("levels.txt"), editor + ": " + fifo_line % "./P/levels.txt"),
    ]
    for program, args, prepare, line in cases:
        _refused(game_dir, artifacts, program, args, prepare, line)

    # The tools, each in a folder of its own holding the FIFO: the level
    # compiler's source, the music writer's song, the solver's data.dat.
    build = os.path.dirname(os.path.abspath(game_dir))
    tools_dir = os.path.join(build, "tools")
    tools = [
        ([os.path.join(tools_dir, "snow_level_compile"), "a.txt", "out"], "a.txt", "ERROR: " + fifo_line % "a.txt"),
        ([os.path.join(build, "snow_modwriter"), "a.song", "out"], "a.song", fifo_line % "a.song"),
        ([os.path.join(tools_dir, "snow_solver"), "1", "out"], "data.dat", "ERROR: " + fifo_line % "data.dat"),
    ]
    for command, fifo_name, line in tools:
        with GameRun(game_dir, command=command, display=False, prepare=fifo(fifo_name), artifacts=artifacts) as run:
            status = run.wait_exit(ENDS_WITHIN)
            check(status == 1 and line in run.stderr_text().splitlines(),
                  "%s: status %s, stderr:\n%s" % (command[0], status, run.stderr_text()))
            check(not os.path.exists(run.path("out")), "%s wrote its output" % command[0])


def end_on_sigterm(run):
    """SIGTERM: the end within a second, status 0."""
    run.game.send_signal(signal.SIGTERM)
    status = run.wait_exit(END_WITHIN)
    check(status == 0, "exit status %s after SIGTERM; stderr:\n%s" % (status, run.stderr_text()))


def special_levels_screen(game_dir, artifacts):
    require_game_data(game_dir, "data.dat")

    def prepare(folder):
        fifo_pack(os.path.join(data_packs(folder), "pipe"), "levels.txt")
    with GameRun(game_dir, "snowgame_windowed", prepare=prepare, artifacts=artifacts,
                 env=lambda folder: {"XDG_DATA_HOME": os.path.join(folder, "data")}) as run:
        title2, levels = open_levels(run)
        run.screenshot("levels-screen")
        pick_row(run, levels, 1)  # the game's own levels, then the pack "pipe"
        run.wait_stable(10, "the refusal on the levels screen",
                        accept=lambda image: image.bounding_box(lambda c: near(c, REFUSAL, 8)))
        run.screenshot("pack-refused")
        line = "levels: '%s/pipe/levels.txt' is a FIFO, not a file\n" % data_packs(run.folder)
        check(line in run.log().decode(), "log.txt has not %r:\n%s" % (line, run.log().decode()))
        end_on_sigterm(run)
        check(run.log().decode().endswith(SHUTDOWN), "the log's end:\n%s" % run.log().decode()[-300:])


def special_start_up(game_dir, artifacts):
    require_game_data(game_dir, "data.dat")

    def data_fifo(folder):
        os.remove(os.path.join(folder, "data.dat"))
        os.mkfifo(os.path.join(folder, "data.dat"))
    with GameRun(game_dir, "snowgame_windowed", prepare=data_fifo, artifacts=artifacts) as run:
        status = run.wait_exit(ENDS_WITHIN)
        line = "Unable to load Datafile: data.dat ('data.dat' is a FIFO, not a file)"
        check(status == 255 and line in run.stderr_text().splitlines(),
              "data.dat a FIFO: status %s, stderr:\n%s" % (status, run.stderr_text()))

    def log_fifo(folder):
        os.mkfifo(os.path.join(folder, "log.txt"))
    with GameRun(game_dir, "snowgame_windowed", prepare=log_fifo, artifacts=artifacts) as run:
        run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
        check("Couldn't write 'log.txt': running without a log" in run.stderr_text().splitlines(),
              "log.txt a FIFO: stderr:\n%s" % run.stderr_text())
        end_on_sigterm(run)


CASES = {
    "special_command_line": special_command_line,
    "special_levels_screen": special_levels_screen,
    "special_start_up": special_start_up,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
