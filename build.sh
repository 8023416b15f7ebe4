#!/usr/bin/env bash
# Configures and builds into build/ (shared by run.sh and test.sh).
# Both use the same options, so switching between them recompiles nothing: warnings are always
# errors (the code is kept free of them); --werror is still accepted.
set -euo pipefail
cd "$(dirname "$0")"
case "${1:-}" in
    "" | --werror) ;;
    *) echo "usage: build.sh [--werror]" >&2; exit 2 ;;
esac
./tools/install-deps.sh
cmake -S . -B build -DVLO_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
