#!/usr/bin/env bash
# package-test.sh BUILD_DIR SOURCE_DIR
# 1. `cmake --install` into a staging root; the desktop entry and the AppStream metainfo validate.
# 2. CPack builds the Debian package; its contents are unpacked into a temporary root and the
#    installed `kvip-ai --version` and `kvip-replay` (on the sample trace) run from there.
# 3. The desktop entry grants KWin's restricted interfaces to the installed binary; the KWin
#    script is in Debian 13's package and not in Debian 12's, whose build has no KDE Plasma
#    backend.
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "package-test: $*" >&2
  exit 1
}
# expect_line FILE LINE: FILE has LINE as one of its lines.
expect_line() {
  grep -qxF -- "$2" "$1" || fail "$1 lacks the line $2"
}
grant='X-KDE-Wayland-Interfaces=org_kde_kwin_keystate,org_kde_plasma_window_management'

# KWin matches the entry by the absolute path of the binary: the entry names the prefix's own.
DESTDIR=$work/elsewhere cmake --install "$build" --prefix /opt/kvip >/dev/null
expect_line "$work/elsewhere/opt/kvip/share/applications/dk.kvip.KvipAI.desktop" 'Exec=/opt/kvip/bin/kvip-ai'

DESTDIR=$work/stage cmake --install "$build" --prefix /usr >/dev/null
stage=$work/stage/usr
desktop-file-validate "$stage/share/applications/dk.kvip.KvipAI.desktop"
appstreamcli validate --no-net --pedantic "$stage/share/metainfo/dk.kvip.KvipAI.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "$stage/share/metainfo/dk.kvip.KvipAI.metainfo.xml"
test -s "$stage/share/icons/hicolor/scalable/apps/dk.kvip.KvipAI.svg"
test -x "$stage/bin/kvip-ai"
test -x "$stage/bin/kvip-replay"
expect_line "$stage/share/applications/dk.kvip.KvipAI.desktop" 'Exec=/usr/bin/kvip-ai'
expect_line "$stage/share/applications/dk.kvip.KvipAI.desktop" "$grant"

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/kvip-ai_*.deb)
grep -q 'Package: kvip-ai' <<<"$(dpkg-deb --info "$deb")"
grep -q '\./usr/bin/kvip-ai$' <<<"$(dpkg-deb --contents "$deb")"
dpkg-deb -x "$deb" "$work/root"

version=$("$work/root/usr/bin/kvip-ai" --version)
echo "$version"
grep -q "$(sed -n 's/^project(KvipAI VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")" <<<"$version"

replay=$("$work/root/usr/bin/kvip-replay" "$source/tools/replay/samples/sample-trace.csv")
echo "$replay" | tail -n 1
grep -q '^shakes: [1-9]' <<<"$(tail -n 1 <<<"$replay")"

# The GNOME Shell extension: the system's variant where the shell looks, both variants for the
# per-user install, each a complete extension folder; the bodies are one and the same.
system_ext=$work/root/usr/share/gnome-shell/extensions/kvip-ai@kvip.dk
variants=$work/root/usr/share/kvip-ai/gnome-extension
for dir in "$system_ext" "$variants/legacy" "$variants/esm"; do
  for file in metadata.json extension.js kvipShell.js dk.kvip.KvipAI.Shell1.xml; do
    grep -q "\./${dir#"$work/root/"}/$file\$" <<<"$(dpkg-deb --contents "$deb")" || {
      echo "missing from the package: ${dir#"$work/root"}/$file" >&2; exit 1; }
  done
  test "$(jq -r .uuid "$dir/metadata.json")" = kvip-ai@kvip.dk
done
# The system's variant is the one this release's shell loads (the package is built for it).
major=$(gnome-shell --version | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
if [ "$major" -ge 45 ]; then system_variant=esm; else system_variant=legacy; fi
diff -r "$variants/$system_variant" "$system_ext"
jq -e --arg major "$major" '."shell-version" | index($major)' "$system_ext/metadata.json" >/dev/null
jq -e '."shell-version" == ["43", "44"]' "$variants/legacy/metadata.json" >/dev/null
jq -e '."shell-version" | index("45") and index("49")' "$variants/esm/metadata.json" >/dev/null
cmp -n "$(stat -c %s "$variants/legacy/kvipShell.js")" "$variants/legacy/kvipShell.js" "$variants/esm/kvipShell.js"
grep -q '^export default class' "$variants/esm/extension.js"
grep -q '^function init()' "$variants/legacy/extension.js"
test -s "$work/root/usr/share/dbus-1/interfaces/dk.kvip.KvipAI.Shell1.xml"
echo "GNOME Shell extension: $system_variant for GNOME $major installed system-wide ($(jq -r '."shell-version" | join(",")' "$system_ext/metadata.json")), both variants for the per-user install"

# The installed entry grants KWin's restricted interfaces to the installed binary.
entry=$work/root/usr/share/applications/dk.kvip.KvipAI.desktop
expect_line "$entry" 'Exec=/usr/bin/kvip-ai'
expect_line "$entry" "$grant"
desktop-file-validate "$entry"

# The KWin script, where the program looks for it, on the release that builds the backend.
release=$(. /etc/os-release && echo "${VERSION_ID%%.*}")
kwin_script=usr/share/kvip-ai/kwin-script
contents=$(dpkg-deb --contents "$deb")
if [ "$release" -ge 13 ]; then
  for file in metadata.json contents/code/main.js; do
    grep -q "\./$kwin_script/$file\$" <<<"$contents" ||
      fail "missing from Debian $release's package: /$kwin_script/$file"
  done
  jq -e '.KPackageStructure == "KWin/Script" and (.KPlugin.Id | length > 0)' \
    "$work/root/$kwin_script/metadata.json" >/dev/null ||
    fail "/$kwin_script/metadata.json does not describe a KWin script"
  test -s "$work/root/$kwin_script/contents/code/main.js" || fail "/$kwin_script/contents/code/main.js is empty"
  echo "KWin script: installed in /$kwin_script for Debian $release"
else
  if grep -qi 'kwin' <<<"$contents"; then
    fail "Debian $release's build has no KDE Plasma backend, yet its package holds: $(grep -i kwin <<<"$contents")"
  fi
  echo "KWin script: left out of Debian $release's package"
fi
