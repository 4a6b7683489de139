"""Screenshots of every screen of the real windowed game for the README
gallery: the game runs under its own Xvfb (tests/e2e/snowrun.py), is driven
with xdotool, and each screen is saved as a 320x240 PNG, pixel for pixel the
game's back buffer (the 640x480 window sampled at every second pixel).

    python3 tools/gallery.py --game-dir <build>/game --out docs/gallery

Run through tools/gallery.sh, which builds what the game needs first.
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from snowrun import CONVERT, GameRun, TestFailure, check  # noqa: E402

INTRO_PAGES = 11           # pages of the typed intro
INTRO_SHOTS = {1: "intro1", 5: "intro2", 7: "intro3"}  # the first page over each picture


def level_screen_shown(image):
    """Black but for the two centred lines of the level screen."""
    return image.is_black(0, 190) and image.is_black(290, 480) and not image.is_black(190, 290)


class Gallery:
    def __init__(self, run, out):
        self.run, self.out = run, out
        self.saved = []

    def save(self, name):
        """The window now, halved back to the game's 320x240 buffer."""
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.run.display], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, check=True, timeout=20)
        path = os.path.join(self.out, name + ".png")
        # -sample keeps the game's own pixels; no dates in the file, so an
        # unchanged screen gives the same bytes.
        subprocess.run([CONVERT, "xwd:-", "-sample", "50%", "-strip", "-define", "png:exclude-chunks=date,time",
                        "png:" + path], input=xwd.stdout, check=True, timeout=20)
        self.saved.append(path)
        print("saved %s" % path)

    def stable(self, what, timeout=20, accept=lambda image: True):
        return self.run.wait_stable(timeout, what, accept=accept)


def take(game_dir, out):
    os.makedirs(out, exist_ok=True)
    with GameRun(game_dir) as run:
        g = Gallery(run, out)
        title1 = g.stable("the first title screen", 30, lambda image: not image.is_black())
        g.save("title1")

        # The intro: every page is typed, then waits for a key.
        run.press("space")
        previous = title1
        for page in range(1, INTRO_PAGES + 1):
            shown = g.stable("intro page %d" % page, accept=lambda image, p=previous: image.differs(p, 370, 460))
            if page in INTRO_SHOTS:
                g.save(INTRO_SHOTS[page])
            previous = shown
            run.press("space")

        g.stable("the second title screen", accept=lambda image: image.differs(previous, 0, 360))
        g.save("title2")

        run.press("s")
        run.wait_for(lambda: level_screen_shown(run.screenshot()), 10, "the level screen")
        g.save("level_screen")

        # Right and S held play well enough to clear level 1 (it has no foes)
        # and to meet the rolling enemies of level 2, where the lives run out.
        run.xdotool("mousemove", "320", "240")
        run.xdotool("keydown", "Right")
        run.xdotool("keydown", "s")
        try:
            run.wait_for(lambda: not level_screen_shown(run.screenshot()), 10, "level 1")
            time.sleep(1.5)
            g.save("level1")
            run.wait_for(lambda: enemy_shown(run.screenshot()), 60, "an enemy of level 2")
            g.save("level2")
            run.wait_for(lambda: game_over_shown(run.screenshot()), 120, "the game over")
            time.sleep(0.5)
            g.save("game_over")
        finally:
            run.xdotool("keyup", "s")
            run.xdotool("keyup", "Right")
        run.press("Escape")
        g.stable("the second title screen after the game")
        run.press("Escape")
        status = run.wait_exit(15)
        check(status == 0, "the game ended with status %d" % status)
    return g.saved


def game_over_shown(image):
    """The black "Game Over" centred over the middle of the picture."""
    box = image.bounding_box(lambda c: c == (0, 0, 0), 220, 260)
    return (box is not None and abs((box[0] + box[2]) / 2 - 320) < 10 and 60 < box[2] - box[0] < 240
            and not image.is_black(0, 100))  # not the black level screen between attempts


ENEMY_BLUE = (66, 141, 214)  # the ice of the rolling enemy, through 5:6:5


def enemy_shown(image):
    """A rolling enemy in view: a patch of its ice colour, which nothing else
    of the first two levels uses."""
    return sum(1 for y in range(0, image.height, 2) for x in range(0, image.width, 2)
               if image.pixel(x, y) == ENEMY_BLUE) >= 10


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game-dir", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    try:
        take(args.game_dir, args.out)
    except TestFailure as failure:
        print("gallery: %s" % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
