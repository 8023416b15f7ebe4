#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build, run and test the application.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake g++ make pkg-config
    qtbase5-dev qtdeclarative5-dev qtdeclarative5-dev-tools qtquickcontrols2-5-dev
    libqt5webview5-dev qml-module-qtwebview qml-module-qtwebengine
    qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-templates2
    qml-module-qtquick-layouts qml-module-qtquick-window2 qml-module-qtquick-dialogs
    qml-module-qt-labs-platform qml-module-qt-labs-settings qml-module-qtgraphicaleffects
    qml-module-qttest qtwebengine5-dev
    libquazip1-qt5-dev zlib1g-dev
    xvfb xauth xfonts-base fonts-dejavu-core
    python3-pyftpdlib openssl
    locales
    fonts-font-awesome
    clang-format
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

if [[ ${#missing[@]} -eq 0 ]]; then
    echo "install-deps: nothing missing"
else
    echo "install-deps: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q </dev/null
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

# Test peers from npm, pinned in tools/peers/package-lock.json. Debian's nodejs does not bring
# npm, so both are installed by name when npm is missing (an npm from elsewhere is kept).
if ! command -v npm >/dev/null; then
    echo "install-deps: installing nodejs npm"
    "${sudo_cmd[@]}" apt-get update -q </dev/null
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends nodejs npm </dev/null
fi
if [[ -f tools/peers/package.json ]]; then
    if [[ ! -d tools/peers/node_modules ]] || [[ tools/peers/package-lock.json -nt tools/peers/node_modules ]]; then
        (cd tools/peers && npm ci --no-audit --no-fund --loglevel=error </dev/null)
    fi
fi

# Icon fonts from npm, pinned in tools/fonts/package-lock.json; the build copies them into the resources.
if [[ ! -d tools/fonts/node_modules ]] || [[ tools/fonts/package-lock.json -nt tools/fonts/node_modules ]]; then
    (cd tools/fonts && npm ci --no-audit --no-fund --loglevel=error </dev/null)
fi
