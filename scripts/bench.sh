#!/usr/bin/env bash
# Builds and runs the benchmarks; extra arguments go to Google Benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_TARGETS=torvo_bench bash scripts/build.sh
exec xvfb-run -a ./build/torvo_bench "$@"
