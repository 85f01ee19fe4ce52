#!/usr/bin/env bash
# The Debian package made from the build folder, read back with dpkg-deb and unpacked into a
# scratch root: the program must find every project library inside the package, and the
# installer TelvarUpdate (not packaged) must need none of them.
# Usage: paquete.sh BUILD_DIR TELVARUPDATE
set -euo pipefail
build=$1
updater=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb)
dpkg-deb --info "$deb" >"$work/info"
grep -q '^ Package: telvarsql$' "$work/info" || fail "package name"
# dpkg-shlibdeps found Qt and unixODBC; the driver is named by hand.
grep -E '^ Depends:.*libqt6core6' "$work/info" | grep -q 'odbc-mariadb' || { cat "$work/info"; fail "dependencies"; }
grep -q 'libodbc' "$work/info" || fail "unixODBC dependency"
dpkg-deb --contents "$deb" >"$work/contents"
! grep -q TelvarUpdate "$work/contents" || fail "TelvarUpdate is packaged"
for f in ./usr/share/applications/telvarsql.desktop ./usr/share/icons/hicolor/64x64/apps/telvarsql.png \
  ./opt/telvarsql/TIPOFDAY.TXT ./opt/telvarsql/TelvarSQL; do
  grep -q " $f\$" "$work/contents" || fail "missing $f"
done

dpkg-deb -x "$deb" "$work/root"
folder=$work/root/opt/telvarsql
checked=0
for f in "$folder/TelvarSQL" "$folder"/lib*.so; do
  ldd "$f" >"$work/ldd" || fail "ldd $f"
  ! grep -q 'not found' "$work/ldd" || { cat "$work/ldd"; fail "$f: a library not found"; }
  # every project library resolves inside the unpacked folder, none from the build
  while read -r lib _ path _; do
    case $lib in libtelvar_*|libTsr*) [[ $path == "$folder/$lib" ]] || fail "$f takes $lib from $path" ;; esac
  done <"$work/ldd"
  checked=$((checked + 1))
done
[[ $checked -eq 8 ]] || fail "expected the program and 7 libraries, checked $checked"
! ldd "$updater" | grep -Eq 'libtelvar_|libTsr' || { ldd "$updater"; fail "TelvarUpdate loads a project library"; }
echo "package: $checked files resolve inside the package; TelvarUpdate needs no project library"
