#!/bin/sh
# Writes the datafile fuzzer's seeds: small datafiles made by the library's
# `dat` from tiny pictures and sounds, stored plain, compressed object by
# object, and compressed whole, with and without properties; one follows
# the game's catalogue (with the game's own font picture from the art build).
#   make-datafile-seeds.sh <art-build-dir> <seeds-dir>
set -eu
art=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
convert -size 2x2 xc:'#3080c0' "BMP3:$work/a.bmp"
convert -size 3x1 xc:'#ff00ff' "BMP3:$work/b.bmp"
# 16 samples of 8-bit mono at 11025 Hz.
python3 -c "
import struct, sys
data = bytes(range(120, 136))
sys.stdout.buffer.write(b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ' +
    struct.pack('<IHHIIHH', 16, 1, 1, 11025, 11025, 1, 8) + b'data' + struct.pack('<I', len(data)) + data)
" >"$work/s.wav"

dat -a -t BMP -bpp 16 -n0 -s2 "$out/plain.dat" "$work/a.bmp" "$work/b.bmp" >/dev/null
dat -a -t SAMP -n0 -s2 "$out/plain.dat" "$work/s.wav" >/dev/null
cp "$out/plain.dat" "$out/named.dat"
dat -a -t BMP -bpp 16 -n0 "$out/named.dat" "$work/b.bmp" >/dev/null
cp "$out/plain.dat" "$out/objects_packed.dat"
dat -c1 "$out/objects_packed.dat" >/dev/null
cp "$out/plain.dat" "$out/all_packed.dat"
dat -c2 "$out/all_packed.dat" >/dev/null

# The catalogue's order, read from the datafile's list (src/asset_list.h):
# a tiny picture for each picture (another one after the sounds), a short
# sound for each sound, and the game's own font picture for the font.
list=$(cd "$(dirname "$0")/../../src" && pwd)/asset_list.h
catalogue=$out/catalogue.dat
picture=a.bmp
index=0
for object in $(sed -n 's/^ASSET([A-Z0-9_]*, \([A-Z]*\), "\([a-z0-9_]*\)".*/\1:\2/p' "$list"); do
    case ${object%%:*} in
    BITMAP) dat -a -t BMP -bpp 16 -n0 -s2 "$catalogue" "$work/$picture" >/dev/null ;;
    SAMPLE)
        dat -a -t SAMP -n0 -s2 "$catalogue" "$work/s.wav" >/dev/null
        picture=b.bmp
        ;;
    FONT) dat -a -t FONT -n0 -s2 "$catalogue" "$art/$(printf %02d "$index")_${object#*:}.bmp" >/dev/null ;;
    esac
    index=$((index + 1))
done
dat -c1 "$catalogue" >/dev/null
