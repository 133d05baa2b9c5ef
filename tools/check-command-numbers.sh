#!/usr/bin/env bash
# Fails when a command number is written down outside the command table:
# handlers tell their keywords apart by the row's variant, and tests run
# commands by keyword, so that adding a command touches one row and one
# handler. Run from anywhere; checks commands/ and tests/.
set -euo pipefail
cd "$(dirname "$0")/.."

table=commands/command_table.cc
keywords=$(grep -oE '^ *\{"[A-Z]+"' "$table" | tr -dc 'A-Z\n' | paste -sd'|')
if [[ -z $keywords ]]; then
  echo "check-command-numbers: no keywords found in $table" >&2
  exit 2
fi
number='\b([1-9][0-9]?|1[01][0-9]|12[01])\b'
patterns=(
  # A number with the keyword it stands for beside it: {18, ...}  // ACTIVATE
  "${number}[^\"]*// *($keywords)\b"
  # A constant named after a keyword: constexpr uint16_t kActivate = 18;
  "uint16_t +k($keywords) *= *[0-9]+"
  # A number given as, or compared with, a command: statement.command = 9
  "\bcommand\b *(==|!=|=) *${number}"
  # A number where the test helpers take a keyword.
  "(MakeStatement|RunCommand)\([^;]*, *${number} *[,)]"
)
found=0
for pattern in "${patterns[@]}"; do
  flags=-nE
  # Constants are named in mixed case (kActivate), keywords in capitals.
  [[ $pattern == uint16_t* ]] && flags=-niE
  if grep -r "$flags" "$pattern" commands tests --include='*.cc' \
       --include='*.h' --exclude='command_table.cc' \
       --exclude='command_table_test.cc'; then
    found=1
  fi
done
if (( found )); then
  echo "check-command-numbers: command numbers outside $table (above);" \
       "use the row's variant or the keyword" >&2
  exit 1
fi
echo "check-command-numbers: no command number outside $table"
