#!/usr/bin/env bash
# Builds the client's Release configuration with the tests and runs them on it: the optimiser
# reorders and drops what the sanitizer build keeps, and the release build is faster, so timing
# faults and values read before they are set show here first.
# Usage: run_release_tests.sh [--windows]   (--windows: only the scene, web and window tests, as CI)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
# The client's own tree (scripts/run_client.sh), with the tests switched on.
build=build/release
bash scripts/configure.sh "$build" -DCMAKE_BUILD_TYPE=Release -DZARN_BUILD_TESTS=ON
if [[ ${1:-} == --windows ]]; then
    # Each test is built by the target of its own name (an "_ejabberd" run shares its program).
    select='scene|web|window'
    mapfile -t targets < <(ctest --test-dir "$build" -N -R "$select" -LE layers | sed -n 's/^ *Test *#[0-9]*: \([^ ]*\)$/\1/p' |
        sed 's/_ejabberd$//' | sort -u)
    # The program's target brings what the tests load beside it (plugins, theme, configurations).
    cmake --build "$build" --target zarn "${targets[@]}"
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R "$select" -LE layers
else
    start=$SECONDS
    cmake --build "$build"
    echo "-- build: $((SECONDS - start)) s"
    start=$SECONDS
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    echo "-- tests: $((SECONDS - start)) s"
fi
