#!/usr/bin/env bash
# ccache for a layer's compile: the file is named through its link in the layer's include root, so
# ccache must not resolve it (no base directory). The checkout's absolute paths become relative to
# the build tree instead, and the working directory stays out of the key, so that another clone of
# the checkout reuses the entry.
# Usage: layer_compile.sh <checkout> <build tree> <ccache> <compiler> <arguments...>
checkout=$1 tree=$2
shift 2
# Neither the user's language nor, with a precompiled header, its macros and time macros count
# (cmake/ccache_compile.sh).
sloppiness=locale
case " $* " in
*cmake_pch*) sloppiness+=,pch_defines,time_macros ;;
esac
export CCACHE_SLOPPINESS=$sloppiness
if [[ $PWD != "$tree" ]]; then
    exec env CCACHE_BASEDIR= "$@"
fi
up=$(realpath --relative-to="$tree" "$checkout")/
args=()
for arg in "$@"; do
    arg=${arg//"$tree/"/}
    args+=("${arg//"$checkout/"/"$up"}")
done
exec env CCACHE_BASEDIR= CCACHE_NOHASHDIR=1 "${args[@]}"
