#!/bin/sh
# Lints every QML file of the front end.
set -eu
top=${1:-$(dirname "$0")/..}
lint=$(command -v qmllint || echo /usr/lib/qt5/bin/qmllint)
find "$top" -name '*.qml' -not -path '*/build*' -not -path '*/node_modules/*' -print0 |
    xargs -0 -r "$lint"
