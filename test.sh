#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh >/dev/null
tools/format.sh --check
./build.sh --werror
cd build
exec xvfb-run -a ctest --output-on-failure -j"$(nproc)" "$@"
