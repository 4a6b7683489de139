"""Runs one program with DISPLAY set to an Xvfb of its own, which is ended
by its PID when the program ends; exits with the program's status.

    under_xvfb.py <program> [arguments...]
"""

import os
import select
import signal
import subprocess
import sys
import time


def start_xvfb():
    """An Xvfb on a free display number (-displayfd) and its name."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "640x480x24",
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number, deadline = b"", time.monotonic() + 15
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], 1)
        chunk = os.read(read_end, 16) if ready else b""
        number += chunk
        if (ready and not chunk) or time.monotonic() > deadline or xvfb.poll() is not None:
            os.close(read_end)
            end(xvfb)
            sys.exit("under_xvfb: Xvfb did not start")
    os.close(read_end)
    return xvfb, ":" + number.decode().strip()


def end(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    # A test runner that gives up sends SIGTERM: the program and Xvfb end too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    xvfb, display = start_xvfb()
    try:
        status = subprocess.run(sys.argv[1:], env=dict(os.environ, DISPLAY=display)).returncode
    finally:
        end(xvfb)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
