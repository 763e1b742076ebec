#!/usr/bin/env bash
# An installation as an admin makes it: cmake --install into a temporary prefix, the files a
# desktop needs and their validation, the man pages, documents and licence, and the installed
# Tarquand run headless from a read-only program folder as its systemd unit runs it (the unit's
# environment, its state folder), reading the room's Chat.ini beside it and writing its own one
# and the lesson's transcript into the state folder.
# CHAT_TEST_WITHOUT_MOUNTS=1 takes the way of a machine where no mount namespace can be made.
# Exit code 77: that folder could not be made read-only for the server; everything else passed.
set -euo pipefail
build="$1"
source=$(cd "$(dirname "$0")/.." && pwd)
umask 022 # an admin's installation can be read by every user
work=$(mktemp -d)
server=""
cleanup() {
    if [ -n "$server" ]; then kill -KILL "$server" 2>/dev/null || true; fi
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log"

prefixId=de.informatikunterricht
programs=(Fendrake Ombrelin Tarquand)
sizes=(16 32 48 64 128 256)
for program in "${programs[@]}"; do
    id="$prefixId.${program,,}"
    [ -x "$prefix/bin/$program" ] || fail "bin/$program was not installed"
    entry="$prefix/share/applications/$id.desktop"
    [ -f "$entry" ] || fail "the menu entry of $program was not installed"
    grep -qx "Exec=$program" "$entry" || fail "$entry does not start $program"
    grep -qx "Icon=$id" "$entry" || fail "$entry does not name its icon"
    for size in "${sizes[@]}"; do
        icon="$prefix/share/icons/hicolor/${size}x$size/apps/$id.png"
        file -b "$icon" | grep -q "^PNG image data, $size x $size," ||
            fail "$icon is no $size x $size PNG: $(file -b "$icon" 2>&1)"
    done
done
[ -f "$prefix/share/lanchat/ChatHelp.txt" ] || fail "share/lanchat/ChatHelp.txt was not installed"
unit="$prefix/share/doc/lanchat/tarquand.service"
[ -f "$unit" ] || fail "the service unit was not installed"
# The protocol for students and its example client, as the protocol page links them.
for document in protocol.md examples/chat_client.py; do
    cmp -s "$source/docs/$document" "$prefix/share/doc/lanchat/$document" ||
        fail "share/doc/lanchat/$document is not docs/$document"
done
metainfo="$prefix/share/metainfo/$prefixId.fendrake.metainfo.xml"
[ -f "$metainfo" ] || fail "the AppStream file was not installed"

# Debian's copyright file, machine-readable: each licence a file paragraph names has its text.
copyright="$prefix/share/doc/lanchat/copyright"
[ -f "$copyright" ] || fail "share/doc/lanchat/copyright was not installed"
head -n 1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$copyright does not name the machine-readable format"
grep -qx 'Files: \*' "$copyright" || fail "$copyright has no paragraph for all files"
for licence in $(awk '/^Files:/ { files = 1 } /^$/ { files = 0 }
                      files && /^License:/ { print $2 }' "$copyright" | sort -u); do
    [ "$(grep -cx "License: $licence" "$copyright")" -ge 2 ] ||
        fail "$copyright names $licence without its text"
done

# The licence: GPL-3.0-or-later for all files, its text where Debian keeps it, and nowhere a
# word that forbids copying.
awk '/^Files: \*$/ { all = 1 } all && /^License:/ { print $2; exit }' "$copyright" | grep -qx 'GPL-3+' ||
    fail "$copyright does not put all files under GPL-3+"
grep -qF '"/usr/share/common-licenses/GPL-3"' "$copyright" ||
    fail "$copyright does not say where Debian keeps the GPL's text"
grep -qx '  <project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
    fail "the AppStream file does not name GPL-3.0-or-later"
if grep -rqiE 'rights reserved|LicenseRef-proprietary' "$prefix/share"; then
    fail "the installation still forbids copying: $(grep -rliE 'rights reserved|LicenseRef-proprietary' "$prefix/share")"
fi

# A man page per program, made from its --help: a name line that man's index reads, nothing
# that groff warns of, and the ports and files the help names.
command -v groff >/dev/null || fail "groff is missing"
command -v lexgrog >/dev/null || fail "lexgrog is missing"
for program in "${programs[@]}"; do
    page="$prefix/share/man/man1/$program.1.gz"
    gzip -t "$page" 2>/dev/null || fail "share/man/man1/$program.1.gz is missing or no gzip file"
    roff=$(gzip -dc "$page")
    head -n 1 <<<"$roff" | grep -q "^\.TH ${program^^} 1 " || fail "$page has no .TH line of $program"
    whatis=$(lexgrog "$page") || fail "man's index cannot read the name line of $page: $whatis"
    grep -qF ": \"$program - " <<<"$whatis" || fail "$page names another program: $whatis"
    notes=$(groff -man -Tutf8 -ww -z <<<"$roff" 2>&1) || fail "groff cannot set $page: $notes"
    [ -z "$notes" ] || fail "groff warns of $page: $notes"
    help=$("$prefix/bin/$program" --help) || fail "$program --help failed"
    fragments=("$(sed -n 2p <<<"$help")" "~/.config/lanchat/Chat.ini" "Displays this help.")
    if [ "$program" != Ombrelin ]; then
        fragments+=("\fB8080\fR" "WebPort=<port>" "\fB~/.local/share/lanchat/lessons/\fR")
    fi
    for fragment in "${fragments[@]}"; do
        grep -qF -- "$fragment" <<<"$roff" || fail "$page does not say '$fragment'"
    done
done

# The test command installs both validators (scripts/install-deps.sh); neither may have
# anything to say, not even a hint or a pedantic note.
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing"
command -v appstreamcli >/dev/null || fail "appstreamcli is missing"
notes=$(desktop-file-validate "$prefix"/share/applications/*.desktop 2>&1) ||
    fail "the menu entries are not valid: $notes"
[ -z "$notes" ] || fail "desktop-file-validate notes: $notes"
notes=$(LC_ALL=C.UTF-8 appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
    fail "the AppStream file is not valid: $notes"
if ! printf '%s\n' "$notes" | grep -qx '.*Validation was successful\.' ||
    printf '%s\n' "$notes" | grep -qvx '.*Validation was successful\.'; then
    fail "appstreamcli notes: $notes"
fi

# The server as its systemd unit starts it: the unit's environment, with the state folder
# (%S, /var/lib) and the runtime folder (%t, /run) in the test's own folder. What the unit
# does not set must not come from the test's environment either.
grep -qx 'ExecStart=/usr/bin/Tarquand' "$unit" || fail "$unit does not start /usr/bin/Tarquand"
stateName=$(sed -n 's/^StateDirectory=//p' "$unit")
[ "$stateName" = lanchat ] || fail "$unit has no state folder of its own (StateDirectory=lanchat)"
state="$work/state/$stateName"
runtime="$work/run/lanchat"
mkdir -p "$state" "$runtime" "$work/home"
chmod 0700 "$runtime"
unitEnvironment=()
while IFS= read -r assignment; do
    assignment=${assignment//%S/$work/state}
    assignment=${assignment//%t/$work/run}
    [[ "$assignment" != *%* ]] || fail "$unit uses a specifier the test does not know: $assignment"
    unitEnvironment+=("$assignment")
done < <(sed -n 's/^Environment=//p' "$unit")
if command -v systemd-analyze >/dev/null; then
    sed "s|^ExecStart=/usr/bin/Tarquand|ExecStart=$prefix/bin/Tarquand|" "$unit" \
        >"$work/tarquand.service"
    notes=$(systemd-analyze verify "$work/tarquand.service" 2>&1) || fail "$unit: $notes"
    [ -z "$notes" ] || fail "systemd-analyze notes of $unit: $notes"
fi

# Tarquand installed in a read-only folder, with the room's defaults beside it. A read-only bind
# mount in a mount namespace of its own stops root too. A chroot or a container cannot make
# one; there the folder loses its write permission, and the server runs as a user whom that
# stops: the one running the test, or nobody in place of root.
room=$'[Server]\r\nBorderWidth=7\r\nPageEnabled=1\r\n'
printf '%s' "$room" >"$prefix/bin/Chat.ini"
before=$(ls -A "$prefix/bin")
bindReadOnly='mount --bind -o ro "$1" "$1" && shift && exec "$@"'
mountNamespace=(unshare --mount)
[ "$(id -u)" -eq 0 ] || mountNamespace+=(--map-root-user)
if [ -z "${CHAT_TEST_WITHOUT_MOUNTS:-}" ] &&
    "${mountNamespace[@]}" sh -c "$bindReadOnly" install_test "$prefix/bin" true \
        2>"$work/mount.log"; then
    readOnly="by a read-only bind mount"
    launch=("${mountNamespace[@]}" sh -c "$bindReadOnly" install_test "$prefix/bin"
        "$prefix/bin/Tarquand")
else
    chmod a-w "$prefix/bin"
    launch=()
    if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
        # As systemd gives the unit's own user its state and runtime folders.
        chmod a+rx "$work" "$work/state" "$work/run"
        chown nobody: "$state" "$runtime" "$work/home"
        launch=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    fi
    if ! "${launch[@]}" sh -c '[ -x "$1/Tarquand" ] && [ ! -w "$1" ]' install_test "$prefix/bin" \
        2>>"$work/mount.log"; then
        echo "SKIP: the program folder cannot be made read-only for the server here:" \
            "$(cat "$work/mount.log")"
        exit 77
    fi
    readOnly="by its permissions, for $("${launch[@]}" id -un)"
    launch+=("$prefix/bin/Tarquand")
fi
cd "$work"
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM -u DISPLAY \
    -u WAYLAND_DISPLAY HOME="$work/home" "${unitEnvironment[@]}" "${launch[@]}" \
    >"$work/server.log" 2>&1 &
server=$!

# It listens once its window is up; a refused connect is tried again, a bounded number of times.
connected=false
for _ in $(seq 100); do
    kill -0 "$server" 2>/dev/null || fail "Tarquand ended: $(cat "$work/server.log")"
    if exec 3<>/dev/tcp/127.0.0.1/1024; then
        connected=true
        break
    fi 2>/dev/null
    sleep 0.1
done
$connected || fail "Tarquand did not take a client on 127.0.0.1:1024"
marker=""
read -r -t 10 -N 9 marker <&3 || true
[ "$marker" = "#EchoOfOf" ] || fail "the client received '$marker', not the page marker #EchoOfOf"

kill -TERM "$server"
status=0
wait "$server" || status=$?
server=""
exec 3<&-
[ $status -eq 0 ] || fail "Tarquand ended with $status after SIGTERM: $(cat "$work/server.log")"

own="$state/lanchat/Chat.ini"
[ -f "$own" ] || fail "no settings in $own: $(cat "$work/server.log")"
grep -q "^BorderWidth=7"$'\r'"$" "$own" || fail "the room's BorderWidth did not reach $own"
grep -q "^PageEnabled=1"$'\r'"$" "$own" || fail "the room's PageEnabled did not reach $own"
[ "$(grep -c = "$own")" -eq 13 ] || fail "$own does not hold the 13 keys"
[ "$(ls -A "$prefix/bin")" = "$before" ] || fail "Tarquand wrote beside itself"
[ "$(cat "$prefix/bin/Chat.ini")" = "$(printf '%s' "$room")" ] || fail "the room's Chat.ini changed"
# The lesson's transcript is in the state folder, and it saw the client come.
lessons="$state/lanchat/lessons"
transcripts=("$lessons"/*.txt)
[ -f "${transcripts[0]}" ] && [ ${#transcripts[@]} -eq 1 ] ||
    fail "not one transcript in $lessons: $(ls -A "$lessons" 2>&1)"
grep -q 'Listening for Clients on port 1024' "${transcripts[0]}" ||
    fail "${transcripts[0]} does not tell the lesson: $(cat "${transcripts[0]}")"
written=$(find "$work/home" -mindepth 1)
[ -z "$written" ] || fail "Tarquand wrote into the home: $written"
echo "installed, validated; Tarquand, its folder read-only $readOnly, kept its settings in" \
    "$own and the lesson in ${transcripts[0]}"
