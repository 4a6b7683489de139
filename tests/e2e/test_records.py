"""The records in the real program, with `records = on` in allegro.cfg:
level 1 finished by its demo is kept (reached 2, its best time the demo's
tick count) and a second run offers level 2 in the level select that
follows the pick of the game's own levels on the levels screen; a game
over on level 1 asks for a name, typed by xdotool, kept in records.txt and
shown on the records screen, or set with the stand-in pad alone; level 5
recorded with keys to the battle's end keeps the recorded attempt's tick
count as its best time; a damaged records file keeps the lines that read,
is set aside, and the records screen says so; a failed
write keeps the old file whole and says so in the log and on the
screen. Level 1 finished by a demo played with assists (half speed, no
shake) keeps the level reached but no best time or score, and shows the
notice that says so. With --installed the log, allegro.cfg and records live
in the player's state folder (one whose name goes beyond ASCII) and the
game's folder gets nothing."""

import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main, near  # noqa: E402
from test_demos import PROGRAM, demo_ticks, hold  # noqa: E402
from test_options import Pad, settings_file  # noqa: E402
from test_startup import require_game_data  # noqa: E402

RECORDS_ON = "[snowgame]\nrecords = on\n"


def records_run(game_dir, artifacts, records=None, args=(), env=None, more=None):
    """A run with records on, records.txt holding records (text) when given;
    more(folder) prepares the rest."""
    def prepare(folder):
        settings_file(RECORDS_ON)(folder)
        if more:
            more(folder)
        if records is not None:
            with open(os.path.join(folder, "records.txt"), "wb") as f:
                f.write(records if isinstance(records, bytes) else records.encode())
    return GameRun(game_dir, PROGRAM, prepare=prepare, artifacts=artifacts, args=list(args), env=env)


def read(path):
    with open(path, "rb") as f:
        return f.read().decode()


def is_level_screen(image):
    """Black but for the level screen's lines in the middle."""
    return image.is_black(0, 190) and image.is_black(290, 480) and not image.is_black(190, 290)


def level1_finished_by_its_demo(game_dir, artifacts):
    """The demo of level 1 played with records on: the level reached and
    its best time, which is the demo's own tick count. Returns records.txt."""
    demo = os.path.join(game_dir, "demos", "level1.dem")
    with records_run(game_dir, artifacts, args=["-playdemo", demo]) as run:
        status = run.wait_exit(60)
        check(status == 0, "-playdemo: status %d; stderr:\n%s" % (status, run.stderr_text()))
        kept = read(run.path("records.txt"))
    lines = kept.splitlines()
    check("reached 2" in lines, "level 2 not reached:\n%s" % kept)
    check("level 1 %d" % demo_ticks(demo) in lines,
          "level 1's best time is not the demo's %d ticks:\n%s" % (demo_ticks(demo), kept))
    return kept


def records_progress(game_dir, artifacts):
    require_game_data(game_dir, "data.dat", "maps/level1.map", "maps/level2.map", "demos/level1.dem")
    kept = level1_finished_by_its_demo(game_dir, artifacts)
    with records_run(game_dir, artifacts, records=kept) as run:
        title2 = run.to_second_title(shots=True)[2]
        run.press("l")
        levels = run.wait_stable(10, "the levels screen", accept=lambda image: image.differs(title2))
        run.press("Return")  # its first line: the game's own levels, whose level select follows
        run.wait_stable(10, "the level select", accept=lambda image: image.differs(levels))
        run.screenshot("level-select")
        run.press("Return")  # the select starts on the last level reached
        level = run.wait_stable(10, "the level screen of level 2", accept=is_level_screen)
        run.screenshot("level2")
        run.press("Escape")
        run.wait_stable(10, "the second title screen", accept=lambda image: not is_level_screen(image))
        run.press("Escape")
        status = run.wait_exit(15)
        check(status == 0, "status %d; stderr:\n%s" % (status, run.stderr_text()))
        log = run.log().decode()
        check("Displaying level select...\nStarting at level 2, chosen in the level select\n" in log,
              "level 2 was not started from the level select:\n%s" % log)
        # The level screen shows the level's title and no best time yet:
        # nothing below the title's line.
        check(level.is_black(290, 480), "more than the title on level 2's screen")


def last_attempt_ticks(path):
    """The ticks of a demo's last attempt: its runs after the last "attempt" line."""
    with open(path) as f:
        lines = f.read().splitlines()
    last = max(i for i, line in enumerate(lines) if line.startswith("attempt "))
    return sum(int(line.split()[0]) for line in lines[last + 1:] if line[:1].isdigit())


