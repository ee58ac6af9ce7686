#!/usr/bin/env bash
# Runs the test suite.
#   ./test.sh        installs and builds through setup.sh, then runs every CTest test and the
#                    brief benchmark runs in build/ (services such as MariaDB are started and
#                    stopped by CTest fixtures).
#   ./test.sh --all  the same, then the format check (tools/check-format.sh), the whole suite
#                    again in a build under AddressSanitizer, LeakSanitizer and UBSan, the
#                    threaded scheduler core and service, the automation library's runs,
#                    the wizard's run bridge and models, and the engine with its readers'
#                    counting threads under ThreadSanitizer, and the fuzz targets. Each of these builds is
#                    removed once its stage has passed (together they take over 20 GB); a
#                    failed stage stops the run and keeps its tree for a look.
# TV_WERROR=ON (set by CI) turns compiler warnings into errors in every build.
set -euo pipefail
cd "$(dirname "$0")"
all=0
case "${1:-}" in
"") ;;
--all) all=1 ;;
*) echo "usage: $0 [--all]" >&2; exit 2 ;;
esac

./setup.sh --no-run
BUILD_DIR=${TV_BUILD_DIR:-build}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600
[ "$all" = 1 ] || exit 0

./tools/check-format.sh
werror=${TV_WERROR:+-DTV_WERROR=$TV_WERROR}

# Every test program and benchmark, with its own servers on ports of this build folder.
# intercept_tls_get_addr=0: the leak checker's reading of the thread-local storage of
# libraries loaded at run time (ODBC drivers, Qt plugins) crashes it now and then
# ("Tracer caught signal 11"). lsan.supp names the leaks of libraries we do not build.
ASAN_DIR=${TV_ASAN_BUILD_DIR:-build-asan}
# shellcheck disable=SC2086
cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTV_SANITIZE=ON $werror >/dev/null
cmake --build "$ASAN_DIR" --parallel "$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 \
  LSAN_OPTIONS="suppressions=$PWD/testsupport/sanitizers/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$(nproc)" --timeout 600
rm -rf "$ASAN_DIR"

TSAN_DIR=${TV_TSAN_BUILD_DIR:-build-tsan}
# shellcheck disable=SC2086
cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread $werror >/dev/null
cmake --build "$TSAN_DIR" --parallel "$(nproc)" --target scheduler_core_tests comserver_com_tests \
  scheduler_service_tests scheduler_server_tests wizard_models_tests engine_tests Tarvosk_capp
# wizard_models: the import runner's worker beside the window's loop (its tests also run the
# console program on the project they saved); engine: the readers' counting threads and the
# import engine's runs.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$TSAN_DIR" --output-on-failure --timeout 1200 \
  -R '^(scheduler_core|comserver_com|scheduler_service|wizard_models|engine)_tests$'
# Qt and libdbus are not instrumented: the suppressions leave what happens inside them out.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$PWD/scheduler/service/server/tsan-qt.supp \
  ctest --test-dir "$TSAN_DIR" --output-on-failure --timeout 600 -R '^scheduler_server_tests$'
rm -rf "$TSAN_DIR"

# The libFuzzer targets of the query builder dialects (clang), each for a bounded time: a
# crash, a sanitizer report or an input that takes over a second fails (fuzz/run.sh, which
# keeps the input in its tree).
FUZZ_DIR=${TV_FUZZ_BUILD_DIR:-build-fuzz}
TV_FUZZ_BUILD_DIR=$FUZZ_DIR ./fuzz/run.sh "${TV_FUZZ_SECONDS:-20}"
rm -rf "$FUZZ_DIR"
