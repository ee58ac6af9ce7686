#!/usr/bin/env bash
# dbscript on the shipped sample: the script of sample/sample-project.xml, read through the
# SQLite ODBC driver, loads into a fresh database of the test MariaDB with the mariadb client,
# and wrong calls say what is wrong. Keys on texts that differ only by trailing blanks keep
# every row in the script for the project's destination server, for a version given and for
# servers not known.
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
# Port 1: no server answers there, so the script is for every server from MySQL 5.7 and MariaDB 10.2 on.
sed -e "s|<DBName>tarvosk_sample</DBName>|<DBName>$db</DBName>|" -e "s|<Port>3306</Port>|<Port>1</Port>|" \
  "$src/sample/sample-project.xml" >"$work/project.xml"

"$tool" "$work/project.xml" -o "$work/script.sql" 2>/dev/null || fail "dbscript failed on the sample project"
"$tool" "$work/project.xml" >"$work/stdout.sql" 2>/dev/null || fail "dbscript failed writing to standard output"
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

head -1 "$work/script.sql" | grep -q '^-- Database script for MySQL 5.7 and later and MariaDB 10.2 and later: the project.s destination server was not reached' ||
  fail "the script does not say which servers it is for: $(head -1 "$work/script.sql")"

# Trailing blanks: 'a' and 'a ', '' and ' ' are four keys in SQLite and stay four.
sqlite3 "$work/blank.db" "CREATE TABLE tv_blank (k VARCHAR(10) PRIMARY KEY, u TEXT UNIQUE, n INTEGER)"
printf '[TarvoskBlank]\nDriver=SQLite3\nDatabase=%s\n' "$work/blank.db" >>"$work/odbc/odbc.ini"
bdb=tv_dbscript_blank
sed -e "s|<DBName>TarvoskSample</DBName>|<DBName>TarvoskBlank</DBName>|" -e "s|<DBName>tarvosk_sample</DBName>|<DBName>$bdb</DBName>|" \
  -e '/<ImportTableList>/,/<\/ImportTableList>/d' "$src/sample/sample-project.xml" >"$work/blank-base.xml"
blank_rows() {  # SCRIPT: loads it, inserts the rows, prints them
  "${client[@]}" -e "DROP DATABASE IF EXISTS $bdb"
  "${client[@]}" <"$1" || fail "the server refused the script: $(cat "$1")"
  "${client[@]}" $bdb -e "INSERT INTO tv_blank VALUES ('a', 'x', 1), ('a ', 'x ', 2), ('', ' ', 3), (' ', '', 4)" ||
    fail "rows that differ only by trailing blanks collide: $(cat "$1")"
  "${client[@]}" -N -B $bdb -e "SELECT GROUP_CONCAT(CONCAT(HEX(k), '/', HEX(u)) ORDER BY n) FROM tv_blank"
}
want="61/78,6120/7820,/20,20/"
# Not known (nothing on port 1): the NO PAD collations stand in comments for the servers that have them.
sed -e "s|<Port>3306</Port>|<Port>1</Port>|" "$work/blank-base.xml" >"$work/blank.xml"
"$tool" "$work/blank.xml" -o "$work/blank.sql" 2>"$work/err" || fail "dbscript failed: $(cat "$work/err")"
grep -q "destination server was not reached" "$work/err" || fail "no word that the destination was not reached: $(cat "$work/err")"
grep -q '/\*M!100202 COLLATE utf8mb4_nopad_bin \*/' "$work/blank.sql" || fail "no NO PAD collation for MariaDB: $(cat "$work/blank.sql")"
grep -q '^-- Some tables. keys tell apart texts that differ only by trailing blanks' "$work/blank.sql" ||
  fail "the script does not say where trailing blanks count: $(head -3 "$work/blank.sql")"
[ "$(blank_rows "$work/blank.sql")" = "$want" ] || fail "rows of a script for servers not known: $(blank_rows "$work/blank.sql")"
# The project's destination server answers: the script is for its version.
sed -e "s|<Port>3306</Port>|<Port>$TV_MARIADB_PORT</Port>|" -e "s|<Host>127.0.0.1</Host>|<Host>$TV_MARIADB_HOST</Host>|" \
  -e "s|<Login>tarvosk</Login>|<Login>$TV_MARIADB_USER</Login>|" \
  -e "s|<Password>ciphertext1_[^<]*</Password>|<Password>$TV_MARIADB_PASSWORD</Password>|" "$work/blank-base.xml" >"$work/live.xml"
"$tool" "$work/live.xml" -o "$work/live.sql" 2>"$work/err" || fail "dbscript failed: $(cat "$work/err")"
version=$("${client[@]}" -N -B -e "SELECT VERSION()")
[ "$(head -1 "$work/live.sql")" = "-- Database script for the project's destination server, version $version" ] ||
  fail "the script does not name the destination's version: $(head -1 "$work/live.sql")"
! grep -q '/\*M!' "$work/live.sql" && grep -q "COLLATE 'utf8mb4_nopad_bin'" "$work/live.sql" ||
  fail "the table of a known MariaDB is not NO PAD: $(cat "$work/live.sql")"
[ "$(blank_rows "$work/live.sql")" = "$want" ] || fail "rows of a script for the destination: $(blank_rows "$work/live.sql")"
# A version given: MySQL 8.0.17 and later has its own NO PAD binary collation.
"$tool" "$work/blank.xml" --server-version 8.0.36 -o "$work/mysql8.sql" 2>"$work/err" || fail "dbscript failed: $(cat "$work/err")"
grep -q "COLLATE 'utf8mb4_0900_bin'" "$work/mysql8.sql" && ! grep -q '/\*!80017' "$work/mysql8.sql" ||
  fail "a script for MySQL 8.0.36: $(cat "$work/mysql8.sql")"
