#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Desktop integration as a packager and a desktop meet it: `cmake --install` puts the manual
# page, the menu entry, the icon (drawn from a picture of the course) and the AppStream
# metadata where desktops look for them, each checked by its validator where installed; and
# `cpack -G DEB` makes a package lintian finds nothing wrong with, depending on what the
# program links.
source "$(dirname "$0")/lib.sh" "$@"

BUILD=$(dirname "$PROGRAM")
PREFIX="$OUT/prefix"
ID=org.pcprimer.pcprimer
rm -rf "$PREFIX"
cmake --install "$BUILD" --prefix "$PREFIX" >"$OUT/install.log" 2>&1 ||
    { echo "FAIL: cmake --install"; cat "$OUT/install.log"; exit 1; }

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for f in share/man/man1/pcprimer.1.gz share/applications/$ID.desktop \
    share/metainfo/$ID.metainfo.xml share/doc/pcprimer/copyright; do
    [ -s "$PREFIX/$f" ] || fail "$f not installed"
done
for size in 32 48 64 128 192; do
    icon="$PREFIX/share/icons/hicolor/${size}x${size}/apps/$ID.png"
    if [ ! -s "$icon" ]; then
        fail "no ${size}x${size} icon"
        continue
    fi
    # A PNG of that size whose pixels are not all alike.
    python3 - "$icon" "$size" <<'PY' || fail "icon $icon is not a ${size}x${size} picture"
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n"
w, h = struct.unpack(">II", data[16:24])
assert w == h == int(sys.argv[2]), (w, h)
idat, i = b"", 8
while i < len(data):
    n = struct.unpack(">I", data[i:i + 4])[0]
    if data[i + 4:i + 8] == b"IDAT":
        idat += data[i + 8:i + 8 + n]
    i += 12 + n
assert len(set(zlib.decompress(idat))) > 8
PY
done
grep -qx "Exec=pcprimer --window" "$PREFIX/share/applications/$ID.desktop" || fail "menu entry runs something else"
grep -qx "Icon=$ID" "$PREFIX/share/applications/$ID.desktop" || fail "menu entry names another icon"

if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$PREFIX/share/applications/$ID.desktop" >"$OUT/desktop-file-validate.log" 2>&1 ||
        { fail "desktop-file-validate"; cat "$OUT/desktop-file-validate.log"; }
else
    echo "skipped: desktop-file-validate is not installed"
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$PREFIX/share/metainfo/$ID.metainfo.xml" >"$OUT/appstream.log" 2>&1 ||
        { fail "appstreamcli validate"; cat "$OUT/appstream.log"; }
else
    echo "skipped: appstreamcli is not installed"
fi
if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings -l "$PREFIX/share/man/man1/pcprimer.1.gz" 2>&1 >"$OUT/man.txt")
    [ -z "$warnings" ] || fail "man page warnings: $warnings"
    grep -q "Ctrl+Alt+Del" "$OUT/man.txt" || fail "the man page does not name the Ctrl+] keys"
fi

# The package: not from a sanitizer build, whose program needs the sanitizer runtime.
if grep -q "fsanitize" "$BUILD/CMakeCache.txt"; then
    echo "skipped: the package is made from an ordinary build"
elif ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
    echo "skipped: dpkg-deb or dpkg-shlibdeps is not installed"
else
    rm -rf "$OUT/package"
    mkdir -p "$OUT/package"
    (cd "$OUT/package" && cpack -G DEB --config "$BUILD/CPackConfig.cmake") >"$OUT/cpack.log" 2>&1 ||
        { fail "cpack -G DEB"; cat "$OUT/cpack.log"; }
    deb=$(ls "$OUT"/package/*.deb 2>/dev/null | head -1)
    if [ -n "$deb" ]; then
        depends=$(dpkg-deb -f "$deb" Depends)
        for lib in libc6 libsdl2-2.0-0 zlib1g; do
            grep -q "$lib" <<<"$depends" || fail "the package does not depend on $lib: $depends"
        done
        dpkg-deb -c "$deb" | grep -q "./usr/bin/pcprimer$" || fail "no /usr/bin/pcprimer in the package"
        dpkg-deb -c "$deb" | grep -q "./usr/share/pcprimer/us/SCOREADU.CIM$" || fail "no course data in the package"
        if command -v lintian >/dev/null; then
            lintian --fail-on error,warning "$deb" >"$OUT/lintian.log" 2>&1 ||
                { fail "lintian"; grep -v "root privileges" "$OUT/lintian.log"; }
        else
            echo "skipped: lintian is not installed"
        fi
    fi
fi
finish
