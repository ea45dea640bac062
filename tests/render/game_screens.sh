#!/bin/sh
# The game's own screens under Xvfb: start the game, take the menu, start the offline game, take
# the map, walk a few steps, take it again; once with shadows on ("shadow" 0) and once off (1).
# Then render_png_check compares the pictures. Usage: game_screens.sh GAME CHECKER OUT_DIR
set -eu
game=$1 check=$2 out=$3
mkdir -p "$out"
run() {  # $1 shadow setting, $2 file prefix
  dir="$out/data_$2"
  rm -rf "$dir" && mkdir -p "$dir"
  cat > "$out/script_$2.json" <<JSON
{"seed": 1, "steps": [
  {"at": 0, "prefs": {"shadow": $1, "NamePlayer": "Tester"}},
  {"at": 0.5, "press": "ButtonRelevantAds"},
  {"at": 1.0, "screenshot": "$out/$2_menu.png"},
  {"at": 1.2, "press": "ButtonOfflineMode"},
  {"at": 4.0, "screenshot": "$out/$2_map.png"},
  {"at": 4.2, "joystick": "MoveJoystick", "x": 0, "y": 1},
  {"at": 6.0, "joystick": "MoveJoystick", "x": 0, "y": 0},
  {"at": 6.5, "screenshot": "$out/$2_walked.png"},
  {"at": 7.0, "quit": true}
]}
JSON
  "$game" --data-dir "$dir" --script "$out/script_$2.json"
}
run 0 shadows
run 1 noshadows
"$check" "$out/shadows_menu.png" "$out/shadows_map.png" "$out/noshadows_map.png" "$out/shadows_walked.png"
