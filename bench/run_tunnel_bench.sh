#!/usr/bin/env bash
# conictunnel's frame at 1920 x 1080 in Xvfb, against drawTunnel alone:
#   bash bench/run_tunnel_bench.sh [BUILD]     (default build)
# Needs xvfb (Debian). SDL_RENDER_DRIVER=software, say, picks the renderer.
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target tunnel_window_bench
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/tunnel_window_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true
