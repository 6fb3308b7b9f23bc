#!/usr/bin/env bash
# check_package.sh BUILD_DIR INSTALLED_FILES VERSION
# Makes the Debian package with CPack in a temporary folder and checks it as apt will meet it: its
# name, version and dependencies, exactly the listed files under /usr, and no program or plug-in
# that would look for libraries in the build folder. Exit status 77 (skipped) without dpkg-deb or
# dpkg-shlibdeps.
set -euo pipefail

build=$1 list=$2 version=$3
for tool in dpkg-deb dpkg-shlibdeps; do
  if ! command -v $tool > /dev/null; then
    echo "SKIP: $tool is missing (package dpkg-dev); the package cannot be made or checked here"
    exit 77
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" > "$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
arch=$(dpkg --print-architecture)
deb=$work/pixmend_${version}_${arch}.deb
[ -f "$deb" ] || { ls "$work"; echo "FAIL: no $(basename "$deb")"; exit 1; }

[ "$(dpkg-deb -f "$deb" Package)" = pixmend ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The libraries the programs link to, found by dpkg-shlibdeps, and the two added by hand.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6webenginecore6 \
    libqt6webenginewidgets6 libpng16-16 libjpeg62-turbo libgif7 libx11-6 qt6-qpa-plugins libqt6webenginecore6-bin; do
  tr ',' '\n' <<< "$depends" | awk -v p="$package" '$1 == p {found = 1} END {exit !found}' || fail "Depends lacks $package"
done

dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||' | sort > "$work/actual"
sed 's|^|usr/|' "$list" | sort > "$work/expected"
diff -u "$work/expected" "$work/actual" || fail "the package's files differ from the list (- missing, + not expected)"

# Installed programs find their libraries through the system's paths only.
dpkg-deb -x "$deb" "$work/root"
for file in "$work"/root/usr/bin/* "$work"/root/usr/lib/*/*.so "$work"/root/usr/lib/*/*/*.so; do
  [ -f "$file" ] || continue
  if readelf -d "$file" | grep -Eq 'R(UN)?PATH'; then
    fail "$file keeps a library search path: $(readelf -d "$file" | grep -E 'R(UN)?PATH')"
  fi
done

[ $failures -eq 0 ] && echo "package: every check passed"
exit $((failures > 0))
