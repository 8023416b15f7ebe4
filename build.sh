#!/usr/bin/env bash
# Configures and builds into build/ (shared by run.sh and test.sh).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
werror=OFF
[[ "${1:-}" == "--werror" ]] && werror=ON
cmake -S . -B build -DVLO_WERROR="$werror" >/dev/null
cmake --build build -j"$(nproc)"
