#!/usr/bin/env bash
# The load figures of the server on loopback: requests per second and the
# p50/p99 latency of "findplate" and "setservice" at 8 and 64 connections, for
# SQLite on one process and for PostgreSQL with 1, 2 and 4 processes behind
# nginx (deploy/zelvora-deploy, a throw-away cluster each), measured with wrk.
# After the runs of each set-up, the washes in the database are counted
# against the washes acknowledged (distinct "serviceid"s of the "OK" replies;
# a repeat gets the first reply again; a request still in flight at the end
# of a run may be recorded unacknowledged): no rule may break under load.
# Prints a table. Then "findplate" runs on 1 and on 4 processes in turn,
# several rounds, both deployments up at once, so that a change in the
# machine's other load between the two set-ups does not make the ratio of
# 4 processes to one: the ratio of each round and their median are printed.
# The processes share the machine's cores with PostgreSQL, nginx and wrk, so
# that ratio is bounded by the machine as soon as one process can keep it
# busy; the rounds are run again with each server process on cores of its
# own (--cores-per-process, 1 by default; 0 leaves them out), as if each ran
# on a host of its own: process I of either deployment on the same cores,
# PostgreSQL, nginx and wrk on the cores that no process has.
#   bench/deployment/figures.sh [--seconds S] [--rounds R] [--server PATH]
#                               [--cores-per-process K]
# (default: 5 seconds a run, 3 rounds and the release build's server)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
server=$root/build/release/server/zelvora-server
seconds=5
rounds=3
cores_per_process=1
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --server) server=$2; shift 2 ;;
    --cores-per-process) cores_per_process=$2; shift 2 ;;
    *) echo "usage: $0 [--seconds S] [--rounds R] [--server PATH] [--cores-per-process K]" >&2; exit 2 ;;
  esac
done
[ -x "$server" ] || { echo "no server at $server (cmake --build --preset release)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)" >&2; exit 1; }

