#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Every data file of both editions damaged (emptied, halved, random, single bytes changed):
# each run must be reported as damaged data. A fourth argument --full runs the long sweep.
exec python3 "$(dirname "$0")/damaged_data.py" --jobs 2 "$@"
