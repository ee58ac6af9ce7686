#!/usr/bin/env bash
# dbscript and the console runner on a PostgreSQL source: the script of a table with a constant
# default of each date and time type loads into the test MariaDB with the mariadb client, the
# console runner copies its row, and a row the target fills with its own defaults holds the same
# values as the row copied from the source's defaults. A default no MySQL date holds
# ('infinity'), a sequence's next value off the key and a CHECK constraint are named in the
# script's comment. A second table's defaults of the current moment give the time of the insert
# with the source's digits of a second, its bytea constants their bytes.
# Usage: dbscript_postgres_test.sh DBSCRIPT CAPP MARIADB_SERVICE_DIR POSTGRES_SERVICE_DIR
set -euo pipefail
tool=$1; capp=$2; svc=$3; pgsvc=$4
for f in "$svc/mariadb.env" "$pgsvc/postgres.env"; do
  [ -f "$f" ] || { echo "service $(basename "$f" .env) is not running (start it with ctest)" >&2; exit 1; }
  # shellcheck disable=SC1090
  . "$f"
done
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
fail() { echo "dbscript_postgres_test: $*" >&2; exit 1; }

export PGPASSWORD=$TV_PG_PASSWORD PGOPTIONS="-c client_min_messages=warning"
pg=(psql -X -q -v ON_ERROR_STOP=1 -h "$TV_PG_HOST" -p "$TV_PG_PORT" -U "$TV_PG_USER" "$TV_PG_DATABASE")
"${pg[@]}" <<'SQL' || fail "the source could not be made"
DROP SCHEMA IF EXISTS tv_dbscript_pg CASCADE;
CREATE SCHEMA tv_dbscript_pg;
CREATE SEQUENCE tv_dbscript_pg.s;
SET TIME ZONE 'America/New_York';
CREATE TABLE tv_dbscript_pg.tv_pgdef_stamps (id serial PRIMARY KEY,
  tz timestamptz DEFAULT '2000-01-01 00:00:00+02', ts timestamp(3) DEFAULT '2000-01-01 10:00:00.5',
  d date DEFAULT '2024-05-17', t time DEFAULT '12:34:56.25', epoch timestamptz DEFAULT 'epoch',
  never timestamp DEFAULT 'infinity', n integer DEFAULT nextval('tv_dbscript_pg.s'),
  price numeric(6,2) CONSTRAINT positive CHECK (price > 0));
INSERT INTO tv_dbscript_pg.tv_pgdef_stamps (id, never, n, price) VALUES (1, '2001-01-01', 7, 1.5);
RESET TIME ZONE;
CREATE TABLE tv_dbscript_pg.tv_pgdef_now (id integer PRIMARY KEY, t time(0) DEFAULT LOCALTIME,
  s timestamp DEFAULT LOCALTIMESTAMP(2), b bytea DEFAULT '\x00ff'::bytea, e bytea NOT NULL DEFAULT ''::bytea,
  z timetz DEFAULT CURRENT_TIME);
INSERT INTO tv_dbscript_pg.tv_pgdef_now (id) VALUES (1);
SQL

mkdir -p "$work/odbc"
printf '[PostgreSQL Unicode]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so\n' >"$work/odbc/odbcinst.ini"
printf '[TarvoskPg]\nDriver=PostgreSQL Unicode\nServername=%s\nPort=%s\nDatabase=%s\nUsername=%s\nPassword=%s\n' \
  "$TV_PG_HOST" "$TV_PG_PORT" "$TV_PG_DATABASE" "$TV_PG_USER" "$TV_PG_PASSWORD" >"$work/odbc/odbc.ini"
export ODBCSYSINI="$work/odbc" ODBCINSTINI=odbcinst.ini ODBCINI="$work/odbc/odbc.ini"

db=tv_dbscript_pg
fields=""
i=0
for c in id tz ts d t epoch never n price; do
  fields+="<item$i><SourceField>$c</SourceField><DestField>$c</DestField><KeyField>False</KeyField></item$i>"
  i=$((i + 1))
done
now_fields=""
i=0
for c in id t s b e z; do
  now_fields+="<item$i><SourceField>$c</SourceField><DestField>$c</DestField><KeyField>False</KeyField></item$i>"
  i=$((i + 1))
