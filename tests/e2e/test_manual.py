"""The manual pages against the programs as they are: every option that
`--help` shows has its entry in the page's OPTIONS and the page names no
other (the game and the editor), and every exit status a program ends with
in the cases below is in the page's EXIT STATUS, which lists no status that
no case ends with (but for the launcher's own 126 and 127). The settings
are checked against the game's settings table in tests/manual_test.cpp."""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import GameRun, check, main  # noqa: E402

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PAGES = {"snowgame_windowed": "packaging/snowgame.6.in", "snow_editor": "packaging/snowgame-editor.6.in"}
LAUNCHER_STATUSES = {126, 127}  # the shell's own when the launcher finds no program to start


def section(program, name):
    """The lines of a manual page's section (.SH name) up to the next one."""
    with open(os.path.join(SOURCE, PAGES[program])) as f:
        lines = f.read().splitlines()
    check(".SH " + name in lines, "%s has no %s section" % (PAGES[program], name))
    start = lines.index(".SH " + name) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith(".SH ")), len(lines))
    return lines[start:end]


def help_options(game_dir, program):
    """The options `program --help` shows: the first word of each line that begins with one."""
    done = subprocess.run([os.path.join(game_dir, program), "--help"], cwd=game_dir, capture_output=True,
                          text=True, timeout=20)
    check(done.returncode == 0, "%s --help: status %d" % (program, done.returncode))
    return {line.split()[0] for line in done.stdout.splitlines() if line.startswith("  -")}


def page_options(program):
    """The options a page's OPTIONS entries name: ".BI \\-record " file"", ".B \\-\\-help"."""
    names = set()
    for line in section(program, "OPTIONS"):
        match = re.match(r"\.BI? (\\-[^ ]+)", line)
        if match:
            names.add(match.group(1).replace("\\-", "-"))
    return names


def manual_options(game_dir, artifacts):
    for program in PAGES:
        shown, listed = help_options(game_dir, program), page_options(program)
        check(shown == listed, "%s: --help shows %s, %s lists %s (missing there: %s; not in --help: %s)"
              % (program, sorted(shown), PAGES[program], sorted(listed), sorted(shown - listed),
                 sorted(listed - shown)))


def page_statuses(program):
    """The statuses of a page's EXIT STATUS entries: ".B 0", ".B 126, 127"."""
    statuses = set()
    for line in section(program, "EXIT STATUS"):
        if re.fullmatch(r"\.B [0-9, ]+", line):
            statuses |= {int(n) for n in line[3:].split(",")}
    return statuses


def ended_with(game_dir, program, args=(), display=True, prepare=None):
    """The exit status of program run in a folder of its own."""
    with GameRun(game_dir, program, display=display, args=list(args), prepare=prepare) as run:
        return run.wait_exit(30)


def bad_level_text(folder):
    with open(os.path.join(folder, "bad.txt"), "w") as f:
        f.write("#\n")


# Each status a program ends with, and a case that ends with it.
CASES = {
    "snowgame_windowed": [
        (0, "--help", dict(args=["--help"], display=False)),
        (1, "a level it does not have", dict(args=["-warp", "99"], display=False)),
        (255, "no display", dict(display=False)),
    ],
    "snow_editor": [
        (0, "--help", dict(args=["--help"], display=False)),
        (1, "a level text it cannot read", dict(args=["bad.txt"], display=False, prepare=bad_level_text)),
        (2, "no level file", dict(display=False)),
    ],
}


def manual_exit_status(game_dir, artifacts):
    for program, cases in CASES.items():
        listed = page_statuses(program)
        for expected, what, how in cases:
            status = ended_with(game_dir, program, **how)
            check(status == expected, "%s, %s: status %d, expected %d" % (program, what, status, expected))
            check(status in listed, "%s ends with %d (%s), which %s does not list"
                  % (program, status, what, PAGES[program]))
        unknown = listed - {expected for expected, _, _ in cases} - LAUNCHER_STATUSES
        check(not unknown, "%s lists statuses %s that %s does not end with" % (PAGES[program], sorted(unknown),
                                                                               program))


if __name__ == "__main__":
    sys.exit(main({
        "manual_options": manual_options,
        "manual_exit_status": manual_exit_status,
    }))
