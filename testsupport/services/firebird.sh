#!/usr/bin/env bash
# Private Firebird database for tests: firebird.sh start|stop DIR
# Firebird's embedded engine (no server process, no network): the database file
# DIR/tarvosk.fdb with the test schema, its lock files in DIR/lock, and DIR/firebird.env for
# the tests (which attach through libfbclient with FIREBIRD_LOCK set to that folder).
set -euo pipefail
cmd=${1:?start|stop}; dir=${2:?folder}
mkdir -p "$dir"; dir=$(cd "$dir" && pwd)
db=$dir/tarvosk.fdb
export FIREBIRD_LOCK=$dir/lock
case "$cmd" in
start)
  command -v isql-fb >/dev/null || { echo "isql-fb not found (package firebird3.0-utils)" >&2; exit 1; }
  rm -f "$dir/firebird.env" "$db"
  mkdir -p "$FIREBIRD_LOCK"
  # The schema the dialect's tests read: tables, a view, selectable procedures, indexes,
  # keys, a NOT NULL domain, comments and a name with a quote in it.
  isql-fb -q -b -m >"$dir/create.log" 2>&1 <<SQL || { cat "$dir/create.log"; exit 1; }
create database '$db' user 'SYSDBA' default character set utf8;
create domain dn as integer not null;
create table t (a integer not null constraint pk_t primary key, b varchar(20), c numeric(10, 2) default 0, d date,
  x integer, y integer, e dn, s varchar(20));
create table u (a integer not null primary key, b varchar(20), c integer, t_a integer references t (a));
create table v (a integer, b varchar(20), c integer);
create table "O'NEIL" (id integer not null, "Mixed" char(3), constraint pk_oneil primary key (id));
create index i1 on t (b);
create index i2 on t (x);
create index i3 on u (b);
create view w (a, b) as select a, b from t;
comment on column t.a is 'the key';
set term ^;
create procedure p (n integer, s varchar(10)) returns (a integer, b varchar(10)) as
begin a = n; b = s; suspend; end^
create procedure p0 returns (a integer) as begin a = 1; suspend; end^
set term ;^
commit;
SQL
  umask 077
  cat >"$dir/firebird.env" <<ENV
TV_FB_DATABASE=$db
TV_FB_LOCK=$FIREBIRD_LOCK
TV_FB_USER=SYSDBA
ENV
  echo "firebird database ready in $db"
  ;;
stop)
  rm -f "$dir/firebird.env" "$db"
  rm -rf "$FIREBIRD_LOCK"
  echo "firebird database removed"
  ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