! grep -q "not reached" "$work/err" || fail "a version given, the destination was tried: $(cat "$work/err")"
"${client[@]}" -e "DROP DATABASE $bdb"

# Hostile names: the source's table, column and key names, the project's host (named in the
# first line's reason) and a version given reach the script only quoted or in comments they
# cannot leave; the mariadb client loads the script and the canary database stays.
canary=tv_dbscript_canary
"${client[@]}" -e "CREATE DATABASE IF NOT EXISTS $canary"
drop=$'\nDROP DATABASE '$canary$';\n'
sqlite3 "$work/hostile.db" "CREATE TABLE \"t${drop}-- \" (k VARCHAR(10) PRIMARY KEY, \"c*/${drop}\" TEXT, u TEXT);
  CREATE UNIQUE INDEX \"ux${drop}/*\" ON \"t${drop}-- \" (u);
  CREATE INDEX \"ix*/${drop}#\" ON \"t${drop}-- \" (u)"
printf '[TarvoskHostile]\nDriver=SQLite3\nDatabase=%s\n' "$work/hostile.db" >>"$work/odbc/odbc.ini"
hdb=tv_dbscript_hostile
sed -e "s|<DBName>TarvoskSample</DBName>|<DBName>TarvoskHostile</DBName>|" -e "s|<DBName>tarvosk_sample</DBName>|<DBName>$hdb</DBName>|" \
  -e '/<ImportTableList>/,/<\/ImportTableList>/d' -e "s|<Port>3306</Port>|<Port>1</Port>|" \
  -e "s|<Host>127.0.0.1</Host>|<Host>127.0.0.1\nDROP DATABASE $canary; -- </Host>|" \
  "$src/sample/sample-project.xml" >"$work/hostile.xml"
load_hostile() {  # SCRIPT: loads it; the canary stays and the table arrives with its name
  "${client[@]}" -e "DROP DATABASE IF EXISTS $hdb"
  "${client[@]}" <"$1" 2>"$work/load-err" || fail "the server refused the script: $(cat "$work/load-err") $(cat "$1")"
  [ "$("${client[@]}" -N -B -e "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME='$canary'")" = 1 ] ||
    fail "loading the script dropped a database: $(cat "$1")"
  [ "$("${client[@]}" -N -B -e "SELECT COUNT(*) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA='$hdb'
    AND TABLE_NAME=CONCAT('t', CHAR(10), 'DROP DATABASE $canary;', CHAR(10), '--')
    AND COLUMN_NAME=CONCAT('c*/', CHAR(10), 'DROP DATABASE $canary;')")" = 1 ] ||
    fail "the table or column did not arrive with its name: $(cat "$1")"
}
"$tool" "$work/hostile.xml" -o "$work/hostile.sql" 2>"$work/err" || fail "dbscript failed: $(cat "$work/err")"
grep -q "^-- Database script for MySQL 5.7 and later.*not reached.*127.0.0.1 DROP DATABASE $canary; -- " "$work/hostile.sql" ||
  fail "the first line: $(head -2 "$work/hostile.sql")"
load_hostile "$work/hostile.sql"
"$tool" "$work/hostile.xml" --server-version 10.6.16-MariaDB-log -o "$work/hostile8.sql" 2>"$work/err" ||
  fail "dbscript failed: $(cat "$work/err")"
load_hostile "$work/hostile8.sql"
"${client[@]}" -e "DROP DATABASE $hdb; DROP DATABASE $canary"

set +e
# A version is digits and points with the suffixes the servers write; anything else is refused.
for v in 10.11.6-MariaDB 10.11.6-MariaDB-0+deb12u1-log 8.0.36 8.0.36-0ubuntu0.22.04.1 5.7; do
  "$tool" "$work/blank.xml" --server-version "$v" -o "$work/v.sql" 2>"$work/err" || fail "version $v refused: $(cat "$work/err")"
  [ "$(head -1 "$work/v.sql")" = "-- Database script for MySQL server version $v (as given)" ] ||
    fail "the first line for $v: $(head -1 "$work/v.sql")"
done
for v in soon $'10.11.6\nDROP DATABASE '$canary$'; SELECT 1 -- ' '8.0.36 */ DROP' '10.11.6-MariaDB;' '8.0.36-' '8' \
  '10.11.6-evil'; do
  "$tool" "$work/blank.xml" --server-version "$v" >"$work/out" 2>"$work/err"; rc=$?
  [ $rc = 2 ] && grep -qF "'${v%%$'\n'*}" "$work/err" && grep -q "is no MySQL or MariaDB server version" "$work/err" &&
    [ ! -s "$work/out" ] || fail "a wrong version $v: exit $rc, $(cat "$work/err")"
done
"$tool" >/dev/null 2>"$work/err"; rc=$?
[ $rc = 2 ] && grep -q "Usage: dbscript PROJECT" "$work/err" || fail "no project: exit $rc, $(cat "$work/err")"
"$tool" "$work/none.xml" >/dev/null 2>"$work/err"; rc=$?
[ $rc = 1 ] && grep -q "none.xml" "$work/err" || fail "a missing project: exit $rc, $(cat "$work/err")"
echo "dbscript_test: the sample's script loads; wrong calls are named"
