#!/usr/bin/env bash
# Configures the main build tree. The demo, the tests and the benchmarks share this one
# configuration, so that each builds on what another built rather than building all again.
#   scripts/configure-build.sh BUILD_DIR
# A lean build (cmake/LeanBuild.cmake), in which a warning in our code is an error.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_LEAN_BUILD=ON -DVANTOREL_WERROR=ON
