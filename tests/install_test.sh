#!/usr/bin/env bash
# An installation as an admin makes it: cmake --install into a temporary prefix, the files a
# desktop needs and their validation, and the installed Tarquand run headless from a read-only
# program folder, reading the room's Chat.ini beside it and writing the user's own one.
# CHAT_TEST_WITHOUT_MOUNTS=1 takes the way of a machine where no mount namespace can be made.
# Exit code 77: that folder could not be made read-only for the server; everything else passed.
set -euo pipefail
build="$1"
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
[ -f "$prefix/share/doc/lanchat/tarquand.service" ] || fail "the service unit was not installed"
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

# Tarquand installed in a read-only folder, with the room's defaults beside it. A read-only bind
# mount in a mount namespace of its own stops root too. A chroot or a container cannot make
# one; there the folder loses its write permission, and the server runs as a user whom that
# stops: the one running the test, or nobody in place of root.
room=$'[Server]\r\nBorderWidth=7\r\nPageEnabled=1\r\n'
printf '%s' "$room" >"$prefix/bin/Chat.ini"
before=$(ls -A "$prefix/bin")
config="$work/config"
mkdir "$config" "$work/home"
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
        chmod a+rx "$work"
        chown nobody: "$config" "$work/home"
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
env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$config" HOME="$work/home" "${launch[@]}" \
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

own="$config/lanchat/Chat.ini"
[ -f "$own" ] || fail "no settings in $own: $(cat "$work/server.log")"
grep -q "^BorderWidth=7"$'\r'"$" "$own" || fail "the room's BorderWidth did not reach $own"
grep -q "^PageEnabled=1"$'\r'"$" "$own" || fail "the room's PageEnabled did not reach $own"
[ "$(grep -c = "$own")" -eq 13 ] || fail "$own does not hold the 13 keys"
[ "$(ls -A "$prefix/bin")" = "$before" ] || fail "Tarquand wrote beside itself"
[ "$(cat "$prefix/bin/Chat.ini")" = "$(printf '%s' "$room")" ] || fail "the room's Chat.ini changed"
echo "installed, validated; Tarquand, its folder read-only $readOnly, kept its settings in $own"
