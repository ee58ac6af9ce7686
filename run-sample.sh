#!/usr/bin/env bash
# The main job on the shipped sample: copies the SQLite order book of sample/sample.sql into
# the MariaDB database "tarvosk_sample" with the console runner Tarvosk_capp and shows what
# arrived. Everything lives under BUILD_DIR/sample-run: the SQLite file, a private MariaDB
# server on a loopback port (stopped again at the end unless TV_SAMPLE_KEEP_SERVER=1), the
# private ODBC driver and data source registry, the project copy and the run's log.
# Usage: ./run-sample.sh [BUILD_DIR]   (safe to run again)
set -euo pipefail
cd "$(dirname "$0")"
BUILD_DIR=${1:-build}
[ -d "$BUILD_DIR" ] || { echo "run-sample: the build folder $BUILD_DIR does not exist; build first (./setup.sh --no-run)" >&2; exit 1; }
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)
prog="$BUILD_DIR/comserver/capp/Tarvosk_capp"
[ -x "$prog" ] || { echo "run-sample: $prog is missing; build first (./setup.sh --no-run)" >&2; exit 1; }
work="$BUILD_DIR/sample-run"
mkdir -p "$work/odbc" "$work/home"

# The source: a fresh SQLite file.
rm -f "$work/sample.db"
sqlite3 "$work/sample.db" <sample/sample.sql

# The destination: a private MariaDB server with empty target tables.
server="$work/mariadb"
bash testsupport/services/mariadb.sh start "$server"
if [ "${TV_SAMPLE_KEEP_SERVER:-0}" != 1 ]; then
  trap 'bash testsupport/services/mariadb.sh stop "$server" >/dev/null' EXIT
fi
# shellcheck disable=SC1091
. "$server/mariadb.env"
client=(mariadb --no-defaults --protocol=tcp -h"$TV_MARIADB_HOST" -P"$TV_MARIADB_PORT" -u"$TV_MARIADB_USER"
        --default-character-set=utf8mb4)
MYSQL_PWD=$TV_MARIADB_PASSWORD "${client[@]}" <sample/sample-target.sql

# The SQLite ODBC driver and the data source "TarvoskSample", registered privately.
driver=""
for d in /usr/lib/*/odbc/libsqlite3odbc.so /usr/lib/odbc/libsqlite3odbc.so /usr/lib64/libsqlite3odbc.so; do
  [ -f "$d" ] && { driver=$d; break; }
done
[ -n "$driver" ] || { echo "run-sample: the SQLite ODBC driver (libsqliteodbc) is not installed" >&2; exit 1; }
printf '[SQLite3]\nDescription=SQLite3 ODBC driver\nDriver=%s\n' "$driver" >"$work/odbc/odbcinst.ini"
printf '[TarvoskSample]\nDriver=SQLite3\nDatabase=%s\n' "$work/sample.db" >"$work/odbc/odbc.ini"

# The project, with the private server's host and port.
sed -e "s|<Host>127.0.0.1</Host>|<Host>$TV_MARIADB_HOST</Host>|" \
    -e "s|<Port>3306</Port>|<Port>$TV_MARIADB_PORT</Port>|" sample/sample-project.xml >"$work/sample-project.xml"

echo
rc=0
HOME="$work/home" ODBCSYSINI="$work/odbc" ODBCINSTINI=odbcinst.ini ODBCINI="$work/odbc/odbc.ini" \
  "$prog" "$work/sample-project.xml" "-log=$work/sample-run.log" || rc=$?
echo
echo "Tarvosk_capp exit code: $rc (log: $work/sample-run.log)"

echo
echo "What arrived in tarvosk_sample on $TV_MARIADB_HOST:$TV_MARIADB_PORT:"
MYSQL_PWD=$TV_MARIADB_PASSWORD "${client[@]}" --table tarvosk_sample -e "
  SELECT 'customers' AS \`table\`, COUNT(*) AS \`rows\` FROM customers
  UNION ALL SELECT 'products', COUNT(*) FROM products
  UNION ALL SELECT 'orders', COUNT(*) FROM orders
  UNION ALL SELECT 'order_lines', COUNT(*) FROM order_lines;"

missing=0
for t in customers products orders order_lines; do
  want=$(sqlite3 "$work/sample.db" "SELECT COUNT(*) FROM $t")
  got=$(MYSQL_PWD=$TV_MARIADB_PASSWORD "${client[@]}" -N -B tarvosk_sample -e "SELECT COUNT(*) FROM $t")
  if [ "$want" != "$got" ]; then
    echo "run-sample: $t has $got of $want rows" >&2
    missing=1
  fi
done
[ "$rc" = 0 ] || exit "$rc"
[ "$missing" = 0 ] || exit 1
echo "All rows arrived."
