#!/usr/bin/env bash
# Installs what is missing, builds the release configuration in build-release/
# and starts the chat client.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/configure.sh build-release -DCMAKE_BUILD_TYPE=Release
cmake --build build-release
client=build-release/app/qvchat
if [ -x "$client" ]; then
    exec "$client" "$@"
fi
echo "The chat client is not built yet: the libraries and tools are in build-release/."
