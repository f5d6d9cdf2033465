#!/usr/bin/env bash
# Configures a build folder: configure.sh DIR CMAKE_ARGS...
# Uses ccache when it is installed, keyed on paths relative to the checkout
# so that a fresh clone in another folder reuses what an earlier one built.
set -euo pipefail
dir=$1
shift
root=$(cd "$(dirname "$0")/.." && pwd -P)
launcher=()
if command -v ccache >/dev/null; then
    ccache=("env" "CCACHE_BASEDIR=$root" "CCACHE_NOHASHDIR=true" "ccache")
    joined=$(IFS=';'; echo "${ccache[*]}")
    launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=$joined" "-DCMAKE_C_COMPILER_LAUNCHER=$joined")
fi
cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
