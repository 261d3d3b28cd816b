#!/usr/bin/env bash
# Configures and builds one sanitizer configuration of the sources with clang, building only
# the targets named.
#   scripts/sanitizer-tree.sh address|thread BUILD_DIR [-DOPTION=VALUE...] TARGET...
# "address" is AddressSanitizer with LeakSanitizer and UBSan, and carries the fuzz targets too.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitizer=$1 build_dir=$2
shift 2
options=(-DVANTOREL_SANITIZE="$sanitizer")
if [[ $sanitizer == address ]]; then
  options+=(-DVANTOREL_FUZZ=ON)
fi
while [[ $# -gt 0 && $1 == -D* ]]; do
  options+=("$1")
  shift
done
# -O1 with line tables only: reports keep file and line, and the trees build in far less time;
# test programs as single units (cmake/LeanBuild.cmake).
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_LEAN_BUILD=ON \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${options[@]}" >/dev/null
cmake --build "$build_dir" --parallel --target "$@"
