"""The game's benchmarks, each against the bare presentation loop in the
same run. Python 3 standard library only; needs Xvfb and xdotool.

    bench.py --build <build-dir> all [--seconds 20]
    bench.py --build <build-dir> frames|title|startup|headless|memory
    bench.py --build <build-dir> steps|changes|pacing
    bench.py --build <build-dir> loaded [--seconds 600]
    bench.py --build <build-dir> speed [--seconds 60]   (ticks a second at game speed 50 % and 100 %)
    bench.py --build <build-dir> speed_real [--seconds 60]
                                         (the same in one run of the real program, and its music)
    bench.py --build <build-dir> latency [--presses 240] [--compare <other snowgame_windowed>]
                                         [--presses-log <file>]
    bench.py --build <build-dir> --game <other snowgame_windowed> startup

--game runs another build of the game on the same data (to compare two
builds in one run); latency's --compare times another build beside this one.

CPU is utime + stime from /proc/<pid>/stat; presented frames are counted by
bench/present_shim.c (LD_PRELOAD), which also notes the first frame's time.
Sound goes to ALSA's file plugin writing to /dev/null, so that the modules
are really rendered although the machine has no sound card.
"""

import argparse
import array
import contextlib
import math
import os
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "soak"))
import game_soak  # noqa: E402  the soak's shim and its counts

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
TICK = 1 / 60  # the game's tick, seconds


def fail(message):
    print("bench: " + message, file=sys.stderr)
    sys.exit(1)


class Display:
    """An Xvfb of its own, ended by its PID; with framebuffer=True its
    framebuffer is a file that others may map (self.framebuffer)."""

    def __init__(self, framebuffer=False):
        self.fbdir = tempfile.mkdtemp(prefix="snow-bench-fb-") if framebuffer else None
        self.framebuffer = os.path.join(self.fbdir, "Xvfb_screen0") if framebuffer else None

    def __enter__(self):
        read_end, write_end = os.pipe()
        extra = ["-fbdir", self.fbdir] if self.fbdir else []
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24",
                                      "-nolisten", "tcp", "-noreset"] + extra, pass_fds=(write_end,),
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                fail("Xvfb did not start")
            ready, _, _ = select.select([read_end], [], [], 1)
            if ready:
                number += os.read(read_end, 16)
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        self.xvfb.send_signal(signal.SIGTERM)
        try:
            self.xvfb.wait(5)
        except subprocess.TimeoutExpired:
            self.xvfb.kill()
            self.xvfb.wait()
        if self.fbdir:
            shutil.rmtree(self.fbdir, ignore_errors=True)

    def key(self, action, name):
        subprocess.run(["xdotool", "mousemove", "320", "240"], env=dict(os.environ, DISPLAY=self.name),
                       check=True)
        subprocess.run(["xdotool", action, name], env=dict(os.environ, DISPLAY=self.name), check=True)

    def press(self, name, hold=0.25):
        self.key("keydown", name)
        time.sleep(hold)
        self.key("keyup", name)


