#!/usr/bin/env bash
# fuzz.sh [SECONDS] [NAME...]
# Builds the fuzzers in the sanitizer build (as scripts/run_tests.sh configures it), runs each named one
# (all by default) for SECONDS (default 600) with the flags of its test, then merges the new inputs that
# reach new code into its committed corpus, tests/fuzz/corpus/NAME. A crash, hang or leak stops the run
# with its input kept in build/asan/tests/fuzz/fuzz_NAME.work/. Installs nothing: the packages come
# from scripts/install_deps.sh, run once beforehand.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
[ $# -gt 0 ] && shift
build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DZARN_SANITIZE=ON -DZARN_WERROR=ON >/dev/null
# Each test's command and environment, as ctest would run it.
tests=$build/fuzz_tests.json
ctest --test-dir "$build" -L fuzz --show-only=json-v1 >"$tests"
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  mapfile -t names < <(python3 -c 'import json,sys; [print(t["name"][5:]) for t in json.load(open(sys.argv[1]))["tests"]]' "$tests")
fi
cmake --build "$build" --target "${names[@]/#/fuzz_}"
for name in "${names[@]}"; do
  echo "== $name: $seconds s"
  # The test's command with the chosen time; its environment exported. The program comes on the
  # standard input, so the tests' list is a file.
  mapfile -t command < <(python3 - "$tests" "$name" "$seconds" <<'PY'
import json, sys
tests, name, seconds = sys.argv[1], sys.argv[2], sys.argv[3]
test = next(t for t in json.load(open(tests))["tests"] if t["name"] == "fuzz_" + name)
for p in test.get("properties", []):
    if p["name"] == "ENVIRONMENT":
        for e in p["value"]:
            print("export " + e)
print("--")
for arg in test["command"]:
    print("-max_total_time=" + seconds if arg.startswith("-max_total_time=") else arg)
PY
)
  split=0
  for i in "${!command[@]}"; do [ "${command[$i]}" = "--" ] && split=$i; done
  for line in "${command[@]:0:$split}"; do export "${line#export }"; done
  run=("${command[@]:$((split + 1))}")
  "${run[@]}"
  # run[1] is the fuzzer, run[2] the corpus, run[3] the work directory (tests/fuzz/run_fuzzer.sh).
  before=$(ls "${run[2]}" | wc -l)
  extra=()
  for arg in "${run[@]:4}"; do [[ $arg == -max_total_time=* ]] || extra+=("$arg"); done
  "${run[1]}" -merge=1 "${extra[@]}" "${run[2]}" "${run[3]}/new" >/dev/null 2>&1
  echo "== $name: corpus $before -> $(ls "${run[2]}" | wc -l) inputs"
done
