#!/usr/bin/env bash
# Checks the tree's formatting and lints its JavaScript, as CI does, and names the files that are
# not right:
#   - every C and C++ file as .clang-format says, by clang-format 19 (pinned: versions disagree
#     on a few constructs);
#   - every JavaScript file (the GNOME Shell extension and its tests) by Prettier, and ESLint's
#     rules, both pinned in tools/js/package-lock.json and installed there from it (npm ci) with
#     the machine's Node.js when the lock file changed.
# With --fix it formats them instead (and lets ESLint mend what it can).
#   scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
if [ "${1:-}" = --fix ]; then
  fix=1
fi

tree_files() { # tree_files -name PATTERN [-o -name PATTERN…]: the tree's files, NUL-separated
  find . \( -path ./build -o -path ./.git -o -name node_modules \) -prune -o \
       -type f \( "$@" \) -print0 | sort -z
}

if [ $fix -eq 1 ]; then
  clang_mode=(-i)
else
  clang_mode=(--dry-run -Werror)
fi
tree_files -name '*.c' -o -name '*.h' -o -name '*.cpp' -o -name '*.hpp' |
  xargs -0 clang-format-19 "${clang_mode[@]}"

tools=tools/js
if ! cmp -s "$tools/package-lock.json" "$tools/node_modules/.installed-lock.json"; then
  npm ci --prefix "$tools" --no-audit --no-fund --ignore-scripts --loglevel=error >&2
  cp "$tools/package-lock.json" "$tools/node_modules/.installed-lock.json"
fi
mapfile -d '' scripts < <(tree_files -name '*.js' -o -name '*.mjs')
if [ $fix -eq 1 ]; then
  "$tools/node_modules/.bin/prettier" --config "$tools/prettier.config.json" --write --log-level warn \
    "${scripts[@]}"
  "$tools/node_modules/.bin/eslint" -c "$tools/eslint.config.mjs" --fix --max-warnings 0 "${scripts[@]}"
else
  "$tools/node_modules/.bin/prettier" --config "$tools/prettier.config.json" --check --log-level warn \
    "${scripts[@]}"
  "$tools/node_modules/.bin/eslint" -c "$tools/eslint.config.mjs" --max-warnings 0 "${scripts[@]}"
fi
