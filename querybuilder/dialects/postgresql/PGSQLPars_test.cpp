// PostgreSQL parsing through the SQL context: a table of statements with their one-line
// prints, refused statements with their exact errors, the trees the grammar's readings
// build, criteria cells, limits, and the printed statements prepared and run on the private
// PostgreSQL server.
#include "PGSQLPars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PGSQLBenchStatements.h"
#include "TextUtils.h"
#include "zqAST.h"
#include "zqASTTestTrees.h"
#include "zqBaseSQLContext.h"
#include "zqBaseScanner.h"
#include "zqDialectTestFixture.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMetadataContainer.h"
#include "zqOdbcMetadataProvider.h"
#include "zqOdbcTestSupport.h"
#include "zqPGSQLNodes.h"
#include "zqPGSQLSynProvider.h"
#include "zqQueryFixup.h"
#include "zqWayPoints.h"

#ifdef TV_HAVE_PG_QUERY
#include <pg_query.h>
#endif

namespace {
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// How the server reads the printed text of a statement of the table below.
enum TServer {
  kRows,      // it reads it, and its rows equal those of the original text
  kPrepares,  // it reads it (PREPARE); not run (parameters, INTO)
  kWider,     // the grammar reads more than the server: the server refuses it
};

struct Stmt {
  const char* Text;
  const char* Printed;
  TServer Server;
};

const Stmt kStatements[] = {
    {"select * from t where a = 1 and (b = 2 or s is not null)",
     "Select * From t Where a = 1 And (b = 2 Or s Is Not Null)", kRows},
    {"select a, b from t where a = 1 order by a desc nulls last, b nulls first limit 10 offset 0;",
     "Select a, b From t Where a = 1 Order By a Desc Nulls Last, b Nulls First Limit 10 Offset 0", kRows},
    {"select 1 union all select 2 except select 3 intersect (select 4)",
     "Select 1 Union All Select 2 Except Select 3 Intersect (Select 4)", kRows},
    {"select * from (select a from t) x", "Select * From (Select a From t) x", kRows},
    // ARRAY constructors: of values, of arrays (inner brackets without the keyword), of a
    // sub-query's rows; subscripted in brackets.
    {"select array[1, 2], array_append(array[a], 6), array[[1, 2], [3, a]] from t",
     "Select Array[1, 2], array_append(Array[a], 6), Array[[1, 2], [3, a]] From t", kRows},
    {"select a from t where a = any (array[1, b]) and tags @> array[a]",
     "Select a From t Where a = Any(Array[1, b]) And tags @> Array[a]", kRows},
    {"select array(select a from t order by a), (array[a, b])[1] from t",
     "Select Array(Select a From t Order By a), (Array[a, b])[1] From t", kRows},
    {"select a as check, b as array from t", "Select a As \"check\", b As \"array\" From t", kRows},
    // ROW(...) reads as a call of that name, which prints as written: the server reads both as
    // the row constructor.
    {"select a from t where row(a, b) = row(1, 2)", "Select a From t Where row(a, b) = row(1, 2)", kRows},
    // A number ends before a name only where something stands between them.
    {"select 1e5 as x, 1.5 as ab, .5 as a, 12::int as c, 2+3 as d",
     "Select 1e5 As x, 1.5 As ab, .5 As a, 12::Int As c, 2 + 3 As d", kRows},
    {"select a as b from t", "Select a As b From t", kRows},
    {"select a from t b", "Select a From t b", kRows},
    {"select a from t as b", "Select a From t As b", kRows},
    // ONLY reads a table without the tables that inherit from it.
    {"select a from only pa", "Select a From Only pa", kRows},
    {"select x.a, y.a from only qbpg.pa as x join only pa y on x.a = y.a, pa",
     "Select x.a, y.a From Only qbpg.pa As x Inner Join Only pa y On x.a = y.a, pa", kRows},
    // The data filter road: FROM without a source.
    {"select * from where a = 1", "Select * From  Where a = 1", kWider},
    {"select * from", "Select * From", kWider},
    {"select from t", "Select From t", kRows},
    {"select", "Select", kRows},
    {"select * into temp table qbpg_tmp from t", "Select * Into Temporary Table qbpg_tmp From t", kPrepares},
    {"select a into x from t", "Select a Into Table x From t", kPrepares},
    {"select t.* from qbpg.t", "Select t.* From qbpg.t", kRows},
    {"select t.a, u.y from t cross join u, t v", "Select t.a, u.y From t Cross Join u, t v", kRows},
    // Nested join parts come before the ON of the join that holds them.
    {"select t.a from t join u join t v on v.a = u.a on u.a = t.a",
     "Select t.a From t Inner Join (u Inner Join t v On v.a = u.a) On u.a = t.a", kRows},
    {"select * from t left outer join u on t.a = u.a right join u w on w.a = t.a full join u z on true inner join "
     "u q on q.b = t.b",
     "Select * From t Left Outer Join u On t.a = u.a Right Join u w On w.a = t.a Full Join u z On True Inner Join u "
     "q On q.b = t.b",
     kRows},
    {"select * from generate_series(1, 3) g", "Select * From generate_series(1, 3) g", kRows},
    {"select * from qbpg.f(2, 3) x", "Select * From qbpg.f(2, 3) x", kRows},
    {"select * from (t join u on t.a = u.a), (select 1) q", "Select * From (t Inner Join u On t.a = u.a), (Select 1) q",
     kRows},
    // "=" nests to the right; the server reads no chain of "=" without brackets.
    {"select flag = b = a from t", "Select flag = (b = a) From t", kRows},
    {"select a = b = c from t", "Select a = (b = c) From t", kWider},
    {"select a < b = true, a >= b, a <> b, a != b, s || s || s from t",
     "Select (a < b) = True, a >= b, a <> b, a != b, s || s || s From t", kRows},
    {"select a not between 1 and 2, a between 1 and 2 between false and true from t",
     "Select a Not Between 1 And 2, (a Between 1 And 2) Between False And True From t", kRows},
    {"select a not in (1), a in (1, 2) in (select true) from t",
     "Select a Not In (1), (a In (1, 2)) In (Select True) From t", kRows},
    {"select s like 'x' escape 'y', s not ilike 'x', s not similar to 'x', s similar to '(a|b)%' from t",
     "Select s Like 'x' Escape 'y', s Not ILike 'x', s Not Similar To 'x', s Similar To '(a|b)%' From t", kRows},
    {"select (at, at) overlaps (at, at) from t", "Select (at,at) Overlaps (at,at) From t", kRows},
    {"select flag is not unknown, flag is null is true, a isnull isnull, a notnull from t",
     "Select flag Is Not Unknown, flag Is Null Is True, a IsNull IsNull, a NotNull From t", kRows},
    // IS, ISNULL and NOTNULL test the whole comparison or operator expression before them (from 9.5).
    {"select a from t where '{\"s\": 1}'::jsonb ->> 's' is not null and s || 'x' ~~ 'a%' is false",
     "Select a From t Where '{\"s\": 1}'::jsonb ->> 's' Is Not Null And s || 'x' ~~ 'a%' Is False", kRows},
    {"select a = b is true, not a = b is null, a between 1 and 2 is not false, s like 'a%' isnull, a in (1) notnull "
     "from t",
     "Select a = b Is True, Not a = b Is Null, a Between 1 And 2 Is Not False, s Like 'a%' IsNull, a In (1) NotNull "
     "From t",
     kRows},
    // A test is the left operand of an operator or comparison after it.
    {"select a is null = false, a is null = flag is not null, s notnull <> flag, a isnull > flag, k from t "
     "where a is not null = true",
     "Select (a Is Null) = False, (a Is Null) = flag Is Not Null, (s NotNull) <> flag, (a IsNull) > flag, k From t "
     "Where (a Is Not Null) = True",
     kRows},
    {"select flag = (a is null), (a = b) is null, (not flag) is null, - a * 2 isnull from t",
     "Select flag = (a Is Null), (a = b) Is Null, (Not flag) Is Null, -a * 2 IsNull From t", kRows},
    {"select a + all (select 1), a = any (tags), a > some (select 1), a = any ((select 1)) from t",
     "Select a + All(Select 1), a = Any(tags), a > Some(Select 1), a = Any((Select 1)) From t", kWider},
    {"select a = any (tags), a > some (select 1), a = any ((select 1)) from t",
     "Select a = Any(tags), a > Some(Select 1), a = Any((Select 1)) From t", kRows},
    {"select not s like 'x', s not like 'x' from t", "Select Not s Like 'x', s Not Like 'x' From t", kRows},
    {"select - - a, a ^ b ^ c, 2 ^ 3 ^ 2, a - b - c, a - (b - c), -a * b / 2 % 3 from t",
     "Select - -a, (a ^ b) ^ c, (2 ^ 3) ^ 2, a - b - c, a - (b - c), -a * b / 2 % 3 From t", kRows},
    {"select tags[1], tags[1][2:3], tags[2:3], a::int::text, (tags::qbpg.ints)[2] from t",
     "Select tags[1], tags[1][2:3], tags[2:3], a::Int::Text, (tags::qbpg.ints)[2] From t", kRows},
    {"select (p).b, (p).b + 1 from t", "Select (p).b, (p).b + 1 From t", kRows},
    {"select $ 1::int, $1::int + $2 from t", "Select $1::Int, $1::Int + $2 From t", kPrepares},
    {"select a from t where a <> $1 and s ilike $2", "Select a From t Where a <> $1 And s ILike $2", kPrepares},
    // Postfix operators are gone from the server (14).
    {"select a !, ! a from t", "Select a!, !a From t", kWider},
    // A postfix operator stays apart from an operand it would join: "?*!" is one operator.
    {"select ? *!, a *! from t", "Select ? *!, a*! From t", kWider},
    {"select @ a, |/ a, @ - a from t", "Select @ a, |/a, @ -a From t", kRows},
    // The server has no prefix "||".
    {"select operator(pg_catalog.||) s, s operator(||) s from t",
     "Select Operator(pg_catalog.||)s, s Operator(||) s From t", kWider},
    {"select s operator(pg_catalog.||) s, a operator(pg_catalog.>=) b from t",
     "Select s Operator(pg_catalog.||) s, a Operator(pg_catalog.>=) b From t", kRows},
    {"select ((select 1)), a in ((select 1)), exists (select 1) from t",
     "Select ((Select 1)), a In ((Select 1)), Exists(Select 1) From t", kRows},
    // Keywords that may stand as names.
    {"select a from t where type = 1", "Select a From t Where type = 1", kRows},
    {"select a from t as data", "Select a From t As data", kRows},
    {"select a.count from t a", "Select a.count From t a", kRows},
    {"select a as count from t", "Select a As count From t", kRows},
    {"select length(s), name(s), c(a) from t", "Select length(s), name(s), c(a) From t", kRows},
    {"select \"date\", \"first\" from t", "Select \"date\", \"first\" From t", kRows},
    // Names the server reserves or reads as its own values keep their quotes: bare, "user"
    // would be the current role.
    {"select \"user\", \"current_role\", \"default\", \"localtime\", \"session_user\", \"current_catalog\" from "
     "(select 1 as \"user\", 2 as \"current_role\", 3 as \"default\", 4 as \"localtime\", 5 as \"session_user\", 6 "
     "as \"current_catalog\") q",
     "Select \"user\", \"current_role\", \"default\", \"localtime\", \"session_user\", \"current_catalog\" From "
     "(Select 1 As \"user\", 2 As \"current_role\", 3 As \"default\", 4 As \"localtime\", 5 As \"session_user\", 6 "
     "As \"current_catalog\") q",
     kRows},
    {"select f(), f(all a), count(*), avg(a), sum(distinct a), qbpg.g(a) from t",
     "Select f(), f(a), count(*), Avg(a), Sum(Distinct a), qbpg.g(a) From t", kWider},
    {"select count(*), avg(a), sum(distinct a), min(all a), count(distinct a) from t",
     "Select count(*), Avg(a), Sum(Distinct a), Min(a), Count(Distinct a) From t", kRows},
    {"select qbpg.g(a), qbpg . g ( all b ) from t", "Select qbpg.g(a), qbpg.g(b) From t", kRows},
    // DISTINCT stays with a function the aggregate lists do not name.
    {"select string_agg(distinct s, ', ') from t", "Select string_agg(Distinct s, ', ') From t", kRows},
    {"select qbpg.t.a, t.* from qbpg.t", "Select qbpg.t.a, t.* From qbpg.t", kRows},
    {"select .t.a from t", "Select .t.a From t", kWider},
    {"select a::character varying(5), a::bit varying(3), a::numeric(10,2), a::decimal(3), a::float(5) from t",
     "Select a::Character Varying(5), a::Bit Varying(3), a::Numeric(10,2), a::Decimal(3), a::Float(5) From t", kWider},
    {"select s::character varying(5), a::numeric(10,2), a::decimal(3), a::float(5), B'101'::bit varying(3), "
     "B'1'::varbit(2) from t",
     "Select s::Character Varying(5), a::Numeric(10,2), a::Decimal(3), a::Float(5), B'101'::Bit Varying(3), "
     "B'1'::VarBit(2) From t",
     kRows},
    {"select x::time(3) without time zone, at::time with time zone, s::nchar(2), a::qbpg.mood, a::\"int4\" from t",
     "Select x::Time(3) Without Time Zone, at::Time With Time Zone, s::NChar(2), a::qbpg.mood, a::\"int4\" From t",
     kRows},
    {"select x::timestamp, x::time, cast(x as time), a::double precision, a::bigint, a::int8, a::bool from t",
     "Select x::TimeStamp, x::Time, Cast(x As Time), a::Double Precision, a::BigInt, a::Int8, a::Bool From t", kRows},
    {"select interval '1' year, interval '1' year(2) to month, interval '1' day to second(3), interval '1' second(3, "
     "2), interval - '1' day",
     "Select Interval '1' Year, Interval '1' Year(2) To Month, Interval '1' Day To Second(3), Interval '1' "
     "Second(3,2), Interval -'1' Day",
     kWider},
    {"select interval '1' year, interval '1-2' year to month, interval '1 2:03:04.5678' day to second(3), interval "
     "'2' second(3)",
     "Select Interval '1' Year, Interval '1-2' Year To Month, Interval '1 2:03:04.5678' Day To Second(3), Interval "
     "'2' Second(3)",
     kRows},
    {"select extract(year from at), extract(second from x), extract(timezone_hour from at), char_length(s), "
     "bit_length(s), octet_length(s), character_length(s) from t",
     "Select Extract(Year From at), Extract(Second From x), Extract(TimeZone_Hour From at), Char_Length(s), "
     "Bit_Length(s), Octet_Length(s), Character_Length(s) From t",
     kRows},
    {"select case when a = 1 then 2 when a = 3 then 4 else 5 end, case a when 1 then 2 end from t",
     "Select Case When a = 1 Then 2 When a = 3 Then 4 Else 5 End, Case a When 1 Then 2 End From t", kRows},
    {"select 'a', E'b\\'c', U&'d0061', $$x$$, $q$it's$q$, B'0101', 1.5e3, .5, 1., null, true, false",
     "Select 'a', E'b\\'c', U&'d0061', $$x$$, $q$it's$q$, B'0101', 1.5e3, .5, 1., Null, True, False", kRows},
    // A string continued across a line break is one string, as the server joins it.
    {"select 'ab'\n'cd', 'a''b', 'x\\'", "Select 'abcd', 'a''b', 'x\\'", kRows},
    {"select 0x'1F'", "Select 0x'1F'", kWider},
    // "." read as a prefix operator stays apart from its number: ".6" would be a number.
    {"select 1 where 1 = . 6", "Select 1 Where 1 = . 6", kWider},
    {"select ?, ? 1, :a, :1", "Select ?, ?1, :a, :1", kWider},
    {"select * from t order by a desc nulls last, b nulls first, c asc",
     "Select * From t Order By a Desc Nulls Last, b Nulls First, c", kRows},
    {"select a, count(*) from t group by a having count(*) > 1 order by 2 desc",
     "Select a, count(*) From t Group By a Having count(*) > 1 Order By 2 Desc", kRows},
    {"select a /* a /* b */ c */ from t -- note", "Select a From t", kRows},
    {"select a from t where a > all (select a from u) or a = some (select b from u) or a <= any (select 1)",
     "Select a From t Where a > All(Select a From u) Or a = Some(Select b From u) Or a <= Any(Select 1)", kRows},
    {"select (select max(b) from u where u.a = t.a) as m, (a + 1) * 2 from t",
     "Select (Select Max(b) From u Where u.a = t.a) As m, (a + 1) * 2 From t", kRows},
    {"select a from t where s ~ 'x' and s !~* 'y' and s ~~ 'z%' and s !~~ 'w' and s >= 'a' and s <= 'b'",
     "Select a From t Where s ~ 'x' And s !~* 'y' And s ~~ 'z%' And s !~~ 'w' And s >= 'a' And s <= 'b'", kRows},
    {"select a from t where a in (select a from u order by a limit 2 offset 1)",
     "Select a From t Where a In (Select a From u Order By a Limit 2 Offset 1)", kRows},
    // A quoted name keeps its quotes: "A" is not the column a, and "a" is as written.
    {"SELECT A FROM T WHERE \"a\" > 1 ORDER BY 1 LIMIT 2147483647",
     "Select A From T Where \"a\" > 1 Order By 1 Limit 2147483647", kRows},
    {"select \"A\", \"Ab\", x.\"a\" from (select 1 as \"A\", 2 as \"Ab\", a from t) x where \"Ab\" > A",
     "Select \"A\", \"Ab\", x.\"a\" From (Select 1 As \"A\", 2 As \"Ab\", a From t) x Where \"Ab\" > A", kRows},
};

enum TRefused {
  kServerRefuses,  // refused here and by the server
  kNarrower,       // a known difference: the grammar is narrower than the server
  kNotSent,        // not one statement for PREPARE
};

struct Refused {
  const char* Text;
  const char* Message;
  TRefused Server;
};

// Refused statements with the exact error. Where the server reads the statement, the
// grammar refuses it on purpose: it reads the SELECT of its rules, not every server form.
const Refused kRefused[] = {
    {"select a from t limit 1 order by a", "Invalid SELECT statement.\r\n Unexpected token \"order\" at line 1, pos 25",
     kServerRefuses},
    {"select 1; select 2", "Invalid SELECT statement.\r\n Unexpected token \"select\" at line 1, pos 11", kNotSent},
    {"select * from only (t)", "Invalid SELECT statement.\r\n Unexpected token \"(\" at line 1, pos 20", kNarrower},
    {"select only from t", "Invalid SELECT statement.\r\n Unexpected token \"only\" at line 1, pos 8", kServerRefuses},
    {"select 1 union distinct select 2",
     "Invalid SELECT statement.\r\n Unexpected token \"distinct\" at line 1, pos 16", kNarrower},
    {"select * from (select 1)", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 25",
     kServerRefuses},
    {"select a b from t", "Invalid SELECT statement.\r\n Unexpected token \"b\" at line 1, pos 10", kNarrower},
    {"select * from t join u", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 23",
     kServerRefuses},
    {"select distinct on (a) a from t", "Invalid SELECT statement.\r\n Unexpected token \"on\" at line 1, pos 17",
     kNarrower},
    {"select a > b > c from t", "Invalid SELECT statement.\r\n Unexpected token \">\" at line 1, pos 14",
     kServerRefuses},
    // The readings that only a prefix operator's operand could continue are dropped early, yet
    // the error names the farthest token of the readings as the full look-ahead follows them.
    {"select array[]::integer[]", "Invalid SELECT statement.\r\n Unexpected token \"]\" at line 1, pos 14", kNarrower},
    {"select a from t where +all", "Invalid SELECT statement.\r\n Unexpected token \"all\" at line 1, pos 24",
     kServerRefuses},
    {"select = 1", "Invalid SELECT statement.\r\n Unexpected token \"=\" at line 1, pos 8", kServerRefuses},
    {"select s similar 'x' from t", "Invalid SELECT statement.\r\n Unexpected token \"'x'\" at line 1, pos 18",
     kServerRefuses},
    {"select operator(pg_catalog.+) 1", "Invalid SELECT statement.\r\n Unexpected token \"+\" at line 1, pos 28",
     kNarrower},
    // ".*" is one token, and "*" a symbol of its own, not an operator.
    {"select a operator(pg_catalog.*) b from t",
     "Invalid SELECT statement.\r\n Unexpected token \".*\" at line 1, pos 29", kNarrower},
    {"select date from t", "Invalid SELECT statement.\r\n Unexpected token \"date\" at line 1, pos 8", kNarrower},
    {"select first from t", "Invalid SELECT statement.\r\n Unexpected token \"first\" at line 1, pos 8", kNarrower},
    {"select a as date from t", "Invalid SELECT statement.\r\n Unexpected token \"date\" at line 1, pos 13", kNarrower},
    {"select a from t as first", "Invalid SELECT statement.\r\n Unexpected token \"first\" at line 1, pos 20",
     kNarrower},
    {"select date(at) from t", "Invalid SELECT statement.\r\n Unexpected token \"date\" at line 1, pos 8", kNarrower},
    {"select left(s, 1) from t", "Invalid SELECT statement.\r\n Unexpected token \"left\" at line 1, pos 8", kNarrower},
    {"select f(a)(b) from t", "Invalid SELECT statement.\r\n Unexpected token \"(\" at line 1, pos 12", kServerRefuses},
    {"select a.b.c.d.e.f from t", "Invalid SELECT statement.\r\n Unexpected token \"from\" at line 1, pos 20",
     kServerRefuses},
    {"select a..b from t", "Invalid SELECT statement.\r\n Unexpected token \"from\" at line 1, pos 13", kServerRefuses},
    {"select * from a.b.c.d.e", "Invalid SELECT statement.\r\n Unexpected token \".\" at line 1, pos 22",
     kServerRefuses},
    {"select a::double from t", "Invalid SELECT statement.\r\n Unexpected token \"from\" at line 1, pos 18",
     kServerRefuses},
    {"select x::timestamptz(3) from t", "Invalid SELECT statement.\r\n Unexpected token \"(\" at line 1, pos 22",
     kNarrower},
    {"select cast(s as interval year) from t",
     "Invalid SELECT statement.\r\n Unexpected token \"year\" at line 1, pos 27", kNarrower},
    {"select interval 1", "Invalid SELECT statement.\r\n Unexpected token \"1\" at line 1, pos 17", kServerRefuses},
    {"select interval '1' second to minute", "Invalid SELECT statement.\r\n Unexpected token \"to\" at line 1, pos 28",
     kServerRefuses},
    {"select extract(epoch from at) from t",
     "Invalid SELECT statement.\r\n Unexpected token \"epoch\" at line 1, pos 16", kNarrower},
    {"select char_length(s, s) from t", "Invalid SELECT statement.\r\n Unexpected token \",\" at line 1, pos 21",
     kServerRefuses},
    {"select x'1F'", "Invalid SELECT statement.\r\n Unexpected token \"'1F'\" at line 1, pos 9", kNarrower},
    // ARRAY and the other words the server reserves are no names bare (the server refuses them
    // too), but a column's alias after AS.
    {"select array from t", "Invalid SELECT statement.\r\n Unexpected token \"from\" at line 1, pos 14",
     kServerRefuses},
    // A typed literal other than INTERVAL is refused at its type, not read as a name.
    {"select date '2020-01-01'", "Invalid SELECT statement.\r\n Unexpected token \"date\" at line 1, pos 8", kNarrower},
    {"select check from t", "Invalid SELECT statement.\r\n Unexpected token \"check\" at line 1, pos 8",
     kServerRefuses},
    {"select a from t where default = 1",
     "Invalid SELECT statement.\r\n Unexpected token \"default\" at line 1, pos 23", kServerRefuses},
    // A number or parameter that a name continues at once is trailing junk to the server, never
    // a number and an alias or a keyword.
    {"select 12ab from t", "Invalid SELECT statement.\r\n Unexpected token \"12ab\" at line 1, pos 8", kServerRefuses},
    {"select 1e5x, 1.5ab from t", "Invalid SELECT statement.\r\n Unexpected token \"1e5x\" at line 1, pos 8",
     kServerRefuses},
    {"select .5a", "Invalid SELECT statement.\r\n Unexpected token \".5a\" at line 1, pos 8", kServerRefuses},
    {"select 1from t", "Invalid SELECT statement.\r\n Unexpected token \"1from\" at line 1, pos 8", kServerRefuses},
    {"select a from t where a = 1and b = 2",
     "Invalid SELECT statement.\r\n Unexpected token \"1and\" at line 1, pos 27", kServerRefuses},
    {"select a from t where a = $1and b = 2",
     "Invalid SELECT statement.\r\n Unexpected token \"$1and\" at line 1, pos 27", kServerRefuses},
    {"select 12_3", "Invalid SELECT statement.\r\n Unexpected token \"12_3\" at line 1, pos 8", kServerRefuses},
    {"select 1e", "Invalid SELECT statement.\r\n Unexpected token \"1e\" at line 1, pos 8", kServerRefuses},
    {"select 123$", "Invalid SELECT statement.\r\n Unexpected token \"$\" at line 1, pos 11", kServerRefuses},
    // Unfinished strings, names and comments are error tokens at their start.
    {"select * from t where s = 'open", "Invalid SELECT statement.\r\n Unexpected token \"'open\" at line 1, pos 27",
     kServerRefuses},
    {"select a\nfrom t /* no end\nwhere a = 1",
     "Invalid SELECT statement.\r\n Unexpected token \"/* no end\nwhere a = 1\" at line 2, pos 8", kServerRefuses},
    {"select a from t where s = E'x\\'", "Invalid SELECT statement.\r\n Unexpected token \"E'x\\'\" at line 1, pos 27",
     kServerRefuses},
    {"select \"\" from t", "Invalid SELECT statement.\r\n Unexpected token \"\"\"\" at line 1, pos 8", kServerRefuses},
    {"select \"a from t", "Invalid SELECT statement.\r\n Unexpected token \"\"a from t\" at line 1, pos 8",
     kServerRefuses},
    // Numbers the tree cannot hold are refused at their token, never wrapped.
    {"select a from t limit 2147483648",
     "Invalid SELECT statement.\r\n Unexpected token \"2147483648\" at line 1, pos 23", kNarrower},
    {"select a from t offset 99999999999",
     "Invalid SELECT statement.\r\n Unexpected token \"99999999999\" at line 1, pos 24", kNarrower},
    {"select $4294967297", "Invalid SELECT statement.\r\n Unexpected token \"$4294967297\" at line 1, pos 8",
     kNarrower},
    {"select a from t limit -1", "Invalid SELECT statement.\r\n Unexpected token \"-\" at line 1, pos 23", kNarrower},
    {"select a from t limit all", "Invalid SELECT statement.\r\n Unexpected token \"all\" at line 1, pos 23",
     kNarrower},
    {"select a from t where", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 22",
     kServerRefuses},
};

class PgSQLParse : public TzqDialectParseTest<TzqPGSQLSyntaxProvider> {
 protected:
  // The first select item's expression of a parsed statement.
  TSQLExpressionItem* Item(TSQLSelectStatement& st, int i = 0) {
    auto* item = dynamic_cast<TSQLSelectItemExpression*>(Block(st)->SelectItems()->GetItem(i));
    return item ? item->Expression() : nullptr;
  }
  std::string Error(const std::string& text) { return StatementError(text); }
};

TEST_F(PgSQLParse, StatementsPrintAsTheOneLineBuilderWritesThem) {
  ExpectPrints(kStatements);
}

TEST_F(PgSQLParse, RefusedStatementsNameTheFarthestToken) {
  ExpectRefused(kRefused);
}

// Every statement printed reads back as the same text and meaning; so do the trees built in
// code ("~" is a comparison operator here, which never begins an operand).
TEST_F(PgSQLParse, PrintingKeepsMeaning) {
  ExpectRoundTrips(kStatements);
  ExpectPrecedenceRoundTrips([](const std::string& printed) { return printed.find('~') != std::string::npos; });
}

TEST_F(PgSQLParse, StatementsAndBlocksKeepTheirPostgreSQLParts) {
  auto st = Parse("select a into temp x.y from t order by a limit 5 offset 7");
  auto& ext = PgSQLExtender<TPgSQLSubSelectStatementExtender>(*st);
  ASSERT_TRUE(ext.Limit() && ext.Offset());
  EXPECT_EQ(ext.Limit()->Count, 5);
  EXPECT_EQ(ext.Offset()->Offset, 7);
  auto& into = PgSQLExtender<TPgSQLSubQuerySelectExpressionExtender>(*Block(*st));
  ASSERT_TRUE(into.Into());
  EXPECT_TRUE(into.Into()->Temporary);
  EXPECT_EQ(Print(into.Into()->TableName()), "x.y");
  // A sub-query keeps its own LIMIT.
  auto in = Parse("select a from t where a in (select b from u limit 1)");
  EXPECT_EQ(PgSQLExtender<TPgSQLSubSelectStatementExtender>(*st).Limit()->Count, 5);
  EXPECT_FALSE(PgSQLExtender<TPgSQLSubSelectStatementExtender>(*in).Limit());
  // Without DenyIntoClause off no INTO is read.
  Provider.DenyIntoClause = true;
  EXPECT_EQ(Error("select * into x from t"),
            "Invalid SELECT statement.\r\n Unexpected token \"into\" at line 1, pos 10");
  EXPECT_EQ(Error("select * into temp table x.y from t"),
            "Invalid SELECT statement.\r\n Unexpected token \"into\" at line 1, pos 10");
  Provider.DenyIntoClause = false;
}

// Where the grammar reads a text two ways, the reading its rules name is built.
TEST_F(PgSQLParse, AmbiguousTextsBuildTheNamedReading) {
  struct Case {
    const char* Text;
    const char* Class;  // of the first select item's expression
    const char* Inner;  // of its operand, or ""
  } cases[] = {
      {"select ((select 1))", "TSQLExpressionBrackets", "TSQLExpressionSelect"},
      {"select a in ((select 1))", "TSQLExpressionInSubQuery", ""},
      {"select a = any ((select 1))", "TSQLExpressionCompWithSetExpression", ""},
      {"select .a.b from t", "TSQLExpressionOperatorPrefix", ""},
      {"select x::timestamp", "TSQLExpressionCastOperator", ""},
      {"select not a like 'x'", "TSQLExpressionNot", "TSQLExpressionLikeTemplate"},
      {"select a not like 'x'", "TSQLExpressionLikeTemplate", ""},
      {"select $1", "TPGSQLPositionalParam", ""},
      {"select $ 1", "TPGSQLPositionalParam", ""},
      {"select a::int[1]", "TPGSQLExpressionArraySelection", "TSQLExpressionCastOperator"},
      {"select a[1:2]", "TPGSQLExpressionArraySelection", "TSQLExpressionColumn"},
      {"select - - a", "TSQLExpressionOperatorPrefix", "TSQLExpressionOperatorPrefix"},
      {"select a operator(pg_catalog.||) b", "TSQLExpressionOperatorBinary", ""},
  };
  for (const Case& c : cases) {
    auto st = Parse(c.Text);
    TSQLExpressionItem* e = Item(*st);
    ASSERT_TRUE(e) << c.Text;
    EXPECT_STREQ(e->ClassName(), c.Class) << c.Text;
    if (*c.Inner) {
      auto* outer = dynamic_cast<TSQLExpressionExpressionItem*>(e);
      ASSERT_TRUE(outer && outer->Expression()) << c.Text;
      EXPECT_STREQ(outer->Expression()->ClassName(), c.Inner) << c.Text;
    }
  }
  auto st = Parse("select a operator(pg_catalog.||) b, $12");
  auto* bin = dynamic_cast<TSQLExpressionOperatorBinary*>(Item(*st));
  auto* op = dynamic_cast<TPGSQLOperator*>(bin->Operator());
  ASSERT_TRUE(op);
  EXPECT_EQ(op->Schema()->Text(), "pg_catalog");
  EXPECT_EQ(op->OperatorText, "||");
  EXPECT_EQ(dynamic_cast<TPGSQLPositionalParam*>(Item(*st, 1))->Number, 12);
  // A subscript applies to the cast result; printed in brackets, since the server reads
  // "a::int[1]" as a cast to an array type.
  EXPECT_EQ(Print(Parse("select a::int[1], (a::int)[1]").get()), "Select (a::Int)[1], (a::Int)[1]");
  // The "$1" of a plain string and of a dollar quote stays text.
  EXPECT_EQ(Print(Parse("select '$1', $$ $1 $$").get()), "Select '$1', $$ $1 $$");
}

// An operand that ends its expression, or that only an operator or a test follows, is read
// directly, without the levels of operators: it builds the tree that the levels build for the
// same operand (the left one of "+ 0").
TEST_F(PgSQLParse, OperandsReadDirectlyBuildTheTreeOfTheLevels) {
  for (const char* operand : {"a", "t.a", "s.t.a", "d.s.t.a", "c.d.s.t.a", "\"Q r\".a", "f(a)", "s.f(a, b)", "count(*)",
                              "f(g(h(a)), (b))", "1", "'x'", "$1", "name", "t.name"}) {
    SCOPED_TRACE(operand);
    auto direct = Parse(std::string("select ") + operand + " from t");
    // Through the levels before arithmetic and a cast, directly again before an operator and IS.
    for (const char* after : {" + 0", " || 0", " is null", "::int"}) {
      auto levels = Parse(std::string("select ") + operand + after + " from t");
      auto* outer = dynamic_cast<TSQLExpressionExpressionItem*>(Item(*levels));
      ASSERT_TRUE(outer && outer->Expression()) << after;
      EXPECT_EQ(tt::Meaning(Item(*direct)), tt::Meaning(outer->Expression())) << after;
    }
  }
  // A column of plain names is read as such, one with a keyword among its names as a column
  // reference with its qualifiers: the tree is the names' either way.
  for (const char* column : {"a", "t.a", "c.d.s.t.a", "t.name", "name.t", "d.name.t.a"}) {
    SCOPED_TRACE(column);
    const std::string names = tt::Meaning(tt::Col(&Ctx, column).get());
    EXPECT_EQ(tt::Meaning(Item(*Parse(std::string("select ") + column + " from t"))), names);
    auto sum = Parse(std::string("select ") + column + " + 0 from t");
    EXPECT_EQ(tt::Meaning(dynamic_cast<TSQLExpressionExpressionItem*>(Item(*sum))->Expression()), names);
  }
  // A column has five names at most, however it is read.
  EXPECT_EQ(Error("select b.c.d.s.t.a from t"),
            "Invalid SELECT statement.\r\n Unexpected token \"from\" at line 1, pos 20");
  EXPECT_EQ(Error("select b.c.d.s.t.a + 0 from t"),
            "Invalid SELECT statement.\r\n Unexpected token \"+\" at line 1, pos 20");
}

TEST_F(PgSQLParse, CriteriaCellsWithoutLeftOperand) {
  struct Cell {
    const char* Text;
    const char* Class;
  } cells[] = {{"= 5", "TSQLExpressionOperatorBinary"},      {"> 5", "TSQLExpressionOperatorBinary"},
               {">= 5", "TSQLExpressionOperatorBinary"},     {"~~ 5", "TSQLExpressionOperatorBinary"},
               {"LIKE 'a%'", "TSQLExpressionLikeTemplate"},  {"NOT LIKE 'a'", "TSQLExpressionLikeTemplate"},
               {"ILIKE 5", "TSQLExpressionLikeTemplate"},    {"SIMILAR TO 'x'", "TSQLExpressionLikeTemplate"},
               {"BETWEEN 1 AND 2", "TSQLExpressionBetween"}, {"NOT BETWEEN 1 AND 2", "TSQLExpressionBetween"},
               {"IN (1, 2)", "TSQLExpressionInSet"},         {"NOT IN (1)", "TSQLExpressionInSet"},
               {"IS NULL", "TSQLExpressionIsNull"},          {"ISNULL", "TSQLExpressionIsNullOp"},
               {"NOTNULL", "TSQLExpressionNotNull"}};
  ExpectConditionCells(cells);
  EXPECT_EQ(Print(Ctx.ParseCondition("= 5 OR = 6", false).get()), " = 5 Or = 6");
  EXPECT_EQ(Print(Ctx.ParseCondition("> 1 AND < 5", false).get()), " > 1 And < 5");
  // "@" is no comparison operator: a prefix operator applied to 5.
  auto at = Ctx.ParseCondition("@ 5", false);
  ASSERT_TRUE(at);
  EXPECT_STREQ(at->ClassName(), "TSQLExpressionOperatorPrefix");
  // Arguments are whole expressions also in a criteria cell.
  EXPECT_EQ(Ctx.ParseCondition("> f(= 1)", false), nullptr);
  EXPECT_EQ(Print(Ctx.ParseCondition("> f(1)", false).get()), " > f(1)");
  // The comparison operators are the provider's: without "~~" it begins an operand.
  TStringList ops;
  ops.SetCommaText("=,>,<");
  Provider.SetComparisonOperators(ops);
  auto tilde = Ctx.ParseCondition("~~ 5", false);
  ASSERT_TRUE(tilde);
  EXPECT_STREQ(tilde->ClassName(), "TSQLExpressionOperatorPrefix");
}

// The server's standard_conforming_strings decides how a plain string reads a backslash;
// before 9.1 it was off.
TEST_F(PgSQLParse, ServerVersionsChooseHowStringsReadBackslashes) {
  const std::string text = "select 'it\\'s' from t";
  EXPECT_EQ(Error(text), "Invalid SELECT statement.\r\n Unexpected token \"s\" at line 1, pos 13");
  Provider.SetServerVersionText("8.4");
  EXPECT_FALSE(Provider.StandardConformingStrings());
  EXPECT_EQ(Print(Parse(text).get()), "Select 'it\\'s' From t");
  Provider.SetServerVersionText("9.1");
  EXPECT_TRUE(Provider.StandardConformingStrings());
  Provider.SetServerVersionText("16");
  EXPECT_EQ(Error(text), "Invalid SELECT statement.\r\n Unexpected token \"s\" at line 1, pos 13");
  EXPECT_THROW(Provider.SetServerVersionText("nine"), Exception);
  EXPECT_THROW(Provider.SetServerVersionText("9.x"), Exception);
}

// Before 9.5 IS, ISNULL and NOTNULL bound tighter than the operators and comparisons; the
// version decides how a text reads and where the print needs brackets.
TEST_F(PgSQLParse, ServerVersionsChooseHowIsTestsBind) {
  struct Case {
    const char* Version;
    const char* Text;
    const char* Printed;
  } cases[] = {
      {"9.4", "select a ->> 'k' is null, a = b isnull, (a ->> 'k') notnull from t",
       "Select a ->> ('k' Is Null), a = (b IsNull), (a ->> 'k') NotNull From t"},
      {"9.5", "select a ->> 'k' is null, a = b isnull, (a ->> 'k') notnull from t",
       "Select a ->> 'k' Is Null, a = b IsNull, (a ->> 'k') NotNull From t"},
      {"9.4", "select a is null = b, a + 1 is true from t", "Select (a Is Null) = b, a + 1 Is True From t"},
      {"17", "select (a is null) = b, a + 1 is true from t", "Select (a Is Null) = b, a + 1 Is True From t"},
      // From 9.5 a test is the left operand of what follows it, as the server reads it.
      {"15", "select a is null = false, a is null = b is not null, s notnull <> flag, a isnull > flag from t",
       "Select (a Is Null) = False, (a Is Null) = b Is Not Null, (s NotNull) <> flag, (a IsNull) > flag From t"},
      {"9.4", "select a is null = false, a is null = b is not null, s notnull <> flag, a isnull > flag from t",
       "Select (a Is Null) = False, (a Is Null) = (b Is Not Null), (s NotNull) <> flag, (a IsNull) > flag From t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Version) + ": " + c.Text);
    Provider.SetServerVersionText(c.Version);
    auto st = Parse(c.Text);
    ASSERT_TRUE(st);
    EXPECT_EQ(Print(st.get()), c.Printed);
  }
  // A tree keeps its meaning when printed for the other version: brackets follow the version.
  Provider.SetServerVersionText("9.4");
  auto old = Parse("select a ->> 'k' is null from t");
  Provider.SetServerVersionText("16");
  EXPECT_EQ(Print(old.get()), "Select a ->> ('k' Is Null) From t");
  EXPECT_EQ(Provider.ServerVersion(), 1600);
  Provider.SetServerVersionText("9.4");
  EXPECT_EQ(Provider.ServerVersion(), 904);
}

// A comparison symbol read as a prefix operator after another operator takes what follows as
// its operand; printed with brackets round it, or with brackets after it that the original
// did not have, the text would read back with the operator before it made postfix. The
// print reads back as the same tree.
TEST_F(PgSQLParse, AComparisonReadAsAPrefixOperatorPrintsAsItWasRead) {
  struct Case {
    const char* Text;
    const char* Printed;
  } cases[] = {
      {"select a from t where '{\"s\": 1}'::jsonb -> >'s' is not null and s || 'x' ~~ 'a%' is false",
       "Select a From t Where '{\"s\": 1}'::jsonb -> >'s' Is Not Null And s || 'x' ~~ 'a%' Is False"},
      {"select a from t where j -> >'s'", "Select a From t Where (j->) > 's'"},
      {"select a - -(b + c) from t", "Select a - -(b + c) From t"},
      {"select a ~ > x < 5 from t", "Select a ~ >x < 5 From t"},
      {"select b < a ~ > x from t", "Select b < a ~ >x From t"},
      {"select a ~ > x < 5 = 6 from t", "Select (a ~ >x < 5) = 6 From t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    auto st = Parse(c.Text);
    ASSERT_TRUE(st);
    const std::string printed = Print(st.get());
    EXPECT_EQ(printed, c.Printed);
    auto again = Parse(printed);
    ASSERT_TRUE(again);
    EXPECT_EQ(Print(again.get()), printed);
  }
}

// A prefix operator other than a sign takes the rest of the expression. Where a criteria cell
// cuts its operand short ("> x" cannot continue "/ > d"), the operation prints in brackets:
// "/( > d) > x" would read back as / ((> d) > x).
TEST_F(PgSQLParse, APrefixOperatorCutShortPrintsInBrackets) {
  struct Case {
    const char* Text;
    const char* Printed;
  } cases[] = {{"/ > d > x", "( /( > d)) > x"},
               {". > f > and", "( .( > f)) > And"},
               // An operation without its left operand after another operator stays bare:
               // "> & >(>)" would read back as "> &(> (>))".
               {"> & > >", " > & > >"},
               // One whose own left operand is written in brackets begins with a bracket.
               {"= > x =", " = (( > x) = )"},
               // Under a comparison symbol read as a prefix, where text follows, it is written in
               // brackets: bare, "= (2 > d)" would take "+ <" as its left operand.
               {"+ < = > >", " + <( = > ) >"},
               {"+ < = 2 > d >", " + <( = (2 > d)) >"},
               {"+ < = x > > .", " + <( = (x > )) > ."},
               // So is a whole operation as its operand: bare, the text after it would read into
               // the operation's right operand, "+ <" then taking its left operand alone.
               {"+ < _= 2 > d >", " + <(_ = (2 > d)) >"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    auto n = Ctx.ParseCondition(c.Text, false);
    ASSERT_TRUE(n);
    const std::string printed = Print(n.get());
    EXPECT_EQ(printed, c.Printed);
    auto again = Ctx.ParseCondition(printed, false);
    ASSERT_TRUE(again);
    EXPECT_STREQ(again->ClassName(), n->ClassName());
    EXPECT_EQ(Print(again.get()), printed);
  }
  // As the last operand nothing follows it: no brackets.
  EXPECT_EQ(Print(Parse("select 1 where 1 = . 6").get()), "Select 1 Where 1 = . 6");
}

TEST_F(PgSQLParse, DeepNestingAndHostileTextsFailNamingTheLimit) {
  for (const std::string& text :
       {"select * from t where " + std::string(3000, '(') + "a = 1" + std::string(3000, ')'),
        "select " + Repeat("@ ", 3000) + "a", "select " + Repeat("a[", 2000) + "1" + std::string(2000, ']')})
    ExpectNestedTooDeeply(text);
  // Signs, casts and tests that one production reads in a run nest in the tree as brackets
  // do, and the printer recurses over them: far more than the depth rule's levels are refused
  // as nested too deeply (the printing of 100,000 signs exhausted the stack), a few thousand
  // read. A long chain of one operator is read along, not with a reading per operand waiting
  // to leave it, and prints in a loop.
  EXPECT_EQ(Error("select " + Repeat("- ", 3000) + "a"), "");
  for (const char* run : {"- ", "+ ", "- + "})
    ExpectNestedTooDeeply("select 1 from t where a = " + Repeat(run, 100000) + "1");
  ExpectNestedTooDeeply("select 1 from t where " + Repeat("not ", 100000) + "a = 1");
  for (const char* run : {"::int", "[1]", " is null", " isnull"})
    ExpectNestedTooDeeply("select a" + Repeat(run, 100000) + " from t");
  for (const char* op : {" + ", " * ", " - "}) EXPECT_EQ(Error("select a" + Repeat(op + std::string("a"), 100000)), "");
  // So are the conditions of a WHERE clause that a program writes (many thousand ORs) and
  // chains of the operators of the dialect: a reading's history grows with the text, and the
  // readings followed at once stay few.
  for (const char* op : {" or a = ", " and a <> "})
    EXPECT_EQ(Error("select a from t where a = 0" + Repeat(op + std::string("1"), 100000)), "") << op;
  for (const char* op : {" || ", " ->> ", " ~ ", " # "})
    EXPECT_EQ(Error("select a from t where a" + Repeat(op + std::string("'x'"), 100000) + " is null"), "") << op;
  // A prefix operator's operand may end at every operator after it, so that a run of them
  // before each of a few operators multiplies the readings (here seconds for six, doubling
  // with each further dot): the recognition stops after a number of constructs per token.
  const std::string ambiguous = "select 1 from t where a" + Repeat(" %& . . . . . . . . . . q =* n", 6);
  EXPECT_EQ(Error(ambiguous),
            "Invalid SELECT statement.\r\n Text too ambiguous (more than 218200 constructs tried "
            "for its 91 tokens) near \"EOF\" at line 1, pos 204");
  // A text beyond the size a parse takes is refused before it is read, naming its size and
  // the limit, also where a failed parse otherwise answers null (a condition).
  const std::string huge = "select a from t where a = 0" + Repeat(" or a = 1", 220000);
  ASSERT_GT(huge.size(), TzqBaseSQLContext::kMaxTextBytes);
  auto tooLong = [](size_t bytes) {
    return Format("Text too long (%zu bytes; a parse takes at most 1500000 bytes)", bytes);
  };
  EXPECT_EQ(Error(huge), "Invalid SELECT statement.\r\n" + tooLong(huge.size()));
  const std::string condition = huge.substr(std::string("select a from t where ").size());
  try {
    Ctx.ParseCondition(condition);
    ADD_FAILURE() << "a condition beyond the limit was not refused";
  } catch (const EzqSQLError& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid condition\r\n" + tooLong(condition.size()));
  }
  ExpectWayPointsReturned([&] {
    Parse("select a, b from t join u on t.x = u.x where a in (1, 2, 3) limit 1");
    EXPECT_NE(Error("select a from t where"), "");
    EXPECT_NE(Error(std::string(5000, '(')), "");
  });
}

#ifdef TV_HAVE_PG_QUERY
// PostgreSQL's own parser: the empty text when it reads a statement, else its message.
std::string PgQueryError(const std::string& sql) {
  PgQueryParseResult r = pg_query_parse(sql.c_str());
  std::string e = r.error ? r.error->message : "";
  pg_query_free_parse_result(r);
  return e;
}

// On the benchmark's statements both parsers agree, and PostgreSQL's parser reads every
// printed statement of the table that the server reads.
TEST_F(PgSQLParse, ReadsWhatPostgreSQLsOwnParserReads) {
  for (const std::string& s : PGSQLBenchStatements()) {
    EXPECT_EQ(PgQueryError(s), "") << s;
    EXPECT_EQ(Error(s), "") << s;
  }
  for (const Stmt& s : kStatements) {
    if (s.Server != kWider) {
      EXPECT_EQ(PgQueryError(Print(Parse(s.Text).get())), "") << s.Text;
    }
  }
}
#endif

// The printed statements against the private PostgreSQL server: PREPARE reads each against
// a small schema; those that read rows run as written and as printed, and the rows agree.
class PgSQLServer : public TzqDialectServerTest<TzqPGSQLSyntaxProvider> {
 protected:
  void SetUp() override {
    TV_REQUIRE_SERVICE("postgres");
    ASSERT_NO_FATAL_FAILURE(Connect(
        odbctest::PostgresConnStr(),
        {
            "drop schema if exists qbpg cascade",
            "create schema qbpg",
            "set search_path = qbpg, public",
            "create type qbpg.pt as (b int)",
            "create domain qbpg.mood as int",
            "create domain qbpg.ints as int[]",
            "create table qbpg.t (a int, b int, c int, k int, s text, flag boolean, tags int[], at timestamptz, "
            "x timestamp, type int, data int, count int, \"date\" date, \"first\" int, p qbpg.pt)",
            "create table qbpg.u (a int, b int, y int)",
            "create table qbpg.pa (a int)",
            "create table qbpg.ch (b int) inherits (qbpg.pa)",
            "insert into qbpg.pa values (1)",
            "insert into qbpg.ch values (2, 3)",
            "insert into qbpg.t values (1, 2, 3, 5, 'ab', true, '{1,2,3}', '2020-01-02 03:04:05+02', "
            "'2020-01-02 03:04:05.25', 1, 7, 9, '2020-01-02', 4, row(6)), (2, 2, 1, 6, 'x%y', null, '{2}', null, "
            "null, 2, null, 1, null, null, null), (3, 1, 3, 0, null, false, null, '1999-12-31 23:59:59+00', "
            "'1999-12-31 23:59:59', 3, 1, 2, '1999-12-31', 1, row(null))",
            "insert into qbpg.u values (1, 1, 10), (2, 3, 20), (5, 2, 30)",
            "create function qbpg.f(int, int) returns setof int language sql as 'select generate_series($1, $2)'",
            "create function qbpg.g(int) returns int language sql as 'select $1 * 2'",
            "create function qbpg.c(int) returns int language sql as 'select $1 + 1'",
            "create table qbpg.w (\"user\" int, \"current_user\" int, \"session_user\" int, \"current_role\" int, "
            "\"current_catalog\" int, \"current_schema\" int, \"localtime\" int, \"localtimestamp\" int, "
            "\"current_date\" int, \"current_time\" int, \"current_timestamp\" int)",
            "insert into qbpg.w values (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), (12, 13, 14, 15, 16, 17, 18, 19, 20, 21, "
            "22)",
        }));
  }
  void TearDown() override {
    if (Conn) Conn->Exec("drop schema if exists qbpg cascade");
  }
  std::string Prepare(const std::string& sql) {
    const std::string e = Run("prepare zq as " + sql);
    if (e.empty()) Run("deallocate zq");
    return e;
  }
  // The rows of a statement as one text, in a fixed order (compared on the server, which
  // divides by zero when the two differ).
  static std::string Rows(const std::string& sql) {
    return "(select md5(coalesce(string_agg(zq::text, '|' order by zq::text), '')) from (" + sql + "\n) zq)";
  }
};

// Words the server reads as its own values when bare (the current role, the current time),
// written bare and quoted over a table that has columns of those names: printed as parsed,
// and as bound to the server's catalogue, each prints as written and returns the rows of its
// original text.
const struct {
  const char* Text;
  const char* Printed;
  const char* BoundPrinted;  // bound, a column prints with its source's name or alias
} kServerWordStatements[] = {
    {"select user, current_user, session_user, current_role, current_catalog, current_schema from qbpg.w",
     "Select user, current_user, session_user, current_role, current_catalog, current_schema From qbpg.w",
     "Select user, current_user, session_user, current_role, current_catalog, current_schema From qbpg.w"},
    {"select localtime, localtimestamp, current_date, current_time, current_timestamp from qbpg.w",
     "Select localtime, localtimestamp, current_date, current_time, current_timestamp From qbpg.w",
     "Select localtime, localtimestamp, current_date, current_time, current_timestamp From qbpg.w"},
    {"select \"user\", \"current_user\", \"session_user\", \"current_role\", \"current_catalog\", \"current_schema\", "
     "\"localtime\", \"localtimestamp\", \"current_date\", \"current_time\", \"current_timestamp\" from qbpg.w",
     "Select \"user\", \"current_user\", \"session_user\", \"current_role\", \"current_catalog\", \"current_schema\", "
     "\"localtime\", \"localtimestamp\", \"current_date\", \"current_time\", \"current_timestamp\" From qbpg.w",
     "Select qbpg.w.\"user\", qbpg.w.\"current_user\", qbpg.w.\"session_user\", qbpg.w.\"current_role\", "
     "qbpg.w.\"current_catalog\", qbpg.w.\"current_schema\", qbpg.w.\"localtime\", qbpg.w.\"localtimestamp\", "
     "qbpg.w.\"current_date\", qbpg.w.\"current_time\", qbpg.w.\"current_timestamp\" From qbpg.w"},
    {"select \"user\", user from qbpg.w where \"current_role\" < 10 and current_role = session_user",
     "Select \"user\", user From qbpg.w Where \"current_role\" < 10 And current_role = session_user",
     "Select qbpg.w.\"user\", user From qbpg.w Where qbpg.w.\"current_role\" < 10 And current_role = session_user"},
    {"select \"localtime\" from qbpg.w order by \"localtimestamp\" desc, localtimestamp",
     "Select \"localtime\" From qbpg.w Order By \"localtimestamp\" Desc, localtimestamp",
     "Select qbpg.w.\"localtime\" From qbpg.w Order By \"localtimestamp\" Desc, localtimestamp"},
    {"select localtimestamp, \"localtimestamp\", q.\"user\", user from (select 5 as \"localtimestamp\", 6 as "
     "\"user\") q",
     "Select localtimestamp, \"localtimestamp\", q.\"user\", user From (Select 5 As \"localtimestamp\", 6 As "
     "\"user\") q",
     "Select localtimestamp, q.\"localtimestamp\", q.\"user\", user From (Select 5 As \"localtimestamp\", 6 As "
     "\"user\") q"},
};

TEST_F(PgSQLServer, WordsTheServerReadsAsItsValuesKeepTheirWriting) {
  auto s = odbctest::PostgresConnStr();
  ASSERT_TRUE(s);
  TzqOdbcMetadataProvider m(*s);
  TzqDialectCatalogueContext<TzqPGSQLSyntaxProvider> cat(&m);
  auto o = NewMetadataObject(TzqObjectKind::Table, cat.Container.get(), &cat.Ctx);
  o->SetSchema(NewNode<TastTokenIdentifier>(&cat.Ctx, "qbpg", true).get());
  o->SetName(NewNode<TastTokenIdentifier>(&cat.Ctx, "w", true).get());
  TzqMetadataObject* w = o.get();
  cat.Container->AddObject(std::move(o));
  cat.Provider.LoadFieldsBySQL(cat.Ctx, *w);
  ASSERT_EQ(w->GetFields().GetCount(), 11);
  // A name from the catalogue is a made one: it is quoted, being a word of the server.
  EXPECT_EQ(w->GetFields().GetField(0)->Name().GetSQL(), "\"user\"");
  for (const auto& st : kServerWordStatements) {
    SCOPED_TRACE(st.Text);
    const std::string printed = Print(Ctx.ParseSelectStatement(st.Text).get());
    EXPECT_EQ(printed, st.Printed);
    EXPECT_EQ(Print(Ctx.ParseSelectStatement(printed).get()), printed);
    auto bound = cat.Ctx.ParseSelectStatement(st.Text);
    PrepareAndFixup(bound.get());
    const std::string boundPrinted = cat.Print(bound.get());
    EXPECT_EQ(boundPrinted, st.BoundPrinted);
    for (const std::string& print : {printed, boundPrinted})
      EXPECT_EQ(Run("select 1 / (case when " + Rows(st.Text) + " = " + Rows(print) + " then 1 else 0 end)"), "")
          << "rows differ: " << print;
  }
}

TEST_F(PgSQLServer, ReadsWhatTheDialectPrintsAndReturnsTheSameRows) {
  for (const Stmt& s : kStatements) {
    const std::string printed = Printed(s.Text);
    const std::string error = Prepare(printed);
    if (s.Server == kWider) {
      EXPECT_NE(error, "") << "the server reads what the table says it refuses: " << printed;
      continue;
    }
    EXPECT_EQ(error, "") << printed;
    std::string original = s.Text;
    if (original.back() == ';') original.pop_back();
    // Where the server reads the original text too (the grammar reads some texts it
    // refuses, such as "a < b = c"), both give the same rows.
    if (s.Server == kRows && error.empty() && Prepare(original).empty()) {
      EXPECT_EQ(Run("select 1 / (case when " + Rows(original) + " = " + Rows(printed) + " then 1 else 0 end)"), "")
          << "rows differ: " << printed;
    }
  }
  for (const Refused& r : kRefused) {
    if (r.Server == kNotSent) continue;
    const std::string error = Prepare(r.Text);
    if (r.Server == kNarrower)
      EXPECT_EQ(error, "") << "the server refuses too, so the grammar is not narrower: " << r.Text;
    else
      EXPECT_NE(error, "") << "the server reads " << r.Text;
  }
}
}  // namespace
