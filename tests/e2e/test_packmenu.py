"""The levels screen of the second title screen, as a player meets it with
packs in the player's data folder (XDG_DATA_HOME) and the game's levels/.

packmenu_played: L lists the game's own levels, then the packs sorted by
name from both folders (a folder that is no pack left out); Down and Enter
pick the data folder's one-level pack, whose level screen shows its title;
held Right finishes it, the game comes back to the second title screen, and
S there starts the game's own level 1 again. The run writes nothing but its
log.
packmenu_refused: a pack whose foe stands beyond its map, picked, shows
its one line on the levels screen and in log.txt; the screen stays, Esc
goes back to the title, nothing is written.
packmenu_hostile: a pack in a folder named "bad<LF>Fake log line: Cleaning
up..." whose map is a link to /etc/passwd, picked, is refused before its map
is read: log.txt holds its one line with the line feed shown as \\n, no
forged line, and nothing of the linked file.
packmenu_records: with records on, a two-level pack's level 1 finished is
kept in the pack's own records file and ghost, never in records.txt; its
next pick opens its level select, which starts at level 2.
"""

import glob
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main, near  # noqa: E402
from test_flow import GREY, level_screen_shown  # noqa: E402
from test_options import settings_file  # noqa: E402
from test_packs import quick_map  # noqa: E402
from test_startup import require_game_data  # noqa: E402

PROGRAM = "snowgame_windowed"
HIGHLIGHT = (44, 54, 108)  # the chosen row's bar, the palette's night2
REFUSAL = (255, 150, 120)  # the refusal's lines under the rows
ROW_TOP, ROW_H = 42, 14    # buffer rows of the levels screen's first row's letters, and between rows
BAR_X = 556                # a display column of the chosen row's bar, right of the text


def table(name, *levels):
    """A pack's table: each level (title, extra lines) on quick.map, silent."""
    text = "snowgame levels 1\nname %s\n" % name
    for title, extra in levels:
        text += "level %s\nmap quick.map\nmusic none\nbackground background1\n%s" % (title, extra)
    return text


def write_pack(folder, text):
    """A pack of quick.map and its table in folder; a folder that is no pack for no text."""
    os.makedirs(folder)
    if text is None:
        return
    with open(os.path.join(folder, "quick.map"), "wb") as f:
        f.write(quick_map())
    with open(os.path.join(folder, "levels.txt"), "w") as f:
        f.write(text)


def data_packs(folder):
    return os.path.join(folder, "data", "snowgame", "levels")


def packs_run(game_dir, artifacts, packs, game_packs=(), cfg=None):
    """A run with packs ({folder name: table or None}) in the player's data folder and
    game_packs in the game's levels/, allegro.cfg holding cfg when given."""
    def prepare(folder):
        for name, text in packs.items():
            write_pack(os.path.join(data_packs(folder), name), text)
        for name, text in game_packs:
            write_pack(os.path.join(folder, "levels", name), text)
        if cfg is not None:
            settings_file(cfg)(folder)
    return GameRun(game_dir, PROGRAM, prepare=prepare, artifacts=artifacts,
                   env=lambda folder: {"XDG_DATA_HOME": os.path.join(folder, "data")})


def highlighted_row(image):
    """The row (0..) under the levels screen's bar, from its top edge in a
    column right of the rows' text and inside the plate."""
    bar = [y for y in range(2 * ROW_TOP - 8, 2 * 160) if near(image.pixel(BAR_X, y), HIGHLIGHT, 6)]
    check(bar, "no chosen row on the levels screen")
    return round((bar[0] / 2 + 3 - ROW_TOP) / ROW_H)


def open_levels(run):
    """From the first title screen to the levels screen: its screenshot."""
    title2 = run.to_second_title()[2]
    run.press("l")
    return title2, run.wait_stable(10, "the levels screen", accept=lambda image: image.differs(title2))


def pick_row(run, levels, row):
    """Down to row, then Enter."""
    for _ in range(row):
        run.press("Down")
    run.wait_stable(5, "row %d chosen" % row, accept=lambda image: highlighted_row(image) == row)
    run.press("Return")


