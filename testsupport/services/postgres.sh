#!/usr/bin/env bash
# Private PostgreSQL server for tests: postgres.sh start|stop DIR [PORT]
# Listens on 127.0.0.1 only, data in DIR/data, writes DIR/postgres.env for clients.
# As root the server runs as the postgres system user; its data then lives in a folder of
# its own under /tmp (DIR may lie below folders that user cannot enter).
set -euo pipefail
cmd=${1:?start|stop}; dir=${2:?folder}
mkdir -p "$dir"; dir=$(cd "$dir" && pwd)
# A port of its own per folder (../port.sh): the one given, or a free one derived from the folder.
source "$(dirname "${BASH_SOURCE[0]}")/../port.sh"
given_port=${3:-${TV_PG_PORT:-}}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
user=tarvosk; password=${TV_PG_PASSWORD:-tarvosk-test-pw}; database=tarvosk
pgdir=$dir
if [ "$(id -u)" = 0 ]; then
  pgdir=/tmp/tarvosk-pg-$(printf %s "$dir" | cksum | cut -d' ' -f1)
  mkdir -p "$pgdir"; chown postgres "$pgdir"; chmod 700 "$pgdir"
fi
run() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "$cmd" in
start)
  [ -n "$bin" ] || { echo "PostgreSQL server binaries not found under /usr/lib/postgresql" >&2; exit 1; }
  port=$(sed -n 's/^TV_PG_PORT=//p' "$dir/postgres.env" 2>/dev/null || true)
  if [ -n "$port" ] && run "$bin/pg_ctl" -D "$pgdir/data" status >/dev/null 2>&1; then
    echo "postgres already running on $port"; exit 0
  fi
  rm -f "$dir/postgres.env"
  if [ -n "$given_port" ]; then
    port=$given_port
    if port_in_use "$port"; then echo "port $port is in use by another program" >&2; exit 1; fi
  else
    port=$(free_port 40000 "$dir")
  fi
  if [ ! -f "$pgdir/data/PG_VERSION" ]; then
    pwfile=$(mktemp "$pgdir/pw.XXXXXX"); printf '%s\n' "$password" >"$pwfile"
    [ "$(id -u)" = 0 ] && chown postgres "$pwfile"
    run "$bin/initdb" -D "$pgdir/data" -U postgres --auth=scram-sha-256 --pwfile="$pwfile" -E UTF8 --locale=C.UTF-8 \
      >"$pgdir/initdb.log" 2>&1 || { rm -f "$pwfile"; cat "$pgdir/initdb.log"; exit 1; }
    rm -f "$pwfile"
  fi
  run "$bin/pg_ctl" -D "$pgdir/data" -l "$pgdir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $pgdir -c unix_socket_permissions=0700" start >/dev/null \
    || { cat "$pgdir/server.log"; exit 1; }
  export PGPASSWORD=$password
  psql=("$bin/psql" -X -q -h 127.0.0.1 -p "$port" -U postgres -v ON_ERROR_STOP=1)
  if ! "${psql[@]}" -d postgres -tAc "SELECT 1 FROM pg_roles WHERE rolname='$user'" | grep -q 1; then
    "${psql[@]}" -d postgres -c "CREATE ROLE $user LOGIN PASSWORD '$password' CREATEDB"
  fi
  if ! "${psql[@]}" -d postgres -tAc "SELECT 1 FROM pg_database WHERE datname='$database'" | grep -q 1; then
    "${psql[@]}" -d postgres -c "CREATE DATABASE $database OWNER $user ENCODING 'UTF8'"
  fi
  umask 077
  cat >"$dir/postgres.env" <<ENV
TV_PG_HOST=127.0.0.1
TV_PG_PORT=$port
TV_PG_USER=$user
TV_PG_PASSWORD=$password
TV_PG_DATABASE=$database
ENV
  echo "postgres started on 127.0.0.1:$port"
  ;;
stop)
  if [ -n "$bin" ] && [ -f "$pgdir/data/postmaster.pid" ]; then
    run "$bin/pg_ctl" -D "$pgdir/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  rm -f "$dir/postgres.env"
  echo "postgres stopped"
  ;;
*) echo "usage: $0 start|stop DIR [PORT]" >&2; exit 2 ;;
esac
