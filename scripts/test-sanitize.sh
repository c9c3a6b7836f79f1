#!/usr/bin/env bash
# Builds with AddressSanitizer (leak checks included) and
# UndefinedBehaviorSanitizer into build-san/, a build of its own beside
# build/, and runs every test there. The first finding stops the test that
# made it, which then fails. Arguments go to ctest (-R name ...).
# JOBS (else CTEST_PARALLEL_LEVEL, else the number of processors) sets how
# many compile jobs and tests run at once; a busy machine wants fewer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-${CTEST_PARALLEL_LEVEL:-$(nproc)}}"
./scripts/install-deps.sh
sanitize="-fsanitize=address,undefined"
# Every test's time limit four times the usual: the sanitizers slow the
# program several times over.
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBREVIX_WERROR=ON -DBREVIX_SPLIT_DEBUG=OFF \
  -DBREVIX_TEST_TIME_SCALE=4 \
  -DCMAKE_CXX_FLAGS="$sanitize -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitize" -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" >/dev/null
cmake --build build-san -- -j"$jobs"
# Full stacks on allocation, so that a leak names the code that made it.
# No strict string checks: X's keyboard library (the real-screen test's window)
# hands strndup names that end at their length, not at a zero.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0:detect_stack_use_after_return=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1"
cd build-san
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "$@"
