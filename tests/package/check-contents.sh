#!/usr/bin/env bash
# Builds the package and checks what it holds: the three programs (a Release build, no
# sanitizer), the desktop entry and icons, the version, and the dependencies that are no
# shared library. Prints its size and dependencies. Exits 77 where dpkg's tools are missing.
set -euo pipefail
source_dir=$1 dir=$2 version=$3
for tool in dpkg-deb dpkg-shlibdeps cpack; do
  command -v "$tool" >/dev/null || { echo "$tool missing: no package built"; exit 77; }
done
"$source_dir"/scripts/package "$dir"
deb="$dir/liftcard_${version}_amd64.deb"
test -f "$deb"

contents=$(dpkg-deb -c "$deb")
for path in usr/bin/liftcard usr/bin/liftcard-cli usr/bin/liftcard-sim \
  usr/share/applications/liftcard.desktop \
  usr/share/icons/hicolor/scalable/apps/liftcard.svg usr/share/icons/hicolor/256x256/apps/liftcard.png; do
  grep -q " \./$path\$" <<<"$contents" || { echo "missing from the package: /$path"; exit 1; }
done

test "$(dpkg-deb -f "$deb" Package)" = liftcard
test "$(dpkg-deb -f "$deb" Version)" = "$version"
test "$(dpkg-deb -f "$deb" Architecture)" = amd64
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6network6 libqt6serialport6 \
  libxlsxwriter4 libminizip1 libfreexl1 libsqlite3-0 libqt6sql6-sqlite libqt6sql6-psql fonts-noto-cjk; do
  grep -Eq "(^|, )$dep( |,|\$)" <<<"$depends" || { echo "not a dependency: $dep ($depends)"; exit 1; }
done

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
for program in liftcard liftcard-cli liftcard-sim; do
  if grep -q __asan_init "$unpacked/usr/bin/$program"; then
    echo "/usr/bin/$program is a sanitizer build"
    exit 1
  fi
done
grep -qx 'Name=电梯IC卡发卡管理系统' "$unpacked/usr/share/applications/liftcard.desktop"

echo "package: $deb"
echo "size: $(stat -c %s "$deb") bytes, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"
echo "depends: $depends"
