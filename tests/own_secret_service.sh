#!/bin/sh
# Runs one test program on a session bus with an unlocked Secret Service of its own. The
# credential store holds one entry for the API key; test programs that ran side by side on a
# shared store saw each other's key come and go.
set -eu
runtime=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-test-bus.XXXXXX")
chmod 700 "$runtime"
status=0
XDG_RUNTIME_DIR=$runtime XDG_DATA_HOME=$runtime/data dbus-run-session -- sh -c '
    printf veltrane-test-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' sh "$@" || status=$?
rm -rf "$runtime"
exit "$status"
