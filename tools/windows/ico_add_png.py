#!/usr/bin/env python3
"""ico_add_png.py IN.ico BIG.png OUT.ico: OUT is IN with BIG (a 256-pixel PNG)
added as a PNG-compressed entry, as Windows reads since Vista; ImageMagick
writes every entry uncompressed, 270 KB for the 256-pixel one alone."""
import os
import struct
import sys


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: ico_add_png.py IN.ico BIG.png OUT.ico")
    ico_path, png_path, out_path = sys.argv[1:]
    ico = open(ico_path, "rb").read()
    png = open(png_path, "rb").read()
    reserved, kind, count = struct.unpack_from("<3H", ico)
    if reserved != 0 or kind != 1 or len(ico) < 6 + 16 * count:
        sys.exit("ico_add_png.py: %s is no icon file" % ico_path)
    if png[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack_from(">2I", png, 16) != (256, 256):
        sys.exit("ico_add_png.py: %s is no 256x256 PNG" % png_path)
    entries = [list(struct.unpack_from("<4B2H2I", ico, 6 + 16 * i)) for i in range(count)]
    images = [ico[e[7]:e[7] + e[6]] for e in entries]
    # A width and height of 0 mean 256.
    entries.append([0, 0, 0, 0, 1, 32, len(png), 0])
    images.append(png)
    offset = 6 + 16 * len(entries)
    out = bytearray(struct.pack("<3H", 0, 1, len(entries)))
    for entry, image in zip(entries, images):
        entry[7] = offset
        out += struct.pack("<4B2H2I", *entry)
        offset += len(image)
    for image in images:
        out += image
    with open(out_path + ".tmp", "wb") as f:
        f.write(out)
    os.replace(out_path + ".tmp", out_path)


main()
