#!/bin/sh
# The server browser's screenshot: a local master server, four dedicated servers that register
# themselves (one full, one on an older build) and the game's menu in a hidden window choosing the
# first entry. Writes docs/screenshots/game_server_list.png; run from the repository root after a build.
set -eu
BIN=${BIN:-build/bin}
OUT=${1:-docs/screenshots/game_server_list.png}
WORK=$(mktemp -d)
PIDS=""
cleanup() {
  for p in $PIDS; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

free_port() {
  python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# Waits up to 30 s for a line in a log.
wait_for() {
  i=0
  until grep -q "$2" "$1" 2>/dev/null; do
    i=$((i + 1))
    if [ "$i" -gt 300 ]; then echo "no \"$2\" in $1" >&2; cat "$1" >&2; exit 1; fi
    sleep 0.1
  done
}

MASTER_PORT=$(free_port)
echo '{"hostCheckDelaySeconds": 100000}' > "$WORK/master.json"
"$BIN/master-server" --port "$MASTER_PORT" --bind 127.0.0.1 --config "$WORK/master.json" --data-dir "$WORK/data-master" \
  > "$WORK/master.log" 2>&1 &
PIDS="$PIDS $!"
wait_for "$WORK/master.log" "Online"

echo '{"server": {"bindAddress": "127.0.0.1"}}' > "$WORK/server.json"
registered=0
# server NAME PORT MAX_PLAYERS [BUILD_VERSION]
server() {
  mkdir -p "$WORK/data-$2"
  "$BIN/game" --server --auto-register --server-name "$1" --port "$2" --max-players "$3" \
    --build-version "${4:-1.0}" --master "127.0.0.1:$MASTER_PORT" --config "$WORK/server.json" \
    --data-dir "$WORK/data-$2" --max-seconds 120 > "$WORK/server-$2.log" 2>&1 &
  PIDS="$PIDS $!"
  # One at a time, so the list keeps this order.
  registered=$((registered + 1))
  until [ "$(grep -c "Регистрацыя нового хоста" "$WORK/master.log")" -ge "$registered" ]; do sleep 0.1; done
}
FULL_PORT=$(free_port)
server "Harbour" "$(free_port)" 50
server "Full house" "$FULL_PORT" 1
server "Hills 24/7" "$(free_port)" 16 0.9
server "Downtown [EU]" "$(free_port)" 8

# A guest takes the one seat of the full server; the master hears its count.
mkdir -p "$WORK/data-guest"
"$BIN/game" --headless --connect "127.0.0.1:$FULL_PORT" --name Guest --data-dir "$WORK/data-guest" \
  --max-seconds 120 > "$WORK/guest.log" 2>&1 &
PIDS="$PIDS $!"
wait_for "$WORK/master.log" "Full house IP: 127.0.0.1 Port: $FULL_PORT Pl: 1/1"

mkdir -p "$(dirname "$OUT")" "$WORK/data-menu"
cat > "$WORK/menu.json" <<JSON
{"seed": 1, "steps": [
  {"at": 0, "prefs": {"NamePlayer": "Red"}},
  {"at": 0.5, "press": "ButtonRelevantAds"},
  {"at": 1, "press": "ButtonAgree"},
  {"at": 3, "press": "ButtonSelectServer_0"},
  {"at": 4, "screenshot": "$(realpath -m "$OUT")"},
  {"at": 4.5, "quit": true}
]}
JSON
xvfb-run -a -s "-screen 0 1280x1024x24" "$BIN/game" --data-dir "$WORK/data-menu" --master "127.0.0.1:$MASTER_PORT" \
  --script "$WORK/menu.json" --max-seconds 20
echo "wrote $OUT"