def records_best_time_recorded(game_dir, artifacts):
    """Level 5 played to the battle's end with keys and recorded (as the
    demos' test does), with the timer on: the level's best time is the tick
    count of the recorded attempt that ended it."""
    require_game_data(game_dir, "data.dat", "maps/level5.map")
    with tempfile.TemporaryDirectory(prefix="snow-records-") as scratch:
        demo = os.path.join(scratch, "battle.dem")
        cfg = RECORDS_ON + "timer = on\n"
        with GameRun(game_dir, PROGRAM, args=["-warp", "5", "-record", demo], prepare=settings_file(cfg),
                     artifacts=artifacts) as run:
            deadline = time.monotonic() + 150
            shot = False
            while run.game.poll() is None:
                check(time.monotonic() < deadline, "level 5 did not end in time")
                if is_level_screen(run.screenshot()):
                    run.press("s")  # the level screen, first or after a death
                    hold(run, ["Right", "s"], 3.0)
                    if not shot:
                        run.screenshot("timer")
                        shot = True
                    hold(run, ["Right", "s"], 3.0)
                else:
                    run.press("space")  # the next page of the outro; nothing in the battle
                    time.sleep(1.0)
            status = run.wait_exit(5)
            check(status == 0, "status %d; stderr:\n%s" % (status, run.stderr_text()))
            kept = read(run.path("records.txt")).splitlines()
        ticks = last_attempt_ticks(demo)
        check("level 5 %d" % ticks in kept, "level 5's best time is not the recorded %d ticks: %r" % (ticks, kept))
        check(not any(line.startswith(("game ", "score ")) for line in kept),
              "a game begun at level 5 kept a whole game or a score: %r" % kept)


def game_over_on_level_1(run):
    """S from the second title screen, then the snowman walks and hops into
    the pits of level 1 until its last life is gone, and Esc."""
    run.press("s")
    deadline = time.monotonic() + 150
    starts = 0
    while True:
        check(time.monotonic() < deadline, "no game over on level 1 in time (%d attempts)" % starts)
        check(run.game.poll() is None, "the game ended after %d attempts" % starts)
        image = run.screenshot()
        if is_level_screen(image):
            starts += 1
            run.press("s")
            time.sleep(0.5)
        elif starts > 3 and game_over_shown(image):
            break
        hold(run, ["Right", "s"], 1.2)
        hold(run, ["Right"], 2.0)
    run.screenshot("game-over")
    run.press("Escape")


def game_over_shown(image):
    """"Game Over" in black letters in the middle of the picture."""
    black = image.bounding_box(lambda c: near(c, (0, 0, 0), 4), 220, 260)
    return black is not None and black[2] - black[0] > 80


def records_name_typed(game_dir, artifacts):
    require_game_data(game_dir, "data.dat", "maps/level1.map")
    with records_run(game_dir, artifacts) as run:
        title2 = run.to_second_title()[2]
        game_over_on_level_1(run)
        name_screen = run.wait_stable(15, "the high score's name", accept=lambda image: image.differs(title2))
        run.xdotool("type", "--delay", "120", "snow 7")
        run.wait_stable(5, "the name typed", accept=lambda image: image.differs(name_screen))
        run.screenshot("name-typed")
        run.press("Return")
        run.wait_stable(10, "the second title screen", accept=lambda image: not image.differs(title2))
        run.press("r")
        run.wait_stable(10, "the records screen", accept=lambda image: image.differs(title2))
        run.screenshot("records-screen")
        run.press("Escape")
        run.quit_from_second_title(title2)
        log = run.log().decode()
        check("Asking the high score's name...\n" in log, "no name asked:\n%s" % log)
        kept = read(run.path("records.txt")).splitlines()
        scores = [line for line in kept if line.startswith("score ")]
        check(len(scores) == 1 and scores[0].split(" ", 3)[2:] == ["1", "SNOW 7"],
              "the score's line is not on level 1 with the name typed: %r" % kept)