deploy=$root/deploy/zelvora-deploy
accounts=$root/tests/e2e/accounts.json
work=$(mktemp -d)
sqlite_pid=
running=()   # deployments to stop
cleanup() {
  if [ -n "$sqlite_pid" ]; then kill "$sqlite_pid" 2>/dev/null || true; wait "$sqlite_pid" 2>/dev/null || true; fi
  for d in "${running[@]}"; do "$deploy" stop --dir "$d" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# Pairs of device and vehicle are never recorded twice: 256 x 1024 of them
# last both runs of a set-up even at 20,000 recordings a second.
devices=256
products=1024
threads=16   # of each server process

# Seeds the demo into $1 and adds what the load needs: the station without
# hour limits and $products vehicles of the demo fleet with a large allowance.
# Writes the vehicles to $2 and sets station_id and fleet_id.
prepare() {
  local db=$1 list=$2
  "$server" seed-demo --db "$db" --accounts "$accounts" >/dev/null
  local companies
  companies=$("$server" admin --db "$db" company-list)
  station_id=$(echo "$companies" | awk '$2 == "type1" && $1 != 1 { print $1; exit }')
  fleet_id=$(echo "$companies" | awk '$2 == "type0" { print $1; exit }')
  "$server" admin --db "$db" company-set "$station_id" invalidhours 0 >/dev/null
  : >"$list"
  seq 1 "$products" | xargs -P 8 -I{} sh -c \
    'plate=$(printf "9%06d" {}); id=$("$0" admin --db "$1" product-add --company "$2" --plate "$plate" --maxservices 999 --period 4) && echo "$id $2 $plate"' \
    "$server" "$db" "$fleet_id" >>"$list"
}

# Logs the devices bench-0 .. in as the station, on the server at port $1.
login_devices() {
  seq 0 $(( devices - 1 )) | xargs -P 8 -I{} curl -s -o /dev/null --fail -X POST \
    "http://127.0.0.1:$1/api/vorindel/authenticate.php" \
    -d "finger=bench-{}&username=station&password=e2e-station-pass"
}

# Counts the washes in $1.
washes() {
  local db=$1
  if [[ "$db" == postgresql://* ]]; then
    psql "$db" -Atc "SELECT COUNT(*) FROM services"
  else
    python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM services").fetchone()[0])' "$db"
  fi
}

rows=()
declare -A rps_of
broken=0

# The time the threads of the processes $server_pids spent on a CPU and
# waiting for one, in nanoseconds: "ON WAIT".
server_pids=
cpu_times() {
  local pid
  for pid in $server_pids; do cat /proc/"$pid"/task/*/schedstat 2>/dev/null; done |
    awk '{ on += $1; wait += $2 } END { printf "%.0f %.0f\n", on, wait }'
}

# The command that wrk runs under: taskset while the processes have cores
# of their own.
wrk_on=()
# One wrk run of $1 at $2 connections against port $3: prints its RESULT line.
load() {
  local endpoint=$1 conns=$2 port=$3 list=$4 first_pair=$5
  ZW_ENDPOINT=$endpoint ZW_DEVICES=$devices ZW_PRODUCTS=$list ZW_PROVIDER=$station_id \
    ZW_PLATE=8002001 ZW_THREADS=4 ZW_START=$first_pair \
    "${wrk_on[@]}" wrk -t 4 -c "$conns" -d "${seconds}s" --timeout 30s -s "$here/post.lua" \
    "http://127.0.0.1:$port" | grep '^RESULT'
}
# Runs both endpoints at both connection counts against port $3; $1 the
# backend, $2 the processes, $4 the database, $5 the vehicle list.
measure() {
  local backend=$1 procs=$2 port=$3 db=$4 list=$5 recorded=0 first_pair=0
  local before
  before=$(washes "$db")
  for endpoint in findplate setservice; do
    for conns in 8 64; do
      local t=4
      local out on0 wait0 on1 wait1
      read -r on0 wait0 <<<"$(cpu_times)"
      out=$(load "$endpoint" "$conns" "$port" "$list" "$first_pair")
      read -r on1 wait1 <<<"$(cpu_times)"
      read -r _ rps p50 p99 ok replies washes errors <<<"$out"
      local load wait
      load=$(cut -d' ' -f1 /proc/loadavg)
      wait=$(awk -v on=$(( on1 - on0 )) -v w=$(( wait1 - wait0 )) 'BEGIN { if (on > 0) printf "%.1f", w / on; else print "-" }')
      rps_of["$backend $procs $endpoint $conns"]=$rps
      if [ "$endpoint" = setservice ]; then
        recorded=$(( recorded + washes ))
        # Past every pair of this run, however unevenly its threads went.
        first_pair=$(( first_pair + t * replies ))
      fi
      rows+=("$(printf '%-10s %9s  %-10s %5s %9s %9s %9s %12s %6s %6s %8s' "$backend" "$procs" "$endpoint" \
                "$conns" "$rps" "$p50" "$p99" "$ok/$replies" "$errors" "$load" "$wait")")
    done
  done
  local after
  after=$(washes "$db")
  # A run ends with up to one request per connection in flight: recorded,
  # never acknowledged (8 + 64 connections).
  local stored=$(( after - before ))
  if [ "$stored" -lt "$recorded" ] || [ "$stored" -gt $(( recorded + 72 )) ]; then
    echo "RULE BROKEN on $backend x$procs: $recorded washes acknowledged, $stored recorded" >&2
    broken=1
  fi
}

# SQLite, one process, as the README's commands run it.
mkdir -p "$work/sqlite"
prepare "$work/sqlite/wash.db" "$work/sqlite/products"
: >"$work/sqlite/server.log"
"$server" serve --db "$work/sqlite/wash.db" --port 0 --bind 127.0.0.1 --threads "$threads" \
  2>"$work/sqlite/server.log" &
sqlite_pid=$!
port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/^serving on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/sqlite/server.log" | head -n 1)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { cat "$work/sqlite/server.log" >&2; exit 1; }
login_devices "$port"
server_pids=$sqlite_pid
measure SQLite 1 "$port" "$work/sqlite/wash.db" "$work/sqlite/products"
kill "$sqlite_pid"; wait "$sqlite_pid" 2>/dev/null || true; sqlite_pid=

declare -A port_of
for procs in 1 2 4; do
  current=$work/pg$procs
  running+=("$current")
  port=$("$deploy" start --dir "$current" --processes "$procs" --threads "$threads" \
           --server "$server" 2>"$work/deploy$procs.log") || { cat "$work/deploy$procs.log" >&2; exit 1; }
  db=$(cat "$current/db")
  prepare "$db" "$current/products"
  login_devices "$port"
  server_pids=$(cat "$current"/server-*.pid)
  measure PostgreSQL "$procs" "$port" "$db" "$current/products"
  # 1 and 4 processes stay up for the rounds in turn.
  if [ "$procs" -eq 2 ]; then "$deploy" stop --dir "$current" 2>/dev/null; unset 'running[-1]'; fi
  port_of[$procs]=$port
done

# "findplate" on 1 and on 4 processes in turn; $1 names the set-up.
declare -A ratios
turns=()
in_turn() {
  local setup=$1
  for conns in 8 64; do
    for round in $(seq 1 "$rounds"); do
      read -r _ one _ <<<"$(load findplate "$conns" "${port_of[1]}" "$work/pg1/products" 0)"
      read -r _ four _ <<<"$(load findplate "$conns" "${port_of[4]}" "$work/pg4/products" 0)"
      ratios[$setup $conns]+="$(awk -v a="$four" -v b="$one" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "0" }') "
      turns+=("$(printf 'findplate, %s, %s connections, round %s: 1 process %s req/s, 4 processes %s req/s, load %s' \
                 "$setup" "$conns" "$round" "$one" "$four" "$(cut -d' ' -f1 /proc/loadavg)")")
    done
  done
}
setups=("cores shared")
in_turn "cores shared"

# Every process and thread of the deployment in $2 on the cores $1 (a list
# for taskset); PostgreSQL's and nginx's later children inherit them.
pin_deployment() {
  local cores=$1 dir=$2 pid
  local master
  master=$(head -n 1 "$(cat "$dir/pg-dir")/data/postmaster.pid")
  for pid in "$master" $(pgrep -P "$master") "$(cat "$dir/nginx.pid")" $(pgrep -P "$(cat "$dir/nginx.pid")"); do
    taskset -a -pc "$cores" "$pid" >/dev/null
  done
}
cores=$(nproc)
if [ "$cores_per_process" -gt 0 ] && [ $(( 4 * cores_per_process + 3 )) -le "$cores" ] && command -v taskset >/dev/null; then
  rest="$(( 4 * cores_per_process ))-$(( cores - 1 ))"
  for procs in 1 4; do
    pin_deployment "$rest" "$work/pg$procs"
    i=0
    for pid in $(cat "$work/pg$procs"/server-*.pid); do
      taskset -a -pc "$(( i * cores_per_process ))-$(( (i + 1) * cores_per_process - 1 ))" "$pid" >/dev/null
      i=$(( i + 1 ))
    done
  done
  wrk_on=(taskset -c "$rest")
  setup="$cores_per_process core(s) per process"
  setups+=("$setup")
  in_turn "$setup"
  wrk_on=()
elif [ "$cores_per_process" -gt 0 ]; then
  echo "no rounds with cores per process: $cores cores are too few for $cores_per_process per process, or taskset is missing" >&2
fi

echo "Load figures, $(date -u +%Y-%m-%d), $(nproc) cores, ${seconds} s a run, wrk -t 4, loopback"
printf '%-10s %9s  %-10s %5s %9s %9s %9s %12s %6s %6s %8s\n' backend processes endpoint conns "req/s" "p50 ms" "p99 ms" "OK/replies" errors load cpu-wait
for row in "${rows[@]}"; do echo "$row"; done
# load: the machine's load average over the last minute after each run;
# cpu-wait: the seconds the server's threads waited for a CPU, ready to run,
# per second they ran (0 on an idle machine).
for conns in 8 64; do
  awk -v a="${rps_of["PostgreSQL 4 findplate $conns"]}" -v b="${rps_of["PostgreSQL 1 findplate $conns"]}" -v c="$conns" \
    'BEGIN { if (b > 0) printf "findplate, %s connections: 4 processes / 1 process = %.2f (the table)\n", c, a / b }'
done
for turn in "${turns[@]}"; do echo "$turn"; done
for setup in "${setups[@]}"; do
  for conns in 8 64; do
    echo "${ratios[$setup $conns]}" | tr ' ' '\n' | grep . | sort -n |
      awk -v c="$conns" -v s="$setup" '{ r[NR] = $1 } END { printf "findplate, %s, %s connections, in turn: 4 processes / 1 process = %.2f (median of", s, c, r[int((NR + 1) / 2)]; for (i = 1; i <= NR; i++) printf " %s", r[i]; print ")" }'
  done
done
[ "$broken" -eq 0 ] && echo "every acknowledged wash recorded once"
exit "$broken"
