#!/usr/bin/env bash
# Fails on a variable or data member of ours named in camelCase: ours are
# snake_case (CONTRIBUTING.md, "Names"). The names the language's own
# description fixes are written as it writes them and are let through.
set -euo pipefail
cd "$(dirname "$0")/.."

found=$(git ls-files '*.h' '*.cc' | xargs perl -ne '
  BEGIN {
    %fixed = map { $_ => 1 } qw(nextLine lineCount trapLine suspendedTrapLine
      errorLine errorCode breakSnapshot argCount argKind argValue argVarType
      argVarIndex argPos);
  }
  next if /^\s*(\/\/|return\b|case\b|default:)/;
  if (/^\s+[A-Za-z_][\w:<>, *&]*\s+[*&]?([a-z]\w*)\s*(=[^;]*|\{[^;]*\}|\[[^;]*\])?;/) {
    my $name = $1;
    next if $name =~ /^k[A-Z]/ || $fixed{$name} || $name !~ /[a-z][A-Z]/;
    print "$ARGV:$.: $name\n";
  }
} continue { close ARGV if eof;')
if [[ -n "$found" ]]; then
  echo "check-names: camelCase names of our own (write them in snake_case):"
  echo "$found"
  exit 1
fi
echo "check-names: every name of ours is snake_case"
