#!/usr/bin/env bash
# Installs what is missing, builds and starts the alarm clock from its run
# folder, where its sounds and help file are.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
. "$ROOT/scripts/deps.sh"
install_missing "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
build_preset default
cd "$ROOT/build/run"
exec ./zvonibor
