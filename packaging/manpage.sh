#!/usr/bin/env bash
# A program's man page, made from its --help at build time so that both say the same, and
# compressed as Debian keeps man pages (gzip -9n: no name or time inside, the same bytes each build).
# The help's first line (Usage: NAME [options]) gives the synopsis, the paragraph under it the
# description and its first sentence the name line; a line that ends in a colon is a section's heading, a line
# indented by two blanks an entry (its term, then two blanks or a line break, then its text),
# a line indented further the entry's text going on, any other line a paragraph.
# Usage: manpage.sh PROGRAM_FILE SOURCE DATE DOC_FOLDER OUTPUT [OTHER_PROGRAM ...]
# (SOURCE: the package and its version, "lanchat 1.0")
set -euo pipefail
program="$1" source="$2" date="$3" docs="$4" output="$5"
shift 5

help=$("$program" --help)
printf '%s\n' "$help" | awk -v source="$source" -v date="$date" -v docs="$docs" \
    -v others="$*" '
# Text for roff: a backslash printed as one, a dash that begins a word (an option) as a minus,
# and no line that roff would take for a request.
function roff(text,    out, i, c, previous) {
    out = ""
    previous = " "
    for (i = 1; i <= length(text); i++) {
        c = substr(text, i, 1)
        if (c == "\\")
            out = out "\\e"
        else if (c == "-" && index(" ([,-", previous) > 0)
            out = out "\\-"
        else
            out = out c
        previous = c
    }
    if (out ~ /^[.\047]/)
        out = "\\&" out
    return out
}
function trimmed(text) {
    sub(/^ +/, "", text)
    sub(/ +$/, "", text)
    return text
}
NR == 1 {
    if ($1 != "Usage:" || NF < 2) {
        print "manpage.sh: the help does not begin with a usage line: " $0 > "/dev/stderr"
        failed = 1
        exit 1
    }
    name = $2
    arguments = trimmed(substr($0, index($0, name) + length(name)))
    description = 1
    next
}
description && $0 == "" {
    description = 0
    summary = lines[1]
    for (i = 2; i <= count; i++)
        summary = summary " " lines[i]
    if (match(summary, /\. /))
        summary = substr(summary, 1, RSTART - 1)
    sub(/\.$/, "", summary)
    summary = tolower(substr(summary, 1, 1)) substr(summary, 2)
    printf ".TH %s 1 \"%s\" \"%s\" \"User Commands\"\n", toupper(name), date, source
    # Paths and addresses are not to be split at a hyphen.
    print ".nh"
    print ".SH NAME"
    print name " \\- " roff(summary)
    print ".SH SYNOPSIS"
    print ".B " name
    if (arguments != "")
        print roff(arguments)
    print ".SH DESCRIPTION"
    for (i = 1; i <= count; i++)
        print roff(lines[i])
    paragraph = 1
    next
}
description {
    lines[++count] = $0
    next
}
$0 == "" {
    paragraph = 1
    next
}
/^[^ ].*:$/ {
    heading = substr($0, 1, length($0) - 1)
    print ".SH " toupper(heading)
    paragraph = 0
    next
}
/^  [^ ]/ {
    entry = substr($0, 3)
    gap = index(entry, "  ")
    print ".TP"
    if (gap > 0) {
        print "\\fB" roff(substr(entry, 1, gap - 1)) "\\fR"
        print roff(trimmed(substr(entry, gap)))
    } else {
        print "\\fB" roff(entry) "\\fR"
    }
    paragraph = 0
    next
}
/^   / {
    print roff(trimmed($0))
    next
}
{
    if (paragraph)
        print ".PP"
    paragraph = 0
    print roff($0)
}
END {
    if (failed)
        exit 1
    if (name == "" || description) {
        print "manpage.sh: the help has no description" > "/dev/stderr"
        exit 1
    }
    print ".SH SEE ALSO"
    n = split(others, other, " ")
    for (i = 1; i <= n; i++)
        print ".BR " other[i] " (1)" (i < n ? "," : "")
    print ".PP"
    print "The chat\047s protocol, byte by byte, for a class that writes its own client:"
    print ".IR " roff(docs) "/protocol.md ,"
    print "with an example client in"
    print ".IR " roff(docs) "/examples/chat_client.py ."
}' | gzip -9n >"$output.part"
mv "$output.part" "$output"
