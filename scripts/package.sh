#!/bin/sh
# Builds the Debian package of the program into build-package/, from a build of its
# own (Release, with Debian's hardening flags), and checks it with lintian.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
# Every hardening Debian knows, bindnow included.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
BUILD=${BUILD:-build-package}
JOBS=${JOBS:-$(nproc)}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
      -DCMAKE_C_FLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
      -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$BUILD" -j "$JOBS" --target jotpad setup orvane_icons orvane_compressed_docs
rm -f "$BUILD"/orvane-notes_*.deb
(cd "$BUILD" && cpack -G DEB >/dev/null)
deb=$(ls "$BUILD"/orvane-notes_*.deb)
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb"
fi
echo "$deb"
