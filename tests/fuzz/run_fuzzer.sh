#!/usr/bin/env bash
# run_fuzzer.sh FUZZER CORPUS WORKDIR [libFuzzer flags...]
# Runs every input of the committed CORPUS, then fuzzes; new inputs and any crashing input are kept
# in WORKDIR, never in CORPUS. Exits non-zero on a crash, a hang, a leak or a sanitizer report.
set -euo pipefail
fuzzer=$1 corpus=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work/new"
[ -d "$corpus" ] || { echo "no corpus: $corpus" >&2; exit 2; }
# The first directory receives the new inputs; the corpus is only read.
exec "$fuzzer" -artifact_prefix="$work/" -print_final_stats=1 -timeout=20 "$@" "$work/new" "$corpus"
