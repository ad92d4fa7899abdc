#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The moving picture of module 7, pages 2 and 3, in both editions, watched for half a minute
# as a learner watches it: the pointer goes round the loop of lines 20, 30 and 40 that
# GOTO 20 makes (never back to line 10), the pictured monitor shows the clock's time and only
# ever moves on, and the picture's words stay whole while the dots run past them.
source "$(dirname "$0")/lib.sh" "$@"
export LC_ALL=C.UTF-8

samples=40
script='wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Down
key Down
key Enter
wait 0.5
key PgDn'
for i in $(seq $samples); do
    script+=$'\nwait 0.7\nscreen'
    [ "$i" -eq 30 ] && script+=$'\nkey PgDn'
done

# cell N ROW COL LEN: LEN characters of screen block N from ROW, COL
cell() {
    local line
    line=$(block "$1" screen | sed -n "${2}p")
    echo "${line:$(($3 - 1)):$4}"
}

# watch EDITION KEYBOARD-LABEL
watch() {
    local edition=$1 label=$2 n row pointer previous="" time last_time="" moves=""
    for n in $(seq $samples); do
        pointer=""
        for row in 11 12 13 14 15; do
            [ "$(cell "$n" "$row" 25 1)" = "►" ] && pointer=$row
        done
        case "$pointer" in
        12 | 13 | 14) ;;
        *)
            echo "FAIL ($edition): sample $n: pointer on row '${pointer}', not at line 20, 30 or 40"
            failures=$((failures + 1))
            ;;
        esac
        if [ -n "$previous" ] && [ "$pointer" != "$previous" ]; then
            moves+=" $previous-$pointer"
            case "$previous-$pointer" in
            12-13 | 13-14 | 14-12) ;;
            *)
                echo "FAIL ($edition): sample $n: the pointer went from row $previous to $pointer"
                failures=$((failures + 1))
                ;;
            esac
        fi
        previous=$pointer
        time=$(cell "$n" 3 66 8)
        if ! [[ "$time" =~ ^(09|10):[0-5][0-9]:[0-5][0-9]$ ]]; then
            echo "FAIL ($edition): sample $n: the monitor shows '$time', not a time"
            failures=$((failures + 1))
        elif [ -n "$last_time" ] && [[ "$time" < "$last_time" ]]; then
            echo "FAIL ($edition): sample $n: the monitor's time went back from $last_time to $time"
            failures=$((failures + 1))
        else
            last_time=$time
        fi
        [ "$(cell "$n" 13 9 7)" = "GOTO 20" ] || { echo "FAIL ($edition): sample $n: '$(cell "$n" 13 9 7)' for GOTO 20"; failures=$((failures + 1)); }
        [ "$(cell "$n" 9 50 6)" = " DISK " ] || { echo "FAIL ($edition): sample $n: '$(cell "$n" 9 50 6)' for DISK"; failures=$((failures + 1)); }
        [ "$(cell "$n" 7 9 10)" = " $label " ] || { echo "FAIL ($edition): sample $n: '$(cell "$n" 7 9 10)' for $label"; failures=$((failures + 1)); }
    done
    # Half a minute is long enough for the pointer to go round the loop more than once.
    [ "$(echo "$moves" | wc -w)" -ge 6 ] || { echo "FAIL ($edition): the pointer moved only:$moves"; failures=$((failures + 1)); }
}

run picture-us <<<"$script"
expect_status 0
watch us Keyboard

us_data=$DATA
DATA="$(dirname "$us_data")/de"
if [ -d "$DATA" ]; then
    run picture-de --edition de <<<"$script"
    expect_status 0
    watch de Tastatur
fi
DATA=$us_data
finish
