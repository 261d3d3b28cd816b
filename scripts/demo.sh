#!/usr/bin/env bash
# Installs what is missing, builds the client and runs the signing road on this machine:
# a local stand-in of the service, a soft token with a demo PIN and the client with a launch URL.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${BUILD_DIR:-build}
bash scripts/configure-build.sh "$build_dir"
cmake --build "$build_dir" --parallel --target vantorel-signer vokt_standin
exec /usr/bin/python3 scripts/demo.py "$build_dir"
