#!/usr/bin/env bash
# The checks that need no build: C++ formatting, QML lint, include cycles and class sizes. Fails on any
# deviation, naming it.
# The build itself then treats compiler warnings as errors (ZARN_WERROR, set by run_tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

# Tracked files and new ones not yet committed, never what is ignored (build trees). A listing that
# fails or finds nothing stops the check rather than passing it.
files() {
    local listed
    listed=$(git ls-files --cached --others --exclude-standard -- "$@")
    [ -n "$listed" ] || { echo "check_gates: no files match $*" >&2; exit 1; }
    echo "$listed"
}
cpp_files=$(files '*.cpp' '*.h')
qml_files=$(files '*.qml' '*.js')

# One version, since another formats differently.
clang_format=clang-format-14
status=0

echo "-- clang-format: C++ files"
if ! xargs "$clang_format" --dry-run --Werror <<<"$cpp_files"; then
    echo "clang-format: the files above deviate; apply it with: $clang_format -i FILE" >&2
    status=1
fi

# File by file, so that one broken file does not hide the others. qmllint prints nothing and succeeds
# on a clean file; any output is a warning or an error.
echo "-- qmllint: QML and JavaScript files"
while IFS= read -r file; do
    if ! lint=$(/usr/lib/qt5/bin/qmllint "$file" 2>&1) || [ -n "$lint" ]; then
        echo "${lint:-$file: qmllint failed}" >&2
        status=1
    fi
done <<<"$qml_files"

# A cycle of includes makes its units one piece to read and to build; a few units stay allowed.
echo "-- include cycles"
if ! python3 scripts/include_cycles.py --max 3 >/dev/null; then
    python3 scripts/include_cycles.py --max 3 | head -3 >&2
    echo "include cycles: break the largest one (a signal, an injected object or a forward declaration)" >&2
    status=1
fi

# A class (its header and sources) over about 800 lines holds more than one job.
echo "-- class sizes"
if ! python3 scripts/class_sizes.py --max 800 --list 0; then
    echo "class sizes: split the class along its jobs (scripts/class_sizes.py lists the largest)" >&2
    status=1
fi

# A layer's files live in the folder that lists them or below it: a list that reaches out ("../", an
# absolute path) makes the folders read as another layer's.
echo "-- layer folders"
if ! outside=$(python3 - <<'PY'
import pathlib, re, subprocess
listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "*CMakeLists.txt"],
                        capture_output=True, text=True, check=True).stdout.split()
if not listed:
    raise SystemExit("no CMakeLists.txt found")
call = re.compile(r"zarn_layer_(?:sources|forms|qml)\(\s*\w+([^)]*)\)", re.S)
bad = []
for name in listed:
    text = re.sub(r"#.*", "", pathlib.Path(name).read_text())
    for m in call.finditer(text):
        bad += [f"{name}: {f}" for f in m.group(1).split() if f.startswith(("../", "/", "$")) or "/../" in f]
print("\n".join(bad))
raise SystemExit(1 if bad else 0)
PY
); then
    echo "${outside:-layer folders: the check failed}" >&2
    echo "layer folders: move the files above under the folder whose CMakeLists.txt lists them" >&2
    status=1
fi

[ $status -eq 0 ] && echo "-- gates passed"
exit $status
