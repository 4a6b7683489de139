#!/usr/bin/env python3
"""Writes the module fuzzer's seeds: a tiny XM and IT made by our module
writer from seed-module.song, and a tiny MOD and S3M made here, each a few
notes of a short square-wave sample.

    make-module-seeds.py <snow_modwriter> <seeds-dir>
"""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = bytes([0x40] * 16 + [0xC0] * 16) * 4  # 128 signed 8-bit frames of a square wave


def mod():
    title = b"seed".ljust(20, b"\0")
    words = len(SAMPLE) // 2
    samples = struct.pack(">22sHBBHH", b"square", words, 0, 48, 0, words)
    samples += struct.pack(">22sHBBHH", b"", 0, 0, 0, 0, 1) * 30
    orders = bytes([1, 127]) + bytes([0] * 128)
    rows = b""
    periods = [428, 339, 285, 214]  # C, E, G, C an octave up
    for row in range(64):
        for channel in range(4):
            if channel == 0 and row < 4:
                period = periods[row]
                rows += struct.pack(">BBBB", period >> 8, period & 0xFF, 0x10, 0)
            elif channel == 1 and row == 3:
                rows += b"\0\0\x0d\0"  # pattern break: the tune is four rows long
            else:
                rows += b"\0\0\0\0"
    return title + samples + orders + b"M.K." + rows + SAMPLE


def s3m():
    orders = bytes([0, 0xFF])
    header = struct.pack("<28sBBH", b"seed", 0x1A, 16, 0)
    header += struct.pack("<HHHHHH", len(orders), 1, 1, 0, 0x1320, 2)
    header += b"SCRM" + bytes([64, 3, 125, 0xB0, 0, 0]) + bytes(8) + b"\0\0"
    header += bytes([0, 1, 8, 9] + [0xFF] * 28)
    table = 96 + len(orders)
    instrument_at = (table + 4 + 15) // 16 * 16
    pattern_at = instrument_at + 80
    rows = b""
    for row in range(64):
        if row < 4:
            rows += bytes([0x20 | 0, 0x40 + row, 1])  # note and instrument, channel 0
        if row == 3:
            rows += bytes([0x80 | 1, 3, 0])  # pattern break on channel 1: four rows long
        rows += b"\0"
    pattern = struct.pack("<H", len(rows) + 2) + rows
    sample_at = (pattern_at + len(pattern) + 15) // 16 * 16
    instrument = struct.pack("<B12sBHIIIBBBBI12s28s4s", 1, b"square", sample_at >> 20, (sample_at >> 4) & 0xFFFF,
                             len(SAMPLE), 0, len(SAMPLE), 48, 0, 0, 1, 8363, bytes(12), b"square", b"SCRS")
    data = bytearray(header + orders)
    data += struct.pack("<HH", instrument_at // 16, pattern_at // 16)
    data += bytes(instrument_at - len(data)) + instrument
    data += pattern
    data += bytes(sample_at - len(data))
    data += bytes(b ^ 0x80 for b in SAMPLE)  # S3M samples are unsigned
    return bytes(data)


def main():
    writer, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "tiny.mod"), "wb") as f:
        f.write(mod())
    with open(os.path.join(out, "tiny.s3m"), "wb") as f:
        f.write(s3m())
    with open(os.path.join(HERE, "seed-module.song")) as f:
        song = f.read()
    with tempfile.TemporaryDirectory() as work:
        for kind in ("xm", "it"):
            source = os.path.join(work, "tiny_%s.song" % kind)
            with open(source, "w") as f:
                f.write(song.replace("format FORMAT", "format " + kind))
            subprocess.run([writer, source, os.path.join(out, "tiny." + kind), os.path.join(work, kind + ".txt")],
                           check=True, stdout=subprocess.DEVNULL)


if __name__ == "__main__":
    main()
