#!/usr/bin/env bash
# Under the tests' environment GStreamer lists the plugins of the tests' own set (cmake/zarn_test.cmake)
# and no other plugin of the machine.
# Usage: gst_plugins_are_private.sh <plugin directory>
set -euo pipefail
dir=$1
# The elements built into GStreamer's core library have no file ("(null)").
files=$(gst-inspect-1.0 --print-all 2>/dev/null | sed -n 's/.*Filename  *//p' | grep -vx '(null)' | sort -u)
if [ -z "$files" ]; then
  echo "GStreamer lists no plugin"
  exit 1
fi
outside=$(grep -v "^$dir/" <<<"$files" || true)
if [ -n "$outside" ]; then
  echo "plugins from outside $dir:"
  echo "$outside"
  exit 1
fi
echo "$(wc -l <<<"$files") plugins, all in $dir"
