#!/bin/sh
# Fails when an include points up the layers: nothing under platform/ may include
# from game/, menu/, services/ or app/, and nothing under services/ from game/ or
# menu/; and the engine's internal door (EngineAccess.h) is for platform/runtime/core
# alone. Usage: check-layer-includes.sh SOURCE_ROOT
root=${1:?usage: check-layer-includes.sh SOURCE_ROOT}
status=0
check() {  # check FOLDER FORBIDDEN-PATTERN
    [ -d "$root/$1" ] || return 0
    found=$(grep -rnE --include='*.h' --include='*.cpp' --include='*.inl' \
        "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($2)/" "$root/$1")
    if [ -n "$found" ]; then
        echo "$found" | sed "s|^$root/||; s|\$|  <- $1/ must not include from $(echo "$2" | sed 's/|/, /g')|"
        status=1
    fi
}
check platform 'game|menu|services|app'
check services 'game|menu'
inside=$(grep -rlE --include='*.h' --include='*.cpp' '#[[:space:]]*include[[:space:]]*"platform/runtime/core/EngineAccess.h"' \
    "$root" 2>/dev/null | sed "s|^$root/||" | grep -v '^platform/runtime/core/' | grep -v '^build')
if [ -n "$inside" ]; then
    echo "$inside" | sed 's|$|  <- only platform/runtime/core may include EngineAccess.h|'
    status=1
fi
exit $status
