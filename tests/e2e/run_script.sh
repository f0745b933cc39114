#!/usr/bin/env bash
# Runs headless scripts of the application against a fresh reference server
# on loopback: seeds a demo database with the accounts of this folder,
# serves it on a free port (with the test dataset under /test), points the
# application at it and runs the scripts on the real clock, one run of the
# application each, in one data folder (what a run remembers, the next
# finds).
# With ZW_E2E_DEPLOY=N the server is N processes on PostgreSQL behind nginx.
# Usage: run_script.sh SERVER APP SCRIPT...
set -euo pipefail
server=$1 app=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server_pid=
deployment=
proxy_pid=
watch_pid=
cleanup() {
  if [ -n "$proxy_pid" ]; then kill "$proxy_pid" 2>/dev/null || true; wait "$proxy_pid" 2>/dev/null || true; fi
  # The outbox watcher's own reads of the database stop with it.
  if [ -n "$watch_pid" ]; then
    kill -STOP "$watch_pid" 2>/dev/null || true
    pkill -P "$watch_pid" 2>/dev/null || true
    kill "$watch_pid" 2>/dev/null || true
    kill -CONT "$watch_pid" 2>/dev/null || true
    wait "$watch_pid" 2>/dev/null || true
  fi
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  if [ -n "$deployment" ]; then "$deploy" stop --dir "$deployment" 2>/dev/null || true; fi
  # A process that was ending may still leave a file behind as the folder goes.
  for _ in 1 2 3 4 5; do rm -rf "$work" 2>/dev/null && break; sleep 0.2; done
}
trap cleanup EXIT

if [ -n "${ZW_E2E_DEPLOY:-}" ]; then
  # ZW_E2E_DEPLOY=N: N server processes on a throw-away PostgreSQL cluster,
  # behind nginx (deploy/zelvora-deploy), in place of the one server on SQLite.
  deploy="$here/../../deploy/zelvora-deploy"
  deployment="$work/deploy"
  port=$("$deploy" start --dir "$deployment" --processes "$ZW_E2E_DEPLOY" --server "$server" \
           --seed-demo "$here/accounts.json" -- --allow-clock-override 2>"$work/deploy.log") ||
    { cat "$work/deploy.log" >&2; exit 1; }
else
"$server" seed-demo --db "$work/wash.db" --accounts "$here/accounts.json" >"$work/seed.log" 2>&1 ||
  { cat "$work/seed.log" >&2; exit 1; }
"$server" seed-demo --db "$work/test.db" --accounts "$here/accounts.json" >>"$work/seed.log" 2>&1 ||
  { cat "$work/seed.log" >&2; exit 1; }
# The log exists before the server starts, so that reading it never races its creation.
: >"$work/server.log"
"$server" serve --db "$work/wash.db" --dataset "/test=$work/test.db" --port 0 --bind 127.0.0.1 \
  --allow-clock-override 2>"$work/server.log" &
server_pid=$!

port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/^serving on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.log" | head -n 1)
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
fi

# With ZW_E2E_PROXY (the fault proxy) and ZW_E2E_CUT, the application reaches
# the server through the proxy, which cuts the replies named by ZW_E2E_CUT.
app_port=$port
if [ -n "${ZW_E2E_PROXY:-}" ]; then
  : >"$work/proxy.log"
  "$ZW_E2E_PROXY" --backend-port "$port" --cut "${ZW_E2E_CUT:-none:0}" 2>"$work/proxy.log" &
  proxy_pid=$!
  app_port=
  for _ in $(seq 1 100); do
    app_port=$(sed -n 's/^proxying on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/proxy.log" | head -n 1)
    [ -n "$app_port" ] && break
    kill -0 "$proxy_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$app_port" ]; then
    echo "the fault proxy did not start:" >&2
    cat "$work/proxy.log" >&2
    exit 1
  fi
fi

# With ZW_E2E_DEMOCAM (the demo camera frame maker) and ZW_E2E_PLATES, the
# application's camera plays frames of those plates.
camera_folder=""
if [ -n "${ZW_E2E_DEMOCAM:-}" ]; then
  camera_folder="$work/camera"
  "$ZW_E2E_DEMOCAM" --out "$camera_folder" --plates "${ZW_E2E_PLATES:-8002001}" --frames-per-plate 1 \
    >"$work/democam.log" 2>&1 || { cat "$work/democam.log" >&2; exit 1; }
fi
cat >"$work/settings.json" <<JSON
{"production_api_url": "http://127.0.0.1:$app_port", "test_api_url": "http://127.0.0.1:$app_port/test",
 "camera_folder": "$camera_folder"}
JSON
mkdir -p "$work/data"
# With ZW_E2E_WINDOW=1 the application opens its window on a virtual X
# display instead of running headless.
mode=(--headless)
wrap=(${ZW_E2E_WRAP:-})
if [ "${ZW_E2E_WINDOW:-}" = 1 ]; then
  mode=(--window-size 540x960)
  wrap=(xvfb-run -a -s "-screen 0 1080x1920x24")
  # The X and GL libraries that the window loads keep memory to the end.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
fi
# Scripts that type a received code ("type-received") get, in the data
# folder's "received.txt", the code of each new message of the server's
# outbox, as a customer reads it from the SMS or the e-mail.
if grep -q '^[[:space:]]*type-received ' "$@"; then
  outbox() { "$server" admin --db "$work/wash.db" outbox --after "$1" 2>/dev/null || true; }
  last=$(outbox 0 | tail -n 1 | cut -f1)
  (
    last=${last:-0}
    while :; do
      news=$(outbox "$last")
      if [ -n "$news" ]; then
        last=$(printf '%s\n' "$news" | tail -n 1 | cut -f1)
        code=$(printf '%s\n' "$news" | tail -n 1 | grep -o 'is [0-9]\{6\}' | tail -n 1 | cut -c4- || true)
        if [ -n "$code" ]; then
          printf '%s\n' "$code" >"$work/data/received.tmp"
          mv "$work/data/received.tmp" "$work/data/received.txt"
        fi
      fi
      sleep 0.2
    done
  ) &
  watch_pid=$!
fi
status=0
for script in "$@"; do
  # NAME.N.sh, when present, runs before NAME.N.txt: a step of the test outside
  # the application (reading the outbox, opening a link), with the server's
  # command, database and port.
  hook="${script%.txt}.sh"
  if [ -x "$hook" ]; then
    ZW_E2E_SERVER="$server" ZW_E2E_DB="$work/wash.db" ZW_E2E_PORT="$port" "$hook" ||
      { status=$?; echo "failed in $hook" >&2; break; }
  fi
  "${wrap[@]}" "$app" "${mode[@]}" --data-dir "$work/data" --settings "$work/settings.json" --script "$script" ||
    { status=$?; echo "failed in $script" >&2; break; }
done
if [ "$status" -ne 0 ]; then
  if [ -n "$deployment" ]; then
    for log in "$deployment"/server-*.log "$deployment/nginx-error.log"; do
      echo "---- $(basename "$log")" >&2
      tail -n 20 "$log" >&2
    done
  else
    echo "---- server log" >&2
    tail -n 40 "$work/server.log" >&2
  fi
fi
exit "$status"
