#!/usr/bin/env bash
# Installs what is missing, builds a Release client and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
build=build/release
bash scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=Release -DZARN_BUILD_TESTS=OFF
cmake --build "$build" --target zarn
exec "$build/bin/zarn" "$@"
