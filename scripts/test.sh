#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
build_dir=${BUILD_DIR:-build}
# Every tree it builds treats a warning in our code as an error.
bash scripts/configure-build.sh "$build_dir"
cmake --build "$build_dir" --parallel
(cd "$build_dir" && ctest --output-on-failure --parallel "$(nproc)" --no-tests=error)

# Sanitizer configurations of the same sources, each building only what its tests need: the
# fuzz targets (a few seconds each), the window's closing tests, the token CSRs that fail
# half-way, the CMS verifications that fail inside OpenSSL and the end-to-end road under
# AddressSanitizer; the facade and window tests under
# ThreadSanitizer.
bash scripts/sanitizer-tree.sh address "$build_dir-asan" -DVANTOREL_WERROR=ON \
  fuzzers app_window_tests cryptoutils_fault_tests vantorel-signer vokt_standin
ctest --test-dir "$build_dir-asan" --output-on-failure --parallel "$(nproc)" --no-tests=error \
  -R '^(fuzz_.*|MainWindowTest\.Closing.*|TokenCsr(Pair)?FaultTest\..*|CmsVerifyFaultTest\..*|e2e_sign)$'
bash scripts/sanitizer-tree.sh thread "$build_dir-tsan" -DVANTOREL_WERROR=ON \
  facade_tests app_unit_tests app_window_tests
ctest --test-dir "$build_dir-tsan" --output-on-failure --parallel "$(nproc)" --no-tests=error \
  -L '^(facade_tests|app_unit_tests|app_window_tests)$'