def records_name_pad(game_dir, artifacts):
    """Two game overs with the stand-in pad alone on the name's screen: the
    stick up and down turns the letter (down from the blank wraps to 9),
    right and left move, jump keeps the name; then back keeps the next
    score with no name."""
    shim = os.environ.get("SNOW_GAMEPAD_SHIM")
    check(shim and os.path.exists(shim), "the gamepad shim is not built: %r" % shim)
    require_game_data(game_dir, "data.dat", "maps/level1.map")
    with tempfile.TemporaryDirectory(prefix="snow-pad-") as work:
        pad = Pad(work)
        env = {"LD_PRELOAD": shim, "SNOW_TEST_GAMEPAD": pad.path,
               "ASAN_OPTIONS": "detect_leaks=0:verify_asan_link_order=0"}
        with records_run(game_dir, artifacts, env=env) as run:
            title2 = run.to_second_title()[2]
            game_over_on_level_1(run)
            name_screen = run.wait_stable(15, "the high score's name", accept=lambda image: image.differs(title2))
            for move in ({"y": -1}, {"y": -1}, {"x": 1}, {"y": -1}, {"y": 1}, {"y": 1}, {"x": -1}, {"y": -1}):
                pad.stick(**move)  # B, then A at the second letter, down to the blank and round to 9, then B to C
            run.wait_stable(5, "the name set", accept=lambda image: image.differs(name_screen))
            run.screenshot("name-pad")
            pad.press(1)  # jump keeps the name
            run.wait_stable(10, "the second title screen", accept=lambda image: not image.differs(title2))
            game_over_on_level_1(run)
            run.wait_stable(15, "the second high score's name", accept=lambda image: image.differs(title2))
            pad.press(6)  # back: no name
            run.quit_from_second_title(title2)
            kept = read(run.path("records.txt")).splitlines()
        names = sorted(line.split(" ", 3)[2:] for line in kept if line.startswith("score "))
        check(names == [["1"], ["1", "C9"]], "not one score named C9 and one with no name, on level 1: %r" % kept)


# The records screen's warning under its tables, screen pixels at scale 2:
# its colour, and the rows between the scores and the help line.
WARNING = (255, 150, 120)
WARNING_ROWS = (330, 410)


def records_screen(run, title2, name):
    """R on the second title screen: the records screen (kept as name), then back."""
    run.press("r")
    image = run.wait_stable(10, "the records screen", accept=lambda image: image.differs(title2))
    run.screenshot(name)
    run.press("Escape")
    run.wait_stable(10, "the second title screen", accept=lambda image: not image.differs(title2))
    return image


def records_damaged(game_dir, artifacts):
    """A damaged records file (a line that reads as no record, the last one
    cut short): the lines that read are kept and written anew, the whole
    file is set aside, and the records screen says so under its tables;
    at the next start the file reads whole and the screen has no warning."""
    require_game_data(game_dir, "data.dat")
    damaged = b"snowgame records 1\nreached 3\nlevel 1 6x0\nlevel 2 900\nscore 1200 2 SNOW\nend"
    kept = "snowgame records 1\nreached 3\nlevel 2 900\nscore 1200 2 SNOW\nend\n"
    with records_run(game_dir, artifacts, records=damaged) as run:
        title2 = run.to_second_title()[2]
        screen = records_screen(run, title2, "records-damaged")
        check(not title2.differs(run.screenshot()), "the second title screen changed")
        run.press("Escape")
        status = run.wait_exit(15)
        check(status == 0, "status %d; stderr:\n%s" % (status, run.stderr_text()))
        check(read(run.path("records.txt")) == kept, "the lines that read were not kept:\n%s"
              % read(run.path("records.txt")))
        with open(run.path("records.txt.damaged"), "rb") as f:
            check(f.read() == damaged, "the damaged file was not set aside as it was")
        lines = [line for line in run.log().decode().splitlines() if line.startswith("records: ")]
        check(len(lines) == 1 and "set aside as" in lines[0] and "3 lines of it kept" in lines[0],
              "not one line for the damaged file: %r" % lines)
    warning = screen.bounding_box(lambda c: near(c, WARNING, 8))
    check(warning is not None, "no warning on the records screen")
    check(WARNING_ROWS[0] <= warning[1] and warning[3] < WARNING_ROWS[1] and 40 < warning[0] and warning[2] < 598,
          "the warning is not on the plate between the scores and the help line: %r" % (warning,))
    check(warning[3] - warning[1] > 30, "the warning is not two lines or more (what, and where): %r" % (warning,))
    with records_run(game_dir, artifacts, records=kept) as run:
        title2 = run.to_second_title()[2]
        screen = records_screen(run, title2, "records-whole")
        run.quit_from_second_title(title2)
        check(not os.path.exists(run.path("records.txt.damaged")), "a whole file was set aside")
    check(screen.bounding_box(lambda c: near(c, WARNING, 8)) is None, "a warning with the records whole")


