#!/usr/bin/env bash
# Installs what is missing, builds a Release client and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_BUILD_TESTS=OFF
cmake --build "$build" --target zarn
exec "$build/bin/zarn" "$@"
