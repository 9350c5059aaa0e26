#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test under Xvfb; then builds the
# same suite with AddressSanitizer and UndefinedBehaviorSanitizer in
# ./build-sanitize and runs it again there. Fails when a test fails.
# SANITIZE=0 skips the second pass; extra arguments go to both ctest runs.
# Window tests share one X display and a busy machine, so a failed test is run
# again (up to three times) before the run counts it as failed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:3 "$@")

if [ "${SANITIZE:-1}" != 0 ]; then
  BUILD_DIR=build-sanitize BUILD_TARGETS="torvo_tests quillmoor-torvo" \
    CMAKE_ARGS="-DTORVO_SANITIZE=ON -DTORVO_BUILD_BENCH=OFF" bash scripts/build.sh
  # Memory faults and leaks always halt; undefined behaviour halts in our own
  # code (compiled without recovery) and is only reported inside the framework.
  cd build-sanitize
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$PWD/../tests/lsan-suppressions.txt" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:3 "$@"
fi
