#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks what it holds:
#   check_package.sh BUILD_DIR VERSION
# the programs, the menu entry (valid), the icon, AppStream data (valid), the manual pages (clean, and
# naming every command and option the built ktsetuper-cli has), the udev rule, the library
# dependencies and the maintainer scripts.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
VERSION=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

(cd "$BUILD" && cpack --config CPackConfig.cmake -B "$WORK/out" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log" >&2; echo "FAIL: cpack" >&2; exit 1; }
debs=("$WORK"/out/kt-setuper_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: expected one kt-setuper_*.deb" >&2; exit 1; }
DEB=${debs[0]}
[ "$(basename "$DEB")" = "kt-setuper_${VERSION}_$(dpkg --print-architecture).deb" ] || fail "file name $(basename "$DEB")"

# Contents.
dpkg-deb -c "$DEB" | awk '{print $6}' | sed 's|^\./|/|' >"$WORK/files"
for f in /usr/bin/ktsetuper /usr/bin/ktsetuper-cli /usr/bin/ktsim \
  /usr/share/applications/hu.gsm.ktsetuper.desktop \
  /usr/share/icons/hicolor/scalable/apps/hu.gsm.ktsetuper.svg \
  /usr/share/icons/hicolor/48x48/apps/hu.gsm.ktsetuper.png /usr/share/icons/hicolor/256x256/apps/hu.gsm.ktsetuper.png \
  /usr/share/metainfo/hu.gsm.ktsetuper.metainfo.xml \
  /usr/share/man/man1/ktsetuper.1.gz /usr/share/man/man1/ktsetuper-cli.1.gz /usr/share/man/man1/ktsim.1.gz \
  /usr/lib/udev/rules.d/70-kt-setuper.rules; do
  grep -qx "$f" "$WORK/files" || fail "missing $f"
done
grep -E '^/usr/bin/.' "$WORK/files" | grep -vqxE '/usr/bin/(ktsetuper|ktsetuper-cli|ktsim)' &&
  fail "unexpected programs: $(grep -E '^/usr/bin/.' "$WORK/files" | tr '\n' ' ')"
grep -q '^/usr/local' "$WORK/files" && fail "files under /usr/local"

# Control fields.
[ "$(dpkg-deb -f "$DEB" Package)" = kt-setuper ] || fail "Package field"
[ "$(dpkg-deb -f "$DEB" Version)" = "$VERSION" ] || fail "Version field"
depends=$(dpkg-deb -f "$DEB" Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6svg6 libqt6multimedia6 \
  qt6-translations-l10n; do
  grep -qE "(^|, )${lib//+/\\+}( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ -n "$(dpkg-deb -f "$DEB" Maintainer)" ] || fail "no Maintainer"
[ -n "$(dpkg-deb -f "$DEB" Description)" ] || fail "no Description"

# Files as installed.
dpkg-deb -x "$DEB" "$WORK/root"
dpkg-deb -e "$DEB" "$WORK/control"
R="$WORK/root"
[ -x "$R/usr/bin/ktsetuper" ] || fail "ktsetuper not executable"
desktop="$R/usr/share/applications/hu.gsm.ktsetuper.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Exec=ktsetuper' "$desktop" || fail "desktop Exec"
grep -qx 'Icon=hu.gsm.ktsetuper' "$desktop" || fail "desktop Icon"
appstreamcli validate --no-net --pedantic "$R/usr/share/metainfo/hu.gsm.ktsetuper.metainfo.xml" >"$WORK/as.log" 2>&1 ||
  { cat "$WORK/as.log" >&2; fail "appstreamcli validate"; }
grep -q '<svg' "$R/usr/share/icons/hicolor/scalable/apps/hu.gsm.ktsetuper.svg" || fail "icon is not SVG"
for size in 16 24 32 48 64 128 256; do
  png="$R/usr/share/icons/hicolor/${size}x${size}/apps/hu.gsm.ktsetuper.png"
  # PNG signature, then the IHDR width and height.
  [ "$(od -An -tx1 -N24 "$png" 2>/dev/null | tr -d ' \n')" = \
    "89504e470d0a1a0a0000000d49484452$(printf '%08x%08x' "$size" "$size")" ] || fail "icon ${size}x${size}"
done

rule="$R/usr/lib/udev/rules.d/70-kt-setuper.rules"
grep -v '^#' "$rule" >"$WORK/rule"
for drv in ftdi_sio cp210x ch341 pl2303 cdc_acm; do
  grep -qE "DRIVERS==\"$drv\", TAG\+=\"uaccess\", ENV\{ID_MM_DEVICE_IGNORE\}=\"1\"" "$WORK/rule" ||
    fail "udev rule line for $drv"
done
grep -q 'SUBSYSTEM!="tty", GOTO="kt_setuper_end"' "$WORK/rule" || fail "udev rule not limited to tty"

for s in postinst postrm; do
  [ -x "$WORK/control/$s" ] || { fail "no executable $s"; continue; }
  sh -n "$WORK/control/$s" || fail "$s syntax"
  grep -q 'udevadm control --reload-rules' "$WORK/control/$s" || fail "$s does not reload udev rules"
done

# Manual pages: no formatter warnings; ktsetuper-cli(1) names every command and option of the built
# program, and every exit code.
for page in "$R"/usr/share/man/man1/*.1.gz; do
  warn=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warn" ] || fail "$(basename "$page"): $warn"
done
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$R/usr/share/man/man1/ktsetuper-cli.1.gz" 2>/dev/null | col -b >"$WORK/cli.txt"
"$R/usr/bin/ktsetuper-cli" --help >"$WORK/help.txt" 2>&1 || true
# The program's options stand at the left of the help ("  --port DEV"), each command's options under
# the command ("    --verify"): the first are entries of the page, the others named in the command's text.
commands=$(sed -n '/^Commands/,/^$/p' "$WORK/help.txt" | sed -n 's/^  \([a-z][a-z-]*\).*/\1/p')
[ -n "$commands" ] || fail "no commands in ktsetuper-cli --help"
for c in $commands; do
  grep -qE "^ {7}$c( |$)" "$WORK/cli.txt" || fail "ktsetuper-cli(1) does not describe the command $c"
done
for o in $(sed -n '/^Options/,/^$/p' "$WORK/help.txt" | grep -oE '^  (-[a-z], )?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
  grep -qE -- "^ {7}(-[a-z], )?$o( |$|,)" "$WORK/cli.txt" || fail "ktsetuper-cli(1) does not describe the option $o"
done
for o in $(sed -n '/^Commands/,/^$/p' "$WORK/help.txt" | grep -oE '^    --[a-z-]+' | grep -oE -- '--[a-z-]+' | sort -u); do
  grep -qE -- "(^|[^a-z-])$o([^a-z-]|$)" "$WORK/cli.txt" || fail "ktsetuper-cli(1) does not name the command option $o"
done
sed -n '/^EXIT STATUS/,/^[A-Z]/p' "$WORK/cli.txt" >"$WORK/exit.txt"
for code in 0 1 2 3 4; do
  grep -qE "^ {7}$code( |$)" "$WORK/exit.txt" || fail "ktsetuper-cli(1) does not describe exit code $code"
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for $(basename "$DEB")" >&2
  exit 1
fi
echo "$(basename "$DEB"): all checks passed"
