"""The screen flow of a run as a player sees and hears it: first title (a
key), intro (Esc), second title (S), the level screen of level 1 (Esc), the
second title again (Esc), exit 0. The sound the game plays is recorded
through ALSA's file plugin: music on the title screens, silence on the
level screen."""

import array
import math
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main, near  # noqa: E402
from test_startup import UP_TO_DATA, require_game_data  # noqa: E402

FLOW_LOG = UP_TO_DATA + (b"Running title screen...\n"
                         b"Displaying first title screen...\n"
                         b"Displaying second title screen...\n"
                         b"Displaying second title screen...\n"
                         b"Cleaning up...\n")

WHITE = (255, 255, 255)
GREY = (150, 150, 150)  # makecol(150, 150, 150) through 5:6:5


def level_screen_shown(image):
    """Black but for text between display rows 200 and 280: the level
    screen (its two lines stand at buffer rows 100 and 120)."""
    return image.is_black(0, 190) and image.is_black(290, 480) and not image.is_black(190, 290)


def check_level_screen(image):
    # "Level 1" in white from buffer row 100, the title in grey from row 120,
    # both centred on buffer column 160: display 200, 240 and 320.
    white = image.bounding_box(lambda c: near(c, WHITE, 8), 190, 290)
    grey = image.bounding_box(lambda c: near(c, GREY, 12), 190, 290)
    check(white is not None, "no white \"Level 1\" on the level screen")
    check(grey is not None, "no grey level title on the level screen")
    check(200 <= white[1] and white[3] < 240, "\"Level 1\" is not in display rows 200..239: %r" % (white,))
    check(240 <= grey[1] and grey[3] < 280, "the title is not in display rows 240..279: %r" % (grey,))
    for name, box in (("Level 1", white), ("The Beginning", grey)):
        centre = (box[0] + box[2] + 1) / 2
        check(abs(centre - 320) <= 8, "\"%s\" is not centred: columns %d..%d" % (name, box[0], box[2]))
    # "The Beginning" is longer than "Level 1" in any font that draws letters.
    check(grey[2] - grey[0] > (white[2] - white[0]) * 1.3,
          "the grey line is not wider than \"Level 1\": %r %r" % (grey, white))
    others = image.bounding_box(lambda c: any(c) and not near(c, WHITE, 8) and not near(c, GREY, 12))
    check(others is None, "colours other than white and grey on the level screen at %r" % (others,))


def loudness(raw, start, end):
    """Root mean square of the 16-bit samples in bytes start..end of the
    recording, around their own mean, as a fraction of full scale. The
    library's ALSA driver writes unsigned samples (silence is 0x8000); read
    both ways, the wrong way only adds the jumps of wrapping around, so the
    smaller result is the true one."""
    start -= start % 4
    end -= end % 4
    if end - start < 4096:
        return None
    results = []
    for typecode in ("H", "h"):
        samples = array.array(typecode, raw[start:end])
        if sys.byteorder == "big":
            samples.byteswap()
        mean = sum(samples) / len(samples)
        results.append(math.sqrt(sum((s - mean) ** 2 for s in samples) / len(samples)) / 32768)
    return min(results)


def level_screen_flow(game_dir, artifacts):
    require_game_data(game_dir, "data.dat", "maps/level1.map", "music/dolocron.xm", "music/monster.it",
                      "music/intro.xm", "music/breeze.xm")
    with GameRun(game_dir, capture_audio=True, artifacts=artifacts) as run:
        marks = {}  # (seconds, bytes recorded) when each moment was seen

        def mark(name):
            marks[name] = (time.monotonic(), run.audio_size())

        title1 = run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
        mark("title1")
        time.sleep(1.5)
        mark("title1 end")
        run.press("space")
        intro = run.wait_for(lambda: (lambda now: now if now.differs(title1) else None)(run.screenshot()), 10,
                             "the intro after a key on the first title screen")
        run.press("Escape")
        title2 = run.wait_stable(15, "the second title screen after Esc in the intro",
                                 accept=lambda image: image.differs(intro, 0, 360) and image.differs(title1))
        mark("title2")
        time.sleep(1.5)
        mark("title2 end")
        run.screenshot("title2")

        run.press("s")
        run.wait_for(lambda: level_screen_shown(run.screenshot()), 10, "the level screen after S")
        mark("level")
        time.sleep(2.0)
        level = run.screenshot("level1")
        mark("level end")
        check(level_screen_shown(level), "the level screen did not stay")
        check_level_screen(level)

        run.press("Escape")
        run.wait_stable(15, "the second title screen after Esc on the level screen",
                        accept=lambda image: not image.differs(title2, 0, 480))
        run.press("Escape")
        status = run.wait_exit(15)
        check(status == 0, "exit status %d, expected 0; stderr:\n%s" % (status, run.stderr_text()))
        log = run.log()
        check(log == FLOW_LOG, "log.txt:\n%r\nexpected:\n%r" % (log, FLOW_LOG))

        check_sound(run.audio(), marks, artifacts)


