#!/bin/sh
# Run by the tests inside xvfb-run: conictunnel (the path given) in a real X
# server, paused at the start. Its window is read back with xwd; P saves a
# frame, Space flies on (read back again), Q quits. Prints what conictunnel
# printed, then its status.
set -u
tunnel=$1
"$tunnel" --paused --size 640x400 --show-keys 0 &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^conictunnel$' | head -n 1)
[ -n "$wid" ] || { echo "no conictunnel window" >&2; kill "$pid"; exit 1; }
xdotool windowfocus --sync "$wid"
# P is taken after the first frame is shown; once its PNG is there, the
# window holds that frame.
xdotool key p
tries=0
until [ -f conictunnel-0001.png ] || [ $tries -ge 100 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
xwd -silent -id "$wid" >paused.xwd
xdotool key space
sleep 0.5
xwd -silent -id "$wid" >flying.xwd
xdotool key q
wait "$pid"
echo "conictunnel status $?"
