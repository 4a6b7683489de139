"""Start-up and shutdown of the real programs: the log, the exit status and
the one-line reason on stderr, for a normal run and every failure exit."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, TestFailure, build_datafile, check, main  # noqa: E402

HEAD = (b"## Vintrafest 2006 - Entry by Quillan Draxby\n"
        b"# This is the PC version!\n"
        b"Init RNG...\n"
        b"Opening Allegro...\n")
UP_TO_DATA = HEAD + (b"Installing Sound...\n"
                     b"Music (MikMod) init...\n"
                     b"Setting up screen...\n"
                     b"Loading data...\n")
NORMAL_RUN = UP_TO_DATA + (b"Running title screen...\n"
                           b"Displaying first title screen...\n"
                           b"Displaying second title screen...\n"
                           b"Cleaning up...\n")
STATUS_FAILED = 255  # main() returns -1


def require_game_data(game_dir, *names):
    missing = [n for n in names if not os.path.exists(os.path.join(game_dir, n))]
    check(not missing, "the runnable folder %s lacks %s (built by the art, music and level pipelines)"
          % (game_dir, ", ".join(missing)))


def through_the_title_screens(run):
    """First title: a key; intro: Esc; second title: Esc. Returns the
    status."""
    run.to_second_title(shots=True)
    run.press("Escape")
    return run.wait_exit(15)


def normal_run(program):
    def case(game_dir, artifacts):
        require_game_data(game_dir, "data.dat", "music/dolocron.xm")
        with GameRun(game_dir, program, artifacts=artifacts) as run:
            status = through_the_title_screens(run)
            check(status == 0, "exit status %d after a normal run, expected 0; stderr:\n%s"
                  % (status, run.stderr_text()))
            log = run.log()
            check(log == NORMAL_RUN, "log.txt of %s:\n%r\nexpected:\n%r" % (program, log, NORMAL_RUN))
            check(run.own_stderr_lines() == [], "a normal run wrote to stderr: %r" % run.own_stderr_lines())
    return case


def failure(log_expected, stderr_expected, program="snowgame_windowed", display=True, prepare=None,
            data_files=("data.dat", "maps", "music")):
    """Runs program to its failure exit and checks log, status and stderr."""
    def run_once(game_dir, artifacts):
        with GameRun(game_dir, program, display=display, prepare=prepare, data_files=data_files,
                     artifacts=artifacts) as run:
            status = run.wait_exit(20)
            check(status == STATUS_FAILED, "%s: exit status %d, expected -1 (255); stderr:\n%s"
                  % (program, status, run.stderr_text()))
            log = run.log()
            check(log == log_expected, "%s: log.txt:\n%r\nexpected:\n%r" % (program, log, log_expected))
            lines = run.own_stderr_lines()
            check(len(lines) == 1 and lines[0].startswith(stderr_expected),
                  "%s: stderr should be one line starting %r, is %r" % (program, stderr_expected, lines))
            return log
    return run_once


def failure_a(game_dir, artifacts):
    def unopenable_sound(folder):
        # The library reads allegro.cfg beside the program: force its ALSA
        # driver onto a device that does not exist.
        with open(os.path.join(folder, "allegro.cfg"), "w") as f:
            f.write("[sound]\ndigi_card = ALSA\nalsa_device = snowgame_no_such_device\n")
    log = HEAD + b"Installing Sound...\nUnable to init sound driver!"
    for program in ("snowgame_windowed", "snowgame"):
        failure(log, "Unable to init sound driver!", program, prepare=unopenable_sound)(game_dir, artifacts)


def failure_b_screen(game_dir, artifacts):
    """The full-screen program asks the library to choose its driver, and
    allegro.cfg can name that driver: DGA2 cannot open under Xvfb, so the
    mode cannot be set. (The windowed program ignores that setting, and no
    run folder was found in which its window cannot open.)"""
    def unopenable_screen(folder):
        with open(os.path.join(folder, "allegro.cfg"), "w") as f:
            f.write("[graphics]\ngfx_card = DGA2\n")
    log = HEAD + (b"Installing Sound...\n"
                  b"Music (MikMod) init...\n"
                  b"Setting up screen...\n"
                  b"Error while trying to set up screen!")
    failure(log, "Error while trying to set up screen!", "snowgame", prepare=unopenable_screen)(
        game_dir, artifacts)


LOG_C = UP_TO_DATA + b"Unable to load Datafile: data.dat"


def failure_c_missing(game_dir, artifacts):
    def old_log(folder):
        # A longer log of an earlier run: nothing of it may remain.
        with open(os.path.join(folder, "log.txt"), "wb") as f:
            f.write(b"a log of an earlier run\n" * 100)
    for program in ("snowgame_windowed", "snowgame"):
        failure(LOG_C, "Unable to load Datafile: data.dat", program, prepare=old_log,
                data_files=("maps", "music"))(game_dir, artifacts)


def with_datafile(kinds):
    def prepare(folder):
        build_datafile(os.path.join(folder, "data.dat"), kinds)
    return prepare


def failure_c_short(game_dir, artifacts):
    # A datafile the library loads, but with 3 objects of the 32.
    failure(LOG_C, "Unable to load Datafile: data.dat", prepare=with_datafile(["bitmap"] * 3),
            data_files=("maps", "music"))(game_dir, artifacts)


def failure_c_wrong_kinds(game_dir, artifacts):
    # 32 objects, but bitmaps where the samples belong.
    failure(LOG_C, "Unable to load Datafile: data.dat", prepare=with_datafile(["bitmap"] * 32),
            data_files=("maps", "music"))(game_dir, artifacts)


def no_display(game_dir, artifacts):
    # The library cannot start without a display; the game says so and ends.
    for program in ("snowgame_windowed", "snowgame"):
        failure(HEAD + b"Unable to init Allegro!", "Unable to init Allegro!", program, display=False)(
            game_dir, artifacts)


def log_unwritable(game_dir, artifacts):
    """With no way to write log.txt the game still starts (here it then stops
    at the missing data.dat) and says both on stderr."""
    def log_is_a_folder(folder):
        os.mkdir(os.path.join(folder, "log.txt"))
    with GameRun(game_dir, prepare=log_is_a_folder, data_files=("maps", "music"), artifacts=artifacts) as run:
        status = run.wait_exit(20)
        check(status == STATUS_FAILED, "exit status %d, expected -1 (255)" % status)
        lines = run.own_stderr_lines()
        check(len(lines) == 2 and "log.txt" in lines[0] and lines[1].startswith("Unable to load Datafile"),
              "stderr: %r" % lines)


def own_levels(table):
    """A prepare step: maps/ of the run folder holds the game's maps and
    levels.txt with table as its text."""
    def prepare(folder):
        maps = os.path.join(folder, "maps")
        os.mkdir(maps)
        for level in range(1, 6):
            name = "level%d.map" % level
            os.symlink(os.path.join(prepare.game_dir, "maps", name), os.path.join(maps, name))
        with open(os.path.join(maps, "levels.txt"), "w") as f:
            f.write(table)
    return prepare


def levels_table(game_dir, artifacts):
    """The game's own levels come from maps/levels.txt: a table of two
    levels makes -warp 3 an unknown level, and a malformed table ends the
    start with its file and line on one stderr line, status 1, and no log."""
    two = ("snowgame levels 1\nname Two\nlevel A\nmap level1.map\nmusic breeze.xm\nbackground background1\n"
           "level B\nmap level2.map\nmusic breeze.xm\nbackground background1\n")
    cases = [(two, ["-warp", "3"], "snowgame_windowed: -warp: '3' is not a level number (1 to 2)"),
             (two.replace("background1\nlevel B", "sky\nlevel B"), [],
              "snowgame_windowed: maps/levels.txt:6: the background is background1, background2, background3 "
              "or none, not 'sky'")]
    for table, args, expected in cases:
        prepare = own_levels(table)
        prepare.game_dir = game_dir
        with GameRun(game_dir, prepare=prepare, data_files=("data.dat", "music"), args=args,
                     artifacts=artifacts) as run:
            status = run.wait_exit(20)
            check(status == 1, "exit status %d, expected 1; stderr:\n%s" % (status, run.stderr_text()))
            check(run.own_stderr_lines() == [expected], "stderr: %r, expected %r" % (run.own_stderr_lines(), expected))
            check(not os.path.exists(run.path("log.txt")), "a refused start wrote log.txt")


CASES = {
    "normal_windowed": normal_run("snowgame_windowed"),
    "normal_fullscreen": normal_run("snowgame"),
    "failure_a_sound": failure_a,
    "failure_b_screen": failure_b_screen,
    "failure_c_missing": failure_c_missing,
    "failure_c_short": failure_c_short,
    "failure_c_wrong_kinds": failure_c_wrong_kinds,
    "no_display": no_display,
    "log_unwritable": log_unwritable,
    "levels_table": levels_table,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
