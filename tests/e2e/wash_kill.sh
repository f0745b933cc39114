#!/usr/bin/env bash
# The application killed with kill -9 during a wash, round after round: each
# round a fresh reference server with the demo data and a fresh data folder,
# a login, then the wash of the demo gift, killed at a random moment between
# the go press (its lookup reaching the server) and the end of the result
# display. After the restart the station must be logged in, the recent-wash
# list must hold the wash whole or not at all (and only when the server has
# it), and, the same plate typed once more, the server must hold exactly one
# wash.
#
# Usage: wash_kill.sh SERVER APP [ROUNDS]
set -uo pipefail
server=$1 app=$2 rounds=${3:-20}
here=$(cd "$(dirname "$0")" && pwd)
plate=8002001 owner=4

one_round() {
  local round=$1 work server_pid= app_pid=
  work=$(mktemp -d)
  "$server" seed-demo --db "$work/wash.db" --accounts "$here/accounts.json" >"$work/seed.log" 2>&1
  : >"$work/server.log"
  "$server" serve --db "$work/wash.db" --port 0 --bind 127.0.0.1 2>"$work/server.log" &
  server_pid=$!
  local port=
  for _ in $(seq 1 200); do
    port=$(sed -n 's/^serving on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.log" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  echo "{\"production_api_url\": \"http://127.0.0.1:$port\", \"test_api_url\": \"http://127.0.0.1:$port/test\", \"camera_folder\": \"\"}" \
    >"$work/settings.json"
  mkdir -p "$work/data"
  run_app() { "$app" --headless --data-dir "$work/data" --settings "$work/settings.json" --script "$1"; }
  local verdict=ok why=
  if ! run_app "$here/faults/station_login.txt" >"$work/login.log" 2>&1; then
    verdict=FAIL why="the first login failed"
  else
    local lookups_before
    lookups_before=$(grep -c 'getproducts.php' "$work/server.log")
    run_app "$here/kill/wash.txt" >"$work/wash.log" 2>&1 &
    app_pid=$!
    # The go press: the lookup reaches the server.
    for _ in $(seq 1 3000); do
      [ "$(grep -c 'getproducts.php' "$work/server.log")" -gt "$lookups_before" ] && break
      kill -0 "$app_pid" 2>/dev/null || break
      sleep 0.01
    done
    local delay_ms=$(( (RANDOM * 32768 + RANDOM) % 6000 ))
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -9 "$app_pid" 2>/dev/null
    wait "$app_pid" 2>/dev/null
    local at_kill
    at_kill=$("$server" admin --db "$work/wash.db" service-list --owner "$owner" 2>/dev/null | awk -v p="$plate" '$3 == p' | wc -l)
    if ! run_app "$here/kill/after.txt" >"$work/after.log" 2>&1; then
      verdict=FAIL why="after the restart: $(grep -v 'no location' "$work/after.log" | tail -n 3 | tr '\n' ' ')"
    else
      # The list's rows in the dump: lines holding the plate.
      local rows whole
      rows=$(grep -c "$plate" "$work/after.log")
      whole=$(grep -c "$plate (" "$work/after.log")
      local now
      now=$("$server" admin --db "$work/wash.db" service-list --owner "$owner" 2>/dev/null | awk -v p="$plate" '$3 == p' | wc -l)
      if [ "$rows" -gt 1 ] || [ "$rows" -ne "$whole" ]; then
        verdict=FAIL why="the recent-wash list holds $rows lines of the plate, $whole whole"
      elif [ "$rows" -eq 1 ] && [ "$at_kill" -ne 1 ]; then
        verdict=FAIL why="the recent-wash list holds a wash the server does not"
      elif [ "$now" -ne 1 ]; then
        verdict=FAIL why="the server holds $now washes of the plate"
      fi
      why="${why:-killed ${delay_ms} ms after the go press; the server held $at_kill wash, the list $rows}"
    fi
  fi
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  printf 'round %2d: %s (%s)\n' "$round" "$verdict" "$why"
  rm -rf "$work"
  [ "$verdict" = ok ]
}

# Rounds run four at a time; each has its own server and data folder.
export -f one_round
export server app here plate owner
results=$(seq 1 "$rounds" | xargs -P "${ZW_KILL_JOBS:-4}" -I{} bash -c 'one_round {}')
echo "$results" | sort -n -k2
held=$(echo "$results" | grep -c ': ok (')
echo "wash kill: $held of $rounds rounds held"
[ "$held" -eq "$rounds" ]
