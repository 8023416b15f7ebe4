#!/bin/sh
# Runs a command with HOSTS bind-mounted over /etc/hosts in a mount namespace of its own, so
# that bucket host names resolve for that command alone.
# usage: hosts-namespace.sh HOSTS -- command [args...]
hosts=$1
shift
[ "$1" = "--" ] && shift
if [ "$(id -u)" -eq 0 ]; then flags=-m; else flags=-rm; fi
if unshare $flags sh -c "mount --bind '$hosts' /etc/hosts" 2>/dev/null; then
    exec unshare $flags sh -c 'mount --bind "$0" /etc/hosts && exec "$@"' "$hosts" "$@"
fi
echo "hosts-namespace: no mount namespace here; bucket host names will not resolve" >&2
export VLO_NO_HOSTS=1
exec "$@"
