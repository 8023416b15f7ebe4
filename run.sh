#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
# Without --user it starts a local demo cloud on 127.0.0.1 (object store, mail stand-in, page
# server and the supplier's FTP server, see tools/stack) in build/demo-cloud, seeded once with a
# demo account, and runs the application against it in a fresh demo home, build/demo-home; the
# cloud stops when the application does. --reset removes both folders first, so the demo starts
# afresh. --user runs on your own settings and your own deployment.ini, with no local cloud.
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
    echo "run.sh: --reset resets the demo; it does not go with --user" >&2
    exit 2
fi

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "run.sh: no display found (set DISPLAY, or run it under xvfb-run -a)" >&2
    exit 1
fi

./build.sh

if [[ $user -eq 1 ]]; then
    echo "run.sh --user: runs on your own settings and the deployment.ini of your own" \
        "installation (in ~/.config/Vesk, or named by VLO_DEPLOYMENT); no local cloud is" \
        "started. Without an account of your own the app opens the registration screen." >&2
    exec ./build/vlo
fi

top=$(pwd)
cloud="$top/build/demo-cloud"
if [[ $reset -eq 1 ]]; then
    tools/stack down "$cloud" >/dev/null 2>&1 || true
    rm -rf -- "$top/build/demo-home" "$cloud"
    echo "run.sh: demo home and demo cloud removed; starting the demo afresh"
fi

# The demo cloud's peers stop with this script: by the trap, or once its pid is gone.
trap 'tools/stack down "$cloud" || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
tools/stack up "$cloud" --seed demo
if ! tools/stack exec "$cloud" --strict -- true; then
    echo "run.sh: cannot run the demo here: it needs a mount namespace (unshare) to show the" \
        "demo cloud's host names and certificate to the application. Use ./run.sh --user" \
        "with a deployment of your own instead." >&2
    exit 1
fi

export HOME="$top/build/demo-home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$HOME/.runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export VLO_DEPLOYMENT="$cloud/deployment.ini"

cat <<EOF

  The demo cloud runs on 127.0.0.1 (build/demo-cloud).
  Log in with demo@vesk.example, password demo1234,
  or register a new account with the customer number C123456.

  A first order: log in, start a new order, add a room and a shutter, open the review,
  untick "Customer quote only", complete it, then Send.
  The supplier's XML lands in build/demo-cloud/ftp/Orders,
  the mails in build/demo-cloud/mail/.

  To start afresh: ./run.sh --reset

EOF
tools/stack exec "$cloud" -- ./build/vlo
