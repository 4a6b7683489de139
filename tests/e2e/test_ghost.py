"""The ghost in the real program, with records and the ghost on in an
allegro.cfg of its own ($ALLEGRO): timing a level's proof keeps that very
attempt as the level's ghost (its buttons and state hashes); timing it again,
now with the ghost worked out and drawn, still meets every state hash of the
proof; and the kept ghost times to its end as a demo of its own. Level 5's
proof ends with the battle, whose music and outro the ghost never starts."""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main  # noqa: E402
from test_demos import PROGRAM, TIMEDEMO_LINE  # noqa: E402
from test_startup import require_game_data  # noqa: E402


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


CASES = {"ghost_timedemo": ghost_timedemo}

if __name__ == "__main__":
    sys.exit(main(CASES))
