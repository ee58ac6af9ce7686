#!/usr/bin/env bash
# Checks of the test helpers themselves: a passed test program removes its test folders and a
# failed one keeps them; the service scripts' port choice steps past a port in use.
#   testsupport_test.sh PROBE_PROGRAM
set -euo pipefail
probe=${1:?probe program}
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
listener=
cleanup() {
  [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

out=$(TV_BUILD_DIR=$tmp "$probe") || fail "the passing probe failed: $out"
dir=$(sed -n 's/^DIR=//p' <<<"$out")
[ -n "$dir" ] || fail "the probe printed no folder: $out"
[ ! -e "$dir" ] || fail "a passed test left its folder $dir"

if out=$(TV_BUILD_DIR=$tmp TV_PROBE_FAIL=1 "$probe" 2>&1); then fail "the failing probe passed"; fi
dir=$(sed -n 's/^DIR=//p' <<<"$out")
[ -f "$dir/file" ] || fail "a failed test did not keep its folder $dir: $out"
grep -q "test folders kept" <<<"$out" || fail "the failed probe did not name the kept folders: $out"

# shellcheck source=port.sh
source "$here/port.sh"
first=$(free_port 50000 "$tmp")
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(); time.sleep(60)' "$first" &
listener=$!
for _ in $(seq 1 100); do port_in_use "$first" && break; sleep 0.05; done
port_in_use "$first" || fail "the listener on $first did not start"
second=$(free_port 50000 "$tmp")
[ "$second" != "$first" ] || fail "free_port gave the port $first that is in use"
port_in_use "$second" && fail "free_port gave $second, which is in use"
echo "test helpers: folders and ports as expected"
