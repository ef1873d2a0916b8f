#!/bin/sh
# Runs one test program on a private D-Bus session bus that knows no services
# at all (no service directories), so nothing can be activated: the Secret
# Service is simply not there.
set -u
here=$(dirname "$0")
exec dbus-run-session --config-file="$here/bus-without-services.conf" -- "$@"
