#!/usr/bin/env bash
# Builds the fuzz targets (clang, AddressSanitizer, UBSan) in their own tree and runs each
# for a bounded time on a corpus seeded from its dialect's test statements. Fails on a crash,
# a sanitizer report, or an input that takes more than a second.
#   fuzz/run.sh [seconds per target, default 20]
# Compiler warnings stay warnings here (TV_WERROR is for the gcc builds): clang warns of other things.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-${TV_FUZZ_SECONDS:-20}}
DIR=${TV_FUZZ_BUILD_DIR:-build-fuzz}
cmake -S . -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTV_FUZZ=ON >/dev/null
cmake --build "$DIR" --parallel "$(nproc)" --target fuzz_targets
status=0
for target in "$DIR"/fuzz_*; do
  [ -x "$target" ] || continue
  dialect=${target##*/fuzz_}
  work="$DIR/fuzz-run/$dialect"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/seeds"
  python3 fuzz/seeds.py "querybuilder/dialects/$dialect" "$work/seeds"
  echo "fuzzing $dialect for $SECONDS_PER_TARGET s"
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$OLDPWD/$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=1 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 corpus seeds >fuzz.log 2>&1); then
    echo "fuzz_$dialect found a problem; the input is in $work (crash-*, timeout-*, leak-*):"
    tail -40 "$work/fuzz.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|cov:" "$work/fuzz.log" | tail -2
  fi
done
exit $status
