#!/bin/sh
# Builds the program and runs every test: once plain, once under AddressSanitizer
# and UndefinedBehaviorSanitizer, then the fuzzers for a bounded number of inputs.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
JOBS=$(nproc)
# The end-to-end tests each run a desktop of their own (Xvfb, a bus, a window manager, the
# program) and count as three processors: nine runs three desktops at a time, few enough
# that no window manager is starved into missing a deadline.
E2E_JOBS=9

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$JOBS"
(cd build && ctest --output-on-failure -j "$JOBS" -LE e2e && ctest --output-on-failure -j "$E2E_JOBS" -L e2e)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANE_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$JOBS"
(cd build-asan && ctest --output-on-failure -j "$JOBS" -LE "no-sanitize|e2e" \
   && ctest --output-on-failure -j "$E2E_JOBS" -L e2e -LE no-sanitize)

if [ -f fuzz/CMakeLists.txt ]; then
  cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build-fuzz -j "$JOBS"
  (cd build-fuzz && ctest --output-on-failure -j "$JOBS")
fi
