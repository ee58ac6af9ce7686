#!/usr/bin/env bash
# dbscript on the shipped sample: the script of sample/sample-project.xml, read through the
# SQLite ODBC driver, loads into a fresh database of the test MariaDB with the mariadb client,
# and wrong calls say what is wrong.
# Usage: dbscript_test.sh DBSCRIPT SOURCE_DIR MARIADB_SERVICE_DIR
set -euo pipefail
tool=$1; src=$2; svc=$3
[ -f "$svc/mariadb.env" ] || { echo "service mariadb is not running (start it with ctest)" >&2; exit 1; }
# shellcheck disable=SC1091
. "$svc/mariadb.env"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "dbscript_test: $*" >&2; exit 1; }

sqlite3 "$work/sample.db" <"$src/sample/sample.sql"
driver=""
for d in /usr/lib/*/odbc/libsqlite3odbc.so /usr/lib/odbc/libsqlite3odbc.so; do [ -f "$d" ] && { driver=$d; break; }; done
[ -n "$driver" ] || fail "the SQLite ODBC driver (libsqliteodbc) is not installed"
mkdir -p "$work/odbc"
printf '[SQLite3]\nDriver=%s\n' "$driver" >"$work/odbc/odbcinst.ini"
printf '[TarvoskSample]\nDriver=SQLite3\nDatabase=%s\n' "$work/sample.db" >"$work/odbc/odbc.ini"
export ODBCSYSINI="$work/odbc" ODBCINSTINI=odbcinst.ini ODBCINI="$work/odbc/odbc.ini"
db=tv_dbscript_sample
sed -e "s|<DBName>tarvosk_sample</DBName>|<DBName>$db</DBName>|" "$src/sample/sample-project.xml" >"$work/project.xml"

"$tool" "$work/project.xml" -o "$work/script.sql" || fail "dbscript failed on the sample project"
"$tool" "$work/project.xml" >"$work/stdout.sql" || fail "dbscript failed writing to standard output"
cmp -s "$work/script.sql" "$work/stdout.sql" || fail "the script on standard output differs from the file"
! grep -q $'\r' "$work/script.sql" || fail "the script holds carriage returns"

client=(mariadb --no-defaults --protocol=tcp -h"$TV_MARIADB_HOST" -P"$TV_MARIADB_PORT" -u"$TV_MARIADB_USER")
export MYSQL_PWD=$TV_MARIADB_PASSWORD
"${client[@]}" -e "DROP DATABASE IF EXISTS $db"
"${client[@]}" <"$work/script.sql" || fail "the server refused the script: $(cat "$work/script.sql")"
tables=$("${client[@]}" -N -B -e "SELECT GROUP_CONCAT(TABLE_NAME ORDER BY BINARY TABLE_NAME) FROM information_schema.TABLES
  WHERE TABLE_SCHEMA='$db'")
[ "$tables" = "customers,order_lines,orders,products" ] || fail "tables made: $tables"
keys=$("${client[@]}" -N -B -e "SELECT COUNT(*) FROM information_schema.REFERENTIAL_CONSTRAINTS
  WHERE CONSTRAINT_SCHEMA='$db'")
[ "$keys" = 3 ] || fail "$keys foreign keys made, 3 expected"
"${client[@]}" -e "DROP DATABASE $db"

set +e
"$tool" >/dev/null 2>"$work/err"; rc=$?
[ $rc = 2 ] && grep -q "Usage: dbscript PROJECT" "$work/err" || fail "no project: exit $rc, $(cat "$work/err")"
"$tool" "$work/none.xml" >/dev/null 2>"$work/err"; rc=$?
[ $rc = 1 ] && grep -q "none.xml" "$work/err" || fail "a missing project: exit $rc, $(cat "$work/err")"
echo "dbscript_test: the sample's script loads; wrong calls are named"
