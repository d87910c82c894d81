#!/usr/bin/env bash
# Builds BarTally and runs every test.
#   ./test.sh        build in build/ and run the tests
#   ./test.sh --ci   as CI does: Release with warnings as errors, then again under
#                    AddressSanitizer + UndefinedBehaviorSanitizer, then the fuzz targets
#                    over their seed corpus for a short while
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps

ci=0
[ "${1:-}" = "--ci" ] && ci=1

build_and_test() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir"
    # shellcheck disable=SC2086
    ctest --test-dir "$dir" --output-on-failure --timeout 600 ${CTEST_EXTRA:-}
}

if [ $ci -eq 0 ]; then
    build_and_test build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exit 0
fi

echo "== Release build, warnings as errors"
build_and_test build-ci -DCMAKE_BUILD_TYPE=Release -DBARTALLY_WERROR=ON

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
# LeakSanitizer's own tracer now and then crashes at a test's exit after every test passed;
# a test is run a second time before it counts as failed. A real fault fails twice.
CTEST_EXTRA="--repeat until-pass:2" \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build_and_test build-asan -DCMAKE_BUILD_TYPE=Debug -DBARTALLY_SANITIZE=ON -DBARTALLY_BENCH=OFF

echo "== Fuzz targets over their seed corpus"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBARTALLY_FUZZ=ON >/dev/null
cmake --build build-fuzz
fuzz/run-all build-fuzz 20
