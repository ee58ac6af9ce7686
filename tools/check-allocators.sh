#!/usr/bin/env bash
# Which built programs replace malloc, against their builds' choice (tv_program_uses_mimalloc):
#   check-allocators.sh --chosen PROGRAM... --others PROGRAM... --shared LIBRARY...
# A program that chose mimalloc needs libmimalloc itself, ahead of the C library, so that the
# loader binds every malloc and free of its process to mimalloc's. Any other program needs it
# nowhere, neither itself nor through a library it loads with it; nor does a shared library,
# which another program loads into a process whose allocator that program chose.
set -uo pipefail
kind=""
fails=0
fail() {
  echo "FAIL: $*"
  fails=$((fails + 1))
}
needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }
check_chosen() {
  local list mi libc
  list=$(needed "$1")
  mi=$(grep -n '^libmimalloc\.so' <<<"$list" | head -1 | cut -d: -f1)
  libc=$(grep -n '^libc\.so' <<<"$list" | head -1 | cut -d: -f1)
  if [ -z "$mi" ]; then
    fail "$1 chose mimalloc but does not need libmimalloc"
  elif [ -n "$libc" ] && [ "$mi" -gt "$libc" ]; then
    fail "$1 needs libmimalloc after the C library, whose malloc it then binds"
  else
    echo "replaces malloc with mimalloc: $(basename "$1")"
  fi
}
check_none() {
  if needed "$1" | grep -q '^libmimalloc\.so'; then
    fail "$1 needs libmimalloc, which its build did not choose"
  elif ldd "$1" 2>/dev/null | grep -q 'libmimalloc\.so'; then
    fail "$1 loads libmimalloc through a library it needs"
  fi
}
count=0
for arg in "$@"; do
  case "$arg" in
  --chosen | --others | --shared)
    kind=$arg
    continue
    ;;
  esac
  if [ ! -f "$arg" ]; then
    fail "$arg is not built"
    continue
  fi
  count=$((count + 1))
  case "$kind" in
  --chosen) check_chosen "$arg" ;;
  --others | --shared) check_none "$arg" ;;
  *)
    echo "usage: $0 --chosen PROGRAM... --others PROGRAM... --shared LIBRARY..." >&2
    exit 2
    ;;
  esac
done
[ "$fails" = 0 ] || exit 1
echo "allocators: $count programs and libraries as their builds chose"
