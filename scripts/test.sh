#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/deps.sh"
install_missing "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_project build -DBUILD_TESTING=ON
cd "$ROOT/build"
ctest --output-on-failure --timeout 300
