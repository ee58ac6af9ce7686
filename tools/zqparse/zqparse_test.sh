#!/usr/bin/env bash
# zqparse on statements that parse and that do not: the printed text, the error text on one
# line, the exit codes; and its usage errors.
set -u
zqparse=$1
fail() { echo "FAIL: $*"; exit 1; }

expect() {  # dialect, input, expected output, expected exit code
  local got code
  got=$(printf '%s' "$2" | "$zqparse" $1)
  code=$?
  [ "$got" = "$3" ] || fail "$1: got
$got
expected
$3"
  [ "$code" = "$4" ] || fail "$1: exit code $code, expected $4"
}

expect sql92 'select a , b from t where x=1
select "Order Id" from [t]' 'Select a, b From t Where x = 1
Invalid SELECT statement.\r\n Unexpected token "[" at line 1, pos 24' 1
expect universal 'select [Order Id], `b` from t
select f(a = 1) from t' 'Select [Order Id], [b] From t
Select f(a = 1) From t' 0
expect "oracle 8" 'select * from a join b on 1 = 1
select * from t for update nowait' 'Invalid SELECT statement.\r\n Unexpected token "join" at line 1, pos 17
Select * From t For Update NoWait' 1
expect db2 'select distinct a from t fetch first 5 rows only with ur
select * from where x' 'Select Distinct a From t Fetch First 5 Rows Only With UR
Invalid SELECT statement.\r\n Unexpected token "EOF" at line 1, pos 22' 1
expect "mysql 4.0.18" 'select `Order Id`, a div 2 from t limit 5, 10
select a from t limit 5000000000' 'Select `Order Id`, a div 2 From t Limit 5, 10
Invalid SELECT statement.\r\n Unexpected token "5000000000" at line 1, pos 23' 1
expect "firebird 1.5" 'select first 1 a from t where b similar to '"'x'"'
select case when a = 1 then x'"'0A'"' end from t' 'Invalid SELECT statement.\r\n Unexpected token "similar" at line 1, pos 33
Select Case When a = 1 Then x'"'0A'"' End From t' 1
expect "interbase" 'select a from t where b containing '"'x'"' plan (t natural)' 'Select a From t Where b Containing '"'x'"' Plan (t Natural)' 0
expect "access 3" 'select top 5 percent [Order Id] into x from t where d > #1/1/2000#
select * from (select a from t) q' 'Select Top 5 Percent [Order Id] Into x From t Where d > #1/1/2000#
Invalid SELECT statement.\r\n Unexpected token "select" at line 1, pos 16' 1
expect "mssql 2000" 'select top 3 [Order Id] from a, b with (nolock) where a.x *= b.x
select a from t except select b from u' 'Select Top 3 [Order Id] From a, b With(NoLock) Where a.x *= b.x
Invalid SELECT statement.\r\n Unexpected token "except" at line 1, pos 17' 1
msg=$("$zqparse" mssql 2012 2>&1 </dev/null)
[ "$msg" = 'zqparse: "2012" is no SQL Server version (one of auto, 7, 2000, 2005, 2008, or svMSSQLAuto to svMSSQL2008)' ] || fail "mssql version: $msg"
msg=$("$zqparse" access 5 2>&1 </dev/null)
[ "$msg" = 'zqparse: "5" is not an Access server version (svMSJET3 or 3, svMSJET4 or 4)' ] || fail "access version: $msg"
msg=$("$zqparse" firebird 3 2>&1 </dev/null)
[ "$msg" = 'zqparse: "3" is no Firebird server version (one of 1, 1.5, 2, 2.5 or svFirebird1 to svFirebird2_5)' ] || fail "firebird version: $msg"
msg=$("$zqparse" mysql abc 2>&1 </dev/null)
[ "$msg" = 'zqparse: abc is invalid version value' ] || fail "mysql version: $msg"
expect sql92 'select a /* never closed' 'Invalid SELECT statement.\r\n Unexpected token "/* never closed" at line 1, pos 10' 1

"$zqparse" >/dev/null 2>&1 </dev/null; [ $? = 2 ] || fail "no dialect: exit code 2 expected"
# A dialect of the product that is not built yet (while there is one) is a usage error.
for d in sql92 universal mssql access mysql oracle postgresql interbase firebird db2; do
  msg=$("$zqparse" $d 2>&1 </dev/null); code=$?
  [[ "$msg" == *"not built yet"* ]] || continue
  [ $code = 2 ] || fail "a dialect not built: exit code 2 expected"
  [ "$msg" = "zqparse: the $d dialect is not built yet" ] || fail "not built: $msg"
  break
done
msg=$("$zqparse" nosuch 2>&1 </dev/null)
[[ "$msg" == 'zqparse: unknown dialect "nosuch" (one of: sql92 universal mssql access mysql oracle postgresql interbase firebird db2)' ]] || fail "unknown: $msg"
msg=$("$zqparse" sql92 9 2>&1 </dev/null)
[ "$msg" = 'zqparse: TzqSQL92SyntaxProvider has no server versions (given "9")' ] || fail "version: $msg"
echo "zqparse: all cases pass"
