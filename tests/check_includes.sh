#!/usr/bin/env bash
# Fails when an include goes back up: platform/ includes nothing of the chat, only the files
# that define TFoChat members include the window, and the protocol in net/ needs no widgets.
set -u
cd "${1:-$(dirname "$0")/..}" || exit 2

failures=0
fail() {
    echo "include rule broken: $*"
    failures=$((failures + 1))
}

quoted_includes() {
    sed -n 's/^#include "\([^"]*\)".*/\1/p' "$1"
}

for file in platform/*.h platform/*.cpp; do
    for included in $(quoted_includes "$file"); do
        [[ $included == platform/* ]] || fail "$file includes $included"
    done
done

for file in $(git ls-files '*.h' '*.cpp' 2>/dev/null || find . -name '*.h' -o -name '*.cpp'); do
    file=${file#./}
    [[ $file == tests/* || $file == bench/* ]] && continue
    defines_members=no
    grep -q 'TFoChat::' "$file" && defines_members=yes
    for included in $(quoted_includes "$file"); do
        case "$included" in
        chatwindow/ParlaneU.h)
            [[ $file == app/* || ($file == *.cpp && $defines_members == yes) ]] ||
                fail "$file includes the window but defines no member of it"
            ;;
        app/*)
            [[ $included == app/ProgramKind.h || $file == app/* ]] ||
                fail "$file includes $included"
            ;;
        esac
    done
    if [[ $file == net/* && $defines_members == no ]]; then
        for included in $(quoted_includes "$file"); do
            [[ $included == net/* || $included == platform/* ]] ||
                fail "$file (protocol) includes $included"
        done
        grep -Eq '^#include <Q(Widget|Label|ListWidget|PlainTextEdit|ComboBox|Menu|Action|Application|Painter|Pixmap|Image|Icon|Font|Gui)' "$file" &&
            fail "$file (protocol) includes a widget or GUI header"
    fi
done

if ((failures > 0)); then
    echo "$failures include rule(s) broken"
    exit 1
fi
echo "include rules hold"
