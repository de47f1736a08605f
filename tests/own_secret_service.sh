#!/bin/sh
# Runs one test program on a session bus with an unlocked Secret Service of its own. The
# credential store holds one entry for the API key; test programs that ran side by side on a
# shared store saw each other's key come and go.
# Its data and configuration folders are its own too: programs side by side must not see each
# other's history, lists or settings.
set -eu
runtime=$(mktemp -d "${TMPDIR:-/tmp}/veltrane-test-bus.XXXXXX")
chmod 700 "$runtime"
trap 'rm -rf "$runtime"' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
status=0
XDG_RUNTIME_DIR=$runtime XDG_DATA_HOME=$runtime/data XDG_CONFIG_HOME=$runtime/config \
    dbus-run-session -- \
    "$(dirname "$0")/with_secret_service.sh" "$@" || status=$?
exit "$status"