def finish_holding_right(run, until, what):
    """From the level screen: S, then Right held until until(screenshot)."""
    run.wait_for(lambda: level_screen_shown(run.screenshot()), 20, "the level screen")
    run.press("s")
    run.wait_for(lambda: not level_screen_shown(run.screenshot()), 10, "the level after S")
    run.xdotool("keydown", "Right")
    try:
        return run.wait_for(lambda: (lambda now: now if until(now) else None)(run.screenshot()), 20, what)
    finally:
        subprocess.run(["xdotool", "keyup", "Right"], env=dict(os.environ, DISPLAY=run.display),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)


def grey_title(image):
    return image.bounding_box(lambda c: near(c, GREY, 12), 230, 290)


def packmenu_played(game_dir, artifacts):
    require_game_data(game_dir, "data.dat", "maps/level1.map")
    packs = {"quick": table("Quick", ("Across", "")), "notes": None}
    with packs_run(game_dir, artifacts, packs,
                   game_packs=[("alpha", table("Zeta Hills", ("Z1", ""), ("Z2", "")))]) as run:
        title2, levels = open_levels(run)
        run.screenshot("levels-screen")
        check(highlighted_row(levels) == 0, "the levels screen should open on the game's own levels")
        pick_row(run, levels, 1)  # Tilko's Revenge, Quick, Zeta Hills: the data folder's pack
        pack_level = run.wait_stable(10, "the pack's level screen", accept=level_screen_shown)
        run.screenshot("pack-level-screen")
        back = finish_holding_right(run, lambda image: not image.differs(title2),
                                    "the second title screen after the pack's last level")
        run.press("s")
        own_level = run.wait_stable(10, "the game's own level 1 screen", accept=level_screen_shown)
        check(grey_title(own_level) != grey_title(pack_level),
              "S after the pack's game should start the game's own level 1, not the pack's level again")
        run.press("Escape")
        run.quit_from_second_title(title2)
        log = run.log().decode()
        picked = ("Displaying levels...\nPlaying the level pack 'Quick' from %s/quick\n"
                  % data_packs(run.folder))
        check(picked in log, "log.txt has no pick of the pack:\n%s" % log)
        check(log.count("Displaying second title screen...\n") == 3,
              "the second title screen should have come up three times:\n%s" % log)
        written = sorted(set(os.listdir(run.folder)) - {"stdout.txt", "stderr.txt"})
        check(written == ["data", "data.dat", "levels", "log.txt", "maps", "music", "snowgame", PROGRAM],
              "the run folder holds %r" % written)
        check(back is not None, "no second title screen")


def packmenu_refused(game_dir, artifacts):
    require_game_data(game_dir, "data.dat")
    broken = table("Broken", ("Across", "foe 11 left\n"))
    with packs_run(game_dir, artifacts, {"broken": broken}) as run:
        before = {name: os.listdir(os.path.join(data_packs(run.folder), name)) for name in ["broken"]}
        title2, levels = open_levels(run)
        pick_row(run, levels, 1)
        refused = run.wait_stable(10, "the refusal on the levels screen",
                                  accept=lambda image: image.bounding_box(lambda c: near(c, REFUSAL, 8)))
        run.screenshot("pack-refused")
        check(highlighted_row(refused) == 1, "the levels screen should stay on the pack refused")
        line = ("levels: %s/broken/levels.txt:3: a foe at column 11 lies beyond the map's 11 columns\n"
                % data_packs(run.folder))
        check(line in run.log().decode(), "log.txt has not %r:\n%s" % (line, run.log().decode()))
        run.press("Escape")
        run.quit_from_second_title(title2)
        log = run.log().decode()
        check(log.count("Playing the level pack") == 0, "a refused pack was played:\n%s" % log)
        after = {name: os.listdir(os.path.join(data_packs(run.folder), name)) for name in ["broken"]}
        check(after == before, "the pack's folder changed: %r, was %r" % (after, before))
        written = sorted(set(os.listdir(run.folder)) - {"stdout.txt", "stderr.txt"})
        check(written == ["data", "data.dat", "log.txt", "maps", "music", "snowgame", PROGRAM],
              "the run folder holds %r" % written)


