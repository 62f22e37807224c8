#!/usr/bin/env bash
# ccache for a layer's compile: the file is named through its link in the layer's include root, so
# ccache must not resolve it (no base directory). The checkout's absolute paths become relative to
# the build tree instead, and the working directory stays out of the key, so that another clone of
# the checkout reuses the entry.
#
# Not so the layer's precompiled header: Clang records its files by absolute path and checks them
# wherever the header is used, so one from another clone would break as soon as that clone's files
# change or go. Its key keeps this tree's paths; beside it, <header>.sum digests what it was made of
# (compiler, arguments and every file read, with this clone's paths made relative), and ccache keys
# the compiles that use the header by that digest instead of the header's bytes, which hold the
# paths: those compiles are still reused across clones.
# Usage: layer_compile.sh <checkout> <build tree> <ccache> <compiler> <arguments...>
checkout=$1 tree=$2
shift 2
# Neither the user's language nor, with a precompiled header, its macros and time macros count
# (cmake/ccache_compile.sh).
sloppiness=locale
case " $* " in
*cmake_pch*) sloppiness+=,pch_defines,time_macros ;;
esac
export CCACHE_SLOPPINESS=$sloppiness CCACHE_BASEDIR= CCACHE_PCH_EXTSUM=1
if [[ $PWD != "$tree" ]]; then
    exec "$@"
fi
up=$(realpath --relative-to="$tree" "$checkout")/
relative() {
    local text=${1//"$tree/"/}
    printf '%s\n' "${text//"$checkout/"/"$up"}"
}
args=()
for arg in "$@"; do
    args+=("$(relative "$arg")")
done
if [[ " $* " != *" -emit-pch "* ]]; then
    exec env CCACHE_NOHASHDIR=1 "${args[@]}"
fi

pch= depfile=
for ((i = 1; i < $#; i++)); do
    next=$((i + 1))
    case ${!i} in
    -o) pch=${!next} ;;
    -MF) depfile=${!next} ;;
    esac
done
# Without a digest ccache hashes the header itself, which is always sound.
[[ -n $pch ]] && rm -f "$pch.sum"
"$@" || exit
if [[ -z $pch || -z $depfile || ! -r $depfile ]]; then
    exit 0
fi
deps=$(<"$depfile")
deps=${deps//$'\\\n'/ }
deps=${deps#*: }
# Make's escapes: "\ " is a space inside a name; with rarer ones go without the digest.
if [[ $deps == *'$$'* || $deps == *'\#'* ]]; then
    exit 0
fi
deps=${deps//'\ '/$'\x01'}
read -r -a files <<<"$deps"
files=("${files[@]//$'\x01'/ }")
compiler=$(type -P "$2") || exit 0
sums=$(sha256sum -- "${files[@]}") || exit 0
{
    printf '%s\n' "${args[@]:1}"
    stat -L -c '%s %Y' "$compiler" && realpath "$compiler"
    printf '%s\n' "CPATH=$CPATH" "CPLUS_INCLUDE_PATH=$CPLUS_INCLUDE_PATH" "C_INCLUDE_PATH=$C_INCLUDE_PATH"
    relative "$sums"
} >"$pch.sum.inputs" || exit 0
sha256sum <"$pch.sum.inputs" | cut -d' ' -f1 >"$pch.sum.tmp" && mv -f "$pch.sum.tmp" "$pch.sum"
