#!/bin/sh
# Runs one test program on a private D-Bus session bus with a throw-away,
# unlocked GNOME Keyring serving the Secret Service. Meant to run inside
# run-isolated.sh, so the keyring files land in the temporary home.
set -u
exec dbus-run-session -- sh -c '
    printf %s quorvela-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || exit 1
    "$@"
    status=$?
    # The daemon is a child of this bus session; end it with the session.
    exit $status
' sh "$@"
