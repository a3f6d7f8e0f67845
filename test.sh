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
ctest --test-dir "$tvq_build_dir" --output-on-failure -j "$(nproc)"
