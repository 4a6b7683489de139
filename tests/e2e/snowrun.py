"""End-to-end runs of the game: a program started in a temporary run folder
under its own Xvfb, driven with xdotool, watched through screenshots and,
when asked, heard through ALSA's file plugin. Python 3 standard library only.

    with GameRun(game_dir, "snowgame_windowed") as run:
        run.wait_for(run.screen_not_black, 10, "the first title screen")
        run.press("space")
        ...
        status = run.wait_exit(10)

Everything a run starts (Xvfb, the game) is ended by its PID when the `with`
block is left, also when a test fails.
"""

import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

CONVERT = "/usr/bin/convert"  # /usr/local/bin/convert is a stand-in, not ImageMagick
WIDTH, HEIGHT = 640, 480
# The log's line after "Installing Sound..." on a machine without a sound
# device (Xvfb here), and not elsewhere; robust_ending.py checks it.
SILENT_LINE = b"No sound device found: playing silently\n"


def without_silent_line(log):
    """The log as the tests compare it, the same with a sound device or
    without: the silent line left out."""
    return log.replace(b"Installing Sound...\n" + SILENT_LINE, b"Installing Sound...\n", 1)


class TestFailure(Exception):
    """A check of an end-to-end test failed; the message says which."""


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def require_tools(*tools):
    missing = [t for t in tools if not shutil.which(t) and not os.path.exists(t)]
    check(not missing, "missing tools: %s (run tools/install-deps.sh)" % ", ".join(missing))


