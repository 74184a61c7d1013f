#!/bin/sh
# Builds the notes program and runs it from its own program directory (build/dist),
# where it keeps its notes and settings.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
if cmake --build build --target help | grep -q '^dist'; then
  cmake --build build --target dist
  exec build/dist/jotpad "$@"
fi
exec build/jotpad "$@"
