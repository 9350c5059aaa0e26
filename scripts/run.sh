#!/usr/bin/env bash
# Sets up the machine, builds, and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_TARGETS=quillmoor-torvo bash scripts/build.sh
exec ./build/quillmoor-torvo "$@"
