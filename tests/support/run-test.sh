#!/bin/sh
# Runs one test in a home of its own: fresh HOME and XDG folders, C.UTF-8, UTC unless overridden.
# usage: run-test.sh [--display] [--env VAR=value]... -- command [args...]
display=0
root=$(mktemp -d "${TMPDIR:-/tmp}/vlo-test.XXXXXX") || exit 1
export HOME="$root/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$root/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
unset VLO_DEPLOYMENT VLO_FORM_FACTOR VLO_OS
while [ $# -gt 0 ]; do
    case "$1" in
        --display) display=1; shift ;;
        --env) export "$2"; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
if [ "$display" -eq 0 ]; then
    export QT_QPA_PLATFORM=offscreen
elif [ -z "${DISPLAY:-}" ]; then
    echo "run-test: this test needs a display (run it under xvfb-run)" >&2
    rm -rf "$root"; exit 1
fi
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
export VLO_TEST_ROOT="$root"
"$@"
rc=$?
rm -rf "$root"
exit $rc
