#!/usr/bin/env bash
# The soak in full, on the sanitizer build: 100 sign-in cycles in one process, eight hours of the
# demo session on the simulated service's fast clock, and the table of exit moments. Each test runs
# as ctest would run it (its environment, its working directory) but without ctest's time limit;
# the heap and object figures and each run's duration are printed at the end.
#   scripts/soak.sh [cycles] [hours]     (100 and 8 unless given)
# ZARN_BUILD_DIR names the build (build/asan, as scripts/run_tests.sh makes it, unless set);
# ZARN_SOAK_TIME_SCALE speeds the clock.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZARN_BUILD_DIR:-build/asan}
export ZARN_SOAK_CYCLES=${1:-100}
export ZARN_SOAK_HOURS=${2:-8}
cmake --build "$build" -j2 --target tst_soak_cycles tst_soak_session tst_exit_moments
log=$(mktemp -d)
status=0
for test in tst_soak_cycles tst_soak_session tst_exit_moments; do
  start=$(date +%s)
  if python3 - "$build" "$test" >"$log/$test.log" 2>&1 <<'PY'; then result=passed; else result=FAILED; status=1; fi
import json, os, subprocess, sys
build, name = sys.argv[1], sys.argv[2]
listing = json.loads(subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1", "-R", f"^{name}$"],
                                    check=True, capture_output=True, text=True).stdout)
test = listing["tests"][0]
environment = dict(os.environ)
directory = None
for prop in test.get("properties", []):
    if prop["name"] == "ENVIRONMENT":
        for entry in prop["value"]:
            key, _, value = entry.partition("=")
            environment[key] = value
    elif prop["name"] == "WORKING_DIRECTORY":
        directory = prop["value"]
sys.exit(subprocess.run(test["command"], env=environment, cwd=directory).returncode)
PY
  seconds=$(( $(date +%s) - start ))
  echo "$test: $result in ${seconds} s (log: $log/$test.log)"
  grep -h "SOAK|\|^PASS\|^FAIL\|^Totals" "$log/$test.log" | sed 's/^/  /' || true
done
exit $status