def records_damaged_kept_apart(game_dir, artifacts):
    """A damaged records file that cannot be set aside (every name for it
    taken) is never written over: level 1 finished by its demo keeps the
    file as it was, and says so in the log and by the failed write's notice."""
    require_game_data(game_dir, "data.dat", "maps/level1.map", "demos/level1.dem")
    damaged = b"snowgame records 1\nreached 1\nlevel 1 x\nend\n"
    demo = os.path.join(game_dir, "demos", "level1.dem")
    def every_name_taken(folder):
        for n in range(1, 1000):
            with open(os.path.join(folder, "records.txt.damaged" + ("-%d" % n if n > 1 else "")), "w"):
                pass
    with records_run(game_dir, artifacts, records=damaged, args=["-playdemo", demo], more=every_name_taken) as run:
        run.wait_for(lambda: notice_lines(run.screenshot()), 60, "the failed write's notice")
        run.screenshot("not-saved")
        status = run.wait_exit(15)
        check(status == 0, "status %d; stderr:\n%s" % (status, run.stderr_text()))
        with open(run.path("records.txt"), "rb") as f:
            check(f.read() == damaged, "the damaged file that could not be set aside was written over")
        lines = [line for line in run.log().decode().splitlines() if line.startswith("records: ")]
        check(len(lines) == 2 and "could not be set aside (a thousand files set aside already)" in lines[0]
              and lines[1].endswith("not saved: '%s' is damaged and could not be set aside" % run.path("records.txt")),
              "not a line for the damaged file and one for the save refused: %r" % lines)


# A notice's plate, screen pixels at scale 2: its frost rim one pixel
# outside the dark body, corners inclusive.
NOTICE_BODY = (80, 172, 559, 277)  # left, top, right, bottom
NOTICE_RIM, NOTICE_DARK = (142, 164, 208), (12, 16, 40)
NOTICE_FIRST, NOTICE_SECOND = (255, 248, 160), (210, 210, 210)  # the lines' colours


def notice_lines(image):
    """The boxes of a notice's two lines when its plate is on the screen:
    the rim all round, the body dark but for the lines' letters; else None."""
    left, top, right, bottom = NOTICE_BODY
    rim = [(x, y) for x in range(left - 2, right + 3) for y in (top - 2, top - 1, bottom + 1, bottom + 2)]
    rim += [(x, y) for y in range(top, bottom + 1) for x in (left - 2, left - 1, right + 1, right + 2)]
    if not all(near(image.pixel(x, y), NOTICE_RIM, 8) for x, y in rim):
        return None
    colours = (NOTICE_DARK, NOTICE_FIRST, NOTICE_SECOND)
    if not all(any(near(image.pixel(x, y), c, 8) for c in colours)
               for y in range(top, bottom + 1) for x in range(left, right + 1)):
        return None
    lines = [image.bounding_box(lambda c, want=want: near(c, want, 8), top, bottom + 1)
             for want in (NOTICE_FIRST, NOTICE_SECOND)]
    return lines if all(lines) else None


def assist_notice_shown(image):
    """The notice's plate (night0, rimmed in light blue) over the middle of the picture."""
    return (near(image.pixel(160, 200), (12, 16, 40), 8) and near(image.pixel(470, 260), (12, 16, 40), 8)
            and near(image.pixel(78, 220), (142, 164, 208), 8))


def records_assisted_demo(game_dir, artifacts):
    demo = os.path.join(game_dir, "demos", "assists.dem")
    require_game_data(game_dir, "data.dat", "maps/level1.map", "demos/assists.dem")
    kept = "snowgame records 1\nreached 1\nlevel 1 900\nscore 1500 3 SNOW\nscore 200 1\nend\n"
    with records_run(game_dir, artifacts, records=kept, args=["-playdemo", os.path.abspath(demo)]) as run:
        run.wait_for(lambda: assist_notice_shown(run.screenshot()), 60, "the notice of an assisted game",
                     interval=0.2)
        run.screenshot("assist-notice")
        status = run.wait_exit(15)
        check(status == 0, "-playdemo: status %d; stderr:\n%s" % (status, run.stderr_text()))
        after = read(run.path("records.txt"))
    check(after == kept.replace("reached 1", "reached 2"),
          "records.txt after an assisted level 1 (best time %d ticks):\n%s" % (demo_ticks(demo), after))


