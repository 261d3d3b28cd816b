#!/usr/bin/env bash
# Benchmarks (not tests). Each runs its baseline beside it, in pairs, and prints ratios (median
# and minimum of the pairs): the signing road from launch link to uploaded signature against a
# curl + pkcs11-tool script doing the same requests and signature, with the test CA alone and
# with the system bundle as trust store; start to main window mapped against an empty wx frame;
# one REST round trip through the client against a bare cpprest request; one signature through
# the token layer against a bare C_Sign. PAIRS sets the number of pairs of the road runs (10).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build_dir=${BUILD_DIR:-build}
targets=(vantorel-signer vokt_standin minimal_wx_frame rest_round_trip_benchmark ecdsa_sign_benchmark)

if [[ ! -f $build_dir/build.ninja ]]; then
  bash scripts/configure-build.sh "$build_dir"
fi
if ninja -C "$build_dir" -n "${targets[@]}" | grep -q "^ninja: no work to do"; then
  echo "The build in $build_dir is up to date."
else
  echo "Building what is out of date in $build_dir ..."
  cmake --build "$build_dir" --parallel --target "${targets[@]}"
fi

busy_note() {
  local load cores
  read -r load _ < /proc/loadavg
  cores=$(nproc)
  if awk -v load="$load" -v cores="$cores" 'BEGIN { exit !(load > cores / 2) }'; then
    echo "Note: the machine is busy (load average $load on $cores cores $1): absolute times are" \
      "inflated, the ratios less so, as each compares runs made side by side."
  fi
}

busy_note "before the runs"
/usr/bin/python3 tests/e2e/road_benchmark.py --client "$build_dir/bin/vantorel-signer" \
  --minimal-frame "$build_dir/tests/e2e/minimal_wx_frame" \
  --standin standins/orchestrator/orchestrator_standin.py \
  --vokt "$build_dir/standins/vokt-module/libvokt.so" --pairs "${PAIRS:-10}"
"$build_dir/tests/e2e/rest_round_trip_benchmark"
"$build_dir/tests/e2e/ecdsa_sign_benchmark"
busy_note "after the runs"
