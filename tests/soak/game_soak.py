"""The soak of the real game: the plain windowed program (no options, no
settings file) under its own Xvfb for MINUTES, played with random keys, and
watched from outside by tests/soak/soak_shim.c. Python 3 standard library;
needs Xvfb, xdotool and nm. Run through tests/soak/game-soak.sh.

    game_soak.py --build BUILD [--minutes 60] [--seed N] [--game-speed PERCENT]

Checks, each a failure of the run (exit status 1):
- memory: VmRSS each minute; the growth over the first minute's figure
  must stay under 1 MiB;
- ticks: over level time (frames presented by game() while a module
  plays), every tick the timer made due is run by the loop, once: the ticks
  seen in game_tick equal those made due plus the backlog at the segment's
  first frame minus that at its last; and the timer makes 60 ticks a second
  of the wall clock (30 with --game-speed 50, which the game reads from an
  allegro.cfg in its folder), within 2 ticks and 100 ppm (the library's own
  timer runs about 50 ppm slow);
- the log: log.txt holds the start-up lines, the first title screen's line,
  one second title screen's line for each time that screen came up, and the
  shutdown line, nothing else; the game ends with status 0 after a last Esc
  on a title screen.
"""

import argparse
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from snowrun import TestFailure, end_process, start_xvfb  # noqa: E402

CONVERT = "/usr/bin/convert"  # ImageMagick's (/usr/local/bin/convert may be a stand-in)
TIMERS_PER_SECOND = 1193181  # the library's timer units


