"""Full screen at a key and screenshots, as a player meets them.

screenshot_keys: F12 on the first title screen, at scale 2 and 3, saves the
picture shown as screenshots/snowgame-NNNN.png (no pictures folder under
Xvfb's home), numbered after the one already there, which is kept; the PNG
holds the screen's pixels in the game's 16-bit colours; the log names each
file; the title screen takes F12 for no key. With a file in the way of
the folder, the log says the screenshot was not saved and the game goes on.
fullscreen_keys: on an 800x600 Xvfb screen F11 (held past its repeat
delay) on the first title screen puts the picture in the middle of a black full screen (the title screen
still waiting, its music heard on through the switch, recorded through
ALSA's file plugin), a key starts the story there, and Alt+Enter on the second
title screen brings the window back with the same picture, no level
started; the window keeps its title and class; each switch has its log line.
fullscreen_refused: a display that has no full-screen mode (the shim
tests/e2e/fullscreen_refused_shim.c, loaded with LD_PRELOAD) refuses F11 and
Alt+Enter on the first title screen: the window stays with its picture and
its music plays on (ALSA recording), one log line each, also for two F11
pressed a moment apart; in level 1 two more refusals leave the game ticking
on at 60 a second (the soak's shim counting the ticks), and a key goes on.
fullscreen_story_and_pause: on an 800x600 screen F11 while a story page
waits for a key shows the page in the middle of the full screen, and F11
while the next page is typed brings the window back with that page typed
whole over the same picture, the story's music heard on throughout; in
level 1, F11 twice during the pause keeps the paused picture in both modes,
the music silent and no tick run, and P then goes on at 60 ticks a second
with none of the paused time caught up, the music heard again.
fullscreen_in_demo: level 1's proof played with -playdemo while F11 and
Alt+Enter switch back and forth still ends with all its state hashes met.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import CONVERT, GameRun, Image, check, main  # noqa: E402
from test_flow import level_screen_shown, loudness  # noqa: E402
from tickwatch import TickWatch  # noqa: E402

WINDOW_LINE = '"Tilko\'s Revenge": ("snowgame" "snowgame")'  # xwininfo's line of the game's window
FULL_LINE = "Display: full screen at scale 2 (640x480)"
WINDOW_MODE_LINE = "Display: a window at scale 2 (640x480)"


def crop(image, left, top, width, height):
    rows = [image.rgb[((top + y) * image.width + left) * 3:((top + y) * image.width + left + width) * 3]
            for y in range(height)]
    return Image(width, height, b"".join(rows))


def same_16_bit(a, b):
    """True when two pictures hold the same 5:6:5 colours (the game's),
    however each widened them to 8 bits a channel."""
    if (a.width, a.height) != (b.width, b.height):
        return False
    masks = (0xF8, 0xFC, 0xF8) * (a.width * a.height)
    return bytes(x & m for x, m in zip(a.rgb, masks)) == bytes(y & m for y, m in zip(b.rgb, masks))


def png_image(path):
    ppm = subprocess.run([CONVERT, path, "ppm:-"], stdout=subprocess.PIPE, check=True, timeout=20).stdout
    return Image.from_ppm(ppm)


def log_lines(run):
    if not os.path.exists(run.path("log.txt")):
        return []
    return run.log().decode(errors="replace").splitlines()


def window_tree(run):
    return subprocess.run(["xwininfo", "-root", "-tree", "-display", run.display], stdout=subprocess.PIPE,
                          check=True, timeout=10).stdout.decode()


def first_title(run):
    return run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())


def press_alt_enter(run):
    run.xdotool("mousemove", str(run.screen_size[0] // 2), str(run.screen_size[1] // 2))
    run.xdotool("keydown", "alt", "keydown", "Return")
    time.sleep(0.25)
    run.xdotool("keyup", "Return", "keyup", "alt")


def check_music_went_on(run, marks):
    """marks holds two (time, audio bytes) taken before a switch; two more
    are taken 1.5 s apart now. The music after the switch must be heard,
    and as many bytes a second as before it."""
    marks.append((time.monotonic(), run.audio_size()))
    time.sleep(1.5)
    marks.append((time.monotonic(), run.audio_size()))
    raw = run.audio()
    spans = (marks[0:2], marks[2:4])
    rates = [(b1 - b0) / (t1 - t0) for (t0, b0), (t1, b1) in spans]
    heard = [loudness(raw, b0, b1) for (_, b0), (_, b1) in spans]
    check(all(v is not None and v > 0.01 for v in heard), "the music fell silent: loudness %r" % heard)
    check(rates[1] > 0.8 * rates[0], "the music slowed: bytes a second %r" % rates)


def screenshot_keys(game_dir, artifacts):
    for scale, size in ((2, (640, 480)), (3, (960, 720))):
        def prepare(folder, scale=scale):
            os.mkdir(os.path.join(folder, "screenshots"))
            with open(os.path.join(folder, "screenshots", "snowgame-0001.png"), "wb") as f:
                f.write(b"the player's own")
            if scale != 2:
                with open(os.path.join(folder, "allegro.cfg"), "w") as f:
                    f.write("[snowgame]\nscale = %d\n" % scale)

        with GameRun(game_dir, prepare=prepare, artifacts=artifacts, screen_size=size) as run:
            title = first_title(run)
            for number in (2, 3):
                name = "screenshots/snowgame-%04d.png" % number
                run.press("F12")
                run.wait_for(lambda: "Screenshot saved: " + name in log_lines(run), 10, "the log naming " + name)
                shot = png_image(run.path(name))
                check((shot.width, shot.height) == size, "%s is %dx%d" % (name, shot.width, shot.height))
                check(same_16_bit(shot, title), "%s at scale %d is not the picture on the screen" % (name, scale))
            time.sleep(0.5)
            check(not run.screenshot().differs(title), "F12 was taken for a key on the first title screen")
            with open(run.path("screenshots/snowgame-0001.png"), "rb") as f:
                check(f.read() == b"the player's own", "snowgame-0001.png was replaced")
            check(sorted(os.listdir(run.path("screenshots"))) ==
                  ["snowgame-0001.png", "snowgame-0002.png", "snowgame-0003.png"],
                  "the screenshots folder holds %s" % os.listdir(run.path("screenshots")))

    # A file in the way of the folder: the log says so, the file stays, the game goes on.
    def file_in_the_way(folder):
        with open(os.path.join(folder, "screenshots"), "w") as f:
            f.write("the player's own")

    with GameRun(game_dir, prepare=file_in_the_way, artifacts=artifacts) as run:
        title = first_title(run)
        run.press("F12")
        failed = "Screenshot not saved: couldn't write 'screenshots/snowgame-0001.png' (Not a directory)"
        run.wait_for(lambda: failed in log_lines(run), 10, "the log saying the screenshot was not saved")
        with open(run.path("screenshots")) as f:
            check(f.read() == "the player's own", "the file in the way was changed")
        run.press("space")
        run.wait_for(lambda: run.screenshot().differs(title), 10, "the story after a key")


def fullscreen_keys(game_dir, artifacts):
    with GameRun(game_dir, artifacts=artifacts, screen_size=(800, 600), capture_audio=True) as run:
        title = crop(first_title(run), 0, 0, 640, 480)
        marks = [(time.monotonic(), run.audio_size())]
        time.sleep(1.5)
        marks.append((time.monotonic(), run.audio_size()))
        run.press("F11", hold=1.5)  # held past the key's repeat delay: still one switch
        # Xvfb has one mode: the full screen is the whole 800x600, the picture in its middle.
        full = run.wait_for(lambda: (lambda now: now if not crop(now, 80, 60, 640, 480).differs(title) else None)(
            run.screenshot()), 10, "the title picture in the middle of the full screen after F11")
        run.screenshot("fullscreen")
        time.sleep(0.5)
        # The title's music after the switch: as loud, and as many bytes a second, as before it.
        check_music_went_on(run, marks)
        check(full.bounding_box(any, 0, 60) is None and full.bounding_box(any, 540, 600) is None,
              "the full screen is not black around the picture")
        check(FULL_LINE in log_lines(run) and WINDOW_MODE_LINE not in log_lines(run),
              "not one switch to full screen in the log: %r" % log_lines(run))
        check(WINDOW_LINE in window_tree(run), "the window lost its title or class:\n" + window_tree(run))
        time.sleep(0.5)
        check(not crop(run.screenshot(), 80, 60, 640, 480).differs(title),
              "F11 was taken for a key on the first title screen")

        run.press("space")
        intro = run.wait_for(lambda: (lambda now: now if crop(now, 80, 60, 640, 480).differs(title) else None)(
            run.screenshot()), 10, "the story after a key in full screen")
        run.press("Escape")
        title2 = run.wait_stable(15, "the second title screen in full screen",
                                 accept=lambda image: crop(image, 80, 60, 640, 480).differs(
                                     crop(intro, 80, 60, 640, 480), 0, 360))
        picture2 = crop(title2, 80, 60, 640, 480)
        press_alt_enter(run)
        run.wait_for(lambda: not crop(run.screenshot(), 0, 0, 640, 480).differs(picture2), 10,
                     "the second title screen in the window after Alt+Enter")
        time.sleep(1)
        now = run.screenshot()
        check(not crop(now, 0, 0, 640, 480).differs(picture2), "Alt+Enter started something on the second title")
        check(now.bounding_box(any, 480, 600) is None, "the window is larger than 640x480")
        check(log_lines(run).count(WINDOW_MODE_LINE) == 1, "no log line of the switch back: %r" % log_lines(run))
        check(WINDOW_LINE in window_tree(run), "the window lost its title or class:\n" + window_tree(run))


def fullscreen_refused(game_dir, artifacts):
    shim = os.environ.get("SNOW_FULLSCREEN_REFUSED_SHIM")
    check(shim and os.path.exists(shim), "SNOW_FULLSCREEN_REFUSED_SHIM names no shim (run through ctest)")
    refused = ("The display refused full screen at scale 2 (640x480) "
               "(the test's display has no full-screen mode): left as it was")
    watch = TickWatch(game_dir, more_preload=[shim])
    with GameRun(game_dir, artifacts=artifacts, env=watch.env, capture_audio=True) as run:
        title = first_title(run)
        before = log_lines(run)
        marks = [(time.monotonic(), run.audio_size())]
        time.sleep(1.5)
        marks.append((time.monotonic(), run.audio_size()))
        presses = (lambda: run.press("F11"), lambda: press_alt_enter(run), lambda: run.press("F11"),
                   lambda: run.press("F11"))
        for count, press in enumerate(presses, 1):
            press()
            if count == 3:
                time.sleep(0.1)
                continue  # the next F11 a moment later: it counts as well
            run.wait_for(lambda: log_lines(run).count(refused) == count, 10, "refusal %d in the log" % count)
            now = run.wait_stable(10, "the picture after the refusal")
            check(not now.differs(title), "the window does not show the title screen as before")
            check(WINDOW_LINE in window_tree(run), "the window is gone or renamed:\n" + window_tree(run))
        check(log_lines(run) == before + [refused] * 4, "the log: %r" % log_lines(run)[len(before):])
        check_music_went_on(run, marks)

        # Level 1: the ticks go on through two more refusals.
        run.press("space")
        run.wait_for(lambda: run.screenshot().differs(title), 10, "the story after a key")
        run.press("Escape")
        run.wait_stable(15, "the second title screen", accept=lambda image: image.differs(title))
        run.press("s")
        run.wait_for(lambda: level_screen_shown(run.screenshot()), 10, "the level screen after S")
        run.press("s")
        run.wait_for(lambda: watch.ticks() > 30, 10, "level 1 ticking")
        t0, ticks0 = time.monotonic(), watch.ticks()
        for press in (lambda: run.press("F11"), lambda: press_alt_enter(run)):
            press()
            time.sleep(0.3)
        run.wait_for(lambda: log_lines(run).count(refused) == 6, 10, "two refusals in level 1")
        time.sleep(1.0)
        t1, ticks1 = time.monotonic(), watch.ticks()
        rate = (ticks1 - ticks0) / (t1 - t0)
        check(rate > 54, "%d ticks in %.2f s of level 1 with two refusals: %.1f a second" % (ticks1 - ticks0,
                                                                                            t1 - t0, rate))
        check(watch.screen() == "level", "not in level 1 after the refusals: %s" % watch.screen())


class Heard:
    """Marks in the ALSA recording of a run: the loudness between two."""

    def __init__(self, run):
        self.run, self.marks = run, {}

    def mark(self, name):
        self.marks[name] = self.run.audio_size()

    def loudness(self, start, end):
        return loudness(self.run.audio(), self.marks[start], self.marks[end])


def centre_shows(run, picture):
    """The screenshot once the middle of the 800x600 full screen shows picture (640x480)."""
    return run.wait_for(lambda: (lambda now: now if not crop(now, 80, 60, 640, 480).differs(picture) else None)(
        run.screenshot()), 10, "the picture in the middle of the full screen")


def window_shows(run, picture):
    return run.wait_for(lambda: (lambda now: now if not crop(now, 0, 0, 640, 480).differs(picture) else None)(
        run.screenshot()), 10, "the picture back in the window")


def fullscreen_story_and_pause(game_dir, artifacts):
    from test_options import paused_picture  # it imports this script
    watch = TickWatch(game_dir)
    with GameRun(game_dir, artifacts=artifacts, env=watch.env, capture_audio=True, screen_size=(800, 600)) as run:
        heard = Heard(run)
        title = first_title(run)
        run.press("space")
        page1 = crop(run.wait_stable(10, "the first page typed", accept=lambda image: image.differs(title)),
                     0, 0, 640, 480)
        heard.mark("story")
        run.press("F11")
        centre_shows(run, page1)
        run.screenshot("page1-full-screen")
        run.press("space")
        time.sleep(0.3)  # the second page's first line being typed
        run.press("F11")
        page2 = crop(run.wait_stable(10, "the second page typed in the window"), 0, 0, 640, 480)
        run.screenshot("page2-window")
        heard.mark("story end")
        check(not page2.differs(page1, 0, 370) and page2.differs(page1, 370, 450),
              "the second page is not its lines typed whole over the first page's picture")
        check(not page2.is_black(370, 450), "no lines on the second page")
        check(heard.loudness("story", "story end") > 0.01, "the story's music fell silent over the switches")

        run.press("Escape")
        run.wait_stable(15, "the second title screen", accept=lambda image: image.differs(page2, 0, 370))
        run.press("s")
        run.wait_for(lambda: level_screen_shown(run.screenshot()), 10, "the level screen after S")
        run.press("s")
        run.wait_for(lambda: watch.ticks() > 60, 10, "level 1 ticking")
        heard.mark("level")
        time.sleep(1.0)
        heard.mark("level end")
        run.press("p")
        paused = run.wait_for(lambda: (lambda now: now if paused_picture(now) else None)(run.screenshot()), 10,
                              "the paused picture")
        paused = crop(run.wait_stable(5, "the paused picture still"), 0, 0, 640, 480)
        ticks = watch.ticks()
        heard.mark("paused")
        run.press("F11")
        centre_shows(run, paused)
        run.screenshot("paused-full-screen")
        time.sleep(1.0)
        run.press("F11")
        window_shows(run, paused)
        time.sleep(0.5)
        heard.mark("paused end")
        check(watch.ticks() == ticks, "%d ticks ran during the pause" % (watch.ticks() - ticks))
        check(watch.screen() == "pause", "the pause was left: %s" % watch.screen())
        run.press("p")
        run.wait_for(lambda: watch.ticks() > ticks, 5, "level 1 going on after P")
        t0, ticks0 = time.monotonic(), watch.ticks()
        heard.mark("again")
        time.sleep(1.5)
        t1, ticks1 = time.monotonic(), watch.ticks()
        heard.mark("again end")
        rate = (ticks1 - ticks0) / (t1 - t0)
        check(54 < rate < 66 and ticks0 - ticks < 30,
              "after the pause: %d ticks at once, then %.1f a second" % (ticks0 - ticks, rate))
        levels = {name: heard.loudness(name, name + " end") for name in ("level", "paused", "again")}
        check(levels["level"] > 0.01 and levels["again"] > 0.01 and levels["paused"] < 0.001,
              "the music's loudness before, during and after the pause: %r" % levels)
        run.press("Escape")
        run.wait_for(lambda: watch.screen() == "title2", 10, "the second title screen")
        run.press("Escape")
        check(run.wait_exit(15) == 0, "exit status %d" % run.status)


def fullscreen_in_demo(game_dir, artifacts):
    demo = os.path.join(os.path.abspath(game_dir), "demos", "level1.dem")
    check(os.path.exists(demo), "no proof at %s" % demo)
    with GameRun(game_dir, args=["-playdemo", demo], artifacts=artifacts) as run:
        run.wait_for(lambda: "Playing demo..." in log_lines(run), 15, "the demo's start")
        for press in (lambda: run.press("F11"), lambda: press_alt_enter(run), lambda: run.press("F11"),
                      lambda: run.press("F11")):
            time.sleep(1.5)
            press()
        status = run.wait_exit(30)
        check(status == 0, "playback: status %d; stderr:\n%s" % (status, run.stderr_text()))
        check(run.own_stderr_lines() == [], "playback said: %r" % run.own_stderr_lines())
        lines = log_lines(run)
        check(lines.count(FULL_LINE) == 2 and lines.count(WINDOW_MODE_LINE) == 2,
              "four switches during the demo, the log has: %r" % lines)


CASES = {
    "screenshot_keys": screenshot_keys,
    "fullscreen_keys": fullscreen_keys,
    "fullscreen_refused": fullscreen_refused,
    "fullscreen_in_demo": fullscreen_in_demo,
    "fullscreen_story_and_pause": fullscreen_story_and_pause,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
