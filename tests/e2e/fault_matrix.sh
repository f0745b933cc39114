#!/usr/bin/env bash
# The fault matrix: each flow of faults/FLOW/ through the fault proxy with
# each fault, against a fresh reference server with the demo data, several
# cells at once. A cell runs the application twice on one data folder:
# first the flow under the fault, expecting what the user must see
# (faults/FLOW/sees_KIND.txt), then, the fault over, the flow again
# (again.txt; again_slow.txt after a fault that only slowed it;
# again_unreadable.txt after a reply that could not be read;
# again_passed.txt after a reply lost once the server had done the work),
# expecting its normal result; then it checks through the admin command what
# the server holds (faults/FLOW/holds). Prints one table row per cell, then
# the cells passed as a grid of flows by faults and their count. A
# cell listed in faults/FLOW/xfail ("FAULT reason") fails for a known fault
# of the application: its row says so and the matrix still passes.
#
# A flow with a file faults/FLOW/camera (plates, one a line) photographs
# them with the file camera; ZW_MATRIX_DEMOCAM names the frame maker.
# A flow whose scripts type a received code reads it from the outbox.
#
# Usage: fault_matrix.sh SERVER APP PROXY [FLOW...]
set -uo pipefail
server=$1 app=$2 proxy=$3
shift 3
here=$(cd "$(dirname "$0")" && pwd)
faults_dir=$here/faults
flows=("$@")
if [ ${#flows[@]} -eq 0 ]; then
  for d in "$faults_dir"/*/; do flows+=("$(basename "$d")"); done
fi
faults=(refuse hang http500 empty truncated reset malformed wrongshape delay)
jobs=${ZW_MATRIX_JOBS:-8}
results=$(mktemp -d)

# How many requests each fault takes: enough for the request broker's
# repeats to give up, so that the user sees it; a hang or a delay only once.
count_of() {
  case $1 in
    refuse|http500|truncated|reset) echo 15 ;;
    empty) echo 5 ;;
    *) echo 1 ;;
  esac
}
# What the user sees: the request lost, a reply that cannot be read, or only a wait.
kind_of() {
  case $1 in
    refuse|http500|empty|truncated|reset) echo lost ;;
    malformed|wrongshape) echo unreadable ;;
    *) echo slow ;;
  esac
}

run_cell() {
  local flow=$1 fault=$2 out=$3
  local dir=$faults_dir/$flow work
  work=$(mktemp -d)
  local server_pid= proxy_pid= watch_pid=
  finish() {
    [ -n "$watch_pid" ] && kill "$watch_pid" 2>/dev/null && wait "$watch_pid" 2>/dev/null
    [ -n "$proxy_pid" ] && kill "$proxy_pid" 2>/dev/null && wait "$proxy_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
  }
  local kind count
  kind=$(kind_of "$fault")
  count=$(count_of "$fault")
  local sees recovers=- holds=- verdict=FAIL
  sees=$(sed -n '1s/^# //p' "$dir/sees_$kind.txt")
  read -r account rule_path rule_body <"$dir/rule"

  "$server" seed-demo --db "$work/wash.db" --accounts "$here/accounts.json" >"$work/seed.log" 2>&1
  : >"$work/server.log"
  "$server" serve --db "$work/wash.db" --port 0 --bind 127.0.0.1 2>"$work/server.log" &
  server_pid=$!
  local port= proxy_port=
  for _ in $(seq 1 200); do
    port=$(sed -n 's/^serving on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.log" | head -n 1)
    [ -n "$port" ] && break
    sleep 0.1
  done
  echo "$fault $count $rule_path $rule_body" >"$work/rules"
  : >"$work/proxy.log"
  "$proxy" --upstream "$port" --rules "$work/rules" 2>"$work/proxy.log" &
  proxy_pid=$!
  for _ in $(seq 1 100); do
    proxy_port=$(sed -n 's/^proxying on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/proxy.log" | head -n 1)
    [ -n "$proxy_port" ] && break
    sleep 0.1
  done
  local camera_folder=
  if [ -f "$dir/camera" ] && [ -n "${ZW_MATRIX_DEMOCAM:-}" ]; then
    camera_folder=$work/camera
    "$ZW_MATRIX_DEMOCAM" --out "$camera_folder" --plates "$(paste -sd, "$dir/camera")" --frames-per-plate 1 \
      >"$work/democam.log" 2>&1
  fi
  cat >"$work/settings.json" <<JSON
{"production_api_url": "http://127.0.0.1:$proxy_port", "test_api_url": "http://127.0.0.1:$proxy_port/test", "camera_folder": "$camera_folder"}
JSON
  mkdir -p "$work/data"
  admin() { "$server" admin --db "$work/wash.db" "$@" 2>/dev/null; }
  admin product-list >"$work/products.before"
  # A flow that types a received code ("type-received") finds, in the data
  # folder's "received.txt", the code of each new message of the outbox.
  if cat "$dir"/*.txt | grep -q '^type-received '; then
    local last
    last=$(admin outbox | tail -n 1 | cut -f1)
    (
      last=${last:-0}
      while :; do
        news=$(admin outbox --after "$last")
        if [ -n "$news" ]; then
          last=$(printf '%s\n' "$news" | tail -n 1 | cut -f1)
          code=$(printf '%s\n' "$news" | tail -n 1 | grep -o 'is [0-9]\{6\}' | tail -n 1 | cut -c4- || true)
          if [ -n "$code" ]; then
            printf '%s\n' "$code" >"$work/data/received.tmp"
            cp "$work/data/received.tmp" "$work/code.last"
            mv "$work/data/received.tmp" "$work/data/received.txt"
          fi
        fi
        sleep 0.5
      done
    ) &
    watch_pid=$!
  fi

  # First run: the flow under the fault.
  {
    [ "$account" = station ] && cat "$faults_dir/station_login.txt"
    [ "$account" = fleet ] && cat "$faults_dir/fleet_login.txt"
    cat "$dir/steps.txt" "$dir/sees_$kind.txt"
  } >"$work/first.txt"
  local again=$dir/again.txt
  [ -f "$dir/again_$kind.txt" ] && again=$dir/again_$kind.txt
  case $fault in truncated|reset) [ -f "$dir/again_passed.txt" ] && again=$dir/again_passed.txt ;; esac
  if "$app" --headless --data-dir "$work/data" --settings "$work/settings.json" --script "$work/first.txt" \
       >"$work/first.log" 2>&1; then
    # Second run, the fault over: the flow again. The customer still has the
    # last code received (the server sends the live code, if at all, again).
    [ -f "$work/code.last" ] && cp "$work/code.last" "$work/data/received.txt"
    if "$app" --headless --data-dir "$work/data" --settings "$work/settings.json" --script "$again" \
         >"$work/again.log" 2>&1; then
      recovers=yes
    else
      recovers=NO
    fi
    # What the server holds.
    local check
    read -r check <"$dir/holds"
    case $check in
      holds_unchanged)
        admin product-list >"$work/products.after"
        if cmp -s "$work/products.before" "$work/products.after"; then holds="vehicles unchanged"; else holds="VEHICLES CHANGED"; fi ;;
      holds_washes*)
        local owner plate want got
        read -r _ owner plate want <<<"$check"
        got=$(admin service-list --owner "$owner" | awk -v p="$plate" '$3 == p' | wc -l)
        if [ "$got" -eq "$want" ]; then holds="$got wash of $plate"; else holds="$got WASHES of $plate, not $want"; fi ;;
      holds_product*)
        local plate want got
        read -r _ plate want <<<"$check"
        got=$(admin product-list | awk -v p="$plate" '$3 == p' | wc -l)
        if [ "$got" -eq "$want" ]; then holds="$got vehicle $plate"; else holds="$got VEHICLES $plate, not $want"; fi ;;
      holds_registration*)
        # One login of that name, in one company of that name, a fleet with
        # one default product.
        local user company logins companies defaults=0
        read -r _ user company <<<"$check"
        logins=$(admin user-list | awk -F'\t' -v u="$user" '$2 == u { print $3 }')
        companies=$(admin company-list | awk -F'\t' -v c="display=$company" '$4 == c { print "company=" $1 }')
        [ -n "$companies" ] && defaults=$(admin product-list | awk -F'\t' -v c="$companies" '$2 == c && $3 == "<<default>>"' | wc -l)
        if [ "$(printf '%s\n' "$logins" | grep -c .)" -eq 1 ] && [ "$logins" = "$companies" ] && [ "$defaults" -eq 1 ]; then
          holds="1 login in 1 company"
        else
          holds="LOGINS $(printf '%s' "$logins" | paste -sd,), COMPANIES $(printf '%s' "$companies" | paste -sd,), $defaults DEFAULTS"
        fi ;;
      holds_personal*)
        # The washes left on the plate's personal product, services 1 to 4.
        local plate want got
        read -r _ plate want <<<"$check"
        got=$(admin product-list --company 1 | awk -v p="$plate" '$3 == p { sub(/^personal=/, "", $NF); print $NF }')
        if [ "$got" = "$want" ]; then holds="washes left $got"; else holds="WASHES LEFT ${got:-none}, not $want"; fi ;;
    esac
    case "$recovers/$holds" in
      yes/*[A-Z][A-Z]*) verdict=FAIL ;;
      yes/*) verdict=ok ;;
    esac
  else
    sees="NOT SEEN: $sees"
  fi
  local known=
  [ -f "$dir/xfail" ] && known=$(awk -v f="$fault" '$1 == f { $1 = ""; sub(/^ /, ""); print }' "$dir/xfail")
  if [ -n "$known" ]; then
    if [ "$verdict" = ok ]; then verdict="ok, though listed as known: $known"; else verdict="known fault: $known"; fi
  fi
  printf '%s|%s|%s|%s|%s|%s\n' "$flow" "$fault" "$sees" "$recovers" "$holds" "$verdict" >"$out"
  if [ "$verdict" != ok ] && [ -z "$known" ]; then
    {
      echo "---- $flow x $fault: first run"; tail -n 15 "$work/first.log"
      [ -f "$work/again.log" ] && { echo "---- again"; tail -n 15 "$work/again.log"; }
      echo "---- proxy"; tail -n 20 "$work/proxy.log"
    } >"$out.why"
  fi
  finish
}
export -f run_cell count_of kind_of
export server app proxy faults_dir here

for flow in "${flows[@]}"; do
  for fault in "${faults[@]}"; do echo "$flow $fault"; done
done | xargs -P "$jobs" -L 1 bash -c 'run_cell "$0" "$1" "'"$results"'/$0.$1"'

passed=0 known=0 total=0
declare -A mark
printf '%-12s %-10s %-62s %-8s %-28s %s\n' FLOW FAULT "THE USER SEES" RECOVERS "THE SERVER HOLDS" RESULT
for flow in "${flows[@]}"; do
  for fault in "${faults[@]}"; do
    total=$((total + 1))
    verdict="FAIL (no result)"
    sees=- recovers=- holds=-
    [ -f "$results/$flow.$fault" ] && IFS='|' read -r f x sees recovers holds verdict <"$results/$flow.$fault"
    printf '%-12s %-10s %-62s %-8s %-28s %s\n' "$flow" "$fault" "$sees" "$recovers" "$holds" "$verdict"
    case $verdict in
      ok*) passed=$((passed + 1)); mark[$flow.$fault]=ok ;;
      known*) known=$((known + 1)); mark[$flow.$fault]=known ;;
      *) mark[$flow.$fault]=FAIL ;;
    esac
  done
done
# The cells passed, one line a flow, one column a fault.
echo
printf '%-12s' "CELLS"
for fault in "${faults[@]}"; do printf ' %-10s' "$fault"; done
printf ' %s\n' PASSED
for flow in "${flows[@]}"; do
  printf '%-12s' "$flow"
  row=0
  for fault in "${faults[@]}"; do
    printf ' %-10s' "${mark[$flow.$fault]}"
    [ "${mark[$flow.$fault]}" = ok ] && row=$((row + 1))
  done
  printf ' %s\n' "$row/${#faults[@]}"
done
echo "fault matrix: $passed/$total cells passed, $known failed for a known fault of the application"
for why in "$results"/*.why; do [ -f "$why" ] && cat "$why" >&2; done
rm -rf "$results"
[ $((passed + known)) -eq "$total" ]