done
cat >"$work/project.xml" <<XML
<?xml version="1.0" standalone ="yes"?>
<Root>
  <SourceDatabase><ConnectionType>ODBC</ConnectionType><DBName>TarvoskPg</DBName></SourceDatabase>
  <DestinationDatabase><Host>$TV_MARIADB_HOST</Host><Port>$TV_MARIADB_PORT</Port><Login>$TV_MARIADB_USER</Login>
    <Password>$TV_MARIADB_PASSWORD</Password><DBName>$db</DBName></DestinationDatabase>
  <ImportTableList><item0><Imported>True</Imported><SourceTable>tv_dbscript_pg.tv_pgdef_stamps</SourceTable>
    <DestTable>tv_pgdef_stamps</DestTable><DataImportMode>dimInsertAll</DataImportMode>
    <Fields>$fields</Fields></item0><item1><Imported>True</Imported><SourceTable>tv_dbscript_pg.tv_pgdef_now</SourceTable>
    <DestTable>tv_pgdef_now</DestTable><DataImportMode>dimInsertAll</DataImportMode>
    <Fields>$now_fields</Fields></item1></ImportTableList>
</Root>
XML

"$tool" "$work/project.xml" -o "$work/script.sql" 2>"$work/err" || fail "dbscript failed: $(cat "$work/err")"
client=(mariadb --no-defaults --protocol=tcp -h"$TV_MARIADB_HOST" -P"$TV_MARIADB_PORT" -u"$TV_MARIADB_USER")
export MYSQL_PWD=$TV_MARIADB_PASSWORD
"${client[@]}" -e "DROP DATABASE IF EXISTS $db"
"${client[@]}" <"$work/script.sql" || fail "the server refused the script: $(cat "$work/script.sql")"
"$capp" "$work/project.xml" >"$work/run.log" 2>&1 || fail "the console runner failed: $(cat "$work/run.log")"

"${client[@]}" $db -e "INSERT INTO tv_pgdef_stamps (id, never, n, price) VALUES (2, '2001-01-01', 7, 1.5)"
rows=$("${client[@]}" -N -B $db -e "SELECT CONCAT_WS('|', tz, ts, d, t, epoch) FROM tv_pgdef_stamps ORDER BY id")
want="1999-12-31 22:00:00.000000|2000-01-01 10:00:00.500|2024-05-17 00:00:00|12:34:56.250000|1970-01-01 00:00:00.000000"
[ "$rows" = "$want"$'\n'"$want" ] || fail "the copied row and the target's defaults differ: $rows
$(cat "$work/script.sql")"
# The current moment's defaults give the time of the insert, to the source's digits of a second;
# binary constants their bytes; a time with time zone's is left out and named.
"${client[@]}" $db -e "INSERT INTO tv_pgdef_now (id) VALUES (2)"
rows=$("${client[@]}" -N -B $db -e "SELECT ABS(TIME_TO_SEC(TIMEDIFF(b.t, a.t))) MOD 86340 < 60,
  ABS(TIMESTAMPDIFF(SECOND, a.s, b.s)) < 60, MICROSECOND(b.s) MOD 10000, HEX(b.b), HEX(b.e), b.z
  FROM tv_pgdef_now a JOIN tv_pgdef_now b ON a.id = 1 AND b.id = 2")
[ "$rows" = $'1\t1\t0\t00FF\t\tNULL' ] || fail "the target's defaults of the current moment or of bytes differ: $rows
$(cat "$work/script.sql")"
for named in "\`z\` (CURRENT_TIME): the current time with the source session's offset from UTC" "\`never\` ('infinity'): no MySQL date or time holds it" "\`n\` (nextval(" "\`positive\` CHECK ((price > (0)::numeric))"; do
  grep -qF -- "$named" "$work/script.sql" || fail "the script does not name $named: $(cat "$work/script.sql")"
done
"${client[@]}" -e "DROP DATABASE $db"
"${pg[@]}" -c "DROP SCHEMA tv_dbscript_pg CASCADE"
echo "dbscript_postgres_test: the defaults arrive as the rows' values; what is left out is named"
