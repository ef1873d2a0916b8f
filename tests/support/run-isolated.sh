#!/bin/sh
# Runs one test program inside a fresh temporary home: HOME, the XDG folders
# and TMPDIR all point into one throw-away tree, removed afterwards.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/quorvela-test.XXXXXX") || exit 1
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/runtime" "$root/tmp"
chmod 700 "$root/runtime"
HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp" \
    "$@"
status=$?
rm -rf "$root"
exit $status