class Program:
    """A program under the display, in a run folder beside the game's data,
    with the frame-counting shim and sound into /dev/null; rows=True has the
    shim note the rows each frame changes (rows.bin)."""

    def __init__(self, bench, display, argv, with_shim=True, steps=False, rows=False):
        self.folder = tempfile.mkdtemp(prefix="snow-bench-")
        for name in ("data.dat", "maps", "music"):
            os.symlink(os.path.join(bench.game_dir, name), os.path.join(self.folder, name))
        program = argv[0]
        if program in (bench.game_program, bench.compare_program):
            shutil.copy2(program, self.folder)  # the library reads allegro.cfg beside its program
            argv = ["./" + os.path.basename(program)] + argv[1:]
        self.present_path = os.path.join(self.folder, "present.bin")
        self.frames_path = os.path.join(self.folder, "frames.bin")
        conf = os.path.join(self.folder, "alsa.conf")
        with open(conf, "w") as f:
            f.write('pcm.!default { type file; slave.pcm "null"; file "/dev/null"; format "raw" }\n')
        env = dict(os.environ, DISPLAY=display.name, HOME=self.folder,
                   ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:" + conf)
        self.steps_path = os.path.join(self.folder, "steps.txt") if steps else None
        self.steps = []
        if with_shim:
            env["LD_PRELOAD"] = bench.shim if not steps else bench.steps_shim + ":" + bench.shim
            env["SNOW_BENCH_PRESENT"] = self.present_path
            env["SNOW_BENCH_FRAMES"] = self.frames_path
            if rows:
                env["SNOW_BENCH_ROWS"] = os.path.join(self.folder, "rows.bin")
        self.started = time.monotonic()
        stderr = open(self.steps_path, "w") if steps else subprocess.DEVNULL
        self.process = subprocess.Popen(argv, cwd=self.folder, env=env, stdout=subprocess.PIPE, stderr=stderr)
        if steps:
            stderr.close()

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.process.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS  # utime, stime

    def peak_memory_kib(self):
        with open("/proc/%d/status" % self.process.pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
        return 0

    def presented(self):
        """(first frame time or None, frames presented)."""
        try:
            with open(self.present_path, "rb") as f:
                raw = f.read(16)
        except OSError:
            return None, 0
        if len(raw) < 16:
            return None, 0
        first, frames = struct.unpack("dd", raw)
        return (first or None), int(frames)

    def frame_times(self):
        """The time of every frame presented so far (CLOCK_MONOTONIC seconds,
        the clock of time.monotonic)."""
        _, frames = self.presented()
        try:
            with open(self.frames_path, "rb") as f:
                raw = f.read(8 * frames)
        except OSError:
            return []
        return list(struct.unpack("%dd" % (len(raw) // 8), raw))

    def wait_first_frame(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            first, _ = self.presented()
            if first:
                return first
            if self.process.poll() is not None:
                fail("%s ended before its first frame" % self.process.args[0])
            time.sleep(0.005)
        fail("no frame from %s within %d s" % (self.process.args[0], timeout))

    def window(self, seconds):
        """CPU seconds, frames and wall seconds over the next `seconds`."""
        cpu0, (_, frames0), wall0 = self.cpu_seconds(), self.presented(), time.monotonic()
        time.sleep(seconds)
        cpu1, (_, frames1), wall1 = self.cpu_seconds(), self.presented(), time.monotonic()
        return cpu1 - cpu0, frames1 - frames0, wall1 - wall0

    def end(self, timeout=15):
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(5)
        output = self.process.stdout.read().decode(errors="replace")
        if self.steps_path:
            with open(self.steps_path) as f:
                self.steps = [line.split(None, 2)[1:] for line in f if line.startswith("STEP ")]
        shutil.rmtree(self.folder, ignore_errors=True)
        return output


class RealGame:
    """snowgame_windowed in a run folder beside the game's data, with an
    allegro.cfg of game_speed, watched by the soak's shim (the ticks game_tick
    runs and the timer makes due, the screen of each frame), its sound
    recorded through ALSA's file plugin."""

    def __init__(self, bench, display, game_speed):
        self.display = display
        self.folder = tempfile.mkdtemp(prefix="snow-bench-")
        for name in ("data.dat", "maps", "music"):
            os.symlink(os.path.join(bench.game_dir, name), os.path.join(self.folder, name))
        shutil.copy2(bench.game_program, self.folder)
        with open(os.path.join(self.folder, "allegro.cfg"), "w") as f:
            f.write("[snowgame]\ngame_speed = %d\n" % game_speed)
        self.audio_path = os.path.join(self.folder, "audio.raw")
        conf = os.path.join(self.folder, "alsa.conf")
        with open(conf, "w") as f:
            f.write('pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n' % self.audio_path)
        self.counts_path = os.path.join(self.folder, "counts.bin")
        shim = os.path.join(bench.build_dir, "soak", "libsoak_shim.so")
        if not os.path.exists(shim):
            fail("%s is missing: build the soak_shim target" % shim)
        env = dict(os.environ, DISPLAY=display.name, HOME=self.folder, LD_PRELOAD=shim,
                   SNOW_SOAK_COUNTS=self.counts_path, SNOW_SOAK_SYMBOLS=game_soak.symbols(bench.game_program),
                   ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:" + conf)
        env.pop("ALLEGRO", None)
        self.process = subprocess.Popen(["./" + os.path.basename(bench.game_program)], cwd=self.folder, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def counts(self):
        try:
            with open(self.counts_path, "rb") as f:
                raw = f.read(game_soak.COUNT_SIZE * 8)
        except OSError:
            raw = b""
        if len(raw) < game_soak.COUNT_SIZE * 8:
            return [0.0] * game_soak.COUNT_SIZE
        return struct.unpack("%dd" % game_soak.COUNT_SIZE, raw)

    def screen(self):
        return game_soak.SCREENS[int(self.counts()[game_soak.SCREEN])]

    def wait_screen(self, name, timeout):
        deadline = time.monotonic() + timeout
        while self.screen() != name:
            if time.monotonic() > deadline or self.process.poll() is not None:
                fail("the game did not reach its %s screen (at %s)" % (name, self.screen()))
            time.sleep(0.01)

    def audio_size(self):
        try:
            return os.path.getsize(self.audio_path)
        except OSError:
            return 0

    def audio(self):
        with open(self.audio_path, "rb") as f:
            return f.read()

    def play_level_1(self, seconds):
        """From the second title screen into level 1, cursor right held for
        `seconds` (the snowman stands at the first wall): the ticks run and
        made due over them, each whole second's ticks, and where the level's
        music begins and ends in the recording."""
        self.display.press("s")  # the second title screen
        self.wait_screen("level screen", 10)
        self.display.press("s")
        self.wait_screen("level", 10)
        audio_start = self.audio_size()  # the level's module starts with its first frame
        self.display.key("keydown", "Right")
        time.sleep(0.5)
        counts = self.counts()
        start, ticks0, due0 = time.monotonic(), counts[game_soak.TICKS_SEEN], counts[game_soak.DUE]
        per_second, last = [], ticks0
        for second in range(1, seconds + 1):
            time.sleep(max(0.0, start + second - time.monotonic()))
            now = self.counts()[game_soak.TICKS_SEEN]
            per_second.append(int(now - last))
            last = now
        counts = self.counts()
        end = time.monotonic()
        self.display.key("keyup", "Right")
        return {"ticks": int(counts[game_soak.TICKS_SEEN] - ticks0), "due": int(counts[game_soak.DUE] - due0),
                "seconds": end - start, "per_second": per_second, "audio_start": audio_start,
                "audio_end": self.audio_size()}

    def close(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)


def music_envelope(raw, start, end):
    """The loudness of the recording (44100 Hz, 16-bit stereo) in every 10 ms of it from start to end."""
    frame = 441 * 4
    probe = array.array("H", raw[start:start + 4096])
    signed = abs(sum(probe) / max(1, len(probe)) - 32768) > 8192  # the library's ALSA driver writes unsigned
    envelope = []
    for at in range(start - start % 4, end - frame, frame):
        samples = array.array("h" if signed else "H", raw[at:at + frame])
        middle = 0 if signed else 32768
        envelope.append(math.sqrt(sum((x - middle) ** 2 for x in samples) / len(samples)))
    return envelope


def _correlation(a, b):
    n = min(len(a), len(b))
    if n < 2:
        return 0.0
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    cov = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    va = sum((x - ma) ** 2 for x in a)
    vb = sum((y - mb) ** 2 for y in b)
    return cov / math.sqrt(va * vb) if va and vb else 0.0


def best_alignment(a, b, length, max_lag):
    """The lag of b against a (frames, within max_lag) where their first
    `length` frames are most alike, and that correlation."""
    best = (0, -1.0)
    for lag in range(-max_lag, max_lag + 1):
        x = a[max(0, -lag):][:length]
        y = b[max(0, lag):][:length]
        r = _correlation(x, y)
        if r > best[1]:
            best = (lag, r)
    return best


def envelope_period(envelope, shortest, longest):
    """The lag (frames, shortest..longest) at which the envelope is most like itself."""
    n = len(envelope) - longest
    return max(range(shortest, longest + 1),
               key=lambda lag: _correlation(envelope[:n], envelope[lag:lag + n]))


def describe(name, cpu, frames, wall):
    per_frame = 1000 * cpu / frames if frames else float("nan")
    print("  %-34s %6.2f %% of a core, %7.1f frames/s, %.3f ms CPU per presented frame"
          % (name, 100 * cpu / wall, frames / wall, per_frame))
    return per_frame


class Bench:
    def __init__(self, build_dir, seconds, game=None, presses=240, compare=None, presses_log=None):
        self.build_dir = os.path.abspath(build_dir)
        self.game_dir = os.path.join(self.build_dir, "game")
        self.game_program = os.path.abspath(game or os.path.join(self.game_dir, "snowgame_windowed"))
        self.compare_program = os.path.abspath(compare) if compare else None
        self.presses = presses
        self.presses_log = presses_log
        self.bench_dir = os.path.join(self.build_dir, "bench")
        self.shim = os.path.join(self.bench_dir, "libbench_present_shim.so")
        self.steps_shim = os.path.join(self.bench_dir, "libbench_steps_shim.so")
        self.seconds = seconds
        for tool in ("Xvfb", "xdotool"):
            if not shutil.which(tool):
                fail("%s is missing (tools/install-deps.sh)" % tool)
        for path in (self.shim, self.game_program,
                     os.path.join(self.game_dir, "data.dat")):
            if not os.path.exists(path):
                fail("%s is missing: run bench/run.sh, which builds it" % path)

    def tool(self, name):
        return os.path.join(self.bench_dir, name)

    def bare_loop(self, display, extra=()):
        bare = Program(self, display, [self.tool("bench_bare_loop"), str(self.seconds + 3)] + list(extra))
        bare.wait_first_frame()
        time.sleep(2)
        result = bare.window(self.seconds)
        bare.end(30)
        return result

    def game(self, display):
        return Program(self, display, [self.game_program])

    def game_at_second_title(self, display):
        """The game started and led past the first title screen and the intro."""
        game = self.game(display)
        game.wait_first_frame()
        time.sleep(1.5)
        display.press("space")   # first title screen
        time.sleep(1.5)
        display.press("Escape")  # the intro
        time.sleep(1.5)
        return game

    def quit_game(self, display, game, screens):
        """Esc on each screen still to leave, then the status."""
        for _ in range(screens):
            display.press("Escape")
            time.sleep(0.7)
        game.end(15)
        return game.process.returncode

    # (a) the game's own work on top of the presentation
    def frames(self, window=5):
        """Level 1 from its start with right and S held (walking, jumping,
        scrolling), in windows of `window` seconds, each a fresh attempt
        from the second title screen, so that no window reaches the level's
        end, where the level screen's own frame rate would dilute the cost."""
        windows = max(1, self.seconds // window)
        print("(a) playing level 1 (right and S held) in %d windows of %d s against the bare loop, %d s"
              % (windows, window, windows * window))
        with Display() as display:
            game = self.game_at_second_title(display)
            cpu = frames = wall = 0
            for _ in range(windows):
                display.press("s")   # second title screen
                time.sleep(1.0)
                display.press("s")   # the level screen
                display.key("keydown", "Right")
                display.key("keydown", "s")
                time.sleep(0.5)
                c, f, w = game.window(window)
                cpu, frames, wall = cpu + c, frames + f, wall + w
                display.key("keyup", "s")
                display.key("keyup", "Right")
                display.press("Escape")  # back to the second title screen
                time.sleep(1.0)
            self.peak_kib = game.peak_memory_kib()
            self.quit_game(display, game, 1)
            game_ms = describe("game, level 1 (music/breeze.xm)", cpu, frames, wall)
            bare_ms = describe("bare loop", *self.bare_loop(display))
            # Level 1 streams its module: the same module in the bare loop
            # leaves the game's drawing and logic as the only difference.
            module = os.path.join(self.game_dir, "music", "breeze.xm")
            music_ms = describe("bare loop, music/breeze.xm", *self.bare_loop(display, [module]))
        if frames / wall > 62:
            print("  (more than 60 frames/s: a level screen after a death was part of a window)")
        print("  the game's own work: %+.1f %% over the bare loop playing the same module (limit +15 %%);"
              % (100 * (game_ms / music_ms - 1)))
        print("  %+.1f %% over the silent bare loop, the difference being the module's rendering"
              % (100 * (game_ms / bare_ms - 1)))

    # (b) the title screen with its module
    def title(self):
        print("(b) first title screen with music/dolocron.xm against the bare loop with it, %d s each"
              % self.seconds)
        with Display() as display:
            game = self.game(display)
            game.wait_first_frame()
            time.sleep(2)
            cpu, frames, wall = game.window(self.seconds)
            self.quit_game(display, game, 1)
            describe("game, first title screen", cpu, frames, wall)
            module = os.path.join(self.game_dir, "music", "dolocron.xm")
            describe("bare loop, module, every pass", *self.bare_loop(display, [module, "--every-pass"]))
            describe("bare loop, module, 60 Hz", *self.bare_loop(display, [module]))
            describe("bare loop, no module, 60 Hz", *self.bare_loop(display))

    # (c) start-up to the first presented frame
    def startup(self, runs=9):
        """The game and the bare loop started in turn, `runs` times each:
        the time from starting the process to its first presented frame."""
        print("(c) start-up to the first presented frame, median of %d runs each, taken in turn" % runs)
        game_times, bare_times = [], []
        with Display() as display:
            for _ in range(runs):
                game = self.game(display)
                game_times.append(game.wait_first_frame() - game.started)
                time.sleep(0.5)
                self.quit_game(display, game, 1)
                bare = Program(self, display, [self.tool("bench_bare_loop"), "0.5"])
                bare_times.append(bare.wait_first_frame() - bare.started)
                bare.end(10)
        game_ms, bare_ms = 1000 * statistics.median(game_times), 1000 * statistics.median(bare_times)
        print("  game      %.1f ms (%s)" % (game_ms, ", ".join("%.0f" % (1000 * t) for t in game_times)))
        print("  bare loop %.1f ms (%s)" % (bare_ms, ", ".join("%.0f" % (1000 * t) for t in bare_times)))
        print("  game / bare loop: %.2f (goal: at most 1.3)" % (game_ms / bare_ms))

    # (c) where start-up's time goes
    def steps(self, runs=9):
        """The game and the bare loop started in turn with the steps shim:
        the median time (ms from the program's loading) at which each library
        call of start-up began and ended."""
        print("(c) start-up step by step, ms from the program's loading, median of %d runs each" % runs)
        runs_of = {"game": [], "bare loop": []}
        with Display() as display:
            for _ in range(runs):
                game = Program(self, display, [self.game_program], steps=True)
                game.wait_first_frame()
                time.sleep(0.5)
                self.quit_game(display, game, 1)
                runs_of["game"].append(game.steps)
                bare = Program(self, display, [self.tool("bench_bare_loop"), "0.5"], steps=True)
                bare.wait_first_frame()
                bare.end(10)
                runs_of["bare loop"].append(bare.steps)
        for name, runs_steps in runs_of.items():
            times, order = {}, []
            for steps in runs_steps:
                seen = set()
                for ms, step in steps:
                    step = step.strip()
                    if step in seen:
                        continue  # the first time each step is noted
                    seen.add(step)
                    times.setdefault(step, []).append(float(ms))
                    if step not in order:
                        order.append(step)
            print("  %s:" % name)
            for step in order:
                print("    %7.1f  %s" % (statistics.median(times[step]), step))
                if step == "first frame<":
                    break

    # (g) changing screens: the second title screen after a level, the start of a level
    def changes(self, cycles=9):
        """Level 1 started from its level screen and left with Esc for the
        second title screen, `cycles` times. A change of screen shows in the
        frame log as a gap: the screens on either side present every 1 ms
        pass (title and level screens) or every tick (a level), so the
        longest gap between two frames from the key press to 0.75 s later
        bounds the change's cost from above (a level's own frames come
        16.7 ms apart). The first level start also checks level 1's module;
        later ones find its verdict."""
        print("(g) changing screens, %d times each: the longest gap between frames around the change"
              % cycles)
        level_starts, title_returns = [], []
        with Display() as display:
            game = self.game_at_second_title(display)
            for _ in range(cycles):
                display.press("s")   # second title screen to the level screen
                time.sleep(1.0)
                level_starts.append(self._change(display, game, "s"))
                title_returns.append(self._change(display, game, "Escape"))
            self.quit_game(display, game, 1)
        for name, gaps in (("level 1 starts (level screen to level)", level_starts),
                           ("back to the second title screen (Esc in level 1)", title_returns)):
            gaps = [1000 * gap for gap in gaps]
            print("  %s: first %.1f ms, median %.1f ms, longest %.1f ms (goal: under 50 ms)"
                  % (name, gaps[0], statistics.median(gaps), max(gaps)))
            print("    each: %s" % ", ".join("%.0f" % g for g in gaps))

    def _change(self, display, game, key):
        """Presses key (held 0.25 s, as a player does) and returns the
        longest gap, in seconds, between two frames from the press to 0.75 s
        later, counting the gap from the last frame before the press."""
        display.key("keydown", key)
        pressed = time.monotonic()
        time.sleep(0.25)
        display.key("keyup", key)
        time.sleep(0.75)
        times = game.frame_times()
        before = [t for t in times if t <= pressed]
        window = before[-1:] + [t for t in times if pressed < t <= pressed + 0.75]
        if len(window) < 2:
            fail("no frames after pressing %s" % key)
        return max(b - a for a, b in zip(window, window[1:]))

    # (h) frame pacing in a level
    def pacing(self):
        """Level 1 (-warp 1) left alone (the snowman stands, the music plays,
        every tick is drawn) for --seconds, then the bare loop playing level 1's
        module for as long: the share of frames that come more than one tick
        late, that is more than two ticks after the frame before, and the
        longest gap between two frames."""
        print("(h) frame pacing: level 1 for %d s (the snowman standing), then the bare loop with its module"
              % self.seconds)
        with Display() as display:
            # -warp 1: level 1's screen, then level 1 in the game's own loop,
            # reached with one key press rather than four
            game = Program(self, display, [self.game_program, "-warp", "1"])
            game.wait_first_frame()
            time.sleep(1.0)
            display.press("s")       # the level screen
            time.sleep(1.0)
            start = time.monotonic()
            time.sleep(self.seconds)
            if game.process.poll() is not None:
                fail("the game ended during the level")
            game_times = [t for t in game.frame_times() if start <= t <= start + self.seconds]
            self.quit_game(display, game, 1)  # Esc ends a -warp run
            module = os.path.join(self.game_dir, "music", "breeze.xm")
            bare = Program(self, display, [self.tool("bench_bare_loop"), str(self.seconds + 3), module])
            bare.wait_first_frame()
            start = time.monotonic() + 1
            time.sleep(self.seconds + 1)
            bare_times = [t for t in bare.frame_times() if start <= t <= start + self.seconds]
            bare.end(30)
        self._describe_pacing("game, level 1", game_times)
        self._describe_pacing("bare loop, music/breeze.xm", bare_times)

    @staticmethod
    def _describe_pacing(name, times):
        gaps = [b - a for a, b in zip(times, times[1:])]
        if not gaps:
            fail("%s: no frames logged" % name)
        late = sum(1 for gap in gaps if gap > 2 * TICK)
        print("  %-28s %d frames, %.2f frames/s; more than one tick late: %d (%.2f %%, goal under 1 %%);"
              % (name, len(times), (len(times) - 1) / (times[-1] - times[0]), late, 100 * late / len(gaps)))
        print("  %-28s longest gap %.1f ms (goal: at most 50 ms), 99th percentile %.1f ms"
              % ("", 1000 * max(gaps), 1000 * sorted(gaps)[int(0.99 * (len(gaps) - 1))]))

    # input latency: a key-down to the picture
    def latency(self):
        """Level 1 (-warp 1) with the snowman standing, and the reference loop
        (the bare loop walking a box with the cursor keys, read at the tick
        from the library's key table as the game read them before it took in
        the display's input itself), each under an Xvfb of its own whose
        framebuffer is a file. bench_latency_keys presses Right in each in
        turn at a random moment once the picture stands still, and Left to
        walk back, and times each key-down of Right on one clock to the first
        presented frame that changed (the present shim's log) and to the
        moment the lowest row that frame changed shows in the framebuffer."""
        seed = int(time.time()) & 0xffff
        print("latency: key-down of Right (XTest) to the first changed present and to the framebuffer, "
              "%d presses each, taken in turn (seed %d)" % (self.presses, seed))
        print("  load average before: %.2f %.2f %.2f" % os.getloadavg())
        runs = []  # (name, program, display) in the order the presses take them
        with contextlib.ExitStack() as stack:
            games = [("game, level 1", self.game_program)]
            if self.compare_program:
                games.append(("compared build, level 1", self.compare_program))
            for name, program in games:
                display = stack.enter_context(Display(framebuffer=True))
                game = Program(self, display, [program, "-warp", "1"], rows=True)
                stack.callback(self.quit_game, display, game, 1)  # Esc ends a -warp run
                game.wait_first_frame()
                time.sleep(1.0)
                display.press("s")  # the level screen
                runs.append((name, game, display))
            display = stack.enter_context(Display(framebuffer=True))
            bare = Program(self, display, [self.tool("bench_bare_loop"), "100000", "--keys"], rows=True)
            stack.callback(bare.end, 0.1)
            bare.wait_first_frame()
            runs.append(("reference loop", bare, display))
            time.sleep(1.5)
            argv = [self.tool("bench_latency_keys"), str(self.presses), str(seed)]
            for _, program, display in runs:
                argv += [display.name, program.folder, display.framebuffer]
            output = subprocess.run(argv, stdout=subprocess.PIPE, check=True).stdout.decode()
            if self.presses_log:
                with open(self.presses_log, "w") as f:
                    f.write(output)
            for name, program, _ in runs:
                if program.process.poll() is not None:
                    fail("%s ended during the presses" % name)
        print("  load average after:  %.2f %.2f %.2f" % os.getloadavg())
        presses = [line.split() for line in output.splitlines() if line.startswith("press ")]
        stills = [line for line in output.splitlines() if line.startswith("still ")]
        for index, (name, _, _) in enumerate(runs):
            timed = [[float(t) for t in fields[3:6] + fields[8:9]] for fields in presses
                     if fields[1] == str(index) and fields[2] == "R"]
            self._describe_latency(name, timed)
            if any(line.split()[1] == str(index) for line in stills):
                print("  %s: the picture did not stand still before some presses" % name)
        game = [[float(t) for t in fields[3:5]] for fields in presses if fields[1] == "0" and fields[2] == "R"]
        to_present = [1000 * (shown - down) for down, shown in game if shown >= 0]
        if to_present:
            median, p95 = statistics.median(to_present), self._percentile(to_present, 95)
            print("  goal for the game: median at most 10.5 ms, 95th percentile at most 18 ms: %s "
                  "(%.1f / %.1f ms)" % ("met" if median <= 10.5 and p95 <= 18 else "NOT met", median, p95))

    @staticmethod
    def _percentile(values, percent):
        """The nearest-rank percentile."""
        ordered = sorted(values)
        return ordered[max(0, math.ceil(percent / 100 * len(ordered)) - 1)]

    @classmethod
    def _describe_latency(cls, name, timed):
        """timed: [key-down, changed present, framebuffer, next present] per
        press, seconds, -1 for none; the next present is the first presented
        after the key-down, changed or not."""
        print("  %s, %d presses:" % (name, len(timed)))
        for what, index in (("to the changed present", 1), ("to the framebuffer", 2)):
            ms = [1000 * (row[index] - row[0]) for row in timed if row[index] >= 0]
            missed = len(timed) - len(ms)
            if not ms:
                print("    %-24s none seen" % what)
                continue
            figures = (min(ms), statistics.median(ms), cls._percentile(ms, 95), max(ms))
            print("    %-24s min %5.1f  median %5.1f  95th %5.1f  longest %5.1f ms"
                  "   (%.2f / %.2f / %.2f / %.2f ticks)%s"
                  % ((what,) + figures + tuple(f / (1000 * TICK) for f in figures)
                     + ("; %d not seen within 1 s" % missed if missed else "",)))
        # Frames come a tick apart: a key that counted in the next tick shows
        # in the next present, unless it came while that tick was under way.
        waited = [round((shown - next_shown) / TICK) for _, shown, _, next_shown in timed if shown >= 0]
        print("    shown in the next present: %d; one frame later: %d; two or more later: %d"
              % (waited.count(0), waited.count(1), sum(1 for w in waited if w >= 2)))
        late = [1000 * (fb - shown) for _, shown, fb, _ in timed if shown >= 0 and fb >= 0 and fb - shown > 0.002]
        print("    framebuffer more than 2 ms after the present: %d of %d%s"
              % (len(late), len(timed), " (%s ms)" % ", ".join("%.1f" % t for t in sorted(late)) if late else ""))

    # (d) headless logic speed
    def headless(self):
        print("(d) headless ticks per second of the full tick order")
        output = subprocess.run([self.tool("bench_headless_ticks"), "60000"], cwd=self.game_dir,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout.decode()
        for line in output.splitlines():
            print("  " + line)

    # (e) peak memory of the game, measured during (a)
    def memory(self):
        if not hasattr(self, "peak_kib"):
            self.frames()
        print("(e) peak resident memory of the game after the title screens and %d s of level 1: %d KiB"
              % (self.seconds, self.peak_kib))

    # The game speed: ticks a second at 50 % and at 100 % in the real game loop
    def speed(self):
        print("game speed: %d s of level 1 in the real game loop at each speed" % self.seconds)
        with Display() as display:
            for percent in (50, 100):
                probe = Program(self, display, [self.tool("bench_tick_probe"), str(self.seconds), str(percent)])
                for line in probe.end(self.seconds + 60).splitlines():
                    print("  " + line)

    # The game speed in one run of the real program: level 1 played at
    # game_speed 50 (its allegro.cfg), then at 100 set on the options screen.
    def speed_real(self):
        print("game speed in the real program: %d s of level 1 at 50 %%, then at 100 %% set on the options screen"
              % self.seconds)
        with Display() as display:
            game = RealGame(self, display, game_speed=50)
            try:
                game.wait_screen("title1", 30)
                time.sleep(1.5)
                display.press("space")   # the first title screen
                time.sleep(1.5)
                display.press("Escape")  # the story
                game.wait_screen("title2", 10)
                phases = [game.play_level_1(self.seconds)]
                display.press("Escape")  # the level, back to the second title screen
                game.wait_screen("title2", 10)
                display.press("o")
                time.sleep(1.0)
                for _ in range(10):      # to the game speed line
                    display.press("Down", 0.1)
                    time.sleep(0.1)
                for _ in range(5):       # 50 % to 100 %
                    display.press("Right", 0.1)
                    time.sleep(0.1)
                display.press("Escape")  # leaves the options, saved
                time.sleep(1.0)
                phases.append(game.play_level_1(self.seconds))
                display.press("Escape")
                game.wait_screen("title2", 10)
                display.press("Escape")
                game.process.wait(15)
                raw = game.audio()
            finally:
                game.close()
        for percent, phase in zip((50, 100), phases):
            ticks, seconds, per_second = phase["ticks"], phase["seconds"], phase["per_second"]
            rate = ticks / seconds
            target = 60 * percent / 100
            print("  %3d %%: %d ticks run in %.3f s, %.4f a second (%+.3f %% from %g), each second %d to %d;"
                  " %d made due by the timer, %.4f a second"
                  % (percent, ticks, seconds, rate, 100 * (rate / target - 1), target, min(per_second),
                     max(per_second), phase["due"], phase["due"] / seconds))
        # The recording's own time: the mixer's 44100 Hz, 16-bit stereo.
        envelopes = [music_envelope(raw, p["audio_start"], p["audio_end"]) for p in phases]
        compared = min(30 * 100, len(envelopes[0]), len(envelopes[1])) - 50
        lag, likeness = best_alignment(envelopes[0], envelopes[1], compared, 50)
        print("  level 1's music from its start, at 50 %% against 100 %%: its loudness in every 10 ms of the"
              " recording alike to %.3f (correlation over %.1f s, %+d ms apart)" % (likeness, compared / 100, 10 * lag))
        periods = [envelope_period(e, 100, 1200) for e in envelopes]
        print("  the music's strongest repeat (autocorrelation of its loudness, 1-12 s): %.2f s at 50 %%,"
              " %.2f s at 100 %% (four bars at its 128 beats a minute)" % (periods[0] / 100, periods[1] / 100))

    # 7: sixty ticks a second on a loaded machine
    def loaded(self):
        print("loaded run: %d s of level 1 in the real game loop, two busy loops beside it" % self.seconds)
        busy = [subprocess.Popen(["sh", "-c", "while :; do :; done"]) for _ in range(2)]
        try:
            with Display() as display:
                probe = Program(self, display, [self.tool("bench_tick_probe"), str(self.seconds)])
                output = probe.end(self.seconds + 60)
        finally:
            for process in busy:
                process.kill()
                process.wait()
        for line in output.splitlines():
            print("  " + line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, help="the build dir (with game/ and bench/)")
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("--game", help="another build's snowgame_windowed, run on this build's data")
    parser.add_argument("--presses", type=int, default=240, help="latency: key-downs of Right timed in each")
    parser.add_argument("--compare", help="latency: another build's snowgame_windowed, timed beside the game")
    parser.add_argument("--presses-log", help="latency: a file for the key presser's line per key-down")
    parser.add_argument("what", choices=["all", "frames", "title", "startup", "steps", "headless", "memory",
                                         "changes",
                                         "pacing", "loaded", "latency", "speed", "speed_real"])
    args = parser.parse_args()
    bench = Bench(args.build, args.seconds, args.game, args.presses, args.compare, args.presses_log)
    if args.what == "all":
        for step in (bench.frames, bench.title, bench.startup, bench.headless, bench.memory, bench.changes,
                     bench.pacing):
            step()
    else:
        getattr(bench, args.what)()


if __name__ == "__main__":
    main()
