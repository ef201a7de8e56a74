#!/usr/bin/env bash
# Fuzzes the line front end's decoding (raw-text checks, JSON reader,
# argument decoding) with libFuzzer under ASan+UBSan, on demand.
# Usage: scripts/fuzz-line.sh [seconds]   (default 60)
# New inputs that widen coverage are added to tests/fuzz/corpus; crashes are
# written to build-fuzz/crashes/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="$root/build-fuzz"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DMEROVA_FUZZ=ON -DMEROVA_BUILD_TESTS=OFF -DMEROVA_BUILD_BENCH=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$build" -j2 --target line_fuzz
mkdir -p "$build/crashes"
# ASan's stack-overflow check and a small stack make a recursion fault show.
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" \
  "$build/tests/fuzz/line_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -artifact_prefix="$build/crashes/" "$root/tests/fuzz/corpus"
