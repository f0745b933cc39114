#!/usr/bin/env bash
# Requests per second of "findplate" and "setservice" against a real
# zelvora-server process on loopback, driven by wrk with 8 connections:
#   bench/server/wrk_load.sh [SERVER_BINARY] [SECONDS]
# The database holds a fleet of ZW_VEHICLES vehicles (200,000 by default) and a
# car wash without a minimum time between washes; one station device does all
# requests. "setservice" records a wash of another vehicle with every request,
# so the device's washes grow through the run. Needs wrk, sqlite3 and curl
# (scripts/packages/bench.txt).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
server=${1:-$here/../../build/release/server/zelvora-server}
seconds=${2:-20}
connections=${ZW_CONNECTIONS:-8}
vehicles=${ZW_VEHICLES:-200000}
port=${ZW_PORT:-18480}

work=$(mktemp -d)
server_pid=
cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

db=$work/load.db
admin() { "$server" admin --db "$db" "$@"; }
fleet=$(admin company-add --type type0 --name BenchFleet)
wash=$(admin company-add --type type1 --name BenchWash)
admin company-set "$wash" invalidhours 0 >/dev/null
admin company-set "$wash" invalidphotohours 0 >/dev/null
echo bench-password | admin user-add bench.wash --company "$wash" >/dev/null
sqlite3 "$db" <<SQL
INSERT INTO products (company_id, plate, servicetype, producttype, period, maxservices)
  VALUES ($fleet, '<<default>>', '2', '1', '4', '20');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < $vehicles)
INSERT INTO products (company_id, plate) SELECT $fleet, CAST(3000000 + i AS TEXT) FROM n;
SQL
first_product=$(sqlite3 "$db" "SELECT MIN(id) FROM products WHERE plate = '3000000'")

"$server" serve --db "$db" --port "$port" --bind 127.0.0.1 --threads "$connections" \
  >"$work/server.log" 2>&1 &
server_pid=$!
url=http://127.0.0.1:$port
for _ in $(seq 100); do
  curl -s -o /dev/null "$url/" && break
  sleep 0.1
done

finger=bench-device-$RANDOM$RANDOM
login=$(curl -s "$url/api/vorindel/authenticate.php" \
  -d "finger=$finger&username=bench.wash&password=bench-password")
if [[ $login != *'"valid":"1"'* ]]; then
  echo "login failed: $login" >&2
  exit 1
fi

export ZW_FINGER=$finger ZW_FLEET=$fleet ZW_WASH=$wash ZW_FIRST_PRODUCT=$first_product
export ZW_VEHICLES=$vehicles ZW_THREADS=$connections
run() {
  echo "$1, $connections connections, ${seconds} s:"
  wrk -t "$connections" -c "$connections" -d "${seconds}s" -s "$here/wrk/$1.lua" "$url" |
    grep -E '^requests '
}
ZW_VEHICLES=2000 run findplate
run setservice
kill "$server_pid"
wait "$server_pid" || true
server_pid=
washes=$(sqlite3 "$db" "SELECT COUNT(*) FROM services")
echo "washes recorded by the device: $washes"
