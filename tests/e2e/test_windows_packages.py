"""The Windows build's programs and portable zip as they are made
(tools/windows/build.sh), read without running them:

- each program is a 64-bit GUI program that needs only Windows' own DLLs
  (no mingw-w64 runtime DLL: it is linked in), and carries the game's icon,
  its version information and its manifest;
- the zip holds one folder with exactly the programs, the data (the same
  bytes as the Linux build's runnable folder), README.txt and the licences,
  the texts with Windows line ends and nothing with a lone LF;
- the installer is there beside it (Wine runs it: tests/e2e/test_windows.py).

The Windows build folder comes from SNOW_WINDOWS_DIR, the list of the data
files from SNOW_GAME_FILES and the version from SNOW_VERSION (all set by
CTest); a missing build fails."""

import os
import struct
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from snowrun import check, main  # noqa: E402

PROGRAMS = ("snowgame.exe", "snowgame_windowed.exe", "snowgame_editor.exe")
LICENCES = ("snowgame", "allegro", "dumb", "libpng", "zlib", "mingw-w64")
# What Windows itself provides (DirectX 7's DirectDraw and DirectSound among them).
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "ole32.dll", "shell32.dll",
               "winmm.dll", "ddraw.dll", "dsound.dll", "dinput.dll", "advapi32.dll", "shlwapi.dll",
               "comdlg32.dll", "version.dll", "ws2_32.dll", "dbghelp.dll"}
PE_GUI = 2
PE_AMD64 = 0x8664


def windows_dir():
    folder = os.environ.get("SNOW_WINDOWS_DIR", "")
    check(os.path.isdir(os.path.join(folder, "cross", "game")),
          "no Windows build in SNOW_WINDOWS_DIR=%r (run tools/windows/build.sh)" % folder)
    return folder


def version():
    """The project's version, which the packages' names carry."""
    release = os.environ.get("SNOW_VERSION", "")
    check(release, "SNOW_VERSION is not set")
    return release


def pe_header(data):
    """(machine, subsystem) of a PE file's bytes."""
    check(data[:2] == b"MZ", "no MZ header")
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[pe:pe + 4] == b"PE\0\0", "no PE header")
    machine = struct.unpack_from("<H", data, pe + 4)[0]
    subsystem = struct.unpack_from("<H", data, pe + 24 + 68)[0]
    return machine, subsystem


def imported_dlls(path):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], capture_output=True, text=True,
                         check=True).stdout
    return {line.split(":", 1)[1].strip().lower() for line in out.splitlines() if "DLL Name:" in line}


def programs(game_dir, artifacts):
    """Each program: 64-bit, GUI, only system DLLs, icon, version and manifest in."""
    folder = os.path.join(windows_dir(), "cross", "game")
    for program in PROGRAMS:
        path = os.path.join(folder, program)
        check(os.path.isfile(path), "no %s" % path)
        data = open(path, "rb").read()
        machine, subsystem = pe_header(data)
        check(machine == PE_AMD64, "%s: machine 0x%x, not x86-64" % (program, machine))
        check(subsystem == PE_GUI, "%s: subsystem %d, not a GUI program" % (program, subsystem))
        foreign = imported_dlls(path) - SYSTEM_DLLS
        check(not foreign, "%s needs DLLs Windows does not have: %s" % (program, sorted(foreign)))
        for what, needle in (("product name", "Tilko's Revenge".encode("utf-16-le")),
                             ("its own name", program.encode("utf-16-le")),
                             ("the icon's name", "ALLEGRO_ICON".encode("utf-16-le")),
                             ("the manifest's UTF-8 code page", b"<activeCodePage"),
                             ("the manifest's DPI awareness", b"<dpiAware")):
            check(needle in data, "%s lacks %s" % (program, what))


def text_ok(name, data):
    check(b"\r\n" in data, "%s has no Windows line ends" % name)
    check(data.count(b"\n") == data.count(b"\r\n"), "%s has a line end without CR" % name)
    check(b"\r\r" not in data, "%s has doubled CRs" % name)


def portable_zip(game_dir, artifacts):
    """The zip: one folder, exactly the listed files, the data as the Linux build made it."""
    packages = os.path.join(windows_dir(), "packages")
    release = version()
    top = "snowgame-%s/" % release
    zip_path = os.path.join(packages, "snowgame-%s-windows-x64.zip" % release)
    check(os.path.isfile(zip_path), "no %s" % zip_path)
    check(os.path.isfile(os.path.join(packages, "snowgame-%s-setup.exe" % release)),
          "no installer beside the zip in %s" % packages)
    data_files = os.environ.get("SNOW_GAME_FILES", "").split(",")
    check(data_files != [""], "SNOW_GAME_FILES is not set")
    expected = set(PROGRAMS) | set(data_files) | {"README.txt"} | {"licences/%s.txt" % l for l in LICENCES}
    with zipfile.ZipFile(zip_path) as archive:
        names = [n for n in archive.namelist() if not n.endswith("/")]
        outside = [n for n in names if not n.startswith(top)]
        check(not outside, "files outside %s: %r" % (top, outside))
        held = {n[len(top):] for n in names}
        check(held == expected, "missing %r, not expected %r" % (sorted(expected - held), sorted(held - expected)))
        for name in data_files:
            with open(os.path.join(game_dir, name), "rb") as linux:
                check(archive.read(top + name) == linux.read(), "%s differs from the Linux build's" % name)
        for name in held:
            if name.endswith(".txt") and not name.startswith(("maps/", "levels/")):
                text_ok(name, archive.read(top + name))
        check(archive.read(top + "README.txt").replace(b"\r\n", b"\n")
              == open(os.path.join(os.path.dirname(__file__), "..", "..", "README.md"), "rb").read(),
              "README.txt is not the README")


def icon(game_dir, artifacts):
    """The .ico: 16, 32, 48 and 256 pixels, the last one a PNG."""
    path = os.path.join(windows_dir(), "cross", "generated", "snowgame.ico")
    data = open(path, "rb").read()
    reserved, kind, count = struct.unpack_from("<3H", data)
    check((reserved, kind) == (0, 1), "%s is no icon file" % path)
    sizes = []
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack_from("<4B2H2I", data, 6 + 16 * i)
        check(offset + size <= len(data), "entry %d runs past the file's end" % i)
        sizes.append((width or 256, data[offset:offset + 4] == b"\x89PNG"))
    check(sizes == [(16, False), (32, False), (48, False), (256, True)], "entries %r" % sizes)


CASES = {
    "windows_programs": programs,
    "windows_zip": portable_zip,
    "windows_icon": icon,
}

if __name__ == "__main__":
    sys.exit(main(CASES))
