#!/bin/sh
# Runs one test executable with its own temporary home and XDG folders, a fixed
# locale and the offscreen platform, and removes them afterwards.
set -e
dir=$(mktemp -d "${TMPDIR:-/tmp}/dustrel-test.XXXXXX")
trap 'chmod -R u+rwx "$dir" 2>/dev/null; rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/tmp"
HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
  TMPDIR="$dir/tmp" LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
  env -u DUSTREL_RULES_URL "$@"
