#!/usr/bin/env bash
# Installs what is missing, checks formatting and QML, builds with Clang, AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings as errors), runs every test, the fuzzers among them (label
# "fuzz": each fuzzer's corpus and up to a minute of fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
bash scripts/install_deps.sh
bash scripts/check_gates.sh
build=build/asan
bash scripts/configure.sh "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON -DZARN_WERROR=ON
cmake --build "$build"
echo "-- packages, gates and build: $((SECONDS - start)) s"
start=$SECONDS
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
echo "-- tests: $((SECONDS - start)) s"
