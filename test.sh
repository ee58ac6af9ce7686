#!/usr/bin/env bash
# Runs the test suite: installs and builds through setup.sh, then every CTest test
# (services such as MariaDB are started and stopped by CTest fixtures), then the
# service-free test programs again under AddressSanitizer, LeakSanitizer and UBSan, and the
# threaded scheduler core and the automation library's runs in several threads under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --no-run
BUILD_DIR=${TV_BUILD_DIR:-build}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)" --timeout 600

ASAN_DIR=${TV_ASAN_BUILD_DIR:-build-asan}
ASAN_TESTS='^(platform|core|mssql|mssql_text|querybuilder_core|dialect_.*|scheduler_core)_tests$'
cmake -S . -B "$ASAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTV_SANITIZE=ON >/dev/null
targets=$(ctest --test-dir "$ASAN_DIR" -N -R "$ASAN_TESTS" | sed -n 's/^ *Test *#[0-9]*: *\([A-Za-z0-9_]*_tests\)$/\1/p')
if [ -n "$targets" ]; then
  # shellcheck disable=SC2086
  cmake --build "$ASAN_DIR" --parallel "$(nproc)" --target $targets
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$(nproc)" --timeout 600 -R "$ASAN_TESTS"
fi

TSAN_DIR=${TV_TSAN_BUILD_DIR:-build-tsan}
cmake -S . -B "$TSAN_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-fsanitize=thread \
  -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$TSAN_DIR" --parallel "$(nproc)" --target scheduler_core_tests comserver_com_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir "$TSAN_DIR" --output-on-failure --timeout 600 -R '^(scheduler_core|comserver_com)_tests$'
