#!/bin/sh
# Runs a Windows program under Wine in its own prefix, with one setting of
# Wine's kept in that prefix only: the Windows version Wine reports
# (winecfg's, e.g. win10) or the screen's DPI (dpiN, e.g. dpi144: the user's
# LogPixels).
#   wine-ajuste.sh SETTING PREFIX PROGRAM [ARGS...]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
ajuste=$1 prefix=$2
shift 2
export KV_WINEPREFIX="$prefix"
mkdir -p "$(dirname "$prefix")"
(
    flock 9
    # Made (or remade) first: a remade prefix has lost its setting.
    "$root/scripts/wine-prefix.sh" "$prefix"
    if [ ! -f "$prefix/.kv-ajuste-$ajuste" ]; then
        case $ajuste in
        dpi*) "$root/scripts/wine-run.sh" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
                  /d "${ajuste#dpi}" /f >/dev/null ;;
        *) "$root/scripts/wine-run.sh" winecfg -v "$ajuste" ;;
        esac
        WINEPREFIX="$prefix" wineserver -w
        touch "$prefix/.kv-ajuste-$ajuste"
    fi
) 9>"$prefix.ajuste.lock"
exec "$root/scripts/wine-run.sh" "$@"
