#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The DIR listing on module 7's "Starting BASIC" page and DIR at the DOS lesson's prompt, in
# both editions, as a learner meets them: the entry has DIR's columns and the summary its
# words, and the free space is that of the lesson's practice diskette in drive A with
# CLOCK.BAS on it as well; and DOS's answer to a command it cannot find, whole.
source "$(dirname "$0")/lib.sh" "$@"
export LC_ALL=C.UTF-8

menu_to() { # menu_to DOWNS: the course menu, then the module that many rows down
    printf 'wait 10\nkey Esc\nwait 0.3\n'
    for _ in $(seq "$1"); do printf 'key Down\n'; done
    printf 'key Enter\nwait 0.5\n'
}
dos_script=$(
    menu_to 4
    for _ in $(seq 15); do printf 'key PgDn\nwait 0.3\n'; done
    printf 'key Enter\nwait 0.3\nkey Enter\nwait 0.3\ntype dir\nkey Enter\nwait 0.3\nscreen\n'
)
basic_script=$(
    menu_to 5
    for _ in 1 2 3; do printf 'key PgDn\nwait 0.3\n'; done
    printf 'screen\nkey PgDn\nwait 0.3\ntype dir\nkey Enter\nwait 0.3\nscreen\n'
)

# wrong_command EDITION MESSAGE: at the prompt of "Your turn", DIR gets DOS's whole message
wrong_command() {
    local shown
    shown=$(block 2 screen | sed -n 19p)
    shown=$(echo "${shown:6:70}" | sed 's/ *$//')
    [ "$shown" = "$2" ] || { echo "FAIL ($1): DIR at the BASIC lesson's prompt gave '$shown'"; failures=$((failures + 1)); }
}

# check_edition EDITION SUMMARY-WORD
check_edition() {
    local edition=$1 word=$2 dos_rows basic ours ours_summary i start="" entry="" summary=""
    last="$OUT/dir-$edition.out"
    mapfile -t dos_rows < <(block 1 screen)
    last="$OUT/listing-$edition.out"
    basic=$(block 1 screen)
    # The prompt's window: where "A>dir" starts, 43 columns wide; the entry above the summary.
    for i in "${!dos_rows[@]}"; do
        if [ -z "$start" ] && [[ "${dos_rows[i]}" == *"A>dir"* ]]; then
            local before=${dos_rows[i]%%A>dir*}
            start=${#before}
        elif [ -n "$start" ] && [ -z "$summary" ] && [[ "${dos_rows[i]}" == *" $word "* ]]; then
            entry=${dos_rows[i - 1]:start:32}
            summary=$(echo "${dos_rows[i]:start:43}" | sed 's/ *$//')
        fi
    done
    ours=$(echo "$basic" | sed -n 16p)
    ours=${ours:6:32}
    ours_summary=$(echo "$basic" | sed -n 17p)
    ours_summary=$(echo "${ours_summary:6:70}" | sed 's/ *$//')
    [ ${#entry} -eq 32 ] || { echo "FAIL ($edition): no DIR entry at the DOS prompt: '$entry'"; failures=$((failures + 1)); return; }
    # The columns: name, extension, size ending in column 16, date ending in 25, time in 32.
    local p
    for p in 9 17 26; do
        [ "${entry:$((p - 1)):1}" = " " ] && [ "${ours:$((p - 1)):1}" = " " ] ||
            { echo "FAIL ($edition): column $p of '$ours' and '$entry' is not a blank in both"; failures=$((failures + 1)); }
    done
    for p in 16 25 32; do
        [ "${entry:$((p - 1)):1}" != " " ] && [ "${ours:$((p - 1)):1}" != " " ] ||
            { echo "FAIL ($edition): a field of '$ours' or '$entry' does not end in column $p"; failures=$((failures + 1)); }
    done
    [ "${ours:0:12}" = "CLOCK    BAS" ] || { echo "FAIL ($edition): '$ours' is not CLOCK.BAS"; failures=$((failures + 1)); }
    # The summary in DIR's words, and the practice diskette's free space less CLOCK.BAS.
    local shape_dos shape_ours
    shape_dos=$(echo "$summary" | sed 's/[0-9]\+/N/g')
    shape_ours=$(echo "$ours_summary" | sed 's/[0-9]\+/N/g')
    [ "$shape_ours" = "$shape_dos" ] || { echo "FAIL ($edition): summary '$ours_summary' is not like DIR's '$summary'"; failures=$((failures + 1)); }
    local free_dos free_ours size
    free_dos=$(echo "$summary" | awk '{ print $3 }')
    free_ours=$(echo "$ours_summary" | awk '{ print $3 }')
    size=$(echo "${ours:12:4}" | tr -d ' ')
    [ "$free_ours" = "$((free_dos - size))" ] ||
        { echo "FAIL ($edition): $free_ours bytes free with CLOCK.BAS ($size bytes) on a diskette that has $free_dos"; failures=$((failures + 1)); }
    # Dates and times are written as the edition's DOS writes them (day first in German).
    if [ "$edition" = us ]; then
        [ "${ours:19:1}${ours:22:1}${ours:28:1}" = "${entry:19:1}${entry:22:1}${entry:28:1}" ] ||
            { echo "FAIL ($edition): '$ours' does not write the date and time as '$entry'"; failures=$((failures + 1)); }
    else
        [ "${ours:17:15}" = " 3.06.85   9.00" ] || { echo "FAIL ($edition): '${ours:17:15}' is not the German date and time"; failures=$((failures + 1)); }
    fi
}

run dir-us <<<"$dos_script"
expect_status 0
run listing-us <<<"$basic_script"
expect_status 0
check_edition us 'File(s)'
wrong_command us "Bad command or file name"

us_data=$DATA
DATA="$(dirname "$us_data")/de"
if [ -d "$DATA" ]; then
    run dir-de --edition de <<<"$dos_script"
    expect_status 0
    run listing-de --edition de <<<"$basic_script"
    expect_status 0
    check_edition de 'Datei(en)'
    wrong_command de "Befehl oder Dateiname nicht gefunden"
fi
DATA=$us_data
finish
