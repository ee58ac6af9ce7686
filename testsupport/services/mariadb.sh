#!/usr/bin/env bash
# Private MariaDB server for tests and the sample run: mariadb.sh start|stop DIR [PORT]
# Listens on 127.0.0.1 only, data in DIR/data, writes DIR/mariadb.env for clients.
set -euo pipefail
cmd=${1:?start|stop}; dir=${2:?folder}
mkdir -p "$dir"; dir=$(cd "$dir" && pwd)
# A port of its own per folder (../port.sh): the one given, or a free one derived from the folder.
source "$(dirname "${BASH_SOURCE[0]}")/../port.sh"
given_port=${3:-${TV_MARIADB_PORT:-}}
user=tarvosk; password=${TV_MARIADB_PASSWORD:-tarvosk-test-pw}
case "$cmd" in
start)
  port=$(sed -n 's/^TV_MARIADB_PORT=//p' "$dir/mariadb.env" 2>/dev/null || true)
  if [ -n "$port" ] && mariadb-admin --protocol=tcp -h127.0.0.1 -P"$port" -u"$user" -p"$password" ping >/dev/null 2>&1; then
    echo "mariadb already running on $port"; exit 0
  fi
  rm -f "$dir/mariadb.env"
  if [ -n "$given_port" ]; then
    port=$given_port
    if port_in_use "$port"; then echo "port $port is in use by another program" >&2; exit 1; fi
  else
    port=$(free_port 31000 "$dir")
  fi
  if [ ! -d "$dir/data/mysql" ]; then
    mkdir -p "$dir/data"
    mariadb-install-db --no-defaults --datadir="$dir/data" --user="$(id -un)" --auth-root-authentication-method=normal \
      --skip-test-db >"$dir/install.log" 2>&1 || { cat "$dir/install.log"; exit 1; }
  fi
  extra=(); [ "$(id -u)" = 0 ] && extra=(--user=root)
  # A temporary folder of its own: a server that starts removes every "#sql" file of its
  # temporary folder, also those that another server on the machine is using.
  mkdir -p "$dir/tmp"
  setsid mariadbd --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --port="$port" --bind-address=127.0.0.1 \
    --socket="$dir/mysqld.sock" --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" \
    --skip-name-resolve --max-allowed-packet=64M --local-infile=1 --innodb-buffer-pool-size=256M \
    --innodb-flush-log-at-trx-commit=2 --character-set-server=utf8mb4 "${extra[@]}" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 1 120); do
    [ -S "$dir/mysqld.sock" ] && mariadb-admin --no-defaults -uroot --socket="$dir/mysqld.sock" ping >/dev/null 2>&1 && break
    sleep 0.25
  done
  mariadb --no-defaults -uroot --socket="$dir/mysqld.sock" <<SQL || { cat "$dir/error.log"; exit 1; }
CREATE USER IF NOT EXISTS '$user'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO '$user'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$user'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  umask 077
  cat >"$dir/mariadb.env" <<ENV
TV_MARIADB_HOST=127.0.0.1
TV_MARIADB_PORT=$port
TV_MARIADB_USER=$user
TV_MARIADB_PASSWORD=$password
TV_MARIADB_SOCKET=$dir/mysqld.sock
ENV
  echo "mariadb started on 127.0.0.1:$port"
  ;;
stop)
  if [ -f "$dir/mysqld.pid" ]; then
    pid=$(cat "$dir/mysqld.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 120); do kill -0 "$pid" 2>/dev/null || break; sleep 0.25; done
  fi
  rm -f "$dir/mariadb.env"
  echo "mariadb stopped"
  ;;
*) echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2 ;;
esac
