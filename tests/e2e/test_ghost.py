"""The ghost in the real program, with records and the ghost on in an
allegro.cfg of its own ($ALLEGRO): timing a level's proof keeps that very
attempt as the level's ghost (its buttons and state hashes); timing it again,
now with the ghost worked out and drawn, still meets every state hash of the
proof; and the kept ghost times to its end as a demo of its own. Level 5's
proof ends with the battle, whose music and outro the ghost never starts.
A short walk kept as level 1's ghost is seen while the snowman stands:
see-through, where the walk's own playback shows the snowman, and nowhere
else."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main  # noqa: E402
from test_demos import PROGRAM, TIMEDEMO_LINE  # noqa: E402
from test_options import settings_file  # noqa: E402
from test_records import is_level_screen  # noqa: E402
from test_startup import require_game_data  # noqa: E402

GHOST_ON = "[snowgame]\nrecords = on\nghost = on\n"
CELL = 60  # the snowman's box on the screen at scale 2, pixels


def body(path):
    """A demo's lines but its comments and its seed (the ghost's is 0)."""
    with open(path) as f:
        return [line for line in f if not line.startswith(";") and not line.startswith("seed ")]


def timed(game_dir, demo, settings_folder, artifacts):
    with GameRun(game_dir, PROGRAM, args=["-timedemo", demo], env={"ALLEGRO": settings_folder},
                 artifacts=artifacts) as run:
        status = run.wait_exit(120)
        check(status == 0, "-timedemo %s: status %d; stderr:\n%s" % (demo, status, run.stderr_text()))
        lines = run.stdout_text().splitlines()
        check(len(lines) == 1 and TIMEDEMO_LINE.match(lines[0]), "-timedemo printed %r" % lines)
        check(b"ghost" not in run.log(), "log.txt:\n%r" % run.log())


def ghost_timedemo(game_dir, artifacts):
    folder = tempfile.mkdtemp(prefix="snow-ghost-")
    try:
        with open(os.path.join(folder, "allegro.cfg"), "w") as f:
            f.write("[snowgame]\nrecords = on\nghost = on\n")
        for level in (3, 5):
            proof = os.path.join(os.path.abspath(game_dir), "demos", "level%d.dem" % level)
            require_game_data(game_dir, proof)
            kept = os.path.join(folder, "ghosts", "level%d.dem" % level)
            for run in ("kept", "shown"):
                timed(game_dir, proof, folder, artifacts)
                check(os.path.exists(kept), "level %d: no ghost kept" % level)
                check(body(kept) == body(proof), "level %d, ghost %s: the kept ghost is not the proof" % (level, run))
            timed(game_dir, kept, folder, artifacts)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def short_walk_demo(game_dir, path):
    """A demo of level 1 on the game's logic and levels: a few steps right,
    then standing still for five seconds. Its one hash is made up: played
    back it stops there, and as a ghost no hash is looked at."""
    with open(os.path.join(game_dir, "demos", "level1.dem")) as f:
        header = [line for line in f if line.startswith(("snowdemo ", "logic ", "levels "))]
    with open(path, "w") as f:
        f.write("".join(header) + "seed 1\nattempt 1\n14 R\n286 -\nhash 300" + " 00000000" * 5 + "\nend 300\n")


def differing(a, b):
    """The (x, y) where two screenshots differ."""
    return [(x, y) for y in range(a.height) if a.rows(y, y + 1) != b.rows(y, y + 1)
            for x in range(a.width) if a.pixel(x, y) != b.pixel(x, y)]


def bounds(points):
    xs, ys = [x for x, _ in points], [y for _, y in points]
    return (min(xs), min(ys), max(xs), max(ys))


def ghost_shown(game_dir, artifacts):
    """The kept run seen in the real program: a short walk kept as level 1's
    ghost, and level 1 played standing still. While the ghost stands, the
    picture is the one without it but in the box where the walk's own
    playback shows the snowman, and there it is half the one, half the
    other: see-through. Once the kept run is over the ghost is gone."""
    require_game_data(game_dir, "data.dat", "maps/level1.map", "demos/level1.dem")
    with tempfile.TemporaryDirectory(prefix="snow-ghost-") as scratch:
        walk = os.path.join(scratch, "walk.dem")
        short_walk_demo(game_dir, walk)
        with GameRun(game_dir, PROGRAM, args=["-playdemo", walk], artifacts=artifacts) as run:
            walked = run.wait_stable(15, "the walk's end", accept=lambda image: not image.is_black())
            run.screenshot("walked")

        def keep_ghost(folder):
            settings_file(GHOST_ON)(folder)
            os.mkdir(os.path.join(folder, "ghosts"))
            shutil.copy(walk, os.path.join(folder, "ghosts", "level1.dem"))

        with GameRun(game_dir, PROGRAM, args=["-warp", "1"], prepare=keep_ghost, artifacts=artifacts) as run:
            run.wait_stable(30, "the level screen", accept=is_level_screen)
            run.press("s")
            ghost = run.wait_stable(5, "the ghost standing", accept=lambda image: not is_level_screen(image))
            run.screenshot("ghost")
            alone = run.wait_stable(15, "the ghost gone", accept=lambda image: image.differs(ghost))
            run.screenshot("ghost-gone")
            check(b"ghost" not in run.log(), "log.txt:\n%s" % run.log().decode())
            run.press("Escape")
            check(run.wait_exit(15) == 0, "status %r" % run.status)

    moved = differing(walked, alone)
    start = min(x for x, _ in moved)
    arrived = [(x, y) for x, y in moved if x >= start + CELL]  # the snowman where the walk ended
    check(arrived, "the walk did not leave the snowman's box: %r" % (bounds(moved),))
    box = bounds(arrived)
    check(box[2] - box[0] < CELL and box[3] - box[1] < CELL, "more than the snowman moved: %r" % (box,))
    outside = [p for p in differing(ghost, alone) if not (box[0] <= p[0] <= box[2] and box[1] <= p[1] <= box[3])]
    check(not outside, "the ghost's picture differs outside %r: within %r" % (box, bounds(outside or [(0, 0)])))
    blended = 0
    for x, y in arrived:
        under, figure, seen = alone.pixel(x, y), walked.pixel(x, y), ghost.pixel(x, y)
        check(all(abs(s - (u + f) / 2) <= 10 for s, u, f in zip(seen, under, figure)),
              "at %d,%d the ghost %r is not half %r over %r" % (x, y, seen, figure, under))
        blended += seen != figure
    check(blended > len(arrived) // 2 and blended > 200, "%d of %d pixels see-through" % (blended, len(arrived)))
    for x in range(box[0], box[2] + 1):
        for y in range(box[1], box[3] + 1):
            if walked.pixel(x, y) == alone.pixel(x, y):
                check(ghost.pixel(x, y) == alone.pixel(x, y), "the ghost drawn at %d,%d beside its figure" % (x, y))


CASES = {"ghost_timedemo": ghost_timedemo, "ghost_shown": ghost_shown}

if __name__ == "__main__":
    sys.exit(main(CASES))
