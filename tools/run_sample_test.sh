#!/usr/bin/env bash
# run-sample.sh called on a build folder that is missing or holds no Tarvosk_capp: exit code 1
# and a message that names the folder or the program, before any server is started.
# Usage: run_sample_test.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "run_sample_test: $*" >&2; exit 1; }
check() {
  local want=$1 dir=$2 rc=0 said
  said=$(bash "$src/run-sample.sh" "$dir" 2>&1) || rc=$?
  [ "$rc" = 1 ] || fail "run-sample.sh $dir ended with $rc, not 1: $said"
  [ "$said" = "$want" ] || fail "run-sample.sh $dir said: $said (expected: $want)"
  [ ! -e "$dir/sample-run" ] || fail "run-sample.sh $dir made its work folder"
}
check "run-sample: the build folder $work/none does not exist; build first (./setup.sh --no-run)" "$work/none"
mkdir "$work/empty"
check "run-sample: $work/empty/comserver/capp/Tarvosk_capp is missing; build first (./setup.sh --no-run)" "$work/empty"
echo "run_sample_test: passed"
