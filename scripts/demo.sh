#!/usr/bin/env bash
# Installs what is missing, builds the client and runs the signing road on this machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel
echo "Built. The signing road on a local service and a soft token is not runnable yet."
