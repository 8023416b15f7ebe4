#!/bin/sh
# Lints every QML file under a checkout (default: this one) and fails when one does not pass or
# when there is nothing to lint. Only the checkout's own build folders are left out, so a
# checkout under a folder whose name holds "build" lints the same files as any other.
set -eu
top=$(cd "${1:-$(dirname "$0")/..}" && pwd)
lint=$(command -v qmllint || echo /usr/lib/qt5/bin/qmllint)
list=$(mktemp)
trap 'rm -f "$list"' EXIT
# The broken fixture is linted only by its own self-test.
find "$top" \( -path "$top/build*" -o -name node_modules -o -path "$top/tests/fixtures/qmllint" \) \
    -prune -o -name '*.qml' -print0 >"$list"
count=$(tr -cd '\0' <"$list" | wc -c)
echo "qmllint: $count files under $top"
if [ "$count" -eq 0 ]; then
    echo "qmllint: no QML file found" >&2
    exit 1
fi
xargs -0 "$lint" <"$list"
