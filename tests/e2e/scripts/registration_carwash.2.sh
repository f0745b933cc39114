#!/usr/bin/env bash
# Between the runs: an administrator makes the new car wash valid.
set -euo pipefail
companies=$("$ZW_E2E_SERVER" admin --db "$ZW_E2E_DB" company-list)
id=$(printf '%s\n' "$companies" | awk -F'\t' '$4 == "display=Shiny Wash" && $2 == "type1" && $8 == "valid=0" {print $1}')
if [ -z "$id" ]; then
  echo "no car wash 'Shiny Wash' waiting to be made valid:" >&2
  printf '%s\n' "$companies" >&2
  exit 1
fi
"$ZW_E2E_SERVER" admin --db "$ZW_E2E_DB" company-set "$id" valid 1
