#!/bin/sh
# Draws the README's level pictures from the levels' proofs (demos of one
# attempt, assets/demos/levelN.dem) with the game's own drawing code
# (snow_replay_render): docs/levels/levelN.gif, the run as an animation of
# about 120 frames, and docs/levels/levelN-map.png, the whole level with the
# run's path.
#
#   render-gifs.sh [--levels DIR] <snow_replay_render> <runnable folder> <out dir> <demo>...
#
# --levels DIR: the demos of the pack in the folder DIR (of the runnable
# folder), drawn with it in play.
# The build runs it as: cmake --build <build> --target level_gifs
set -eu

levels=""
if [ "${1:-}" = "--levels" ] && [ $# -ge 2 ]; then
    levels=$2
    shift 2
fi
if [ $# -lt 4 ]; then
    echo "usage: render-gifs.sh [--levels DIR] <snow_replay_render> <runnable folder> <out dir> <demo>..." >&2
    exit 2
fi
render=$(realpath "$1")
game_dir=$2
out_dir=$(mkdir -p "$3" && realpath "$3")
shift 3

frames_wanted=120 # about 11 KB a frame keeps a GIF near 1.3 MB
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The renderer, with the pack in play when one is given.
draw() {
    if [ -n "$levels" ]; then
        "$render" --levels "$levels" "$@"
    else
        "$render" "$@"
    fi
}

for demo in "$@"; do
    demo=$(realpath "$demo")
    name=$(basename "$demo" .dem)
    # How long the run lasts: a first pass that draws only the first frame
    # says it.
    rm -f "$work"/*.bmp
    ticks=$(cd "$game_dir" && draw "$demo" "$work" 1000000 | sed -n 's/.* in \([0-9]*\) ticks.*/\1/p')
    every=$(( (ticks + frames_wanted - 1) / frames_wanted ))
    [ "$every" -lt 3 ] && every=3

    rm -f "$work"/*.bmp
    (cd "$game_dir" && draw "$demo" "$work" "$every" >/dev/null)
    # One frame every 10 ms x 10: real time when a frame is 6 ticks, faster
    # for longer levels; the last frame stays two seconds.
    last=$(ls "$work"/frame_*.bmp | tail -n 1)
    /usr/bin/convert -delay 10 -loop 0 "$work"/frame_*.bmp -delay 200 "$last" \
        +dither -colors 64 -layers Optimize "$out_dir/$name.gif"

    (cd "$game_dir" && draw --map "$demo" "$work/map.bmp" >/dev/null)
    /usr/bin/convert "$work/map.bmp" +dither -colors 64 "$out_dir/$name-map.png"
    echo "$name: one frame every $every ticks, $(du -k "$out_dir/$name.gif" | cut -f1) KB"
done
