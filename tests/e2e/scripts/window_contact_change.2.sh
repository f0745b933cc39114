#!/usr/bin/env bash
# Between the runs: the customer opens the confirmation link that the e-mail
# change sent to the address on file, read from the outbox.
set -euo pipefail
outbox=$("$ZW_E2E_SERVER" admin --db "$ZW_E2E_DB" outbox)
link=$(printf '%s\n' "$outbox" | grep -o 'http://[^ ]*confirmcontact\.php?token=[0-9a-f]*' | tail -n 1 || true)
if [ -z "$link" ]; then
  echo "no confirmation link in the outbox:" >&2
  printf '%s\n' "$outbox" >&2
  exit 1
fi
printf '%s\n' "$outbox" | grep -q $'\temail\tcustomer2@example.com\t' ||
  { echo "the link did not go to the address on file:" >&2; printf '%s\n' "$outbox" >&2; exit 1; }
page=$(curl -sS --max-time 60 "$link")
printf '%s' "$page" | grep -q 'dir="rtl"' || { echo "the link's page: $page" >&2; exit 1; }
