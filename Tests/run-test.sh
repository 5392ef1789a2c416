#!/bin/sh
# Runs one test executable with its own temporary home and XDG folders, a fixed
# locale and the offscreen platform, and removes them afterwards.
#   run-test.sh <test> [<function>...]        those test functions (all without any)
#   run-test.sh --except "<function>..." <test>   the test functions not named
#   run-test.sh --shard <k>/<n> <test>          every n-th of its rows (and of its
#                                               functions without data), from the k-th
set -e
except=
shard=
if [ "$1" = --except ]; then
  except=" $2 "
  shift 2
elif [ "$1" = --shard ]; then
  shard=$2
  shift 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/dustrel-test.XXXXXX")
trap 'chmod -R u+rwx "$dir" 2>/dev/null; rm -rf "$dir"' EXIT
mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/tmp"
run() {
  HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    TMPDIR="$dir/tmp" LANG=C.UTF-8 LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen \
    env -u DUSTREL_RULES_URL "$@"
}
if [ -n "$except" ]; then
  listed=$(run "$1" -functions)
  rest=
  for function in $(printf '%s\n' "$listed" | sed -n 's/^\([A-Za-z0-9_]*\)()$/\1/p'); do
    case "$except" in
    *" $function "*) ;;
    *) rest="$rest $function" ;;
    esac
  done
  if [ -z "$rest" ]; then
    echo "every test function runs in an entry of its own part"
    exit 0
  fi
  # shellcheck disable=SC2086 # one argument per function
  set -- "$1" $rest
fi
if [ -n "$shard" ]; then
  k=${shard%/*}
  n=${shard#*/}
  # One line per row, "<class> <function> <row>", or "<class> <function>" for
  # a function without data; a row's name may hold spaces.
  items=$(run "$1" -datatags | sed -n 's/^[^ ]* \([^ ]*\)$/\1/p; s/^[^ ]* \([^ ]*\) \(.*\)$/\1:\2/p')
  test=$1
  set -- "$test"
  i=0
  while IFS= read -r item; do
    [ -n "$item" ] || continue
    [ $((i % n)) -ne $((k - 1)) ] || set -- "$@" "$item"
    i=$((i + 1))
  done <<ITEMS
$items
ITEMS
  if [ $# -eq 1 ]; then
    echo "shard $shard of $test has no rows: it has fewer than $n"
    exit 1
  fi
fi
run "$@"
