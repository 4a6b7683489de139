"""Level packs from the command line, as a player who was sent one meets them.

pack_played: `-levels DIR -warp 2` plays the pack's second level: its level
screen shows the pack's title for it (a one-letter title, narrow on the
screen), and holding right over its foe's tunnel finishes it; the program ends
with status 0 and writes nothing but its log.
map_text: `-map` takes a level text as well as a map: the quick level
written as text is played and finished.
pack_refused: a pack whose foe stands beyond its map, or on a column past
16 bits, or whose map is a link to /etc/passwd, is refused before the game
starts: one line naming the table, its line and what is wrong (the number
as written; nothing of the linked file), status 1, no log.
pack_solver_tools: the solver's tools on a pack that ships with the game,
from the runnable folder: snow_tolerance --levels measures its proofs,
without --levels it refuses them naming both levels, snow_proof_hashes
--levels records a proof anew to the same bytes (and a level played by
hand and left, the game's own, likewise without it), and a folder that holds
no pack is refused in one line.
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main, near  # noqa: E402
from test_flow import GREY, level_screen_shown  # noqa: E402


def quick_map():
    """Eleven columns the snowman crosses holding right: a shelf (row 5)
    over a tunnel (row 6) in which a foe rolls below its feet."""
    columns = bytes([0xE0] + [0xA0] * 10)
    slot = struct.pack("<iihhi", -1, -1, -1, 0, -1)
    return struct.pack("<i", len(columns)) + columns + slot * 50


def pack(table):
    """A prepare step: the folder "pack" of the run folder holds quick.map
    and levels.txt with table as its text."""
    def prepare(folder):
        os.mkdir(os.path.join(folder, "pack"))
        with open(os.path.join(folder, "pack", "quick.map"), "wb") as f:
            f.write(quick_map())
        with open(os.path.join(folder, "pack", "levels.txt"), "w") as f:
            f.write(table)
    return prepare


TABLE = ("snowgame levels 1\nname Quick\n"
         "level Across\nmap quick.map\nmusic none\nbackground background1\n"
         "level I\nmap quick.map\nmusic breeze.xm\nbackground background2\nfoe 6 left\n")


def pack_played(game_dir, artifacts):
    with GameRun(game_dir, prepare=pack(TABLE), args=["-levels", "pack", "-warp", "2"],
                 artifacts=artifacts) as run:
        screen = run.wait_for(lambda: (lambda now: now if level_screen_shown(now) else None)(run.screenshot()),
                              20, "the pack's level screen")
        time.sleep(0.5)
        screen = run.screenshot("pack_level_screen")
        title = screen.bounding_box(lambda c: near(c, GREY, 12), 190, 290)
        check(title is not None and title[2] - title[0] < 30,
              "the level screen's grey title should be the pack's one-letter \"I\", spans %r" % (title,))
        status = finish_holding_right(run)
        check(status == 0, "exit status %d after the level, expected 0; stderr:\n%s" % (status, run.stderr_text()))
        check(b"Playing one level...\n" in run.log(), "log.txt: %r" % run.log())
        check(run.own_stderr_lines() == [], "stderr: %r" % run.own_stderr_lines())
        written = sorted(set(os.listdir(run.folder)) - {"stdout.txt", "stderr.txt"})
        check(written == ["data.dat", "log.txt", "maps", "music", "pack", "snowgame", "snowgame_windowed"],
              "the run folder holds %r" % written)


QUICK_TEXT = "; the quick level as text\n" + ("." * 11 + "\n") * 5 + "#" * 11 + "\n" + "#" + "." * 10 + "\n" + "#" * 11 + "\n"


def finish_holding_right(run):
    """From the level screen: S, then Right held until the program ends; its status."""
    run.wait_for(lambda: level_screen_shown(run.screenshot()), 20, "the level screen")
    run.press("s")
    run.wait_for(lambda: not level_screen_shown(run.screenshot()), 10, "the level after S")
    run.xdotool("keydown", "Right")
    try:
        return run.wait_exit(20)
    finally:
        subprocess.run(["xdotool", "keyup", "Right"], env=dict(os.environ, DISPLAY=run.display),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)


def map_text(game_dir, artifacts):
    def prepare(folder):
        with open(os.path.join(folder, "quick.txt"), "w") as f:
            f.write(QUICK_TEXT)
    with GameRun(game_dir, prepare=prepare, args=["-map", "quick.txt"], artifacts=artifacts) as run:
        status = finish_holding_right(run)
        check(status == 0, "exit status %d after the level, expected 0; stderr:\n%s" % (status, run.stderr_text()))
        check(run.own_stderr_lines() == [], "stderr: %r" % run.own_stderr_lines())


def linked_map(target):
    """A prepare step: the pack of TABLE with quick.map a link to target."""
    def prepare(folder):
        pack(TABLE)(folder)
        os.remove(os.path.join(folder, "pack", "quick.map"))
        os.symlink(target, os.path.join(folder, "pack", "quick.map"))
    return prepare


def pack_refused(game_dir, artifacts):
    cases = [
        ("a foe beyond its map", pack(TABLE.replace("foe 6 left", "foe 11 left")),
         "pack/levels.txt:7: a foe at column 11 lies beyond the map's 11 columns"),
        # Read whole before it is narrowed: not wrapped to column 10.
        ("a foe's column past 16 bits", pack(TABLE.replace("foe 6 left", "foe 65546 left")),
         "pack/levels.txt:11: a foe's column is 0 to 32767, not '65546'"),
        # Refused before it is read: nothing of the file is quoted.
        ("a map that is a link to /etc/passwd", linked_map("/etc/passwd"),
         "pack/levels.txt:3: 'quick.map' leads out of the pack's folder (or nowhere); not read"),
    ]
    for what, prepare, line in cases:
        with GameRun(game_dir, prepare=prepare, args=["-levels", "pack"], artifacts=artifacts) as run:
            status = run.wait_exit(20)
            check(status == 1, "%s: exit status %d, expected 1" % (what, status))
            expected = "snowgame_windowed: -levels: " + line
            check(run.own_stderr_lines() == [expected],
                  "%s: stderr: %r, expected %r" % (what, run.own_stderr_lines(), expected))
            check(not os.path.exists(run.path("log.txt")), "%s: a refused start wrote log.txt" % what)


def tool(game_dir, name, *args):
    """One of the solver's tools run in the runnable folder: (status, stdout lines, stderr lines)."""
    program = os.path.join(game_dir, "..", "tools", name)
    check(os.path.exists(program), "%s is not built: %s" % (name, program))
    done = subprocess.run([program] + list(args), cwd=game_dir, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=120)
    return done.returncode, done.stdout.decode().splitlines(), done.stderr.decode().splitlines()


