#!/bin/sh
# Runs one test program on a private D-Bus session bus on which no name can be
# activated (no service directories): whatever answers on it is what the test
# itself registers there, and no desktop program is ever started.
set -u
here=$(dirname "$0")
exec dbus-run-session --config-file="$here/bus-without-services.conf" -- "$@"
