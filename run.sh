#!/usr/bin/env bash
# Brings this machine to a working state, builds, lays out the shared data
# folder and starts TalvaskerrPro, optionally with a score file to open.
set -euo pipefail
caller=$(pwd)
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
source tools/common.sh
tvq_prepare
if [ -x tools/install-data ]; then
  tools/install-data "$here/$tvq_build_dir"
fi
args=()
for a in "$@"; do
  # A relative score path is taken from where run.sh was called.
  case "$a" in
    /*) args+=("$a") ;;
    *) args+=("$caller/$a") ;;
  esac
done
exec "$here/$tvq_build_dir/talvaskerrpro" "${args[@]}"
