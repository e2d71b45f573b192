#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Fails when a file of platform/ includes a header of the program's own layers (wad/, things/, catalogue/, editor/).
#   platform_layer_check.sh SOURCE_DIR
# The platform layer stands for the machine and knows nothing of levels,
# things or the editor; what it draws or reads is handed to it as plain values.
set -eu
root=${1:?usage: platform_layer_check.sh SOURCE_DIR}
cd "$root"
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*"(wad|things|catalogue|editor)/'
# The pattern must see such an include, or the check looks for nothing.
if ! printf '#include "things/things.h"\n  #  include "editor/editor.h"\n' | grep -cE "$pattern" | grep -qx 2; then
    echo "the check's pattern no longer matches an include line"
    exit 1
fi
found=$(find platform -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' -o -name '*.cxx' -o -name '*.h' -o -name '*.hpp' \) \
            -print | xargs -r grep -nE "$pattern" || true)
if [ -n "$found" ]; then
    echo "platform/ includes the program's own layers:"
    echo "$found"
    exit 1
fi
echo "platform/ includes nothing of wad/, things/, catalogue/, editor/"
