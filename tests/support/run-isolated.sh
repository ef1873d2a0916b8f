#!/bin/sh
# Runs one test program inside a fresh temporary home: HOME, the XDG folders
# and TMPDIR all point into one throw-away tree, removed afterwards. Every
# service address is seeded with a closed port on 127.0.0.1, so a test that
# forgets to point a client at its own peer fails instead of reaching the
# internet.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/quorvela-test.XXXXXX") || exit 1
mkdir -p "$root/home" "$root/config/Quorvela" "$root/data" "$root/cache" "$root/runtime" "$root/tmp"
chmod 700 "$root/runtime"
closed=http://127.0.0.1:9
cat > "$root/config/Quorvela/Quorvela.conf" <<CONF
[General]
anthropicBaseURL=$closed
openAIBaseURL=$closed
geminiBaseURL=$closed
ollamaBaseURL=$closed
ollamaArchiveURL=$closed/ollama-linux-amd64.tgz
ollamaChecksumURL=$closed/sha256sum.txt
updateServiceHost=$closed
CONF
HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" TMPDIR="$root/tmp" \
    "$@"
status=$?
rm -rf "$root"
exit $status
