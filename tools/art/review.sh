#!/bin/sh
# Unpacks a built data.dat for review: every picture as a PNG shown twice as
# large (as the game shows it), the font as a sheet, sample figures in
# samples.txt. Usage: tools/art/review.sh <build folder> [output folder]
set -e
build=${1:?usage: review.sh <build folder> [output folder]}
out=${2:-$build/art-review}
cmake --build "$build" --target snow_art_export art_data >/dev/null
rm -rf "$out"
mkdir -p "$out"
"$build/snow_art_export" "$build/game/data.dat" "$out"
for bmp in "$out"/*.bmp; do
    /usr/bin/convert "$bmp" -scale 200% "${bmp%.bmp}.png"
    rm "$bmp"
done
echo "review pictures in $out"
