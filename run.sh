#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
# Without --user it runs in a demo home under build/demo-home, seeded with a registered account.
set -euo pipefail
cd "$(dirname "$0")"
user=0
[[ "${1:-}" == "--user" ]] && user=1

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "run.sh: no display found (set DISPLAY, or run it under xvfb-run -a)" >&2
    exit 1
fi

./build.sh

if [[ $user -eq 0 ]]; then
    top=$(pwd)
    export HOME="$top/build/demo-home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
    export XDG_RUNTIME_DIR="$HOME/.runtime"
    if [[ ! -d "$HOME" ]]; then
        mkdir -p "$HOME"
        cp -R tools/demo-home/. "$HOME/"
        # The demo catalogue and configuration are the test fixture catalogue.
        mkdir -p "$XDG_DATA_HOME/Vesk/Vlo"
        cp -R tests/fixtures/catalogue/V3VeskData tests/fixtures/catalogue/VeskCfg "$XDG_DATA_HOME/Vesk/Vlo/"
    fi
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi
exec ./build/vlo