def check_sound(raw, marks, artifacts):
    check(len(raw) > 0, "nothing was recorded: the game picked no ALSA driver")

    def window(start, end, skip=0.0):
        (t0, b0), (t1, b1) = marks[start], marks[end]
        rate = (b1 - b0) / (t1 - t0)  # the null device takes sound at its own pace
        return loudness(raw, b0 + int(rate * skip), b1)

    # Sound mixed before the level screen began may still be in the stream
    # for a moment; half a second is far more than the driver's buffering.
    windows = {
        "first title": window("title1", "title1 end"),
        "second title": window("title2", "title2 end"),
        "level screen": window("level", "level end", skip=0.5),
    }
    report = ", ".join("%s %s" % (k, "n/a" if v is None else "%.4f" % v) for k, v in windows.items())
    if artifacts:
        os.makedirs(artifacts, exist_ok=True)
        with open(os.path.join(artifacts, "loudness.txt"), "w") as f:
            f.write("%s\n(seconds, bytes) at: %r\n" % (report, marks))
    for name, value in windows.items():
        check(value is not None, "too little sound recorded on the %s (%s)" % (name, report))
    check(windows["first title"] > 0.01, "no music on the first title screen (%s)" % report)
    check(windows["second title"] > 0.01, "no music on the second title screen (%s)" % report)
    check(windows["level screen"] < 0.001, "the level screen is not silent (%s)" % report)


def game_start(game_dir, artifacts):
    """S on the level screen starts level 1: the game runs and draws (a
    picture that is not the level screen), the snowman walks with the cursor
    key held, and Esc leads back to the second title screen."""
    require_game_data(game_dir, "data.dat", "maps/level1.map", "music/breeze.xm")
    with GameRun(game_dir, artifacts=artifacts) as run:
        title1 = run.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
        run.press("Escape")  # Esc on the first title screen ends the game at once
        status = run.wait_exit(15)
        check(status == 0, "exit status %d after Esc on the first title screen" % status)
        check(run.log().endswith(b"Displaying first title screen...\nCleaning up...\n"),
              "log.txt after Esc on the first title screen: %r" % run.log())
    with GameRun(game_dir, artifacts=artifacts) as run:
        title1, intro, title2 = run.to_second_title()
        run.press("s")
        run.wait_for(lambda: level_screen_shown(run.screenshot()), 10, "the level screen after S")
        run.press("s")
        first = run.wait_for(lambda: (lambda now: now if not level_screen_shown(now) else None)(run.screenshot()),
                             10, "level 1 after S on the level screen")
        run.screenshot("level1-start")
        run.press("Right", hold=1.5)
        walked = run.screenshot("level1-walked")
        check(walked.differs(first), "nothing moved while the cursor key was held")
        run.press("Escape")
        run.wait_stable(15, "the second title screen after Esc in the game",
                        accept=lambda image: not image.differs(title2))
        run.press("Escape")
        status = run.wait_exit(15)
        check(status == 0, "exit status %d, expected 0; stderr:\n%s" % (status, run.stderr_text()))
        check(run.log() == FLOW_LOG, "log.txt:\n%r\nexpected:\n%r" % (run.log(), FLOW_LOG))


CASES = {"level_screen_flow": level_screen_flow, "game_start": game_start}

if __name__ == "__main__":
    sys.exit(main(CASES))