class Image:
    """A screenshot: width, height and 8-bit RGB pixels."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @staticmethod
    def from_ppm(raw):
        # P6 header: magic, width, height, maxval, separated by whitespace
        # and comments ("#" to the end of the line).
        fields, pos = [], 0
        while len(fields) < 4:
            while raw[pos:pos + 1].isspace() or raw[pos:pos + 1] == b"#":
                if raw[pos:pos + 1] == b"#":
                    pos = raw.index(b"\n", pos)
                pos += 1
            start = pos
            while not raw[pos:pos + 1].isspace():
                pos += 1
            fields.append(raw[start:pos])
        check(fields[0] == b"P6" and fields[3] == b"255", "unexpected screenshot format")
        width, height = int(fields[1]), int(fields[2])
        return Image(width, height, raw[pos + 1:pos + 1 + width * height * 3])

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def rows(self, top, bottom):
        """The raw bytes of rows top..bottom-1."""
        return self.rgb[top * self.width * 3:bottom * self.width * 3]

    def is_black(self, top=0, bottom=None):
        bottom = self.height if bottom is None else bottom
        return not any(self.rows(top, bottom))

    def bounding_box(self, match, top=0, bottom=None):
        """(left, top, right, bottom) inclusive of the pixels for which
        match((r, g, b)) holds, or None."""
        bottom = self.height if bottom is None else bottom
        box = None
        for y in range(top, bottom):
            row = self.rgb[y * self.width * 3:(y + 1) * self.width * 3]
            if not any(row):
                continue
            for x in range(self.width):
                if match(tuple(row[x * 3:x * 3 + 3])):
                    if box is None:
                        box = [x, y, x, y]
                    else:
                        box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
        return tuple(box) if box else None

    def differs(self, other, top=0, bottom=None):
        bottom = self.height if bottom is None else bottom
        return self.rows(top, bottom) != other.rows(top, bottom)


def near(colour, expected, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, expected))


def build_datafile(path, kinds):
    """Builds a datafile with the `dat` tool: one small object per entry of
    kinds ('bitmap' or 'sample'), in that order."""
    require_tools("dat")
    work = tempfile.mkdtemp(prefix="snow-dat-")
    try:
        files = []
        for i, kind in enumerate(kinds):
            if kind == "bitmap":
                name = os.path.join(work, "o%02d.bmp" % i)
                _write_bmp(name, 30, 30, (40 + i * 5, 80, 200))
                files.append(("BMP", name))
            else:
                name = os.path.join(work, "o%02d.wav" % i)
                _write_wav(name)
                files.append(("SAMP", name))
        if os.path.exists(path):
            os.remove(path)
        for kind, name in files:  # -n0 keeps the order in which they are added
            subprocess.run(["dat", "-a", "-t", kind, "-bpp", "16", "-n0", path, name], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def _write_bmp(path, width, height, colour):
    """An old-style (BITMAPINFOHEADER) 24-bit BMP, which `dat` can read."""
    import struct
    row = bytes(colour[::-1]) * width
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def _write_wav(path):
    import wave
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(11025)
        w.writeframes(bytes([128]) * 256)


def start_xvfb(screen_size=(WIDTH, HEIGHT), own_session=False):
    """An Xvfb of its own on a free display number (-displayfd): (process,
    display name). own_session: in a session of its own, so that Ctrl-C
    reaches only the caller, which ends it by its PID."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % tuple(screen_size),
         "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=own_session)
    os.close(write_end)
    number, deadline = b"", time.monotonic() + 15
    try:
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            check(left > 0 and xvfb.poll() is None, "Xvfb did not start")
            if select.select([read_end], [], [], left)[0]:
                chunk = os.read(read_end, 16)
                check(chunk, "Xvfb did not start")
                number += chunk
    except BaseException:
        end_process(xvfb)
        raise
    finally:
        os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def end_process(process):
    """Ends a process we started, by its PID: TERM, then KILL."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(5)


class GameRun:
    """One program in its own run folder under its own Xvfb."""

    def __init__(self, game_dir, program="snowgame_windowed", display=True, capture_audio=False,
                 data_files=("data.dat", "maps", "music"), artifacts=None, prepare=None, command=None,
                 env=None, args=(), screen_size=(WIDTH, HEIGHT), cwd=None):
        self.game_dir = os.path.abspath(game_dir)
        self.program = program
        # command: an argument list started instead of ./program, with the run
        # folder (then left empty for prepare to fill) as its current folder.
        self.command = command
        # env: more environment variables, as a dict, or as a function of the
        # run folder that returns one.
        self.env = env
        self.args = list(args)  # the program's arguments
        self.cwd = cwd  # the folder the program starts in; None: the run folder
        self.screen_size = screen_size  # of the Xvfb screen, pixels
        self.use_display = display
        self.capture_audio = capture_audio
        self.data_files = data_files
        self.artifacts = artifacts
        self.prepare = prepare  # called with the run folder before the program starts
        self.folder = None
        self.xvfb = None
        self.game = None
        self.display = None
        self.status = None
        self.started_at = None
        self.pointer = None  # where press() puts the pointer first, (x, y); None: the screen's middle

    # ---- life cycle ----

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, kind, value, traceback):
        if kind is not None and self.game is not None and self.use_display:
            try:
                self.screenshot("at-failure")
            except Exception:
                pass
        self.close()
        return False

    def start(self):
        if self.command is None:
            program = os.path.join(self.game_dir, self.program)
            check(os.path.exists(program), "the program is not built: %s" % program)
        self.folder = tempfile.mkdtemp(prefix="snow-run-")
        if self.command is None:
            self._fill_folder()
        if self.prepare:
            self.prepare(self.folder)
        env = dict(os.environ)
        env["HOME"] = self.folder  # no ~/.allegrorc of the user's
        env.pop("ALLEGRO", None)
        # In a sanitizer build: ALSA and the library's loaded-then-unloaded
        # driver modules leak at exit, and checking those leaks takes minutes.
        # Memory errors still end the run; the unit tests check for leaks.
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        if self.use_display:
            self._start_xvfb()
            env["DISPLAY"] = self.display
        else:
            env.pop("DISPLAY", None)
        if self.env:
            env.update(self.env(self.folder) if callable(self.env) else self.env)
        if self.capture_audio:
            env["ALSA_CONFIG_PATH"] = "/usr/share/alsa/alsa.conf:" + self._capture_conf()
        self.stdout = open(os.path.join(self.folder, "stdout.txt"), "wb")
        self.stderr = open(os.path.join(self.folder, "stderr.txt"), "wb")
        self.started_at = time.monotonic()
        self.game = subprocess.Popen(self.command or ["./" + self.program] + self.args, cwd=self.cwd or self.folder, env=env,
                                     stdout=self.stdout, stderr=self.stderr)

    # The game's two programs, as the run folder holds them.
    PROGRAMS = ("snowgame", "snowgame_windowed")

    def _fill_folder(self):
        # The programs are copied: the library looks for allegro.cfg beside
        # the program it runs, and a symlink would lead it to the build folder.
        for name in self.PROGRAMS + (self.program,):
            source = os.path.join(self.game_dir, name)
            if os.path.exists(source):
                shutil.copy2(source, self.folder)
        for name in self.data_files:
            source = os.path.join(self.game_dir, name)
            if os.path.exists(source):
                os.symlink(source, os.path.join(self.folder, name))

    def _capture_conf(self):
        conf = os.path.join(self.folder, "capture.conf")
        with open(conf, "w") as f:
            f.write('pcm.!default { type file; slave.pcm "null"; file "%s"; format "raw" }\n'
                    % self.audio_path())
        return conf

    def _start_xvfb(self):
        require_tools("Xvfb", "xdotool", "xwd", CONVERT)
        self.xvfb, self.display = start_xvfb(self.screen_size)

    def close(self):
        """Ends the game and Xvfb by their PIDs; keeps the run folder's
        files among the artifacts when asked."""
        for process in (self.game, self.xvfb):
            end_process(process)
        if self.game is not None and self.status is None:
            self.status = self.game.returncode
        for f in (getattr(self, "stdout", None), getattr(self, "stderr", None)):
            if f:
                f.close()
        if self.folder:
            if self.artifacts:
                os.makedirs(self.artifacts, exist_ok=True)
                for name in ("log.txt", "stderr.txt"):
                    path = os.path.join(self.folder, name)
                    if os.path.isfile(path):
                        shutil.copy2(path, os.path.join(self.artifacts, name))
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = None
        self.game = self.xvfb = None

    def wait_exit(self, timeout):
        """The program's exit status (-1 reads as 255), or a failure when it
        does not end in time."""
        try:
            self.status = self.game.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("%s did not end within %s s" % (self.program, timeout))
        return self.status

    # ---- what the program left ----

    def path(self, name):
        return os.path.join(self.folder, name)

    def log(self):
        """log.txt without the silent line (see without_silent_line)."""
        with open(self.path("log.txt"), "rb") as f:
            return without_silent_line(f.read())

    def stderr_text(self):
        self.stderr.flush()
        with open(self.path("stderr.txt"), "rb") as f:
            return f.read().decode(errors="replace")

    def stdout_text(self):
        self.stdout.flush()
        with open(self.path("stdout.txt"), "rb") as f:
            return f.read().decode(errors="replace")

    def own_stderr_lines(self):
        """stderr without the ALSA library's own chatter."""
        return [line for line in self.stderr_text().splitlines() if not line.startswith("ALSA lib ")]

    def audio_path(self):
        return os.path.join(self.folder, "audio.raw")

    def audio_size(self):
        try:
            return os.path.getsize(self.audio_path())
        except OSError:
            return 0

    def audio(self):
        with open(self.audio_path(), "rb") as f:
            return f.read()

    # ---- input ----

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.display), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)

    def press(self, key, hold=0.25):
        """Holds a key long enough for a screen that polls key[] to see it.
        Without a window manager the X server's focus follows the pointer,
        so the pointer is put over the game's window first."""
        x, y = self.pointer or (self.screen_size[0] // 2, self.screen_size[1] // 2)
        self.xdotool("mousemove", str(x), str(y))
        self.xdotool("keydown", key)
        time.sleep(hold)
        self.xdotool("keyup", key)

    # ---- output ----

    def screenshot(self, name=None):
        """The whole display now; saved as <artifacts>/<name>.png when named."""
        xwd = subprocess.run(["xwd", "-root", "-silent", "-display", self.display], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, check=True, timeout=20)
        ppm = subprocess.run([CONVERT, "xwd:-", "ppm:-"], input=xwd.stdout, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, check=True, timeout=20)
        image = Image.from_ppm(ppm.stdout)
        if name and self.artifacts:
            os.makedirs(self.artifacts, exist_ok=True)
            subprocess.run([CONVERT, "ppm:-", "png:" + os.path.join(self.artifacts, name + ".png")],
                           input=ppm.stdout, check=True, timeout=20)
        return image

    def screen_not_black(self):
        image = self.screenshot()
        return image if not image.is_black() else None

    def wait_for(self, predicate, timeout, what, interval=0.1):
        """Polls predicate() until it returns something true, and returns
        that; fails with `what` when the time runs out or the game ends."""
        deadline = time.monotonic() + timeout
        while True:
            result = predicate()
            if result:
                return result
            if self.game.poll() is not None:
                raise TestFailure("the game ended (status %d) while waiting for %s; stderr:\n%s"
                                  % (self.game.returncode, what, self.stderr_text()))
            if time.monotonic() > deadline:
                if self.artifacts:
                    self.screenshot("timeout")
                raise TestFailure("timed out after %s s waiting for %s" % (timeout, what))
            time.sleep(interval)

    def wait_stable(self, timeout, what, settle=0.4, accept=lambda image: True):
        """The screen once two screenshots `settle` seconds apart are the
        same and accept(image) holds."""
        previous = [self.screenshot()]

        def settled():
            time.sleep(settle)
            now = self.screenshot()
            same = not now.differs(previous[0])
            previous[0] = now
            return now if same and accept(now) else None

        return self.wait_for(settled, timeout, what, interval=0)

    def quit_from_second_title(self, title2):
        """Waits for the second title screen (as title2 showed it), ends the
        game there with Esc and checks that it exits with status 0."""
        self.wait_stable(10, "the second title screen", accept=lambda image: not image.differs(title2))
        self.press("Escape")
        status = self.wait_exit(15)
        check(status == 0, "exit status %d, expected 0; stderr:\n%s" % (status, self.stderr_text()))

    def to_second_title(self, shots=False):
        """First title screen, a key, the intro, Esc: waits for each screen
        and returns the screenshots (title1, intro, title2). With shots, the
        titles are kept among the artifacts as title1 and title2."""
        title1 = self.wait_stable(30, "the first title screen", accept=lambda image: not image.is_black())
        if shots:
            self.screenshot("title1")
        self.press("space")
        intro = self.wait_for(lambda: (lambda now: now if now.differs(title1) else None)(self.screenshot()), 10,
                              "the intro after a key on the first title screen")
        self.press("Escape")
        # The second title screen: a still picture unlike the intro's.
        title2 = self.wait_stable(15, "the second title screen after Esc in the intro",
                                  accept=lambda image: image.differs(intro, 0, 360) and image.differs(title1))
        if shots:
            self.screenshot("title2")
        return title1, intro, title2


def main(cases):
    """Runs the case named by the last command-line argument; --game-dir and
    --artifacts are passed to it. Exit status 0 on success."""
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--game-dir", required=True)
    parser.add_argument("--artifacts", default=None)
    parser.add_argument("case", choices=sorted(cases))
    args = parser.parse_args()
    # A test runner that gives up on the test sends SIGTERM: leave through
    # the `with` blocks so that Xvfb and the game are ended too.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    artifacts = os.path.join(args.artifacts, args.case) if args.artifacts else None
    if artifacts:
        shutil.rmtree(artifacts, ignore_errors=True)
    try:
        cases[args.case](args.game_dir, artifacts)
    except TestFailure as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        if artifacts:
            print("(screenshots and logs in %s)" % artifacts, file=sys.stderr)
        return 1
    print("passed: %s" % args.case)
    return 0
