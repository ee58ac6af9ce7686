#!/usr/bin/env bash
# zqqbdemo as a user starts it: over the catalogue of the test MariaDB reached by an ODBC
# connection string (the builder loads a join of its tables and writes its picture), and
# wrong calls (a file that is no SQLite database, two catalogues, a wrong password) end
# with exit code 1 and a message that names what was wrong and shows no password.
# Usage: zqqbdemo_test.sh ZQQBDEMO MARIADB_SERVICE_DIR
set -euo pipefail
demo=$1; svc=$2
[ -f "$svc/mariadb.env" ] || { echo "service mariadb is not running (start it with ctest)" >&2; exit 1; }
# shellcheck disable=SC1091
. "$svc/mariadb.env"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "zqqbdemo_test: $*" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen HOME="$work/home"
mkdir -p "$HOME"
driver=""
for d in /usr/lib/*/odbc/libmaodbc.so /usr/lib/odbc/libmaodbc.so; do [ -f "$d" ] && { driver=$d; break; }; done
[ -n "$driver" ] || fail "the MariaDB ODBC driver (odbc-mariadb) is not installed"

db=tv_qbdemo_$$
client=(mariadb --no-defaults --protocol=tcp -h"$TV_MARIADB_HOST" -P"$TV_MARIADB_PORT" -u"$TV_MARIADB_USER")
export MYSQL_PWD=$TV_MARIADB_PASSWORD
"${client[@]}" -e "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db;
  CREATE TABLE $db.customers (id INT PRIMARY KEY, name VARCHAR(40));
  CREATE TABLE $db.orders (id INT PRIMARY KEY, customer_id INT, FOREIGN KEY (customer_id) REFERENCES $db.customers(id));"
trap '"${client[@]}" -e "DROP DATABASE IF EXISTS $db" || true; rm -rf "$work"' EXIT
server="Driver=$driver;Server=$TV_MARIADB_HOST;Port=$TV_MARIADB_PORT;Database=$db;UID=$TV_MARIADB_USER"

# A real catalogue: the query loads and the picture is written.
out=$("$demo" --connect "$server;PWD=$TV_MARIADB_PASSWORD" \
  --sql "select c.name, o.id from customers c inner join orders o on o.customer_id = c.id" \
  --screenshots "$work/shots" 2>&1) || fail "the builder over MariaDB failed: $out"
[ -s "$work/shots/builder.png" ] || fail "no picture of the builder over MariaDB: $out"

# Each wrong call: exit code 1, its message, no password.
echo "name,city" >"$work/customers.csv"
check() {
  local want=$1; shift
  local rc=0 said
  said=$("$demo" "$@" --screenshots "$work/wrong" 2>&1) || rc=$?
  [ "$rc" = 1 ] || fail "$* ended with $rc, not 1: $said"
  grep -qF -- "$want" <<<"$said" || fail "$* said: $said (expected: $want)"
  ! grep -qF -- "not-the-password" <<<"$said" || fail "$* shows the password: $said"
}
check "$work/customers.csv is not an SQLite database that can be read: file is not a database" \
  --database "$work/customers.csv"
check "--database and --connect name two catalogues" --database "$work/customers.csv" --connect "$server"
check "Cannot read the catalogue of $server;PWD=***: " --connect "$server;PWD=not-the-password"
check "Access denied for user" --connect "$server;PWD={not-the-password}"
echo "zqqbdemo_test: passed"
