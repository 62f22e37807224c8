#!/usr/bin/env bash
# Configures a build tree unless it is already configured with these options. Ninja configures
# again by itself when a CMake list changes, so a tree whose cache holds every -D value given needs
# no configuration, which takes seconds. A change of the machine's packages (scripts/install_deps.sh's
# stamp newer than this script's own stamp of the last configuration) configures again, since what
# CMake found may have changed.
# Usage: configure.sh [--check] <build tree> [-DNAME=VALUE...]   (Ninja and the checkout's sources always)
# --check: only says by its exit status whether the tree is configured so.
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
if [ "$1" = --check ]; then
  check=true
  shift
fi
build=$1
shift
cache="$build/CMakeCache.txt"
stamp="$build/configured.stamp"
configured() {
  [ -f "$build/build.ninja" ] && [ -f "$cache" ] && [ -f "$stamp" ] || return 1
  grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache" || return 1
  [ ! build/install_deps.stamp -nt "$stamp" ] || return 1
  local option name value stored
  for option in "$@"; do
    [[ $option == -D*=* ]] || return 1
    name=${option#-D}
    value=${name#*=}
    name=${name%%=*}
    name=${name%%:*}
    stored=$(sed -n "s/^$name:[A-Z]*=//p" "$cache")
    # The cache holds the compiler's whole path where a name was given.
    if [[ $name == CMAKE_*_COMPILER && $value != */* ]]; then
      stored=${stored##*/}
    fi
    [ "$stored" = "$value" ] || return 1
  done
}
if $check; then
  configured "$@"
else
  # CMake leaves an unchanged cache as it was, so the time of the configuration is kept apart.
  configured "$@" || { cmake -S . -B "$build" -G Ninja "$@" && touch "$stamp"; }
fi
