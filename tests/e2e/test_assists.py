"""The assists in the real program: level 4 recorded with endless lives
(allegro.cfg), the snowman standing still while the collapse takes it four
times. The demo carries its assists and plays back with the same state
hashes on a run with no settings; without its assists line it goes astray
at the first death (a life would be lost); at half speed, 30 ticks a second,
it gives the same hashes again."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main  # noqa: E402
from test_demos import PROGRAM, Scratch, demo_ticks  # noqa: E402
from test_options import settings_file  # noqa: E402
from test_startup import require_game_data  # noqa: E402

DEATHS = 4


def is_level_screen(image):
    """Black but for the "Level 4" lines in the middle."""
    return image.is_black(0, 190) and image.is_black(290, 480) and not image.is_black(190, 290)


def record_four_deaths(game_dir, demo, artifacts):
    cfg = "[snowgame]\nendless_lives = on\nno_shake = on\n"
    with GameRun(game_dir, PROGRAM, args=["-warp", "4", "-record", demo], prepare=settings_file(cfg),
                 artifacts=artifacts) as run:
        starts = 0
        deadline = time.monotonic() + 120
        while starts <= DEATHS:
            check(run.game.poll() is None, "the game ended after %d attempts" % starts)
            check(time.monotonic() < deadline, "level 4 did not take the snowman %d times in time" % DEATHS)
            if is_level_screen(run.screenshot()):
                if starts == DEATHS:
                    run.press("Escape")  # lives left after four deaths: the level screen again
                    break
                run.press("s")
                starts += 1
                run.wait_for(lambda: not is_level_screen(run.screenshot()), 10, "the attempt's start")
            time.sleep(0.1)
        status = run.wait_exit(15)
        check(status == 0, "recording: status %d; stderr:\n%s" % (status, run.stderr_text()))


def play(game_dir, demo, artifacts):
    with GameRun(game_dir, PROGRAM, args=["-playdemo", demo], artifacts=artifacts) as run:
        status = run.wait_exit(demo_ticks(demo) / 30 + 30)
        return status, run.own_stderr_lines()


def with_assists_line(demo, line, out):
    with open(demo) as f:
        lines = [l for l in f if not l.startswith("assists ")]
    at = next(i for i, l in enumerate(lines) if l.startswith("attempt "))
    with open(out, "w") as f:
        f.writelines(lines[:at] + ([line] if line else []) + lines[at:])


def assists_endless_lives_demo(game_dir, artifacts):
    require_game_data(game_dir, "data.dat", "maps/level4.map", "music/terror.xm")
    with Scratch() as scratch:
        demo = scratch.path("endless.dem")
        record_four_deaths(game_dir, demo, artifacts)
        with open(demo) as f:
            text = f.read()
        check("assists game_speed 100 endless_lives 1 no_shake 1\n" in text, "the demo's assists: %r" % text[:400])
        check(text.count("\nattempt 4\n") == DEATHS, "%d attempts recorded" % text.count("\nattempt 4\n"))

        status, lines = play(game_dir, demo, artifacts)
        check(status == 0 and lines == [], "playback: status %d, %r" % (status, lines))

        bare = scratch.path("bare.dem")
        with_assists_line(demo, None, bare)
        status, lines = play(game_dir, bare, artifacts)
        check(status == 1 and lines and "differs from the demo" in lines[-1],
              "without its assists: status %d, %r" % (status, lines))

        slow = scratch.path("slow.dem")
        with_assists_line(demo, "assists game_speed 50 endless_lives 1 no_shake 1\n", slow)
        started = time.monotonic()
        status, lines = play(game_dir, slow, artifacts)
        check(status == 0 and lines == [], "at half speed: status %d, %r" % (status, lines))
        print("%d ticks played at half speed in %.1f s" % (demo_ticks(slow), time.monotonic() - started))


CASES = {
    "assists_endless_lives_demo": assists_endless_lives_demo,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
