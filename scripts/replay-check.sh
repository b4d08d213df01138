#!/usr/bin/env bash
# The replay check for changes that must not change behaviour: two builds of the program play the
# same runs headless (the scripted walk through every screen in scripts/replay-check.txt, and a
# 150-second autopilot game) and must end with the same log, the same stored records, the same
# screenshots and the same final state (--final-state, when both builds have it), byte for byte.
#
#   scripts/replay-check.sh BEFORE_PROGRAM AFTER_PROGRAM [OUT]
#
# BEFORE_PROGRAM and AFTER_PROGRAM are zeltaorvo binaries (build one from the commit before the
# change, e.g. in a second worktree). OUT (default out/replay) keeps both runs. Exits 1 on a
# difference, naming the files that differ.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { sed -n 2,11p "$0"; exit 2; }
before=$(realpath "$1"); after=$(realpath "$2"); out=${3:-out/replay}
scenario=$PWD/scripts/replay-check.txt

play() {  # play PROGRAM FOLDER
    local bin=$1 dir=$2 walk=() game=()
    rm -rf "$dir"; mkdir -p "$dir"
    # grep reads all of the help: with -q it would stop at the match, and the program writing the
    # rest would end on SIGPIPE, which pipefail takes for a failure.
    if "$bin" --help | grep -- --final-state >/dev/null; then
        walk=(--final-state walk-final.txt); game=(--final-state game-final.txt)
    fi
    (cd "$dir" && "$bin" --headless --quiet --seed 7 --scenario "$scenario" --data-dir walk-data \
        --log walk.log --screenshot-dir walk-shots "${walk[@]}")
    (cd "$dir" && "$bin" --headless --quiet --seed 11 --autopilot --scene endless_scene --seconds 150 \
        --data-dir game-data --log game.log --scene-screenshots 60 --screenshot-dir game-shots "${game[@]}")
    for d in walk game; do
        "$bin" --data-dir "$dir/$d-data" progress export >"$dir/$d-progress.json"
        "$bin" --data-dir "$dir/$d-data" settings export >"$dir/$d-settings.json"
    done
}
play "$before" "$out/before"
play "$after" "$out/after"

status=0
while IFS= read -r file; do
    if cmp -s "$out/before/$file" "$out/after/$file"; then echo "same     $file"; else echo "DIFFERS  $file"; status=1; fi
done < <(cd "$out/before" && find . -type f ! -path './*-data/*' | sort)
[ "$(cd "$out/before" && find . -type f ! -path './*-data/*' | wc -l)" = "$(cd "$out/after" && find . -type f ! -path './*-data/*' | wc -l)" ] || { echo "DIFFERS  the number of files"; status=1; }
exit $status
