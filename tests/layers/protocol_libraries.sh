#!/usr/bin/env bash
# A layer links no protocol library: its library needs none of the refused shared libraries (the
# dynamic section of a shared build) and calls none of their functions (its undefined symbols, which a
# static archive lists per object as well), so not even a link through a layer above lets one in.
# Usage: protocol_libraries.sh <layer library> --refuse <what> <needed pattern> <symbol pattern>...
# Patterns are extended regular expressions; symbols are read demangled.
set -euo pipefail
library=$1
shift
refused=()
while [ $# -gt 0 ]; do
  case $1 in
    --refuse) refused+=("$2" "$3" "$4"); shift 4 ;;
    *) echo "unknown argument $1"; exit 2 ;;
  esac
done
if [ ! -f "$library" ]; then
  echo "not built: $library"
  exit 1
fi

case $library in
  *.so*)
    needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    undefined=$(nm -DC --undefined-only "$library" | sed -n 's/^ *U \(.*\)$/\1/p' | sed 's/@.*$//' | sort -u)
    ;;
  *)
    needed=
    undefined=$(nm -C --undefined-only "$library" 2>/dev/null | sed -n 's/^ *U \(.*\)$/\1/p' | sort -u)
    ;;
esac

status=0
for ((i = 0; i < ${#refused[@]}; i += 3)); do
  what=${refused[i]}
  links=$(echo "$needed" | grep -E "${refused[i + 1]}" || true)
  calls=$(echo "$undefined" | grep -E "${refused[i + 2]}" | head -5 || true)
  if [ -n "$links" ] || [ -n "$calls" ]; then
    echo "${library##*/} links $what:" $links
    [ -z "$calls" ] || echo "$calls"
    status=1
  fi
done
if [ $status -eq 0 ]; then
  echo "${library##*/} links none of: $(for ((i = 0; i < ${#refused[@]}; i += 3)); do printf '%s ' "${refused[i]}"; done)"
fi
exit $status
