#!/usr/bin/env bash
# Installs every Debian package the build and the tests need, configures and builds.
# Safe to run twice. Usage: ./setup.sh [--no-run]   (--no-run: install and build only)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev
  unixodbc unixodbc-dev libsqliteodbc odbc-mariadb odbc-postgresql tdsodbc odbc-mdbtools
  mdbtools mdbtools-dev
  libmariadb-dev mariadb-server mariadb-client
  libssh-dev openssh-server openssh-client
  libsqlite3-dev sqlite3
  libssl-dev libxml2-dev libmimalloc-dev bison python3
  postgresql libpg-query-dev
  qt6-base-dev qt6-base-dev-tools libqscintilla2-qt6-dev
  xvfb xauth dbus-daemon desktop-file-utils libglib2.0-bin fonts-dejavu-core systemd
  firebird3.0-server firebird3.0-utils firebird-dev
  mariadb-test-data postgresql-doc-15 firebird3.0-examples firebird3.0-doc
  clang libclang-rt-14-dev clang-format
)

SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD_DIR=${TV_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TV_WERROR:+-DTV_WERROR=$TV_WERROR} >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"

if [ "${1:-}" != "--no-run" ]; then
  bash ./run-sample.sh "$BUILD_DIR"
fi
