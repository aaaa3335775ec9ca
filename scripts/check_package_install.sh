#!/usr/bin/env bash
# Installs a built Kadrix package on this machine with apt-get, runs both
# programs from /usr/bin and removes the package again:
#   scripts/check_package_install.sh <kadrix_<version>_<arch>.deb>
# It changes the machine's packages, so scripts/test.sh runs it only on CI or
# when asked. It needs root or sudo without a password, and refuses to start
# where a kadrix package, or any file the package holds, is already installed.
# Exits non-zero when any step fails.
set -euo pipefail
deb=$(realpath "$1")
version=$(dpkg-deb -f "$deb" Version)

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "Installing the package needs root or sudo without a password" >&2; exit 1; }
  sudo=(sudo -n)
fi
if dpkg-query -W -f='${Status}' kadrix 2>/dev/null | grep -q ' installed$'; then
  echo "kadrix $(dpkg-query -W -f='${Version}' kadrix) is installed here already; not replacing it" >&2
  exit 1
fi
while read -r path; do
  [ -d "$path" ] || [ ! -e "$path" ] || { echo "$path exists already; not replacing it" >&2; exit 1; }
done < <(dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }')

# apt-get's and dpkg's progress goes to a log, shown when a step fails.
log=$(mktemp)
apt_get() {
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq "$@" >"$log" 2>&1 ||
    { cat "$log" >&2; echo "apt-get $* failed" >&2; return 1; }
}

# From here on kadrix is this script's own to remove, also after a failed or half-done install.
trap 'apt_get remove kadrix; rm -f "$log"' EXIT
echo "Installing $deb"
apt_get install "$deb"

status=0
# Neither program needs a display for --version.
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM /usr/bin/kadrix --version)" = "Kadrix $version" ] ||
  { echo "/usr/bin/kadrix --version does not say Kadrix $version"; status=1; }
[ "$(/usr/bin/kadrix-batch --version)" = "kadrix-batch (Kadrix) $version" ] ||
  { echo "/usr/bin/kadrix-batch --version does not say kadrix-batch (Kadrix) $version"; status=1; }

trap 'rm -f "$log"' EXIT
echo "Removing kadrix"
apt_get remove kadrix
[ ! -e /usr/bin/kadrix ] || { echo "/usr/bin/kadrix is left after the removal"; status=1; }
[ $status -eq 0 ] && echo "The package installed, both programs ran from /usr/bin, and it was removed"
exit $status
