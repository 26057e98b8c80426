#!/usr/bin/env bash
# Creates a new Tessaro database at $1 from the scripts listed in db/scripts.list,
# through the embedded engine. The scripts are UTF-8; the database keeps WIN1251.
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
isql=$(command -v isql-fb || command -v isql)
mkdir -p "$(dirname "$out")"
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
rm -f "$out"
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
{
  echo "SET SQL DIALECT 3;"
  echo "SET NAMES UTF8;"
  echo "SET BAIL ON;"
  echo "CREATE DATABASE '$out' USER 'SYSDBA' PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1251 COLLATION PXW_CYRL;"
  while read -r f; do
    case "$f" in ''|'#'*) continue ;; esac
    echo "INPUT '$here/$f';"
  done < "$here/scripts.list"
  echo "COMMIT;"
} > "$tmp"
"$isql" -q -i "$tmp"