def packmenu_hostile(game_dir, artifacts):
    require_game_data(game_dir, "data.dat")
    name = "bad\nFake log line: Cleaning up..."
    with packs_run(game_dir, artifacts, {name: table("Bad", ("Across", ""))}) as run:
        folder = os.path.join(data_packs(run.folder), name)
        os.remove(os.path.join(folder, "quick.map"))
        os.symlink("/etc/passwd", os.path.join(folder, "quick.map"))
        title2, levels = open_levels(run)
        pick_row(run, levels, 1)
        run.wait_stable(10, "the refusal on the levels screen",
                        accept=lambda image: image.bounding_box(lambda c: near(c, REFUSAL, 8)))
        run.screenshot("pack-refused")
        run.press("Escape")
        run.quit_from_second_title(title2)
        lines = run.log().decode().split("\n")
        line = ("levels: %s/bad\\nFake log line: Cleaning up.../levels.txt:3: 'quick.map' leads out of the "
                "pack's folder (or nowhere); not read" % data_packs(run.folder))
        check(line in lines, "log.txt has not %r:\n%s" % (line, "\n".join(lines)))
        check(not [x for x in lines if x.startswith("Fake log line")], "a forged line in log.txt:\n%s" % lines)
        check(lines.count("Cleaning up...") == 1, "log.txt should clean up once:\n%s" % "\n".join(lines))
        check("root" not in run.log().decode() and "width" not in run.log().decode(),
              "log.txt quotes the linked file:\n%s" % "\n".join(lines))


def packmenu_records(game_dir, artifacts):
    require_game_data(game_dir, "data.dat")
    two = table("Quick", ("One", ""), ("Two", ""))
    with packs_run(game_dir, artifacts, {"two": two}, cfg="[snowgame]\nrecords = on\n") as run:
        title2, levels = open_levels(run)
        pick_row(run, levels, 1)
        finish_holding_right(run, level_screen_shown, "level 2's screen after level 1")
        time.sleep(0.5)
        run.press("Escape")
        run.wait_stable(10, "the second title screen", accept=lambda image: not image.differs(title2))
        kept = glob.glob(os.path.join(run.folder, "pack-records", "*"))
        check(len(kept) == 1 and re.fullmatch(r"Quick-[0-9a-f]{8}", os.path.basename(kept[0])),
              "the pack's records should be in one folder named by its name and hash: %r" % kept)
        with open(os.path.join(kept[0], "records.txt")) as f:
            lines = f.read().splitlines()
        check("reached 2" in lines and any(re.fullmatch(r"level 1 \d+", line) for line in lines),
              "the pack's records: %r" % lines)
        check(os.path.isfile(os.path.join(kept[0], "ghosts", "level1.dem")), "no ghost of the pack's level 1")
        check(not os.path.exists(run.path("records.txt")) and not os.path.exists(run.path("ghosts")),
              "the pack's game wrote the game's own records or ghosts")

        # R on a line shows the records of its levels: the pack's time of level 1, none of the game's own.
        run.press("l")
        levels = run.wait_stable(10, "the levels screen", accept=lambda image: image.differs(title2))
        run.press("r")
        own_records = run.wait_stable(10, "the own levels' records", accept=lambda image: image.differs(levels))
        run.press("Escape")
        run.wait_stable(10, "the levels screen again", accept=lambda image: not image.differs(levels))
        run.press("Down")
        on_pack = run.wait_stable(5, "the pack chosen", accept=lambda image: highlighted_row(image) == 1)
        run.press("r")
        pack_records = run.wait_stable(10, "the pack's records", accept=lambda image: image.differs(on_pack))
        run.screenshot("pack-records")
        check(pack_records.differs(own_records), "the pack's records look like the game's own")
        run.press("Escape")
        run.wait_stable(10, "the levels screen again", accept=lambda image: not image.differs(on_pack))
        check("Displaying records of 'Quick'...\nDisplaying levels...\n" in run.log().decode(),
              "the pack's records were not shown:\n%s" % run.log().decode())
        run.press("Return")
        run.wait_stable(10, "the pack's level select", accept=lambda image: image.differs(levels))
        run.screenshot("pack-level-select")
        run.press("Return")  # the select starts on the last level reached
        run.wait_stable(10, "level 2's screen", accept=level_screen_shown)
        run.press("Escape")
        run.quit_from_second_title(title2)
        log = run.log().decode()
        check("Displaying level select...\nStarting at level 2, chosen in the level select\n" in log,
              "level 2 was not started from the pack's level select:\n%s" % log)


CASES = {
    "packmenu_played": packmenu_played,
    "packmenu_refused": packmenu_refused,
    "packmenu_records": packmenu_records,
    "packmenu_hostile": packmenu_hostile,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