def timer_hz(percent):
    """The ticks a second of BPS_TO_TIMER(60 * percent / 100), as the game
    installs its timer at that game speed."""
    return TIMERS_PER_SECOND / (TIMERS_PER_SECOND // (60 * percent // 100))
# The library's timer thread measures each wait and truncates it to whole
# microseconds and then whole timer units, about 0.9 us lost per wake-up:
# its 60 Hz runs about 50 ppm slow (11 ticks an hour). A clock that slow is
# the library's; the timer fails beyond twice that, or beyond 2 ticks.
TIMER_DRIFT_LIMIT = 100e-6
RSS_LIMIT_KIB = 1024

# The shim's counts (COUNT_ in soak_shim.c).
(VERSION, SYMBOLS_OK, DUE, FIRST_DUE_TIME, LAST_DUE_TIME, FRAMES, GAME_FRAMES, SCREEN, TITLE1_ENTRIES,
 TITLE2_ENTRIES, PAUSE_FRAMES, TICKS_SEEN, SEGMENTS, LEVEL_DUE, LEVEL_EXPECTED, LEVEL_SEEN, LEVEL_SECONDS,
 BAD_SEGMENTS, MAX_BACKLOG, OPEN_DUE, OPEN_EXPECTED, OPEN_SEEN, OPEN_SECONDS, LAST_FRAME_TIME,
 SILENT_SEGMENTS, SILENT_SECONDS, LATE_TICKS, LEVEL_CALLBACKS) = range(28)
COUNT_SIZE = 32
SCREENS = ["none", "title1", "title2", "level screen", "level", "pause", "story"]

# Every line the game writes with no options, in the order it writes them.
START_LINES = ["## Vintrafest 2006 - Entry by Quillan Draxby", "# This is the PC version!", "Init RNG...",
               "Opening Allegro...", "Installing Sound...", "Music (MikMod) init...", "Setting up screen...",
               "Loading data...", "Running title screen...", "Displaying first title screen..."]
TITLE2_LINE = "Displaying second title screen..."
END_LINE = "Cleaning up..."

# The functions the shim looks for, in its FN_ order, each the first of its
# names that the program has. The tick is the body of game_tick: game_tick
# itself only hands the tick's buttons to the controls around it, and the
# compiler may copy that into game().
FUNCTIONS = [("_ZL10_game_tickP6PLAYERP3MAPi", "_Z9game_tickP6PLAYERP3MAPii"), ("_Z4gameP6PLAYERP3MAPi",),
             ("_Z6title1v",), ("_Z6title2v",), ("_Z12level_screeni",), ("_Z10pause_holdv",)]

# What ALSA's library says on a machine with no sound card, before the file
# plugin takes over: not the game's.
ALSA_NOISE = "ALSA lib "

ANY_KEYS = ["Return", "space", "a", "b", "d", "e", "k", "m", "x", "z", "Up", "Down", "Tab"]

class SoakError(Exception):
    """Something kept the soak itself from going on (not a finding)."""


def _stop(signum, frame):
    raise KeyboardInterrupt


def symbols(program):
    """The offsets the shim needs, as its SNOW_SOAK_SYMBOLS."""
    table = {}
    out = subprocess.run(["nm", "-S", "--defined-only", program], capture_output=True, text=True, check=True)
    for line in out.stdout.splitlines():
        fields = line.split()
        if len(fields) == 4:
            table[fields[3]] = (fields[0], fields[1])
        elif len(fields) == 3:
            table[fields[2]] = (fields[0], "0")
    found = [next((name for name in names if name in table), None) for names in FUNCTIONS]
    missing = [name for name in ["timer_ticks", "_Z14timer_callbackv"] if name not in table]
    missing += [" or ".join(names) for names, name in zip(FUNCTIONS, found) if name is None]
    if missing:
        raise SoakError("%s lacks the symbols %s (stripped?)" % (program, ", ".join(missing)))
    parts = [table["timer_ticks"][0], table["_Z14timer_callbackv"][0]]
    for name in found:
        parts += list(table[name])
    return " ".join(parts)


class Display:
    """An Xvfb of its own, in a session of its own (Ctrl-C reaches only the
    soak, which ends it by PID)."""

    def __init__(self):
        try:
            self.process, self.name = start_xvfb(own_session=True)
        except TestFailure as failure:
            raise SoakError(str(failure))
        self.xdotool = None

    def xdo(self, *args):
        """One xdotool run, ended by its PID if the soak is stopped."""
        self.xdotool = subprocess.Popen(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.name),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        start_new_session=True)
        try:
            self.xdotool.wait(10)
        finally:
            _end(self.xdotool)
            self.xdotool = None

    def screenshot(self, path):
        """The screen as a PNG, when xwd and ImageMagick are there: for a look afterwards."""
        if not shutil.which("xwd") or not os.path.exists(CONVERT):
            return
        with open(path, "wb") as out:
            xwd = subprocess.Popen(["xwd", "-root", "-silent", "-display", self.name], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, start_new_session=True)
            convert = subprocess.Popen([CONVERT, "xwd:-", "png:-"], stdin=xwd.stdout, stdout=out,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
            xwd.stdout.close()
            try:
                convert.wait(20)
                xwd.wait(5)
            finally:
                _end(convert)
                _end(xwd)

    def close(self):
        _end(self.xdotool)
        _end(self.process)


_end = end_process


class Game:
    """The plain windowed game in a scratch run folder beside the game's
    data, with the shim, and its sound rendered into /dev/null."""

    def __init__(self, game_dir, shim, syms, display, number, game_speed):
        self.folder = tempfile.mkdtemp(prefix="snow-soak-")
        if game_speed != 100:  # the plain game has no settings file
            with open(os.path.join(self.folder, "allegro.cfg"), "w") as f:
                f.write("[snowgame]\ngame_speed = %d\n" % game_speed)
        for name in ("data.dat", "maps", "music"):
            os.symlink(os.path.join(game_dir, name), os.path.join(self.folder, name))
        shutil.copy2(os.path.join(game_dir, "snowgame_windowed"), self.folder)
        conf = os.path.join(self.folder, "alsa.conf")
        with open(conf, "w") as f:
            f.write('pcm.!default { type file; slave.pcm "null"; file "/dev/null"; format "raw" }\n')
        self.counts_path = os.path.join(self.folder, "counts.bin")
        env = dict(os.environ, DISPLAY=display.name, HOME=self.folder, LD_PRELOAD=shim,
                   SNOW_SOAK_COUNTS=self.counts_path, SNOW_SOAK_SYMBOLS=syms,
                   ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:" + conf)
        env.pop("ALLEGRO", None)  # no settings file from anywhere
        self.number = number
        self.started = time.monotonic()
        self.stderr = open(os.path.join(self.folder, "stderr.txt"), "wb")
        self.process = subprocess.Popen(["./snowgame_windowed"], cwd=self.folder, env=env,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr, start_new_session=True)
        self.rss_kib = []  # one sample a minute

    def counts(self):
        try:
            with open(self.counts_path, "rb") as f:
                raw = f.read(COUNT_SIZE * 8)
        except OSError:
            return [0.0] * COUNT_SIZE
        if len(raw) < COUNT_SIZE * 8:
            return [0.0] * COUNT_SIZE
        return list(struct.unpack("%dd" % COUNT_SIZE, raw))

    def rss(self):
        try:
            with open("/proc/%d/status" % self.process.pid) as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return None

    def run_delay_ms(self):
        """How long the main thread has waited for a core while ready to run (schedstat)."""
        try:
            with open("/proc/%d/task/%d/schedstat" % (self.process.pid, self.process.pid)) as f:
                return int(f.read().split()[1]) / 1e6
        except (OSError, IndexError, ValueError):
            return 0.0

    def log_lines(self):
        try:
            with open(os.path.join(self.folder, "log.txt"), "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return None

    def stderr_text(self):
        self.stderr.flush()
        with open(os.path.join(self.folder, "stderr.txt"), "rb") as f:
            return f.read().decode(errors="replace")

    def close(self, keep_in):
        _end(self.process)
        self.stderr.close()
        if keep_in:
            target = os.path.join(keep_in, "game%d" % self.number)
            os.makedirs(target, exist_ok=True)
            for name in ("log.txt", "stderr.txt"):
                if os.path.exists(os.path.join(self.folder, name)):
                    shutil.copy2(os.path.join(self.folder, name), target)
        shutil.rmtree(self.folder, ignore_errors=True)


def check_log(text, title2_screens):
    """Problems with log.txt, as one-line messages (none when exact)."""
    if text is None:
        return ["no log.txt"]
    if not text.endswith("\n"):
        return ["log.txt does not end with a whole line: %r" % text[-60:]]
    # The line that says the machine has no sound device comes or not.
    lines = [line for line in text[:-1].split("\n") if line != "No sound device found: playing silently"]
    problems = []
    if lines[:len(START_LINES)] != START_LINES:
        for i, (got, want) in enumerate(zip(lines, START_LINES)):
            if got != want:
                return ["log.txt line %d is %r, not %r" % (i + 1, got, want)]
        return ["log.txt stops after line %d of start-up" % len(lines)]
    rest = lines[len(START_LINES):]
    if not rest or rest[-1] != END_LINE:
        problems.append("log.txt does not end with %r" % END_LINE)
    middle = rest[:-1] if rest and rest[-1] == END_LINE else rest
    strays = [line for line in middle if line != TITLE2_LINE]
    if strays:
        problems.append("log.txt has %d line(s) the flow does not write there, first %r"
                        % (len(strays), strays[0]))
    if len(middle) - len(strays) != title2_screens:
        problems.append("log.txt has %d second-title lines for %d times that screen came up"
                        % (len(middle) - len(strays), title2_screens))
    return problems


class Player:
    """The random keys, seeded, by what the game shows: walking and jumping
    in levels, S on the level screens and the second title screen, any key
    on the first title screen and through the story, and now and then Esc
    (never on a title screen, where it quits)."""

    def __init__(self, display, seed):
        self.display = display
        self.random = random.Random(seed)
        self.held = {}  # key -> release time
        self.screen = None
        self.next_action = 0
        self.last_key = None
        self.escapes = 0

    def _down(self, key, seconds):
        if key not in self.held:
            self.display.xdo("keydown", key)
        self.held[key] = time.monotonic() + seconds
        self.last_key = key

    def tap(self, key, hold=0.12):
        # Held long enough for the story's look at Esc between two letters (50 ms).
        self.display.xdo("keydown", key)
        time.sleep(hold)
        self.display.xdo("keyup", key)
        self.last_key = key
        if key == "Escape":
            self.escapes += 1

    def release_all(self):
        for key in list(self.held):
            self.display.xdo("keyup", key)
        self.held.clear()

    def _release_due(self, now):
        for key, until in list(self.held.items()):
            if now >= until:
                self.display.xdo("keyup", key)
                del self.held[key]

    def step(self, screen, fresh):
        """One look at the game: keys let go when their time is up, and the
        next press when its time has come. fresh: the game presented a
        frame within the last tenth of a second."""
        now = time.monotonic()
        if screen != self.screen:
            self.release_all()
            self.screen = screen
            self.next_action = now + self.random.uniform(0.3, 1.5)
        self._release_due(now)
        if now < self.next_action:
            return
        r = self.random
        may_escape = fresh and screen in ("level", "level screen", "story")
        if screen == "level":
            self._level_step(now, may_escape)
            return
        if screen == "level screen":
            self.tap("Escape" if may_escape and r.random() < 0.05 else "s")
        elif screen == "title1":
            self.tap(r.choice(ANY_KEYS))
        elif screen == "title2":
            self.tap("s")
        elif screen == "story":
            self.tap("Escape" if may_escape and r.random() < 0.04 else r.choice(ANY_KEYS))
        elif screen == "pause":
            self.tap("p")  # nothing presses P: a lost focus paused the level
        self.next_action = now + r.uniform(0.3, 1.5)

    def _level_step(self, now, may_escape):
        r = self.random
        self.next_action = now + r.uniform(0.05, 0.4)
        if may_escape and r.random() < 0.004:  # about one a minute of level
            self.release_all()
            self.tap("Escape")
            return
        if "Left" not in self.held and "Right" not in self.held:
            choice = r.random()
            if choice < 0.75:
                self._down("Right", r.uniform(0.3, 3.0))
            elif choice < 0.9:
                self._down("Left", r.uniform(0.2, 1.2))
        if "s" not in self.held and r.random() < 0.35:
            self._down("s", r.uniform(0.04, 0.15) if r.random() < 0.5 else r.uniform(0.2, 0.8))


def fmt_mib(kib):
    return "%.2f" % (kib / 1024) if kib is not None else "-"


class Soak:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.game_dir = os.path.join(self.build, "game")
        self.shim = os.path.join(self.build, "soak", "libsoak_shim.so")
        self.minutes = args.minutes
        self.seed = args.seed
        self.game_speed = args.game_speed
        self.artifacts = os.path.join(self.build, "soak-artifacts", time.strftime("%Y%m%d-%H%M%S"))
        for tool in ("Xvfb", "xdotool", "nm"):
            if not shutil.which(tool):
                raise SoakError("%s is missing (tools/install-deps.sh)" % tool)
        for path in (self.shim, os.path.join(self.game_dir, "snowgame_windowed"),
                     os.path.join(self.game_dir, "data.dat")):
            if not os.path.exists(path):
                raise SoakError("%s is missing: build the soak_tools target" % path)
        self.symbols = symbols(os.path.join(self.game_dir, "snowgame_windowed"))
        self.failures = []
        self.games = []     # every Game started, with its final counts
        self.restarts = 0   # games that quit through Esc on a title screen mid-soak

    def fail(self, message):
        self.failures.append(message)
        print("FAIL: " + message, flush=True)

    def run(self):
        os.makedirs(self.artifacts, exist_ok=True)
        self.display = Display()
        self.game = None
        try:
            self.display.xdo("mousemove", "320", "240")  # the focus follows the pointer: no window manager
            self.player = Player(self.display, self.seed)
            self._play()
        finally:
            if self.game:
                self.game.close(self.artifacts)
            self.display.close()

    def _start_game(self):
        self.game = Game(self.game_dir, self.shim, self.symbols, self.display, len(self.games) + 1,
                         self.game_speed)
        self.games.append(self.game)
        self.game.final = None
        deadline = time.monotonic() + 20
        while self.game.counts()[FRAMES] == 0:
            if self.game.process.poll() is not None or time.monotonic() > deadline:
                raise SoakError("the game did not present a frame (stderr: %s)" % self.game.stderr_text().strip())
            time.sleep(0.05)
        if not self.game.counts()[SYMBOLS_OK]:
            raise SoakError("the shim could not place the game's symbols")

    def _play(self):
        print("game soak: %d minutes, seed %d, game speed %d %%, %s"
              % (self.minutes, self.seed, self.game_speed, self.game_dir), flush=True)
        print("%4s %8s %7s %6s %6s %5s %5s %7s %8s %8s %5s %4s  %s" % (
            "min", "RSS MiB", "level s", "due", "run", "lost", "late", "backlog", "wait ms", "frames", "game", "esc",
            "screen"),
            flush=True)
        self._start_game()
        self.last_wait = 0.0
        start = time.monotonic()
        next_sample = start + 60
        minute = 0
        last = self._totals()
        while minute < self.minutes:
            if self.game.process.poll() is not None:
                self._game_ended_midway()
                if self.failures:
                    return
                self._start_game()
                self.last_wait = 0.0
                continue
            counts = self.game.counts()
            screen = SCREENS[int(counts[SCREEN])]
            fresh = time.monotonic() - counts[LAST_FRAME_TIME] < 0.1
            self.player.step(screen, fresh)
            if time.monotonic() >= next_sample:
                minute += 1
                last = self._sample(minute, last, screen)
                next_sample += 60
            time.sleep(0.02)
        self._quit()

    def _totals(self):
        """Level seconds, due, expected, seen and late ticks so far, over every game."""
        totals = [0.0, 0.0, 0.0, 0.0, 0.0]
        for game in self.games:
            c = game.final if game.final else game.counts()
            totals[0] += c[LEVEL_SECONDS] + c[OPEN_SECONDS]
            totals[1] += c[LEVEL_DUE] + c[OPEN_DUE]
            totals[2] += c[LEVEL_EXPECTED] + c[OPEN_EXPECTED]
            totals[3] += c[LEVEL_SEEN] + c[OPEN_SEEN]
            totals[4] += c[LATE_TICKS]
        return totals

    def _sample(self, minute, last, screen):
        rss = self.game.rss()
        self.display.screenshot(os.path.join(self.artifacts, "minute%02d.png" % minute))
        self.game.rss_kib.append(rss)
        totals = self._totals()
        c = self.game.counts()
        delta = [a - b for a, b in zip(totals, last)]
        wait = self.game.run_delay_ms()
        print("%4d %8s %7.1f %6d %6d %5d %5d %7d %8.0f %8d %5d %4d  %s" % (
            minute, fmt_mib(rss), delta[0], delta[2], delta[3], delta[2] - delta[3], delta[4], c[MAX_BACKLOG],
            wait - self.last_wait, c[FRAMES], self.game.number, self.player.escapes, screen), flush=True)
        self.last_wait = wait
        return totals

    def _game_ended_midway(self):
        """The game ended before the soak did: fine only after an Esc on a
        title screen with a clean exit and an exact log (then it starts
        again); otherwise a failure."""
        game = self.game
        game.final = game.counts()
        status = game.process.returncode
        screen = SCREENS[int(game.final[SCREEN])]
        self.player.release_all()
        problems = check_log(game.log_lines(), int(game.final[TITLE2_ENTRIES]))
        if status == 0 and screen in ("title1", "title2") and self.player.last_key == "Escape" and not problems:
            self.restarts += 1
            print("     game %d quit through Esc on %s after %.0f s: started again"
                  % (game.number, screen, time.monotonic() - game.started), flush=True)
            self._finish_game(game)
            game.close(self.artifacts)
            self.game = None
            return
        self.fail("game %d ended with status %s on %s (last key %s) after %.0f s; %s; stderr: %s"
                  % (game.number, status, screen, self.player.last_key, time.monotonic() - game.started,
                     "; ".join(problems) or "log exact", game.stderr_text().strip()[-300:]))
        game.close(self.artifacts)
        self.game = None

    def _quit(self):
        """Esc until the game quits from a title screen, then its checks."""
        game = self.game
        self.player.release_all()
        for _ in range(20):
            if game.process.poll() is not None:
                break
            self.player.tap("Escape")
            deadline = time.monotonic() + 1.0
            while time.monotonic() < deadline and game.process.poll() is None:
                time.sleep(0.05)
        try:
            game.process.wait(10)
        except subprocess.TimeoutExpired:
            self.fail("the game did not quit after Esc on every screen")
            return
        game.final = game.counts()
        if game.process.returncode != 0:
            self.fail("the game quit with status %d" % game.process.returncode)
        if SCREENS[int(game.final[SCREEN])] not in ("title1", "title2"):
            self.fail("the game quit from the %s, not a title screen" % SCREENS[int(game.final[SCREEN])])
        self._finish_game(game)
        game.close(self.artifacts)
        self.game = None

    def _finish_game(self, game):
        c = game.final
        for problem in check_log(game.log_lines(), int(c[TITLE2_ENTRIES])):
            self.fail("game %d: %s" % (game.number, problem))
        own = [line for line in game.stderr_text().splitlines() if line and not line.startswith(ALSA_NOISE)]
        if own:
            self.fail("game %d wrote to stderr: %s" % (game.number, own[0]))
        if c[BAD_SEGMENTS]:
            self.fail("game %d: %d segment(s) of level time where the ticks run were not the ticks due"
                      % (game.number, c[BAD_SEGMENTS]))
        if c[LEVEL_SEEN] != c[LEVEL_EXPECTED]:
            self.fail("game %d: %d ticks due in levels, %d run" % (game.number, c[LEVEL_EXPECTED], c[LEVEL_SEEN]))
        if c[PAUSE_FRAMES]:
            self.fail("game %d paused itself (%d frames): its window lost the focus" % (game.number, c[PAUSE_FRAMES]))
        span = c[LAST_DUE_TIME] - c[FIRST_DUE_TIME]
        expected_due = span * timer_hz(self.game_speed) + 1
        game.timer_behind = expected_due - c[DUE]
        if span > 0 and abs(game.timer_behind) > 2 + TIMER_DRIFT_LIMIT * expected_due:
            self.fail("game %d: the timer made %d ticks due in %.3f s, not %.0f"
                      % (game.number, c[DUE], span, expected_due))
        game.timer_rate = (c[DUE] - 1) / span if span > 0 else 0
        samples = [s for s in game.rss_kib if s is not None]
        game.growth = max(samples[1:]) - samples[0] if len(samples) > 1 else 0
        if len(samples) > 1 and game.growth >= RSS_LIMIT_KIB:
            self.fail("game %d: resident memory grew by %d KiB after its first minute (%s)"
                      % (game.number, game.growth, ", ".join(fmt_mib(s) for s in samples)))

    def summary(self):
        games = [g for g in self.games if g.final]
        level_s = sum(g.final[LEVEL_SECONDS] for g in games)
        due = sum(g.final[LEVEL_EXPECTED] for g in games)
        seen = sum(g.final[LEVEL_SEEN] for g in games)
        silent = sum(g.final[SILENT_SECONDS] for g in games)
        segments = sum(g.final[SEGMENTS] for g in games)
        backlog = max([g.final[MAX_BACKLOG] for g in games] or [0])
        late = sum(g.final[LATE_TICKS] for g in games)
        level_calls = sum(g.final[LEVEL_CALLBACKS] for g in games)
        longest = max(games, key=lambda g: len(g.rss_kib)) if games else None
        samples = [s for s in (longest.rss_kib if longest else []) if s is not None]
        first, last_rss = (samples[0], samples[-1]) if samples else (None, None)
        largest = max(samples) if samples else None
        growth = max(getattr(g, "growth", 0) for g in games) if games else 0
        rates = ", ".join("%.4f ticks/s (%.1f behind the wall clock)" % (getattr(g, "timer_rate", 0),
                                                                          getattr(g, "timer_behind", 0))
                          for g in games)
        print("game soak %s: %d min, seed %d, %d game(s) (%d restarted after Esc on a title); "
              "RSS first minute %s MiB, last %s, largest %s (growth %d KiB); "
              "level time %.0f s in %d segments (%.0f s silent, not compared): %d ticks due, %d run, %d lost, "
              "%d made due before the one before ran (of %d), backlog at most %d; timer %s; %s"
              % ("PASS" if not self.failures else "FAIL", self.minutes, self.seed, len(self.games), self.restarts,
                 fmt_mib(first), fmt_mib(last_rss), fmt_mib(largest), growth, level_s, segments, silent, due, seen,
                 due - seen, late, level_calls, backlog, rates, "log exact, status 0" if not self.failures else
                 "%d failure(s), first: %s" % (len(self.failures), self.failures[0])), flush=True)
        print("artifacts (logs, stderr): %s" % self.artifacts, flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--minutes", type=int, default=60)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--game-speed", type=int, default=100, choices=range(50, 101, 10),
                        help="the game_speed setting in percent (an allegro.cfg in the run folder)")
    args = parser.parse_args()
    if args.minutes < 1:
        print("game soak: MINUTES must be 1 or more", file=sys.stderr)
        return 2
    if args.seed is None:
        args.seed = int(time.time()) % 100000
    signal.signal(signal.SIGTERM, _stop)
    signal.signal(signal.SIGHUP, _stop)
    try:
        soak = Soak(args)
        soak.run()
    except SoakError as error:
        print("game soak: " + str(error), file=sys.stderr)
        return 2
    except KeyboardInterrupt:
        print("game soak: stopped; every process it started has been ended", file=sys.stderr)
        return 130
    soak.summary()
    return 1 if soak.failures else 0


if __name__ == "__main__":
    sys.exit(main())
