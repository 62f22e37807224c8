#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running the client needs.
set -euo pipefail

# What a run found stays true until this script or the package database changes: the stamp in the
# checkout's build directory holds both, so a start with nothing changed skips the check.
stamp_dir="$(dirname "$0")/../build"
stamp="$stamp_dir/install_deps.stamp"
key="$(sha256sum <"$0" | cut -d' ' -f1) $(stat -c %Y /var/lib/dpkg/status)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$key" ]; then
  exit 0
fi

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # the formatting gate, and the include-cycle gate's script
  clang-format-14 python3
  # the sanitizer build of the tests and its fuzzers (Clang, its sanitizer runtimes and libFuzzer)
  clang-14 libclang-rt-14-dev
  # Qt 5.15
  qtbase5-dev qtbase5-dev-tools qtdeclarative5-dev qtdeclarative5-dev-tools
  qtquickcontrols2-5-dev qttools5-dev qttools5-dev-tools qtmultimedia5-dev
  qtwebengine5-dev libqt5webchannel5-dev libqt5svg5-dev libqt5sql5-sqlite
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
  qml-module-qtquick-controls2 qml-module-qtqml-models2 qml-module-qtwebengine
  qml-module-qtwebchannel qml-module-qtmultimedia qml-module-qtgraphicaleffects
  # voice-mail playback: Qt Multimedia's GStreamer service, the decoders and sinks it uses, and
  # gst-launch-1.0, which makes the demo's video mail at build time
  libqt5multimedia5-plugins gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  # whether a sound server answers, asked once rather than at every sound
  libpulse-dev
  # platform layer back ends
  liblog4cxx-dev libgcrypt20-dev qtkeychain-qt5-dev libqxmpp-dev
  # the start-up loads the font configuration on a worker thread
  libfontconfig-dev
  # the corporate directory: OpenLDAP's client library, and a private server for its tests
  libldap-dev slapd ldap-utils
  # running and testing under a display server
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core dbus-x11
  # the start-and-memory benchmark types into the program's windows
  xdotool
  # a window manager, for the tests that give the program keys of the X server, and xprop to see it up
  openbox x11-utils
  # Qt's own translations, copied beside the program's
  qttranslations5-l10n
  # the emergency-address and XMPP tests make their loopback servers' certificates at test time
  openssl
  # the XMPP tests run private servers of their own: Prosody, and ejabberd with its SQLite driver
  prosody ejabberd erlang-p1-sqlite3
  # the SIP back end: liblinphone (SIP, RTP and media), and a private Kamailio with TLS as the tests'
  # registrar and proxy, and with its presence modules as their presence server (voice-mail summaries,
  # the states of watched lines)
  liblinphone-dev kamailio kamailio-tls-modules kamailio-presence-modules
  # a SIP phone of another make as the other party of the SIP tests, driven through its command port
  baresip-core
)

# The tests run ejabberd and Kamailio as processes of their own; the system's services, which the
# packages start, would only hold the standard ports (and, for ejabberd, an Erlang node of the same name).
# Each is asked about first without rights, so that an ordinary user starting the client is not asked
# for a password when nothing needs stopping.
stop_system_service() {
  local service="$1" user="$2"
  dpkg-query -W -f='${Status}' "$service" 2>/dev/null | grep -q "install ok installed" || return 0
  if [ -d /run/systemd/system ]; then
    systemctl is-enabled --quiet "$service" 2>/dev/null || systemctl is-active --quiet "$service" 2>/dev/null || return 0
    $sudo systemctl disable --now "$service" >/dev/null 2>&1 || true
  elif [ -x "/etc/init.d/$service" ]; then
    pgrep -u "$user" >/dev/null 2>&1 || compgen -G "/etc/rc[2-5].d/S*$service" >/dev/null || return 0
    $sudo "/etc/init.d/$service" stop >/dev/null 2>&1 || true
    $sudo update-rc.d "$service" disable >/dev/null 2>&1 || true
  fi
}

# One query for all: asked package by package, the check alone took seconds on a busy machine.
declare -A installed=()
while read -r name state; do
  if [ "$state" = installed ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
stop_system_service ejabberd ejabberd
stop_system_service kamailio kamailio
# Read again: the installation above changed the database.
mkdir -p "$stamp_dir"
echo "$(sha256sum <"$0" | cut -d' ' -f1) $(stat -c %Y /var/lib/dpkg/status)" >"$stamp"
