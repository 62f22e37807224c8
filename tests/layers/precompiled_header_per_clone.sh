#!/usr/bin/env bash
# Two clones of a small checkout build a layer's precompiled header and a file that uses it through the
# layers' launcher, as CMake calls it, sharing one compiler cache of their own. The second clone must make
# its own header (Clang checks the files a header names wherever it is used) and still take the file's
# compile from the first clone's entry; after the first clone's header changes, and again once the first
# clone is gone, the second clone's file still compiles with its header.
# Usage: precompiled_header_per_clone.sh <launcher> <ccache> <compiler>
set -euo pipefail
launcher=$1 ccache=$2 compiler=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export CCACHE_DIR=$work/cache CCACHE_CONFIGPATH=$work/ccache.conf
: >"$CCACHE_CONFIGPATH"

checkout() {
    local root=$work/$1
    mkdir -p "$root/src" "$root/build/pch"
    printf '#pragma once\n#include <vector>\ninline int first(const std::vector<int>& v) { return v.front(); }\n' \
        >"$root/src/common.h"
    printf '#include "common.h"\nint use() { return first({1, 2}); }\n' >"$root/src/use.cpp"
    printf '#pragma clang system_header\n#include <string>\n#include <vector>\n' >"$root/build/pch/cmake_pch.hxx"
    printf '/* generated */\n' >"$root/build/pch/cmake_pch.hxx.cxx"
}

# compile <clone> <what: pch|use> [ccache]: prints the cache's verdict (hit, miss) or nothing without ccache.
compile() {
    local root=$work/$1 tree=$work/$1/build
    local common=(-I"$root/src" -std=c++17 -Xclang -fno-pch-timestamp)
    local header=(-Xclang -include -Xclang "$tree/pch/cmake_pch.hxx")
    local args
    if [[ $2 == pch ]]; then
        args=("${common[@]}" -Xclang -emit-pch "${header[@]}" -x c++-header -MD -MT pch/cmake_pch.hxx.pch
            -MF pch/cmake_pch.hxx.pch.d -o pch/cmake_pch.hxx.pch -c "$tree/pch/cmake_pch.hxx.cxx")
    else
        args=("${common[@]}" -Xclang -include-pch -Xclang "$tree/pch/cmake_pch.hxx.pch" "${header[@]}"
            -MD -MT use.o -MF use.o.d -o use.o -c "$root/src/use.cpp")
    fi
    if [[ ${3-} != ccache ]]; then
        (cd "$tree" && "$compiler" "${args[@]}")
        return
    fi
    rm -f "$work/stats"
    (cd "$tree" && CCACHE_STATSLOG=$work/stats "$launcher" "$root" "$tree" "$ccache" "$compiler" "${args[@]}")
    if grep -qx -e direct_cache_hit -e preprocessed_cache_hit "$work/stats"; then
        echo hit
    elif grep -qx cache_miss "$work/stats"; then
        echo miss
    else
        echo "no verdict: $(tr '\n' ' ' <"$work/stats")"
    fi
}

expect() {
    if [[ $2 != "$3" ]]; then
        echo "FAIL: $1: $2, expected $3"
        exit 1
    fi
}

checkout first
checkout second
expect "first clone's header" "$(compile first pch ccache)" miss
expect "first clone's file" "$(compile first use ccache)" miss
expect "second clone's header" "$(compile second pch ccache)" miss
if grep -q "$work/first/" "$work/second/build/pch/cmake_pch.hxx.pch"; then
    echo "FAIL: the second clone's header names the first clone's files"
    exit 1
fi
expect "second clone's file" "$(compile second use ccache)" hit
expect "second clone's header made again" "$(compile second pch ccache)" hit

# The first clone's header list grows; the second clone, unchanged, still builds with its own.
printf '#include <map>\n' >>"$work/first/build/pch/cmake_pch.hxx"
compile first pch ccache >/dev/null
compile second use
mv "$work/first" "$work/gone"
compile second use
echo "the second clone made its own header and took the file's compile from the first clone's entry"
