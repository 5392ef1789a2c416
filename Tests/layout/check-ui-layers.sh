#!/bin/sh
# Fails when a view folder includes a folder it may not use: kit uses no screen,
# the dashboard may use the treemap, the window may use the dashboard, the
# detail sheet and the other sheets, and the entry (cli) may use everything.
set -e
ui="$1/Sources/Dustrel/ui"
allowed() {
  case "$1:$2" in
    "$2:$2" | *:kit | cli:*) return 0 ;;
    dashboard:treemap | window:dashboard | window:detail | window:sheets) return 0 ;;
  esac
  return 1
}
status=0
for dir in "$ui"/*/; do
  from=$(basename "$dir")
  for file in "$dir"*; do
    for to in $(sed -n 's|^#include "ui/\([a-z]*\)/.*|\1|p' "$file" | sort -u); do
      if ! allowed "$from" "$to"; then
        echo "ui/$from/$(basename "$file") includes ui/$to"
        status=1
      fi
    done
  done
done
exit $status
