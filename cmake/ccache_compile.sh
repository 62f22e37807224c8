#!/usr/bin/env bash
# ccache for a compile outside the layers: the entry is keyed by paths relative to the checkout and not
# by the working directory, so that another clone reuses it (a reused entry's debug information names
# the other clone's build tree), nor by the user's language (LANG, LC_*), which changes only the
# language of the compiler's messages. A compile with a precompiled header (CMake's cmake_pch) needs
# ccache to overlook the macros and time macros it cannot see inside the header; the files that use
# __DATE__ take no precompiled header, so their date still counts.
# Usage: ccache_compile.sh <checkout> <ccache> <compiler> <arguments...>
checkout=$1
shift
sloppiness=locale
case " $* " in
*cmake_pch*) sloppiness+=,pch_defines,time_macros ;;
esac
exec env CCACHE_BASEDIR="$checkout" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=$sloppiness "$@"
