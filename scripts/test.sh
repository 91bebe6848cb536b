#!/usr/bin/env bash
# Installs what is missing, builds and runs every test, in each build of
# CMakePresets.json; warnings are errors there.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/deps.sh"
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
# The program and all its tests.
test_preset test
# The in-process tests again, built with the address and undefined behaviour
# sanitizers.
test_preset asan
# The sound player that other systems use, on Qt Multimedia: built, and its
# tests run without a sound server.
test_preset qtsound
# The whole-number conversion under libFuzzer with the address and undefined
# behaviour sanitizers, for a minute.
test_preset fuzz
