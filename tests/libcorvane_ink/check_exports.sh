#!/bin/sh
# Checks that the pen-dynamics library depends only on the C library (and libm) and exports
# exactly its four C functions.
# Usage: check_exports.sh LIBRARY SANITIZED
#   SANITIZED=1 also accepts the sanitizer runtimes (libasan, libubsan) that an instrumented build
#   links in, and does not insist on libc.so.6 (the ASan runtime then provides malloc and free, so
#   the linker drops libc as unneeded); everything else, libstdc++ and libgcc_s included, is still
#   refused.
set -u
library=$1
sanitized=${2:-0}
status=0

if [ ! -f "$library" ]; then
    echo "no library at $library"
    exit 1
fi

needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p')
has_libc=0
for entry in $needed; do
    case $entry in
        libc.so.6) has_libc=1 ;;
        libm.so.6) ;;
        libasan.so.* | libubsan.so.*)
            if [ "$sanitized" != 1 ]; then
                echo "unexpected NEEDED entry: $entry"
                status=1
            fi
            ;;
        *)
            echo "unexpected NEEDED entry: $entry"
            status=1
            ;;
    esac
done
if [ "$has_libc" != 1 ] && [ "$sanitized" != 1 ]; then
    echo "libc.so.6 is not NEEDED"
    status=1
fi

expected="corvane_ink_dab_batch_destroy
corvane_ink_engine_create
corvane_ink_engine_destroy
corvane_ink_process_pressure_pen"
exported=$(nm -D --defined-only "$library" | awk '{ print $2 " " $3 }' | sort -k2)
names=$(printf '%s\n' "$exported" | awk '{ print $2 }')
if [ "$names" != "$expected" ]; then
    echo "exported symbols differ from the four functions:"
    printf '%s\n' "$exported"
    status=1
fi
if printf '%s\n' "$exported" | awk '$1 != "T" { bad = 1 } END { exit !bad }'; then
    echo "an export is not a function in the text section:"
    printf '%s\n' "$exported"
    status=1
fi

if [ "$status" = 0 ]; then
    echo "NEEDED: $(echo $needed); exports: $(echo $names)"
fi
exit $status