def pack_solver_tools(game_dir, artifacts):
    game_dir = os.path.abspath(game_dir)
    proofs = ["demos/longthaw/level%d.dem" % level for level in (1, 2, 3)]
    status, out, err = tool(game_dir, "snow_tolerance", "--levels", "levels/longthaw", "--trials", "4", *proofs)
    rows = [line.split("|")[1].strip() for line in out[2:]]
    check(status == 0 and rows == ["1", "2", "3"], "snow_tolerance --levels: status %d, %r %r" % (status, out, err))

    status, out, err = tool(game_dir, "snow_tolerance", "--trials", "4", proofs[0])
    expected = ("ERROR: %s: recorded on the levels 'The Long Thaw', these are 'Tilko's Revenge' "
                "(--levels DIR plays a pack's)" % proofs[0])
    check(status == 1 and err == [expected], "snow_tolerance without --levels: status %d, %r" % (status, err))

    scratch = tempfile.mkdtemp(prefix="snow-proofs-")
    try:
        copy = os.path.join(scratch, "level2.dem")
        shutil.copy(os.path.join(game_dir, proofs[1]), copy)
        status, out, err = tool(game_dir, "snow_proof_hashes", "--levels", "levels/longthaw", copy)
        with open(copy, "rb") as a, open(os.path.join(game_dir, proofs[1]), "rb") as b:
            same = a.read() == b.read()
        check(status == 0 and same, "snow_proof_hashes --levels: status %d, same bytes %s, %r" % (status, same, err))
        # A level played by hand and left with Esc is no proof: its hashes are taken anew all the same.
        by_hand = os.path.join(scratch, "ghost-timer.dem")
        shutil.copy(os.path.join(game_dir, "demos", "ghost-timer.dem"), by_hand)
        status, out, err = tool(game_dir, "snow_proof_hashes", by_hand)
        with open(by_hand, "rb") as a, open(os.path.join(game_dir, "demos", "ghost-timer.dem"), "rb") as b:
            same = a.read() == b.read()
        check(status == 0 and same, "snow_proof_hashes of a game left by hand: status %d, same bytes %s, %r"
              % (status, same, err))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    status, out, err = tool(game_dir, "snow_tolerance", "--levels", "maps/none", proofs[0])
    check(status == 2 and err == ["ERROR: --levels: maps/none/levels.txt: No such file or directory"],
          "snow_tolerance --levels maps/none: status %d, %r" % (status, err))


CASES = {
    "pack_played": pack_played,
    "map_text": map_text,
    "pack_refused": pack_refused,
    "pack_solver_tools": pack_solver_tools,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
