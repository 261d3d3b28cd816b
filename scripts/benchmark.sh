#!/usr/bin/env bash
# Benchmarks (not tests): the signing road from launch URL to uploaded signature on the local
# stand-in service, and one ECDSA signature on the soft token through the client's token layer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build_dir" --parallel --target vantorel-signer vokt_standin ecdsa_sign_benchmark
/usr/bin/python3 tests/e2e/road_benchmark.py --client "$build_dir/bin/vantorel-signer" \
  --standin standins/orchestrator/orchestrator_standin.py \
  --vokt "$build_dir/standins/vokt-module/libvokt.so"
"$build_dir/tests/e2e/ecdsa_sign_benchmark"
