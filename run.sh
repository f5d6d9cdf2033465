#!/usr/bin/env bash
# Installs what is missing, builds the release configuration in build-release/
# and starts the chat client. With no chat settings yet, the client's data
# folder gets a settings row for the project's loopback chat server, which
# this script then starts on 127.0.0.1 for as long as the client runs.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/configure.sh build-release -DCMAKE_BUILD_TYPE=Release
cmake --build build-release
client=build-release/app/qvchat
if [ ! -x "$client" ]; then
    echo "The chat client is not built yet: the libraries and tools are in build-release/."
    exit 1
fi
udbtool=build-release/tools/udbtool/udbtool
server=build-release/tools/chatserver/qvchatserver

# The client's data folder, as it finds it itself.
base="${XDG_DATA_HOME:-}"
[[ "$base" == /* ]] || base="$HOME/.local/share"
data="$base/qvchat"
db="$data/data.udb"
marker="$data/loopback-port" # present while the settings name the loopback server
mkdir -p "$data"
[ -e "$db" ] || "$udbtool" chat "$db"
if [ "$("$udbtool" dump "$db" configuration --chat | wc -l)" -le 1 ]; then
    port=5151
    nick="${USER:-host}"
    [ "${#nick}" -ge 4 ] || nick="${nick}-chat" # the server wants four characters
    "$udbtool" set "$db" configuration host=127.0.0.1 "port=$port" "nickName=$nick" \
        domainName=chat roomName=lobby --chat
    echo "$port" > "$marker"
fi

if [ -e "$marker" ]; then
    "$server" --port "$(cat "$marker")" --domain chat --room lobby &
    server_pid=$!
    trap 'kill "$server_pid" 2>/dev/null || true' EXIT
    "$client" "$@"
    exit $?
fi
exec "$client" "$@"
