#!/bin/sh
# Runs a command beside an unlocked gnome-keyring Secret Service on the current session bus,
# and ends the keyring when the command ends, however it ends. The daemon stays in the
# foreground as our child: a forked daemon outlives the bus and the run that started it.
set -eu
# An empty password would create no login collection.
printf veltrane-test-keyring |
    gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
trap 'kill "$keyring" 2>/dev/null || true; wait "$keyring" 2>/dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Wait until the daemon owns the Secret Service name, so that no request starts a second
# one through bus activation.
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
        grep -q 'boolean true'; do
    tries=$((tries + 1))
    if [ "$tries" -gt 200 ] || ! kill -0 "$keyring" 2>/dev/null; then
        echo "The test keyring did not start" >&2
        exit 1
    fi
    sleep 0.05
done

status=0
"$@" || status=$?
exit "$status"
