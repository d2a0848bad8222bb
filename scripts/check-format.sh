#!/usr/bin/env bash
# Checks that every C and C++ file of the tree is formatted as .clang-format says (by
# clang-format 19, pinned: versions disagree on a few constructs), and names
# the files that are not. With --fix it formats them instead.
#   scripts/check-format.sh [--fix]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(--dry-run -Werror)
if [ "${1:-}" = --fix ]; then
  mode=(-i)
fi
find . \( -path ./build -o -path ./.git \) -prune -o \
     -type f \( -name '*.c' -o -name '*.h' -o -name '*.cpp' -o -name '*.hpp' \) -print0 |
  sort -z | xargs -0 clang-format-19 "${mode[@]}"
