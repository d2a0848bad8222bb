#!/usr/bin/env bash
# kvip-xtest inside a desktop session: commands from arguments and from stdin, and its errors.
set -uo pipefail
xtest=$1
failures=0
expect() { # expect WHAT EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then echo "FAIL $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}

expect "absolute move" "100 100" "$("$xtest" moveto 100 100 pos)"
expect "relative moves (too small to be accelerated)" "101 102
104 102" "$("$xtest" move 1 2 pos gesture 2000 1,0 1,0 1,0 pos)"
expect "commands from stdin" "50 60" "$(printf 'moveto 50 60\npos # a comment\n' | "$xtest")"
"$xtest" keydown Shift_L keyup Shift_L down 1 up 1 click 3 sleep 1 || { echo "FAIL keys and buttons"; failures=$((failures + 1)); }
"$xtest" bogus 2>/dev/null
expect "unknown command" 2 $?
"$xtest" key no_such_keysym 2>/dev/null
expect "unknown key" 2 $?
"$xtest" move 1 2>/dev/null
expect "missing argument" 2 $?
exit $((failures > 0))
