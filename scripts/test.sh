#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/deps.sh"
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_project build -DBUILD_TESTING=ON
cd "$ROOT/build"
ctest --output-on-failure --timeout 300

# The in-process tests again, built with the address and undefined behaviour
# sanitizers.
SANITIZE="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
build_project build-asan -DBUILD_TESTING=ON -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS="$SANITIZE" -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE"
UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir "$ROOT/build-asan" -L inprocess --output-on-failure

# The sound player that other systems use, on Qt Multimedia: built, and its
# tests run without a sound server.
cmake -S "$ROOT" -B "$ROOT/build-qtsound" -DBUILD_TESTING=ON -DZVONIBOR_SOUND=qt
cmake --build "$ROOT/build-qtsound" -j"$(nproc)" --target test_sound
ctest --test-dir "$ROOT/build-qtsound" -R '^test_sound$' --output-on-failure

# The whole-number conversion under libFuzzer with the address and undefined
# behaviour sanitizers, for a minute.
CC=clang CXX=clang++ cmake -S "$ROOT/tests/fuzz" -B "$ROOT/build-fuzz" -DZVONIBOR_FUZZ=ON
cmake --build "$ROOT/build-fuzz"
ctest --test-dir "$ROOT/build-fuzz" --output-on-failure
