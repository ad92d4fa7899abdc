#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A script types German at the German edition's DOS prompt: with --edition de, `type` places
# each character on the German keyboard (umlauts and ß on their keys, Shift and AltGr where
# that keyboard needs them), as a learner at a German PC types; without it the US keyboard has
# no key for ü and the script is refused.
source "$(dirname "$0")/lib.sh" "$@"

to_prompt='wait 10
key Esc
wait 0.3
key Down
key Down
key Down
key Down
key Enter
wait 0.5'
for _ in $(seq 17); do to_prompt+=$'\nkey PgDn\nwait 0.3'; done

run german --edition de <<S
$to_prompt
state
type Grüße zY@Ä\\
wait 0.3
screen
S
expect_status 0
expect_line "state module 6 page 18 mode 1 sound 0"
block 1 screen | grep -q 'A>Grüße zY@Ä\\' ||
    { echo "FAIL: the prompt does not show what was typed:"; block 1 screen | head -10; failures=$((failures + 1)); }

# The US keyboard has no ü: the script is refused before anything starts.
run us --edition us <<S
type Grüße
S
expect_status 2
grep -qF "cannot type 'ü' on a US keyboard" "$OUT/us.err" ||
    { echo "FAIL: $(cat "$OUT/us.err")"; failures=$((failures + 1)); }
finish
