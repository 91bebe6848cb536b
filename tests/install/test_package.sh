#!/usr/bin/env bash
# The installed program: `cmake --install` to a scratch prefix puts every file
# in place with a valid desktop entry whose Path= is that prefix's data folder;
# `cpack -G DEB` makes a package with the expected control fields and files
# that lintian finds nothing to fix in, with AppStream metadata that
# appstreamcli accepts and a manual page that renders without warnings; and
# the program extracted from it shows its window when started, as the
# desktop entry starts it, in its data folder. Changes nothing outside a
# scratch folder (and the build folder's install_manifest.txt).
# $1: the built program, <build>/run/zvonibor.
set -euo pipefail

BUILD=$(cd "$(dirname "$1")/.." && pwd)
[ -f "$BUILD/CMakeCache.txt" ] || { echo "FAIL: no build folder above $1"; exit 1; }
[ -f "$BUILD/CPackConfig.cmake" ] || { echo "FAIL: no CPackConfig.cmake in $BUILD"; exit 1; }
# The CMake that configured the build, and its cpack.
CMAKE=$(sed -n 's/^CMAKE_COMMAND:INTERNAL=//p' "$BUILD/CMakeCache.txt")
MODULEDIR=$(sed -n 's/^ZVONIBOR_MODULE_INSTALL_DIR:INTERNAL=//p' "$BUILD/CMakeCache.txt")
[ -n "$MODULEDIR" ] || { echo "FAIL: no ZVONIBOR_MODULE_INSTALL_DIR in $BUILD/CMakeCache.txt"; exit 1; }
CPACK=$(dirname "$CMAKE")/cpack
# The AppStream component id, as CMakeLists.txt sets it.
APPSTREAM_ID=example.zvon.zvonibor
for tool in "$CMAKE" "$CPACK" dpkg-deb desktop-file-validate lintian appstreamcli man Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

. "$(dirname "$0")/../desktop.sh"

SIZES=(16 22 24 32 48 64 128 256)
# Every file a prefix gets, relative to it.
expected_files() {
    echo bin/zvonibor
    echo "$MODULEDIR/zvonibor_sound.so"
    echo "$MODULEDIR/zvonibor-decoder"
    for i in 1 2 3 4 5 6 7 8; do echo "share/zvonibor/wav/Alarm $i.wav"; done
    echo share/zvonibor/help.chm
    for s in "${SIZES[@]}"; do echo "share/icons/hicolor/${s}x$s/apps/zvonibor.png"; done
    echo share/icons/hicolor/scalable/apps/zvonibor.svg
    echo share/applications/zvonibor.desktop
    echo "share/metainfo/$APPSTREAM_ID.metainfo.xml"
    echo share/man/man1/zvonibor.1.gz
    echo share/doc/zvonibor/copyright
    echo share/doc/zvonibor/changelog.gz
}

