#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
# Without --user it runs in a demo home under build/demo-home, seeded with a registered account;
# --reset removes that home first, so the demo starts afresh (e.g. after logging out of it).
set -euo pipefail
cd "$(dirname "$0")"
user=0
reset=0
for arg in "$@"; do
    case "$arg" in
        --user) user=1 ;;
        --reset) reset=1 ;;
        *) echo "usage: run.sh [--reset | --user]" >&2; exit 2 ;;
    esac
done
if [[ $user -eq 1 && $reset -eq 1 ]]; then
    echo "run.sh: --reset resets the demo home; it does not go with --user" >&2
    exit 2
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "run.sh: no display found (set DISPLAY, or run it under xvfb-run -a)" >&2
    exit 1
fi

./build.sh

if [[ $user -eq 1 ]]; then
    echo "run.sh --user: runs on your own settings and needs an account of your own registered" \
        "on this machine; registration and login come with the online services, which this" \
        "version does not have yet. Without one the app opens the registration screen." >&2
fi

if [[ $user -eq 0 ]]; then
    top=$(pwd)
    if [[ $reset -eq 1 ]]; then
        rm -rf -- "$top/build/demo-home"
        echo "run.sh: demo home removed; starting the demo afresh"
    fi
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
