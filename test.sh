#!/usr/bin/env bash
# Brings this machine to a working state, builds, and runs every test headless.
# TVQ_SANITIZE=1 ./test.sh builds and tests with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
source tools/common.sh
source tools/test-sound-server.sh
tvq_prepare
export QT_QPA_PLATFORM=offscreen
trap tvq_stop_sound_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
tvq_start_sound_server
status=0
ctest --test-dir "$tvq_build_dir" --output-on-failure -j "$(nproc)" || status=$?

# ctest counts the test executables; the tests inside them, and those that
# skipped with their reasons, are in its log.
log="$tvq_build_dir/Testing/Temporary/LastTest.log"
if [ -f "$log" ]; then
  awk '/^\[ RUN +\]/ { why = ""; keep = 0; next }
       / Skipped$/ { keep = 1; next }
       /^\[  SKIPPED \] .* \([0-9]+ ms\)$/ { print $0 why; keep = 0; next }
       keep && !/^\[/ { why = why "\n    " $0 }' "$log"
  count() { grep -cE "^\[ *$1 *\] .* \([0-9]+ ms\)\$" "$log" || true; }
  # A test that brought its executable down (a crash, a sanitizer's abort)
  # started and never ended: it counts as failed.
  started=$(grep -cE "^\[ RUN +\] " "$log" || true)
  passed=$(count OK) skipped=$(count SKIPPED)
  failed=$((started - passed - skipped))
  echo "tests: $passed passed, $failed failed, $skipped skipped"
fi
exit "$status"
