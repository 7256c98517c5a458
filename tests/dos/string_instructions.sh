#!/usr/bin/env bash
# The DOS build's data pointers are 32-bit offsets in a flat DS, but in 16-bit code a string
# instruction (movs, stos, lods, cmps, scas, ins, outs) without the address-size prefix 67h
# moves through SI/DI and wraps at 64 KiB. This lists any in the DOS objects.
#
#   string_instructions.sh OBJECT_DIR
set -euo pipefail
found=$(find "$1" -name '*.o' -print0 | xargs -0 -n1 objdump -d -M i8086 |
  grep -E '^\s+[0-9a-f]+:\s' | grep -E '\s(rep[a-z]* )?(movs|stos|lods|cmps|scas|ins|outs)[bwl]?\s' |
  grep -vE ':\s+(f[23] )?67 ' || true)
if [ -n "$found" ]; then
  echo "16-bit string instructions in the DOS build:"
  echo "$found"
  exit 1
fi
echo "no 16-bit string instructions"
