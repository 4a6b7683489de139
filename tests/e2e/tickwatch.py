"""The game's ticks counted from outside, for the end-to-end tests: the
soak's shim (tests/soak/soak_shim.c, loaded with LD_PRELOAD; CTest names it
in SNOW_SOAK_SHIM) counts the ticks game_tick runs and the ticks the timer
makes due, and notes the screen of each presented frame, in a small file
read while the game runs. See tests/soak/game_soak.py for its counts.

    watch = TickWatch(game_dir)
    with GameRun(game_dir, env=watch.env) as run:
        ...
        ran = watch.ticks()
"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "soak"))
import game_soak  # noqa: E402
from snowrun import check  # noqa: E402

COUNTS_FILE = "tick-counts.bin"


class TickWatch:
    """The shim's counts of one run of program; more shims may be loaded beside it."""

    def __init__(self, game_dir, program="snowgame_windowed", more_preload=()):
        shim = os.environ.get("SNOW_SOAK_SHIM")
        check(shim and os.path.exists(shim), "SNOW_SOAK_SHIM names no shim (run through ctest)")
        self.preload = " ".join(list(more_preload) + [shim])
        self.symbols = game_soak.symbols(os.path.join(game_dir, program))
        self.path = None

    def env(self, folder):
        """The environment of a run in folder (GameRun's env)."""
        self.path = os.path.join(folder, COUNTS_FILE)
        return {"LD_PRELOAD": self.preload, "SNOW_SOAK_COUNTS": self.path, "SNOW_SOAK_SYMBOLS": self.symbols}

    def counts(self):
        with open(self.path, "rb") as f:
            raw = f.read(game_soak.COUNT_SIZE * 8)
        check(len(raw) == game_soak.COUNT_SIZE * 8, "the tick counts are not there")
        counts = struct.unpack("%dd" % game_soak.COUNT_SIZE, raw)
        check(counts[game_soak.SYMBOLS_OK] == 1, "the shim did not find the game's functions")
        return counts

    def ticks(self):
        """The ticks game_tick has run (while a module plays: every level has one)."""
        return int(self.counts()[game_soak.TICKS_SEEN])

    def screen(self):
        """The screen of the latest frame: one of game_soak.SCREENS."""
        return game_soak.SCREENS[int(self.counts()[game_soak.SCREEN])]
