#!/usr/bin/env bash
# Runs a headless script of the application on the virtual clock with a
# fresh, empty data folder and no server.
# Usage: run_headless.sh APP SCRIPT
set -euo pipefail
app=$1 script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$app" --headless --virtual-clock --data-dir "$work" --script "$script" >"$work/out.txt" ||
  { status=$?; cat "$work/out.txt"; exit "$status"; }
# The start-up wrote the day's log file into the data folder.
ls "$work"/*.log >/dev/null 2>&1 || { echo "no log file was written" >&2; ls -la "$work" >&2; exit 1; }
