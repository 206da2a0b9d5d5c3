#!/bin/sh
# kelm-check in the user's language: Russian under a Russian locale, English under another.
#   check_language.sh KELM-CHECK-LAUNCHER
# The launcher runs kelm-check with its arguments and the environment it is given; under
# wine the locale of LC_ALL becomes the user's interface language.
set -eu
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf '!dataseg\nx 300\n' > t.asm
printf 't.asm:2:3: warning: 300 не умещается в байт: записан байт 2ch [-Wdata-range]\nt.asm: ошибок нет, 1 предупреждение\n' > russian.expected
printf 't.asm:2:3: warning: 300 does not fit in a byte: the byte stored is 2ch [-Wdata-range]\nt.asm: no errors, 1 warning\n' > english.expected
LC_ALL=ru_RU.UTF-8 "$check" t.asm | tr -d '\r' > russian.out
LC_ALL=C.UTF-8 "$check" t.asm | tr -d '\r' > english.out
status=0
cmp russian.expected russian.out || { echo "not Russian under ru_RU.UTF-8:"; cat russian.out; status=1; }
cmp english.expected english.out || { echo "not English under C.UTF-8:"; cat english.out; status=1; }
exit $status
