#!/usr/bin/env bash
# A plugin carries no copy of the layers it shares with the program: it defines none of the
# meta-objects those shared layers define (read in its whole symbol table, so that a copy hidden
# inside it counts too), and it takes the meta-objects named with --takes from the program (undefined
# in its dynamic symbol table, which a stripped plugin keeps as well).
# Usage: plugin_copies.sh --layer <shared layer>... --plugin <plugin>... [--takes <plugin> <symbol>]...
set -euo pipefail
layers=()
plugins=()
takes=()
while [ $# -gt 0 ]; do
  case $1 in
    --layer) layers+=("$2"); shift 2 ;;
    --plugin) plugins+=("$2"); shift 2 ;;
    --takes) takes+=("$2" "$3"); shift 3 ;;
    *) echo "unknown argument $1"; exit 2 ;;
  esac
done

# "<address> <type> <demangled name>" to "<name>" without a symbol version.
names() {
  sed -n 's/^[0-9a-f ]* [A-Za-z] \(.*\)$/\1/p' | sed 's/@.*$//' | sort -u
}

metaobjects=$(for layer in "${layers[@]}"; do nm -DC --defined-only "$layer"; done | names | grep '::staticMetaObject$' || true)
if [ -z "$metaobjects" ]; then
  echo "the shared layers define no meta-object: ${layers[*]}"
  exit 1
fi

status=0
for plugin in "${plugins[@]}"; do
  if [ ! -f "$plugin" ]; then
    echo "not built: $plugin"
    status=1
    continue
  fi
  defined=$({ nm -C --defined-only "$plugin" 2>/dev/null || true; nm -DC --defined-only "$plugin"; } | names)
  copies=$(comm -12 <(echo "$metaobjects") <(echo "$defined"))
  if [ -n "$copies" ]; then
    echo "$plugin carries its own copy of the program's meta-objects:"
    echo "$copies"
    status=1
  fi
done
for ((i = 0; i < ${#takes[@]}; i += 2)); do
  plugin=${takes[i]}
  symbol=${takes[i + 1]}
  if [ -f "$plugin" ] && ! nm -DC --undefined-only "$plugin" | names | grep -qxF "$symbol"; then
    echo "$plugin does not take $symbol from the program"
    status=1
  fi
done
if [ $status -eq 0 ]; then
  echo "${#plugins[@]} plugins share the program's $(echo "$metaobjects" | wc -l) meta-objects of ${layers[*]##*/}"
fi
exit $status