# Checks the files under prefix $1 against the expected ones, byte for byte
# where the build has them, and the icons' sizes.
check_tree() {
    local prefix=$1 actual
    actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
    [ "$actual" = "$(expected_files | LC_ALL=C sort)" ] \
        || fail "files under $prefix differ from the expected ones:
$(diff <(expected_files | LC_ALL=C sort) <(echo "$actual") || true)"
    [ -x "$prefix/bin/zvonibor" ] || fail "$prefix/bin/zvonibor is not executable"
    for i in 1 2 3 4 5 6 7 8; do
        cmp -s "$BUILD/run/wav/Alarm $i.wav" "$prefix/share/zvonibor/wav/Alarm $i.wav" \
            || fail "Alarm $i.wav differs from the built one"
    done
    cmp -s "$BUILD/run/help.chm" "$prefix/share/zvonibor/help.chm" || fail "help.chm differs"
    local s png
    for s in "${SIZES[@]}"; do
        png=$prefix/share/icons/hicolor/${s}x$s/apps/zvonibor.png
        # PNG signature, then IHDR: width, height, bit depth, colour type 6 (RGBA).
        [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is no PNG"
        read -r w1 w2 w3 w4 h1 h2 h3 h4 depth kind < <(od -An -tu1 -j16 -N10 "$png")
        if [ $((w1 << 24 | w2 << 16 | w3 << 8 | w4)) != "$s" ] || [ $((h1 << 24 | h2 << 16 | h3 << 8 | h4)) != "$s" ]; then
            fail "$png is not ${s}x$s"
        fi
        if [ "$depth" != 8 ] || [ "$kind" != 6 ]; then fail "$png has no alpha channel"; fi
    done
    grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/zvonibor.svg" || fail "the scalable icon is no SVG"
}

# Validates the desktop entry under prefix $1 and checks its keys, Path= being $2.
check_entry() {
    local entry=$1/share/applications/zvonibor.desktop line
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
    for line in 'Name=Звонибор' 'Exec=zvonibor' 'Icon=zvonibor' 'Terminal=false' \
        'Type=Application' 'Categories=Utility;Clock;' 'Comment=Будильник с обратным отсчётом' \
        "Path=$2"; do
        grep -qxF "$line" "$entry" || fail "$entry lacks the line $line"
    done
}

# ---- cmake --install ----------------------------------------------------------
PREFIX=$WORK/prefix
"$CMAKE" --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 \
    || { cat "$WORK/install.log"; fail "cmake --install failed"; }
check_tree "$PREFIX"
check_entry "$PREFIX" "$PREFIX/share/zvonibor"

# ---- cpack -G DEB -------------------------------------------------------------
(cd "$BUILD" && "$CPACK" -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/cpack") \
    >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "cpack failed"; }
debs=("$WORK"/cpack/*.deb)
if [ ${#debs[@]} != 1 ] || [ ! -f "${debs[0]}" ]; then fail "cpack made no single .deb: ${debs[*]}"; fi
DEB=${debs[0]}
VERSION=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$BUILD/CPackConfig.cmake")
[ -n "$VERSION" ] || fail "no package version in CPackConfig.cmake"
[ "$(basename "$DEB")" = "zvonibor_${VERSION}_$(dpkg --print-architecture).deb" ] \
    || fail "unexpected package file name $(basename "$DEB")"

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = zvonibor ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "Version: $(field Version), the project's is $VERSION"
[ "$(field Section)" = x11 ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
DEPENDS=$(dpkg-deb -I "$DEB" | sed -n 's/^ Depends: //p')
echo "Depends: $DEPENDS"
# The libraries that dpkg-shlibdeps finds (the X11 platform plugin comes
# with libqt6gui6; D-Bus carries the tray icon and the screen readers' calls,
# xcb the window manager's requests, libsndfile decodes the sounds), and
# nothing the program can do without.
for dep in 'libpulse0 (>=' 'libsndfile1 (>=' 'libc6 (>=' 'libqt6core6 (>=' 'libqt6gui6 (>=' \
    'libqt6widgets6 (>=' 'libqt6dbus6 (>=' libxcb1; do
    [[ ", $DEPENDS" == *", $dep"* ]] || fail "Depends lacks $dep: $DEPENDS"
done
for dep in qt6-qpa-plugins fonts-liberation2; do
    [[ ", $DEPENDS," != *", $dep,"* ]] || fail "Depends names $dep, which the program can do without: $DEPENDS"
done
[[ "$(field Recommends)" == *pulseaudio*fonts-liberation2*qt6-translations-l10n* ]] \
    || fail "Recommends: $(field Recommends)"

# Every file of the package lies under /usr, as a prefix would have it.
listed=$(dpkg-deb -c "$DEB" | sed -E '/^d/d; s/^([^ ]+ +){5}//' | LC_ALL=C sort)
[ "$listed" = "$(expected_files | sed 's|^|./usr/|' | LC_ALL=C sort)" ] \
    || fail "the package's files differ from the expected ones:
$(diff <(expected_files | sed 's|^|./usr/|' | LC_ALL=C sort) <(echo "$listed") || true)"

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
check_tree "$ROOT/usr"
check_entry "$ROOT/usr" /usr/share/zvonibor

# ---- what a distribution checks ------------------------------------------------
# The copyright file is machine-readable (DEP-5, which lintian checks only in
# source packages): the header names the format, each Files paragraph has a
# Copyright and a License, and a license given by name only has a paragraph
# of its own with its text.
check_copyright() {
    awk '
    # Paragraphs split at empty lines; continuation lines begin with a space.
    BEGIN { RS = ""; FS = "\n" }
    {
        delete f; delete cont; key = ""
        for (i = 1; i <= NF; i++) {
            if ($i ~ /^[ \t]/) { if (key != "") cont[key]++; continue }
            if (match($i, /^[A-Za-z-]+:/)) {
                key = substr($i, 1, RLENGTH - 1); v = substr($i, RLENGTH + 1); sub(/^[ \t]+/, "", v); f[key] = v
            } else { print "paragraph " NR ": not a field: " $i; bad = 1 }
        }
        if (NR == 1) {
            if (f["Format"] != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/") {
                print "the header has no Format: of DEP-5 1.0"; bad = 1 }
        } else if ("Files" in f) {
            if (!("Copyright" in f) || !("License" in f)) { print "paragraph " NR ": Files without Copyright or License"; bad = 1 }
            else if (!cont["License"]) needed[f["License"]] = 1
        } else if ("License" in f) {
            if (!cont["License"]) { print "paragraph " NR ": License " f["License"] " without its text"; bad = 1 }
            given[f["License"]] = 1
        } else { print "paragraph " NR ": neither Files nor License"; bad = 1 }
        files += ("Files" in f)
    }
    END {
        if (!files) { print "no Files paragraph"; bad = 1 }
        for (l in needed) if (!(l in given)) { print "no License paragraph for " l; bad = 1 }
        exit bad
    }
    ' "$1"
}
COPYRIGHT=$ROOT/usr/share/doc/zvonibor/copyright
check_copyright "$COPYRIGHT" || fail "$COPYRIGHT is not machine-readable (DEP-5)"

# The AppStream metadata on its own, and against the installed tree, where its
# launchable must name an installed desktop entry. --no-net: the screenshot's
# address is not fetched.
METAINFO=$ROOT/usr/share/metainfo/$APPSTREAM_ID.metainfo.xml
appstreamcli validate --no-net "$METAINFO" || fail "appstreamcli rejects $METAINFO"
appstreamcli validate-tree --no-net "$ROOT" || fail "appstreamcli rejects the installed tree"
grep -qF "<id>$APPSTREAM_ID</id>" "$METAINFO" || fail "$METAINFO has not the id $APPSTREAM_ID"
grep -qF '<launchable type="desktop-id">zvonibor.desktop</launchable>' "$METAINFO" \
    || fail "$METAINFO does not launch zvonibor.desktop"
grep -qF "<release version=\"$VERSION\"" "$METAINFO" || fail "$METAINFO has no release $VERSION"
# The changelog's newest entry is this version's.
[ "$(zcat "$ROOT/usr/share/doc/zvonibor/changelog.gz" | head -n1)" = "zvonibor ($VERSION) unstable; urgency=medium" ] \
    || fail "the changelog's first entry is not for $VERSION: $(zcat "$ROOT/usr/share/doc/zvonibor/changelog.gz" | head -n1)"

# The manual page renders without a warning, as lintian's check renders it,
# but with all of groff's warnings (-ww) rather than only its default ones.
MANPAGE=$ROOT/usr/share/man/man1/zvonibor.1.gz
LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings=w -E UTF-8 -l -Tutf8 -Z "$MANPAGE" \
    >/dev/null 2>"$WORK/man.err" || { cat "$WORK/man.err"; fail "man cannot render $MANPAGE"; }
[ ! -s "$WORK/man.err" ] || { cat "$WORK/man.err"; fail "man warns about $MANPAGE"; }
LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$MANPAGE" 2>/dev/null | grep -q '^ *zvonibor - desktop alarm clock' \
    || fail "$MANPAGE has no NAME line"

# lintian, with every tag down to the informational ones. Tags judged
# harmless, each for the reason beside it; any other error, warning or
# informational tag fails.
LINTIAN_ALLOWED=(
    # The binaries are stripped, by CPack with a plain strip; the compiler's
    # and the C start-up files' identification strings in .comment remain
    # (dh_strip removes them too). A few hundred bytes.
    binary-has-unneeded-section
    # Debian's default build flags do not link with -z now either (only
    # hardening=+all does); RELRO and PIE are on, as the compiler's default.
    hardening-no-bindnow
    # The binaries are built with _FORTIFY_SOURCE=2 (CMakeLists.txt), but
    # none of their calls that have checked variants (read, poll, readlink)
    # has a buffer that the compiler can check: their sizes are known to fit
    # or known only at run time, so glibc picks no __*_chk function, and
    # lintian tells only from such functions.
    hardening-no-fortify-functions
)
# --no-cfg: no user's or machine's lintianrc changes what is reported.
lintian --no-cfg --fail-on none --display-info "$DEB" >"$WORK/lintian.log" 2>"$WORK/lintian.err" \
    || { cat "$WORK/lintian.log" "$WORK/lintian.err"; fail "lintian did not run"; }
sed -n 's/^\([EWI]\): zvonibor[^:]*: \([^ ]*\).*/\1 \2/p' "$WORK/lintian.log" | sort -u >"$WORK/lintian.tags"
unexpected=$(grep -vxF -f <(for level in E W I; do printf "$level %s\n" "${LINTIAN_ALLOWED[@]}"; done) \
    "$WORK/lintian.tags" || true)
[ -z "$unexpected" ] || { grep -v '^N:' "$WORK/lintian.log"; fail "lintian reports tags to fix: $(echo $unexpected)"; }
echo "lintian: $(grep -c '^[EWI]:' "$WORK/lintian.log" || true) tags, all allowed"

# ---- the packaged program, started as its desktop entry would ----------------
start_display
QT_QPA_PLATFORM=xcb start_program "$ROOT/usr/bin/zvonibor" "" "$ROOT/usr/share/zvonibor"
kill -0 "$APP" 2>/dev/null || fail "the packaged program ended"
# The sound preview ">>" loads the player's module from where it was installed.
click "$MAIN" preview
sound_module_loaded() { grep -q "$ROOT/usr/$MODULEDIR/zvonibor_sound.so" "/proc/$APP/maps"; }
wait_for sound_module_loaded || fail "the packaged program did not load its sound module at the preview"
# Sound files are decoded by the helper alone: neither the program nor its
# module links libsndfile. (libpulse 16.1's own common library needs it, so
# the loader maps it into the player all the same; nothing calls it there.)
for binary in "$ROOT/usr/bin/zvonibor" "$ROOT/usr/$MODULEDIR/zvonibor_sound.so"; do
    ! readelf -d "$binary" | grep -q 'NEEDED.*libsndfile' || fail "$binary links libsndfile"
done
readelf -d "$ROOT/usr/$MODULEDIR/zvonibor-decoder" | grep -q 'NEEDED.*libsndfile' \
    || fail "the decoding helper does not link libsndfile"
echo "PASS: installed tree, desktop entry, $(basename "$DEB") with lintian, AppStream and manual page checks, its program's window and sound module"
