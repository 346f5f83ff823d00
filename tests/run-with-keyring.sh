#!/bin/sh
# Runs a command inside a private D-Bus session with a throwaway, unlocked gnome-keyring
# (Secret Service), so key store tests never touch the user's own keyring. The keyring
# files live in a temporary folder that is removed afterwards.
set -eu
dir=$(mktemp -d "${TMPDIR:-/tmp}/pellacor-keyring-XXXXXX")
trap 'rm -rf "$dir"' EXIT INT TERM
mkdir -m 700 "$dir/run"
status=0
HOME="$dir" XDG_DATA_HOME="$dir/data" XDG_CONFIG_HOME="$dir/config" \
  XDG_CACHE_HOME="$dir/cache" XDG_STATE_HOME="$dir/state" XDG_RUNTIME_DIR="$dir/run" \
  dbus-run-session -- sh -c '
    eval "$(printf pellacor-test | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    exec "$@"' sh "$@" || status=$?
exit "$status"
