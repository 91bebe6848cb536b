#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/deps.sh"
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_project build -DBUILD_TESTING=ON
cd "$ROOT/build"
ctest --output-on-failure --timeout 300

# The whole-number conversion under libFuzzer with the address and undefined
# behaviour sanitizers, for a minute.
CC=clang CXX=clang++ cmake -S "$ROOT/tests/fuzz" -B "$ROOT/build-fuzz" -DZVONIBOR_FUZZ=ON
cmake --build "$ROOT/build-fuzz"
ctest --test-dir "$ROOT/build-fuzz" --output-on-failure
