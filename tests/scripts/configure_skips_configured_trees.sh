#!/usr/bin/env bash
# scripts/configure.sh leaves a tree configured with the options given alone, and configures one
# whose options differ, that lacks its build files, or that the machine's packages changed under.
# Runs on a copy of the script in a checkout of its own, over a tree that only looks configured.
# Usage: configure_skips_configured_trees.sh <checkout>
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/build/tree"
cp "$1/scripts/configure.sh" "$work/scripts/"
tree=$work/build/tree
touch -d '1 hour ago' "$work/build/install_deps.stamp"
printf '%s\n' 'CMAKE_GENERATOR:INTERNAL=Ninja' 'CMAKE_BUILD_TYPE:STRING=Release' \
  'CMAKE_CXX_COMPILER:FILEPATH=/usr/bin/clang++-14' 'ZARN_BUILD_TESTS:BOOL=OFF' >"$tree/CMakeCache.txt"
touch "$tree/build.ninja" "$tree/configured.stamp"
failures=0
expect() {
  local want=$1 what=$2
  shift 2
  local got=configured
  bash "$work/scripts/configure.sh" --check "$tree" "$@" || got=unconfigured
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: $got, expected $want"
    failures=$((failures + 1))
  fi
}
expect configured "the same options" -DCMAKE_BUILD_TYPE=Release -DZARN_BUILD_TESTS=OFF
expect configured "no options" 
expect configured "the compiler by its name" -DCMAKE_CXX_COMPILER=clang++-14
expect configured "an option with its type" -DZARN_BUILD_TESTS:BOOL=OFF
expect unconfigured "another value" -DCMAKE_BUILD_TYPE=Release -DZARN_BUILD_TESTS=ON
expect unconfigured "another compiler" -DCMAKE_CXX_COMPILER=g++
expect unconfigured "an option the cache lacks" -DZARN_SANITIZE=ON
touch "$work/build/install_deps.stamp"
expect unconfigured "packages changed since" -DCMAKE_BUILD_TYPE=Release
touch -d '1 hour ago' "$work/build/install_deps.stamp"
rm "$tree/build.ninja"
expect unconfigured "no build files" -DCMAKE_BUILD_TYPE=Release
touch "$tree/build.ninja"
rm "$tree/configured.stamp"
expect unconfigured "configured before the stamp was kept" -DCMAKE_BUILD_TYPE=Release
echo "$failures failed"
[ $failures -eq 0 ]
