#!/usr/bin/env bash
# Installs the built package on this machine with apt-get, runs the programs from /usr/bin
# (liftcard-cli --version and db init on a new file) and removes the package again. Exits 77
# (skipped) unless run as root with apt-get and dpkg, or when liftcard is installed already.
set -euo pipefail
dir=$1 version=$2
[ "$(id -u)" -eq 0 ] || { echo "not root: the package is not installed"; exit 77; }
for tool in apt-get dpkg dpkg-query; do
  command -v "$tool" >/dev/null || { echo "$tool missing: the package is not installed"; exit 77; }
done
if dpkg-query -W -f='${Status}' liftcard 2>/dev/null | grep -q "install ok installed"; then
  echo "liftcard is installed on this machine already: left alone"
  exit 77
fi

apt_options=(-y -qq --no-install-recommends -o DPkg::Lock::Timeout=600)
# A machine whose package lists were never read cannot resolve the dependencies.
if ! apt-cache policy libqt6sql6-psql | grep -q 'Candidate: [0-9]'; then
  apt-get update -qq
fi
work=$(mktemp -d)
remove() {
  DEBIAN_FRONTEND=noninteractive apt-get remove "${apt_options[@]}" liftcard >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap remove EXIT
# apt reads the file as its own unprivileged user.
cp "$dir/liftcard_${version}_amd64.deb" "$work/"
chmod 755 "$work"
chmod 644 "$work"/*.deb
(cd "$work" && DEBIAN_FRONTEND=noninteractive apt-get install "${apt_options[@]}" ./liftcard_*.deb)

test "$(/usr/bin/liftcard-cli --version)" = "liftcard-cli $version"
test "$(QT_QPA_PLATFORM=offscreen /usr/bin/liftcard --version)" = "liftcard $version"
/usr/bin/liftcard-cli db init --database "$work/CardDbase.db"
/usr/bin/liftcard-cli db info --database "$work/CardDbase.db" | grep -q '^  xqno = 1$'
/usr/bin/liftcard-cli db backup --database "$work/CardDbase.db"
test -f /usr/share/applications/liftcard.desktop

DEBIAN_FRONTEND=noninteractive apt-get remove "${apt_options[@]}" liftcard
test ! -e /usr/bin/liftcard-cli
echo "installed, ran and removed $dir/liftcard_${version}_amd64.deb"
