#!/usr/bin/env bash
# Applies .clang-format to every C and C++ source of the tree (src, tools, tests, bench).
#
#   scripts/format.sh          rewrite the files in place
#   scripts/format.sh --check  list the files that differ from the style, exit 1 if any
#
# The style is clang-format 14's (Debian 12); another version may lay out a few lines
# differently, so the suite's check runs only with 14.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$clang_format" ] || { echo "format.sh: clang-format is not installed" >&2; exit 2; }
mapfile -t files < <(find src tools tests bench -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
if [ "${1:-}" = --check ]; then
  # 77: the suite counts the check as skipped where clang-format 14 is missing.
  clang_format=$(command -v clang-format-14 || true)
  [ -n "$clang_format" ] || { echo "format.sh: clang-format-14 is not installed" >&2; exit 77; }
  differing=$("$clang_format" --dry-run "${files[@]}" 2>&1 | grep -oE '^[^:]+:[0-9]+:[0-9]+: (warning|error):' | cut -d: -f1 | sort -u || true)
  [ -z "$differing" ] || { echo "$differing"; exit 1; }
  exit 0
fi
"$clang_format" -i "${files[@]}"
