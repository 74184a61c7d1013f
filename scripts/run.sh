#!/bin/sh
# Builds the notes program and runs it from its own program directory (build/dist),
# where it keeps its notes and settings. Only the programs are built, not the tests;
# the assembly of build/dist replaces the distribution's own files and keeps the rest.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target dist
exec build/dist/jotpad "$@"
