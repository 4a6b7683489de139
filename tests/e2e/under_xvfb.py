"""Runs one program with DISPLAY set to an Xvfb of its own, which is ended
by its PID when the program ends; exits with the program's status.

    under_xvfb.py <program> [arguments...]
"""

import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import TestFailure, end_process, start_xvfb  # noqa: E402


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    # A test runner that gives up sends SIGTERM: the program and Xvfb end too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    try:
        xvfb, display = start_xvfb()
    except TestFailure as failure:
        sys.exit("under_xvfb: %s" % failure)
    try:
        status = subprocess.run(sys.argv[1:], env=dict(os.environ, DISPLAY=display)).returncode
    finally:
        end_process(xvfb)
    sys.exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
