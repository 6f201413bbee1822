#!/bin/sh
# Fails when a binary's dynamic section names a library it must only open at run time.
# Usage: check_not_linked.sh BINARY LIBRARY_NAME_PREFIX
set -u
binary=$1
name=$2
if [ ! -f "$binary" ]; then
    echo "no binary at $binary"
    exit 1
fi
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\].*/\1/p')
for entry in $needed; do
    case $entry in
        "$name"*)
            echo "$binary links $entry"
            exit 1
            ;;
    esac
done
echo "NEEDED: $(echo $needed)"
