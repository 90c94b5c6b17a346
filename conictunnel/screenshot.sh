#!/usr/bin/env bash
# docs/conictunnel.png: conictunnel's window in Xvfb, with the keys shown
# over its first frames, read back with xwd.
#   bash conictunnel/screenshot.sh [BUILD]      (default build)
# Needs xvfb, xdotool, x11-apps (xwd) and imagemagick (Debian packages).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$PWD/docs/conictunnel.png
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/shot.sh" <<'SHOT'
set -eu
"$1" --paused --size 640x400 --texture plasma --repeats 2 --twist 1 --show-keys 60 &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^conictunnel$' | head -n 1)
sleep 1
xwd -silent -id "$wid" >"$2"
kill -TERM "$pid"
wait "$pid"
SHOT
xvfb-run -a -s "-screen 0 800x600x24" bash "$work/shot.sh" "$PWD/$build/conictunnel" "$work/window.xwd"
convert "xwd:$work/window.xwd" -strip "png:$work/window.png"
mv "$work/window.png" "$out"
echo "$out"
