#!/usr/bin/env bash
# Builds the client's Release configuration with the tests and runs every test on it: the optimiser
# reorders and drops what the sanitizer build keeps, and the release build is faster, so timing
# faults and values read before they are set show here first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
# Cache entries keyed by paths inside the checkout, so that another clone reuses them.
export CCACHE_BASEDIR="$PWD"
# The client's own tree (scripts/run_client.sh), with the tests switched on.
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZARN_BUILD_TESTS=ON
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
