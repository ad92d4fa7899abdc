# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by the end-to-end scripts: run a headless script and check its output.
# The scripts get the program ($1), the data directory ($2) and a folder for pictures ($3).
set -u
PROGRAM=$(realpath "$1")
DATA=$(realpath "$2")
mkdir -p "$3"
OUT=$(realpath "$3")
mkdir -p "$OUT"
failures=0

# run NAME [program options...] < script: leaves the output in $OUT/NAME.out, status in $status
run() {
    local name=$1
    shift
    cat >"$OUT/$name.script"
    # Pictures named in a script land in the output folder.
    (cd "$OUT" && "$PROGRAM" --headless --script "$OUT/$name.script" --data "$DATA" --no-sound "$@" \
        >"$OUT/$name.out" 2>"$OUT/$name.err")
    status=$?
    last="$OUT/$name.out"
}

# expect_line TEXT: the last output has this exact line
expect_line() {
    if ! grep -qxF -- "$1" "$last"; then
        echo "FAIL ($last): no line '$1'"
        failures=$((failures + 1))
    fi
}

# expect_no_line TEXT
expect_no_line() {
    if grep -qxF -- "$1" "$last"; then
        echo "FAIL ($last): unexpected line '$1'"
        failures=$((failures + 1))
    fi
}

# block N CMD: the body of the N-th output block of command CMD (1-based)
block() {
    awk -v want="$1" -v cmd="$2" '
        /^@[0-9]+\.[0-9][0-9] / { inblock = ($2 == cmd) ? ++seen == want : 0; next }
        inblock { print }' "$last"
}

expect_status() {
    if [ "$status" -ne "$1" ]; then
        echo "FAIL ($last): exit status $status, expected $1"
        cat "$OUT/$(basename "$last" .out).err"
        failures=$((failures + 1))
    fi
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}
