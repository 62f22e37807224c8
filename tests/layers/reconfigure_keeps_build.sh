#!/usr/bin/env bash
# Configuring again keeps what the build made in the layers' include roots, so nothing is built
# again, and still removes what no list names there any more.
# Usage: reconfigure_keeps_build.sh <build dir> <form target> <its header>
set -euo pipefail
build=$1
form=$2
header=$3
cmake --build "$build" --target "$form" >/dev/null
stale="$build/layers/zarn_vorn/vorn/layer_probe_stale.h"
: >"$stale"
reference=$(mktemp)
trap 'rm -f "$reference"' EXIT
touch -r "$header" "$reference"
cmake "$build" >/dev/null
if [ -e "$stale" ]; then
  echo "a file that no list names is still reachable: $stale"
  exit 1
fi
if [ ! -e "$header" ] || [ "$header" -nt "$reference" ] || [ "$reference" -nt "$header" ]; then
  echo "configuring made the form's header again: $header"
  exit 1
fi
if ! cmake --build "$build" --target "$form" -- -n | grep -q "no work to do"; then
  echo "configuring again left work to do for $form"
  exit 1
fi
