#!/bin/sh
# Builds the benchmarks (Release) and runs them all, each against a baseline measured
# in the same run, then prints one table. The peers of the desktop benchmark (other
# sticky-notes programs) and strace, which counts the quit's writes and the start's
# system calls, are installed here, not with the program's own packages.
set -e
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
PEERS="xpad wmstickynotes strace"
missing=""
for p in $PEERS; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)"

out=$(mktemp)
trap 'rm -f "$out"' EXIT
B=build-bench/bench
QT_QPA_PLATFORM=offscreen "$B/app/bench_app" 2>/dev/null | tee -a "$out" | grep -v '^ROW' || true
QT_QPA_PLATFORM=offscreen "$B/tools/bench_findreplace" 2>/dev/null | tee -a "$out" | grep -v '^ROW' || true
python3 bench/desktop/bench_desktop.py build-bench/jotpad "$B/desktop/bench_bare_windows" \
  | tee -a "$out" | grep -v '^ROW' || true
python3 bench/desktop/bench_idle.py build-bench/jotpad "$B/desktop/bench_bare_windows" \
  | tee -a "$out" | grep -v '^ROW' || true
python3 bench/desktop/bench_quit_start.py build-bench/jotpad "$B/desktop/bench_bare_windows" \
  | tee -a "$out" | grep -v '^ROW' || true
python3 bench/desktop/bench_typing.py build-bench/jotpad "$B/desktop/bench_bare_windows" \
  | tee -a "$out" | grep -v '^ROW' || true

echo
echo "Machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
     "$(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo); $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
awk -F'|' '
  BEGIN { printf "| %-52s | %12s | %12s | %-5s | %6s | %-12s | %-6s |\n", "What", "Program", "Baseline", "Unit", "Ratio", "Target", "Result"
          printf "|%s|%s|%s|%s|%s|%s|%s|\n", "------------------------------------------------------", "--------------", "--------------", "-------", "--------", "--------------", "--------" }
  $1 == "ROW" { printf "| %-52s | %12s | %12s | %-5s | %6s | %-12s | %-6s |\n", $2, $3, $4, $5, $6, $7, $8 }
' "$out"