def records_save_fails(game_dir, artifacts, log_made=True):
    """Level 1 finished by its demo on a full disk: the old file whole, one
    log line, and the notice on the screen until it goes by itself: its
    plate, "Records not saved!" centred in the first line's colour over the
    shorter "See log.txt"; with no log.txt to see (a folder in its place),
    over the longer cause itself, "No space left on device"."""
    require_game_data(game_dir, "data.dat", "maps/level1.map", "demos/level1.dem")
    shim = os.environ.get("SNOW_FULL_DISK_SHIM")
    check(shim and os.path.exists(shim), "SNOW_FULL_DISK_SHIM names no shim")
    old = "snowgame records 1\nreached 0\nend\n"
    demo = os.path.join(game_dir, "demos", "level1.dem")
    def no_log(folder):
        os.mkdir(os.path.join(folder, "log.txt"))  # in the way: no log.txt can be made
    with records_run(game_dir, artifacts, records=old, args=["-playdemo", demo], env={"LD_PRELOAD": shim},
                     more=None if log_made else no_log) as run:
        first, second = run.wait_for(lambda: notice_lines(run.screenshot()), 60, "the failed write's notice")
        run.screenshot("not-saved")
        for name, box, rows in (("first", first, (200, 232)), ("second", second, (232, 264))):
            check(rows[0] <= box[1] and box[3] < rows[1], "the notice's %s line is not in its row: %r" % (name, box))
            check(abs(box[0] + box[2] + 1 - 640) <= 4, "the notice's %s line is not centred: %r" % (name, box))
        if log_made:
            check(first[2] - first[0] > (second[2] - second[0]) * 3 // 2,
                  "the first line is not the longer: %r over %r" % (first, second))
        else:
            check(second[2] - second[0] > first[2] - first[0],
                  "the second line is not the longer cause: %r over %r" % (first, second))
        status = run.wait_exit(15)  # no key: the notice goes by itself
        check(status == 0, "status %d; stderr:\n%s" % (status, run.stderr_text()))
        check(read(run.path("records.txt")) == old, "the old records file was not kept whole")
        if not log_made:
            return
        check(b"records: not saved" in run.log(), "a notice but no log line:\n%s" % run.log().decode())
        lines = [line for line in run.log().decode().splitlines() if line.startswith("records: ")]
        check(len(lines) == 1 and "the earlier file is kept whole" in lines[0],
              "not one line for the failed write: %r" % lines)


def records_installed(game_dir, artifacts):
    """--installed with the player's state folder under a name beyond ASCII:
    the log, allegro.cfg and the records live there, records are on without
    a word in allegro.cfg, and nothing is written in the game's folder; with
    records = off in that allegro.cfg none are kept."""
    demo = os.path.join(game_dir, "demos", "level1.dem")
    for cfg, kept in ((None, True), ("[snowgame]\nrecords = off\n", False)):
        state = {}

        def env(folder):
            state["home"] = os.path.join(folder, "J\u00fcrgen", "state")
            return {"XDG_STATE_HOME": state["home"]}

        def prepare(folder):
            if cfg is not None:
                os.makedirs(os.path.join(folder, "J\u00fcrgen", "state", "snowgame"))
                with open(os.path.join(folder, "J\u00fcrgen", "state", "snowgame", "allegro.cfg"), "w") as f:
                    f.write(cfg)

        with GameRun(game_dir, PROGRAM, prepare=prepare, artifacts=artifacts, env=env,
                     args=["--installed", "-playdemo", demo]) as run:
            before = set(os.listdir(run.folder))
            status = run.wait_exit(60)
            check(status == 0, "status %d; stderr:\n%s" % (status, run.stderr_text()))
            folder = os.path.join(state["home"], "snowgame")
            log = read(os.path.join(folder, "log.txt"))
            check(log.startswith("## Vintrafest 2006") and "Playing demo...\n" in log and
                  log.endswith("Cleaning up...\n"), "the state folder's log:\n%s" % log)
            new = set(os.listdir(run.folder)) - before - {"stdout.txt", "stderr.txt", "J\u00fcrgen"}
            check(not new, "written in the game's folder: %s" % sorted(new))
            records = os.path.join(folder, "records.txt")
            if kept:
                check("reached 2" in read(records).splitlines(), "level 2 not reached:\n%s" % read(records))
            else:
                check(not os.path.exists(records), "records kept with records = off in the state folder")


if __name__ == "__main__":
    sys.exit(main({
        "records_progress": records_progress,
        "records_best_time_recorded": records_best_time_recorded,
        "records_name_typed": records_name_typed,
        "records_name_pad": records_name_pad,
        "records_damaged": records_damaged,
        "records_save_fails": records_save_fails,
        "records_damaged_kept_apart": records_damaged_kept_apart,
        "records_save_fails_no_log": lambda game_dir, artifacts: records_save_fails(game_dir, artifacts, False),
        "records_assisted_demo": records_assisted_demo,
        "records_installed": records_installed,
    }))
