// The SQL Server grammar and tree building: a table of statements with the server versions
// that read them, their prints and a round trip over every one; exact errors; tree shapes
// where the grammar decides them; criteria cells; limits.
#include "MSSQLPars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MSSQLTestTrees.h"
#include "zqMetadataContainer.h"

namespace {
using mt::TMSSQL;
using mt::Tree;

// Server versions a statement parses at: one bit per SQL Server 7, 2000, 2005, 2008.
constexpr unsigned kAll = 0xF, k9Up = 0xC, k8Down = 0x3;
// Index i here is bit i of a row's version mask, and the order runs from oldest to newest because
// NewestOf scans it backwards. So 0xC (binary 1100) selects indexes 2 and 3, SQL Server 2005 and
// 2008, and 0x3 selects SQL Server 7 and 2000. Inserting a version in the middle would shift the
// meaning of the three masks and of the loop bounds that count to four.
const TzqQBServerVersionMSSQL kVersions[] = {svMSSQL7, svMSSQL2000, svMSSQL2005, svMSSQL2008};

// One row feeds two tests: the first parses Text at the four versions and compares its print with
// Printed, the second parses that print again. A row therefore needs a text whose normalised print
// is itself readable at the newest version of its mask.
struct Statement {
  // Becomes the last part of the generated test name, so it must be unique in the table and hold
  // just letters, digits and underscores, as GoogleTest demands of parameter names.
  const char* Name;
  // May differ from Printed in case, spacing, string aliases, quoting style and noise such as ASC,
  // a trailing semicolon or GO, which the print drops or normalises.
  const char* Text;
  const char* Printed;  // by the context's builder at the newest version that reads it
  // A version whose bit is clear must reject the text, so the mask tests refusal as well as
  // acceptance. It must have at least one bit set, or NewestOf has no version to print at.
  unsigned Versions;
};

// Every statement of this table is also printed, parsed and printed again (RoundTrip).
const Statement kStatements[] = {
    {"data_filter", "select * from where a = 1", "Select * From  Where a = 1", kAll},
    {"empty_lists", "select from where 1 = 1", "Select From  Where 1 = 1", kAll},
    {"aliases", "select a, b c, d as e, x 'Total', y as \"Q r\", z N'w' from t;",
     "Select a, b c, d As e, x Total, y As [Q r], z w From t", kAll},
    {"equals_aliases", "select x = a + 1, 'y' = b, [z z] = c from t", "Select x = a + 1, y = b, [z z] = c From t",
     kAll},
    {"unions", "select a from t union select b from u union all select c from v",
     "Select a From t Union Select b From u Union All Select c From v", kAll},
    {"except_intersect", "select a from t except select a from u intersect select b from v",
     "Select a From t Except Select a From u Intersect Select b From v", k9Up},
    {"bracketed_unions", "(select a from t) union (select b from u union select c from v)",
     "(Select a From t) Union (Select b From u Union Select c From v)", kAll},
    {"order_by", "select a, b from t order by a desc, b asc, 2", "Select a, b From t Order By a Desc, b, 2", kAll},
    {"terminators", "select * from t; go go", "Select * From t", kAll},
    {"go_without_semicolon", "select * from t go", "Select * From t", kAll},
    {"with_clause", "with c (x, 'y') as (select 1, 2), d as (select * from c) select * from d",
     "With c(x, y) As (Select 1, 2), d As (Select * From c) Select * From d", kAll},
    {"select_modes", "select all a from t union select distinct a, b from t",
     "Select All a From t Union Select Distinct a, b From t", kAll},
    {"distinct_bracketed_item", "select distinct (a), b from t", "Select Distinct (a), b From t", kAll},
    {"top", "select top 10 * from t", "Select Top 10 * From t", kAll},
    {"top_percent_ties", "select top 5 percent with ties a from t order by a",
     "Select Top 5 Percent With Ties a From t Order By a", kAll},
    {"top_expression", "select top (@n + 1) a, b from t", "Select Top (@n + 1) a, b From t", kAll},
    {"top_then_signed_item", "select top 10 -1 from t", "Select Top 10 -1 From t", kAll},
    // A name before "(" ends a TOP count only there; elsewhere it names a function.
    {"top_then_bracketed_item", "select top n (a), f (b) from t where g(c) = (select top m + k (d) from u)",
     "Select Top n (a), f(b) From t Where g(c) = (Select Top m +k(d) From u)", kAll},
    {"into", "select a, b into dbo.t2 from t where a > 0", "Select a, b Into dbo.t2 From t Where a > 0", kAll},
    {"group_by_options", "select a, count(*) from t group by all a with rollup having count(*) > 1",
     "Select a, count(*) From t Group By All a With Rollup Having count(*) > 1", kAll},
    {"group_by_cube", "select a, b from t group by a, b with cube", "Select a, b From t Group By a, b With Cube", kAll},
    {"compute", "select a, b from t order by a compute sum(b), avg(b), count(b) by a",
     "Select a, b From t Order By a Compute Sum(b), Avg(b), Count(b) By a", kAll},
    // FOR and OPTION change what the statement returns: they print back as read.
    {"for_xml_and_hints",
     "select * from t for xml raw, xmldata, elements, binary base64 option (hash group, merge union, loop join, fast "
     "10, force order, maxdop 1, robust plan, keep plan, keepfixed plan, expand views, order group, concat union)",
     "Select * From t For Xml Raw, XmlData, Elements, Binary Base64 Option (Hash Group, Merge Union, Loop Join, Fast "
     "10, Force Order, MaxDop 1, Robust Plan, Keep Plan, KeepFixed Plan, Expand Views, Order Group, Concat Union)",
     kAll},
    {"for_browse", "select * from t for browse", "Select * From t For Browse", kAll},
    {"tail_after_compute_and_union",
     "select a from t union all select b from u order by 1 compute count(a) for xml auto option (fast 1)",
     "Select a From t Union All Select b From u Order By 1 Compute Count(a) For Xml Auto Option (Fast 1)", kAll},
    {"table_columns", "select t.*, dbo.u.* from t, dbo.u", "Select t.*, dbo.u.* From t, dbo.u", kAll},
    {"names", "select [a b], \"q\"\"r\", [x]]y], table, cursor, xml from t",
     "Select [a b], [q\"r], [x]]y], [table], [cursor], xml From t", kAll},
    {"empty_qualifiers", "select * from srv.db..t, .u, db..v", "Select * From srv.db..t, .u, db..v", kAll},
    {"four_part_columns", "select srv.db.dbo.t.c, db..t.c, t.c from t", "Select srv.db.dbo.t.c, db..t.c, t.c From t",
     kAll},
    {"joins",
     "select * from a inner join b on a.x = b.x left join c on c.x = a.x right outer join d on d.x = a.x full join e "
     "on e.x = a.x cross join f, g",
     "Select * From a Inner Join b On a.x = b.x Left Join c On c.x = a.x Right Outer Join d On d.x = a.x Full Join e "
     "On e.x = a.x Cross Join f, g",
     kAll},
    {"join_hints", "select * from a left outer merge join b on a.x = b.x inner hash join c on c.x = a.x",
     "Select * From a Left Outer Join b On a.x = b.x Inner Join c On c.x = a.x", kAll},
    {"merge_alias", "select * from a merge join b on a.x = b.x", "Select * From a [merge] Join b On a.x = b.x", kAll},
    {"nested_joins", "select * from a join b join c on c.x = b.x on b.y = a.y",
     "Select * From a Join (b Join c On c.x = b.x) On b.y = a.y", kAll},
    {"bracketed_sources", "select * from (a join b on a.x = b.x) join c on c.y = b.y",
     "Select * From (a Join b On a.x = b.x) Join c On c.y = b.y", kAll},
    {"derived_tables", "select * from (select 1 a) q (b), (select 2 c) as r",
     "Select * From (Select 1 a) q(b), (Select 2 c) As r", kAll},
    {"table_hints", "select * from t with (nolock, index(i1, 2)), u x with (index = ix, holdlock, tablockx, readpast)",
     "Select * From t With(NoLock, Index(i1, 2)), u x With(Index=ix, HoldLock, TabLockX, ReadPast)", kAll},
    {"functions_as_sources", "select * from dbo.fn(1, 'a') f, @@sysfn(2) g, fn2() as h",
     "Select * From dbo.fn(1, 'a') f, @@sysfn(2) g, fn2() As h", kAll},
    {"fulltext_tables", "select * from containstable(t, *, 'w', 10) k, freetexttable(dbo.t, c, N'x') as f",
     "Select * From ContainsTable(t, *, 'w', 10) k, FreeTextTable(dbo.t, c, N'x') As f", kAll},
    {"openquery", "select * from openquery(srv, 'select 1') q", "Select * From OpenQuery(srv, 'select 1') q", kAll},
    {"fulltext_predicates", "select * from t where contains(*, 'x') and freetext(t.a, N'y')",
     "Select * From t Where Contains(*, 'x') And FreeText(t.a, N'y')", kAll},
    {"logic", "select * from t where a = 1 or b = 2 and not c = 3",
     "Select * From t Where a = 1 Or b = 2 And Not c = 3", kAll},
    {"predicates",
     "select * from t where a is null and b is not null and c not like 'x%' escape '!' and d not between 1 and 2 and e "
     "not in (1, 2) and f in (select g from u)",
     "Select * From t Where a Is Null And b Is Not Null And c Not Like 'x%' Escape '!' And d Not Between 1 And 2 And e "
     "Not In (1, 2) And f In (Select g From u)",
     kAll},
    {"truth_tests", "select * from t where a is true and b is not false and c is unknown",
     "Select * From t Where a Is True And b Is Not False And c Is Unknown", k9Up},
    {"old_outer_joins", "select * from t, u where t.a *= u.a and t.b =* u.b and t.c = * u.c",
     "Select * From t, u Where t.a *= u.a And t.b =* u.b And t.c =* u.c", k8Down},
    {"quantified",
     "select * from t where x = all (select y from u) and x > some (select y from u) and x <> any (select y from u)",
     "Select * From t Where x = All(Select y From u) And x > Some(Select y From u) And x <> Any(Select y From u)",
     kAll},
    {"exists", "select * from t where exists (select 1 from u) and not exists (select 1 from u)",
     "Select * From t Where Exists(Select 1 From u) And Not Exists(Select 1 From u)", kAll},
    {"comparison_operators",
     "select * from t where a != b and a !> b and a !< b and a <= b and a >= b and a < b and a > b and a <> b",
     "Select * From t Where a != b And a !> b And a !< b And a <= b And a >= b And a < b And a > b And a <> b", kAll},
    {"brackets", "select * from t where (a = 1 or b = 2) and (c) = 1",
     "Select * From t Where (a = 1 Or b = 2) And (c) = 1", kAll},
    {"arithmetic", "select 1 + 2 & 3, 1 | 2 + 3, 1 ^ 2, -a * b, ~ c, a % 2 - - b / 3 from t",
     "Select 1 + 2 & 3, 1 | 2 + 3, 1 ^ 2, -a * b, ~ c, a % 2 - -b / 3 From t", kAll},
    {"literals",
     "select 1, 1.5, .5, 1e5, 0x1F, null, 'it''s', N'abc', {d '2001-01-01'}, {ts '2001-01-01 10:00:00'} from t",
     "Select 1, 1.5, .5, 1e5, 0x1F, Null, 'it''s', N'abc', {d '2001-01-01'}, {ts '2001-01-01 10:00:00'} From t", kAll},
    {"niladic_literals",
     "select current_timestamp, current_user, session_user, system_user, user, identitycol, f_rowcount, f_version from "
     "t",
     "Select Current_TimeStamp, Current_User, Session_User, System_User, User, IdentityCol, f_rowcount, f_version From "
     "t",
     kAll},
    {"special_columns", "select t.identitycol, t.rowguidcol, rowguidcol from t",
     "Select t.IdentityCol, t.RowGUIDCol, RowGUIDCol From t", kAll},
    {"parameters", "select @p1, ?, ?2, :x, @[a b] from t", "Select @p1, ?, ?2, :x, @[a b] From t", kAll},
    {"aggregates",
     "select count(*), count(distinct a), count_big(all b), sum(a), stdev(a), checksum_agg(a), max(a) from t",
     "Select count(*), Count(Distinct a), Count_Big(b), Sum(a), StDev(a), Checksum_Agg(a), Max(a) From t", kAll},
    {"functions",
     "select getdate(), coalesce(a, b), nullif(a, 0), left(a, 2), right(a, 1), char(65), nchar(66), dbo.f(a), "
     "isnull(a, 0) from t",
     "Select GetDate(), Coalesce(a, b), NullIf(a, 0), Left(a, 2), Right(a, 1), Char(65), NChar(66), dbo.f(a), "
     "IsNull(a, 0) From t",
     kAll},
    {"window_functions",
     "select row_number() over (partition by a, b order by c desc), rank() over (order by a), sum(x) over () from t",
     "Select Row_Number() Over (Partition By a, b Order By c Desc), Rank() Over (Order By a), Sum(x) Over () From t",
     kAll},
    {"case", "select case a when 1 then 'x' when 2 then 'y' else 'z' end, case when a = 1 then 'x' end from t",
     "Select Case a When 1 Then 'x' When 2 Then 'y' Else 'z' End, Case When a = 1 Then 'x' End From t", kAll},
    {"casts",
     "select cast(a as varchar(10)), cast(a as decimal(10, 2)), cast(a as national char varying (10)), cast(a as "
     "national text), cast(a as double precision), cast(a as binary varying(5)), cast(a as dbo.mytype) from t",
     "Select Cast(a As varchar(10)), Cast(a As decimal(10,2)), Cast(a As National Char Varying(10)), Cast(a As "
     "National Text), Cast(a As Double Precision), Cast(a As Binary Varying(5)), Cast(a As dbo.mytype) From t",
     kAll},
    {"convert", "select convert(varchar(20), d, 120), convert(datetime, a) from t",
     "Select Convert(varchar(20),d,120), Convert(datetime,a) From t", kAll},
    {"date_functions", "select datediff(day, a, b), dateadd(mm, 1, a), datepart(yy, a), datename(month, a) from t",
     "Select DateDiff(day, a, b), DateAdd(mm, 1, a), DatePart(yy, a), DateName(month, a) From t", kAll},
    {"collate",
     "select a collate Latin1_General_CI_AS, (b + c) collate SQL_Latin1_General_CP1_CI_AS from t where a collate "
     "Latin1_General_BIN = 'x'",
     "Select a Collate Latin1_General_CI_AS, (b + c) Collate SQL_Latin1_General_CP1_CI_AS From t Where a Collate "
     "Latin1_General_BIN = 'x'",
     kAll},
    // Every kind of primary takes a collation.
    {"collate_after_each_primary",
     "select 'x' collate c1, f(a) collate c2, count(*) collate c3, rank() over (order by a) collate c4, "
     "(select a from u) collate c5, case when a = 1 then b end collate c6, cast(a as char(2)) collate c7, "
     "convert(char(2), a) collate c8, datename(month, a) collate c9, @p collate c10 from t",
     "Select 'x' Collate c1, f(a) Collate c2, count(*) Collate c3, Rank() Over (Order By a) Collate c4, "
     "(Select a From u) Collate c5, Case When a = 1 Then b End Collate c6, Cast(a As char(2)) Collate c7, "
     "Convert(char(2),a) Collate c8, DateName(month, a) Collate c9, @p Collate c10 From t",
     kAll},
    {"sub_queries", "select (select max(b) from u where u.a = t.a) m from t where a in (select a from u order by a)",
     "Select (Select Max(b) From u Where u.a = t.a) m From t Where a In (Select a From u Order By a)", kAll},
    {"comments", "select a -- first\n, b /* second /* nested */ */ from t", "Select a, b From t", kAll},
};

// Turns the outcome of a parse into a string that can be compared: empty for success, otherwise
// the exact message. The tree itself is thrown away. An exception of another type is not caught
// here and fails the running test, so a crash of that kind cannot pass for an ordinary syntax
// error.
std::string ParseError(TMSSQL& m, const std::string& text) {
  try {
    m.Ctx.ParseSelectStatement(text);
  } catch (const EzqSQLError& e) {
    return e.what();
  }
  return "";
}

// Scans the mask from bit 3 down and stops at the first one set. For 0x3 the shifts by 3 and 2
// give 0 and the shift by 1 gives 1, so the answer is kVersions[1], SQL Server 2000; for 0xF the
// first step already gives SQL Server 2008.
TzqQBServerVersionMSSQL NewestOf(unsigned versions) {
  for (int i = 3; i >= 0; --i)
    if ((versions >> i) & 1) return kVersions[i];
  // Reached for a mask with none of the four bits set.
  return svMSSQLAuto;
}

// Holds no state: it exists to hand the current row to the tests through GetParam, so each test
// builds its own context at the version it needs.
class MSSQLStatements : public ::testing::TestWithParam<Statement> {};

// Checks acceptance at the four versions first and the printed text afterwards. The print is
// compared at one version, the newest that reads the statement, which for the old outer joins is
// SQL Server 2000 rather than 2008.
TEST_P(MSSQLStatements, ParseAtTheirVersionsAndPrint) {
  const Statement& s = GetParam();
  for (int i = 0; i < 4; ++i) {
    // A fresh context for each version, so that nothing left by a failed parse at one version can
    // influence the next.
    TMSSQL m(kVersions[i]);
    // For a mask of 0xC, the shifts give 0 at i = 0 and i = 1 and 1 at i = 2 and i = 3, so EXCEPT
    // must fail on SQL Server 7 and 2000 and parse on 2005 and 2008.
    const bool expected = (s.Versions >> i) & 1;
    // Comparing with the expected flag makes a wrongly accepted text fail just as a wrongly
    // rejected one does. The second parse in the message runs when the check fails, to show what
    // the parser said.
    EXPECT_EQ(ParseError(m, s.Text).empty(), expected) << "version " << i << ": " << ParseError(m, s.Text);
  }
  TMSSQL m(NewestOf(s.Versions));
  auto st = m.Ctx.ParseSelectStatement(s.Text);
  EXPECT_EQ(m.Print(st.get()), s.Printed);
}

// Printing keeps meaning: the print parses into the same tree, which prints the same; a
// copy keeps the SQL Server parts of the tree.
TEST_P(MSSQLStatements, RoundTrip) {
  // The version must stay the same for both parses: a print of "*=" made at SQL Server 2000 would
  // not read back at 2008.
  TMSSQL m(NewestOf(GetParam().Versions));
  auto st = m.Ctx.ParseSelectStatement(GetParam().Text);
  const std::string once = m.Print(st.get());
  auto again = m.Ctx.ParseSelectStatement(once);
  // Prints must settle after one round: what the first print normalised, such as string aliases
  // turned into plain names, has to come out unchanged from the second.
  EXPECT_EQ(m.Print(again.get()), once);
  // Equal prints alone would not prove equal meaning, since two different trees can print the same
  // text. Comparing the dumps catches, for example, a join that regrouped on the way. Where the
  // print leaves something out, as with the hint in "left outer merge join", the dump may not show
  // it either, or this fails.
  EXPECT_EQ(Tree(again.get()), Tree(st.get())) << once;
  // The dump and the print are both compared for the copy, because parts kept in extenders, such
  // as TOP or COMPUTE, could be lost by a Clone that copies just the common tree.
  auto copy = st->Clone();
  EXPECT_EQ(Tree(copy.get()), Tree(st.get()));
  EXPECT_EQ(m.Print(copy.get()), once);
}

// Runs both parameterised tests once for each row of the table. The lambda names each run after
// the row, so a failure reads as RoundTrip/nested_joins rather than as a bare index, and a single
// row can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Table, MSSQLStatements, ::testing::ValuesIn(kStatements),
                         [](const ::testing::TestParamInfo<Statement>& i) { return std::string(i.param.Name); });

// Texts no reading takes, with the exact message and the position of the farthest token.
TEST(MSSQLParse, RejectedStatements) {
  // A row gives the version to parse at, the text and the message without its common first line,
  // which the loop puts in front. A row belongs here when no version in question reads the text,
  // or when the version is the very thing under test.
  const struct {
    TzqQBServerVersionMSSQL Version;
    const char* Text;
    // Positions count from 1, and the end of the text is one past its last character: the 26
    // characters of "select * from (select 1 a)" give EOF at pos 27. The token named is where
    // reading got stuck, not where the construct began. In "a *= b" the star passes as a
    // multiplication, so the error names "=" at pos 26 rather than "*" at pos 25.
    const char* Message;
  } cases[] = {
      {svMSSQLAuto, "", "Unexpected token \"EOF\" at line 1, pos 1"},
      {svMSSQLAuto, "select * from t;;", "Unexpected token \";\" at line 1, pos 17"},
      {svMSSQLAuto, "select t . * from t", "Unexpected token \"*\" at line 1, pos 12"},
      {svMSSQLAuto, "select * from (select 1 a)", "Unexpected token \"EOF\" at line 1, pos 27"},
      {svMSSQLAuto, "select * from t with (index(a, b, c))", "Unexpected token \",\" at line 1, pos 33"},
      {svMSSQLAuto, "select from from t", "Unexpected token \"from\" at line 1, pos 13"},
      // Keywords that no rule uses are reserved all the same.
      {svMSSQLAuto, "select alter from t", "Unexpected token \"alter\" at line 1, pos 8"},
      {svMSSQLAuto, "select cast(a as varchar(max)) from t", "Unexpected token \"max\" at line 1, pos 26"},
      {svMSSQLAuto, "select datediff([day], a, b) from t", "Unexpected token \"[day]\" at line 1, pos 17"},
      {svMSSQLAuto, "select @@rowcount from t", "Unexpected token \"@@\" at line 1, pos 8"},
      {svMSSQLAuto, "select top from t", "Unexpected token \"from\" at line 1, pos 12"},
      // A join hint needs a join type before it, and a comma or CROSS join has no ON.
      {svMSSQLAuto, "select * from a merge hash join b on a.x = b.x", "Unexpected token \"hash\" at line 1, pos 23"},
      {svMSSQLAuto, "select * from a cross join b on a.x = b.x", "Unexpected token \"on\" at line 1, pos 30"},
      {svMSSQLAuto, "select * from t option (fast a)", "Unexpected token \"a\" at line 1, pos 30"},
      // A tail the tree cannot hold is refused, never dropped.
      {svMSSQLAuto, "select * from t for xml path('r')", "Unexpected token \"path\" at line 1, pos 25"},
      {svMSSQLAuto, "select * from t option (recompile)", "Unexpected token \"recompile\" at line 1, pos 25"},
      {svMSSQLAuto, "select * from t option (fast 1) for browse", "Unexpected token \"for\" at line 1, pos 33"},
      {svMSSQLAuto, "select a from t compute median(a)", "Unexpected token \"median\" at line 1, pos 25"},
      {svMSSQLAuto, "select * from t where contains(a, b)", "Unexpected token \"b\" at line 1, pos 35"},
      {svMSSQLAuto, "select * from t where (a = 1", "Unexpected token \"EOF\" at line 1, pos 29"},
      // Features of other server versions.
      {svMSSQL2000, "select a from t except select a from u", "Unexpected token \"except\" at line 1, pos 17"},
      {svMSSQL7, "select a from t intersect select a from u", "Unexpected token \"intersect\" at line 1, pos 17"},
      {svMSSQL2000, "select * from t where a is not unknown", "Unexpected token \"unknown\" at line 1, pos 32"},
      {svMSSQLAuto, "select * from t where a *= b", "Unexpected token \"=\" at line 1, pos 26"},
      {svMSSQL2008, "select * from t where a =* b", "Unexpected token \"*\" at line 1, pos 26"},
      // An empty string alias names nothing (printed, it would vanish).
      {svMSSQLAuto, "select a '' from t", "Unexpected token \"''\" at line 1, pos 10"},
      {svMSSQLAuto, "select a,\n b as N'' from t", "Unexpected token \"N''\" at line 2, pos 7"},
      // Unterminated strings, names and comments are error tokens where they begin.
      {svMSSQLAuto, "select * from t where a = 'x", "Unexpected token \"'x\" at line 1, pos 27"},
      {svMSSQLAuto, "select * from t where a = N'x", "Unexpected token \"N'x\" at line 1, pos 27"},
      {svMSSQLAuto, "select [a from t", "Unexpected token \"[a from t\" at line 1, pos 8"},
      {svMSSQLAuto, "select * from t /* open /* nested */ still open",
       "Unexpected token \"/* open /* nested */ still open\" at line 1, pos 17"},
      {svMSSQLAuto, "select *\nfrom t where b = /* x */ 'y", "Unexpected token \"'y\" at line 2, pos 26"},
  };
  // The server version is given when the context is made, so each row gets a context of its own.
  for (const auto& c : cases) {
    TMSSQL m(c.Version);
    // The whole message is compared, prefix and line break included, so a change in wording, token
    // or position shows here. A text that parses gives an empty string and fails as well.
    EXPECT_EQ(ParseError(m, c.Text), std::string("Invalid SELECT statement.\r\n ") + c.Message) << c.Text;
  }
}

// SELECT ... INTO is read only while the provider allows it.
TEST(MSSQLParse, IntoFollowsTheProvider) {
  // One context serves both parses on purpose: the second shows that a change of the provider's
  // flag applies to the next statement without building a new context.
  TMSSQL m;
  EXPECT_EQ(ParseError(m, "select a into b from t"), "");
  // With the flag set, INTO is refused at the word itself, pos 10, right after the select item
  // "a", so the clause is not read and then discarded.
  m.Provider.DenyIntoClause = true;
  EXPECT_EQ(ParseError(m, "select a into b from t"),
            "Invalid SELECT statement.\r\n Unexpected token \"into\" at line 1, pos 10");
}

// --- Tree shapes ---

class MSSQLTrees : public ::testing::Test {
 protected:
  // GoogleTest makes a new fixture object for each test, so a version or metadata container set in
  // one test does not reach another. Trees held in local variables of a test body are destroyed
  // before this member is.
  TMSSQL M;
  // Hands the tree to the caller. The raw pointers the tests take from it point into that tree and
  // hold just as long as the returned pointer is kept, which is why each test stores it in a local
  // first. A text that does not parse throws and ends the test.
  std::unique_ptr<TSQLSelectStatement> Parse(const std::string& text) { return M.Ctx.ParseSelectStatement(text); }
  // The callers here leave the index at 0 and so work on the first block.
  static TSQLSubQuerySelectExpression* Block(TSQLSubQueryExpressions& st, int i = 0) { return TMSSQL::Block(st, i); }
  // The cast is unchecked, so item i must be an expression item; a "*" or "t.*" in that place is
  // another kind of node. The result still belongs to the statement.
  static TSQLExpressionItem* Item(TSQLSelectStatement& st, int i) {
    return static_cast<TSQLSelectItemExpression*>(Block(st)->SelectItems()->GetItem(i))->Expression();
  }
  // Passes both switches on to the parser and gives the dump of what it read. With full set, a
  // text without a left operand yields a null result rather than a tree, and that is turned into
  // fixed words so that it can be compared like any other outcome.
  std::string Cond(const std::string& text, bool full = true, bool operandIsCondition = false) {
    auto e = M.Ctx.ParseCondition(text, full, operandIsCondition);
    return e ? Tree(e.get()) : "no condition";
  }
  // The parsed tree is a temporary that lives until the end of this statement, long enough for the
  // dump to be written into the string that is returned.
  std::string Expr(const std::string& text) { return Tree(M.Ctx.ParseExpression(text).get()); }
};

TEST_F(MSSQLTrees, DataFilterStatement) {
  auto st = Parse("select * from where a = 1");
  TSQLSubQuerySelectExpression* b = Block(*st);
  // The FROM keyword with no sources must leave a clause that exists and is empty. A null clause
  // would lose the difference between "select * from where" and a select without FROM, and the
  // print could not write the word back.
  ASSERT_NE(b->FromClause(), nullptr);
  EXPECT_EQ(b->FromClause()->GetCount(), 0);
  // The dump shows names in upper case even though the tree prints them as written: the column
  // typed as "a" appears as 'A'. Expected dumps further down follow the same rule.
  EXPECT_EQ(Tree(b->Where()),
            "TSQLExpressionOperatorBinary(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'A')) "
            "TSQLOperator'=' TSQLExpressionConstant(TastTokenNumber'1'))");
}

TEST_F(MSSQLTrees, UnionMembersCarryTheirOperators) {
  auto st = Parse("select a from t union select b from u union all select c from v");
  // The three selects lie side by side in one list rather than nested in pairs, so the order of
  // the members is the order of the text.
  ASSERT_EQ(st->GetMemberCount(), 3);
  // An operator is stored on the member that follows it: member 1 holds the one between the first
  // and second select. ALL is a separate flag on that same member, not a part of the operator's
  // text.
  EXPECT_EQ(st->GetMember(1)->UnionOperator, "Union");
  EXPECT_FALSE(st->GetMember(1)->UnionAll);
  EXPECT_TRUE(st->GetMember(2)->UnionAll);
  // Needs a context that reads EXCEPT and INTERSECT, which the table above gives to SQL Server
  // 2005 and later. INTERSECT binds tighter in the server, yet here it is simply the operator of
  // member 2, in written order.
  auto ex = Parse("select a from t except select b from u intersect select c from v");
  EXPECT_EQ(ex->GetMember(1)->UnionOperator, "Except");
  EXPECT_EQ(ex->GetMember(2)->UnionOperator, "Intersect");
}

TEST_F(MSSQLTrees, TopAndIntoLiveInTheBlockExtender) {
  auto st = Parse("select top 5 percent with ties a into x.y from t order by a");
  // These parts belong to a single select, so they hang on its block and not on the statement; in
  // a union, each block could have its own TOP.
  auto& ext = MSSQLExtender(*Block(*st));
  auto* top = dynamic_cast<TSQLSubQueryTopPercent*>(ext.TopPart());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(M.Print(top->RowCount()), "5");
  // Null and non-null tell whether WITH TIES was written; the plain TOP 3 further down must give
  // null.
  EXPECT_NE(top->WithTies(), nullptr);
  EXPECT_EQ(M.Print(ext.IntoTarget()), "x.y");
  auto plain = Parse("select top 3 a from t");
  auto* rows = MSSQLExtender(*Block(*plain)).TopPart();
  ASSERT_NE(rows, nullptr);
  // Compares the class name because a cast would not tell the two kinds apart: a PERCENT count
  // also passes a cast to TSQLSubQueryTopRows, as the test of first items with a prefix operator
  // relies on.
  EXPECT_EQ(std::string(rows->ClassName()), "TSQLSubQueryTopRows");
  EXPECT_EQ(rows->WithTies(), nullptr);
}

TEST_F(MSSQLTrees, GroupByOptions) {
  auto st = Parse("select * from t group by all a with rollup");
  // The options sit in an extender of the GROUP BY clause. GroupByWith is a number, 2 for WITH
  // ROLLUP and 1 for WITH CUBE, so changing these codes breaks whatever else compares with them.
  auto& g = MSSQLExtender(*Block(*st)->GroupBy());
  EXPECT_TRUE(g.GroupByAll);
  EXPECT_EQ(g.GroupByWith, 2);
  auto cube = Parse("select * from t group by a with cube");
  // GROUP BY without ALL must leave the flag false, and the WITH option is independent of it: here
  // CUBE is set while ALL is not.
  EXPECT_FALSE(MSSQLExtender(*Block(*cube)->GroupBy()).GroupByAll);
  EXPECT_EQ(MSSQLExtender(*Block(*cube)->GroupBy()).GroupByWith, 1);
}

TEST_F(MSSQLTrees, ComputeClauseAfterTheStatement) {
  auto st = Parse("select a, b from t order by a compute sum(b), count(b) by a");
  // Unlike TOP and INTO, COMPUTE comes after ORDER BY and applies to the result of the whole
  // statement, so it is stored with the statement and not with a block.
  TSQLComputeClause* c = MSSQLExtender(*st).ComputeClause();
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetCount(), 2);
  // The aggregates are the items of the clause itself, while the columns after BY form a list of
  // their own. For this text that gives two items and one BY column.
  EXPECT_EQ(M.Print(c->GetItem(0)), "Sum(b)");
  ASSERT_NE(c->ByList(), nullptr);
  EXPECT_EQ(c->ByList()->GetCount(), 1);
  // Printed with main parts on lines of their own, COMPUTE starts one too.
  TSQLBuilder b;
  // The clause is not a part of the common tree, so the general builder cannot place its line
  // break by itself; this option proves that the SQL Server part follows the layout setting too.
  b.MainQueryFormat().SetMainPartsFromNewLine(true);
  EXPECT_EQ(TastNode::BuildSQLText(st.get(), b).find("\nCompute Sum(b), Count(b) By a") != std::string::npos, true)
      << TastNode::BuildSQLText(st.get(), b);
}

TEST_F(MSSQLTrees, ForAndOptionStayWithTheStatement) {
  auto st = Parse("select * from t for xml auto, elements option (maxdop 2)");
  auto& ext = MSSQLExtender(*st);
  // FOR and OPTION are kept as flat lists of words, not as nodes. The words are stored in their
  // standard spelling whatever the case of the input, and a comma or bracket is an element of its
  // own, so the five words of OPTION (maxdop 2) include both brackets.
  EXPECT_EQ(ext.ForClause, (std::vector<std::string>{"For", "Xml", "Auto", ",", "Elements"}));
  EXPECT_EQ(ext.OptionClause, (std::vector<std::string>{"Option", "(", "MaxDop", "2", ")"}));
  // With main parts on lines of their own, each starts one.
  TSQLBuilder b;
  b.MainQueryFormat().SetMainPartsFromNewLine(true);
  // Shows that the stored words still pass through keyword formatting when printed: "MaxDop" in
  // the list comes out as "MAXDOP".
  b.SetKeywordFormat(zkfUpperCase);
  const std::string text = TastNode::BuildSQLText(st.get(), b);
  // One search covers several rules at once: FOR comes before OPTION, each starts a line, and the
  // flat list is spaced as SQL, with no blank before the comma or inside the brackets.
  EXPECT_NE(text.find("\r\nFOR XML AUTO, ELEMENTS\r\nOPTION (MAXDOP 2)"), std::string::npos) << text;
}

TEST_F(MSSQLTrees, NestedJoinsCloseInnermostFirst) {
  auto st = Parse("select * from a join b join c on c.x = b.x on b.y = a.y");
  TSQLFromClause* from = Block(*st)->FromClause();
  // Two sources, not three: the first is "a" and the second is the group of "b join c". The first
  // ON after the two joins closes the inner one, and the second ON is left for the group.
  ASSERT_EQ(from->GetCount(), 2);
  auto* group = dynamic_cast<TSQLFromGroup*>(from->GetItem(1));
  ASSERT_NE(group, nullptr);
  // The condition hangs on the right-hand source of its join, here the group as a whole. Were the
  // two conditions swapped, the inner join would refer to "a", which lies outside it.
  EXPECT_EQ(M.Print(group->JoinCondition()), "b.y = a.y");
  ASSERT_EQ(group->GetCount(), 2);
  EXPECT_EQ(M.Print(group->GetItem(1)->JoinCondition()), "c.x = b.x");
}

TEST_F(MSSQLTrees, JoinKindsKeepWhatWasWritten) {
  auto plain = Parse("select * from a join b on a.x = b.x");
  // The kind is read from the second source because a join is stored with its right-hand side; the
  // first source has nothing before it to join.
  auto* kind = dynamic_cast<TSQLJoinKindInner*>(Block(*plain)->FromClause()->GetItem(1)->JoinKind());
  ASSERT_NE(kind, nullptr);
  // INNER changes nothing in the result, so the flag exists for printing: without it "join" and
  // "inner join" would come out the same and the text would not print as written.
  EXPECT_FALSE(kind->InnerWritten);
  auto inner = Parse("select * from a inner join b on a.x = b.x");
  EXPECT_TRUE(dynamic_cast<TSQLJoinKindInner*>(Block(*inner)->FromClause()->GetItem(1)->JoinKind())->InnerWritten);
  // The LOOP hint stands between OUTER and JOIN and must not disturb the kind, which is still a
  // left join that remembers its OUTER.
  auto outer = Parse("select * from a left outer loop join b on a.x = b.x");
  auto* left = dynamic_cast<TSQLJoinKindLeft*>(Block(*outer)->FromClause()->GetItem(1)->JoinKind());
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(left->OuterWritten);
}

TEST_F(MSSQLTrees, FromSources) {
  auto st = Parse(
      "select * from t with (index(i1), nolock), containstable(t, *, 'w', 10) k, @@f(1) g, "
      "openquery(s, 'x') q, srv.db..t");
  TSQLFromClause* from = Block(*st)->FromClause();
  // Five sources separated by commas, in the order of the text. The checks below address them by
  // index, so a new source belongs at the end.
  ASSERT_EQ(from->GetCount(), 5);
  // The hints hang in an extender of the source they follow, as a token list that includes WITH,
  // brackets and commas.
  TastNodeWithList* hints = MSSQLExtender(*from->GetItem(0)).TableHints();
  ASSERT_NE(hints, nullptr);
  // An index hint with arguments is a list inside the list. Nesting keeps its bracket and its
  // index name together, so that the comma after it separates hints and not index names.
  EXPECT_EQ(Tree(hints),
            "TastNodeWithList(TastTokenKeyword'With' TastTokenSymbol'(' TastNodeWithList(TastTokenKeyword'Index' "
            "TastTokenSymbol'(' TastTokenIdentifier'I1' TastTokenSymbol')') TastTokenSymbol',' TastNodeSpace kind=2 "
            "TastTokenKeyword'NoLock' TastTokenSymbol')')");
  auto* ft = dynamic_cast<TSQLFromFullTextQuery*>(from->GetItem(1));
  ASSERT_NE(ft, nullptr);
  // A "*" for the searched columns is recorded as no column at all, so code that reads Column must
  // allow for null.
  EXPECT_EQ(ft->Column(), nullptr);
  EXPECT_EQ(ft->TopN()->Text(), "10");
  EXPECT_EQ(ft->SearchCondition()->Text(), "'w'");
  // A call with "@@" before its name and OPENQUERY share one class. What sets OPENQUERY apart is
  // that its name is a keyword token, which the last check on it confirms.
  EXPECT_NE(dynamic_cast<TSQLFromBuiltInFunction*>(from->GetItem(2)), nullptr);
  auto* oq = dynamic_cast<TSQLFromBuiltInFunction*>(from->GetItem(3));
  ASSERT_NE(oq, nullptr);
  EXPECT_NE(dynamic_cast<TastTokenKeyword*>(oq->FunctionName()->Part(0)), nullptr);
  // Parts are kept last part first; empty qualifiers stay as empty names.
  TSQLDatabaseObject* name = dynamic_cast<TSQLFromObject*>(from->GetItem(4))->ObjectName();
  // The name "srv.db..t" counts as four parts because the gap between the two dots is a part too.
  // If it were dropped, DB would move from index 2 to index 1 and be taken for the schema.
  ASSERT_EQ(name->PartCount(), 4);
  EXPECT_EQ(Tree(name),
            "TSQLDatabaseObject(TastTokenIdentifier'T' TastTokenIdentifier'' TastTokenIdentifier'DB' "
            "TastTokenIdentifier'SRV')");
}

TEST_F(MSSQLTrees, QuotedNames) {
  auto st = Parse("select [a b], \"q\"\"r\", [x]]y] from t");
  // Part 0 is the column's own name, since parts run from last to first. The cast before it is
  // unchecked and relies on the item being a plain column.
  auto* col = static_cast<TSQLExpressionColumn*>(Item(*st, 0))->Column();
  auto* id = dynamic_cast<TastTokenIdentifier*>(col->Part(0));
  // The token keeps the name without its brackets; the print puts quoting back where the name
  // needs it, which is why "[a b]" survives the round trip.
  EXPECT_EQ(id->Text(), "a b");
  EXPECT_TRUE(id->CaseSensitive());
  // A doubled quote inside a quoted name stands for one quote, so "q""r" is stored with three
  // characters. The same holds for "]]" inside brackets in the next check, which leaves "x]y".
  EXPECT_EQ(
      static_cast<TastTokenIdentifier*>(static_cast<TSQLExpressionColumn*>(Item(*st, 1))->Column()->Part(0))->Text(),
      "q\"r");
  EXPECT_EQ(
      static_cast<TastTokenIdentifier*>(static_cast<TSQLExpressionColumn*>(Item(*st, 2))->Column()->Part(0))->Text(),
      "x]y");
}

TEST_F(MSSQLTrees, LogicalLevels) {
  // A search backwards from position 0 can match just at the start, so these checks mean "begins
  // with". Here the first child of the OR must be a comparison; had the three operands been nested
  // in pairs, a second OR would stand there instead.
  EXPECT_EQ(Cond("a = 1 or b = 2 or c = 3").rfind("TSQLExpressionOr(TSQLExpressionOperatorBinary", 0), 0u);
  // AND binds tighter, so the OR has two operands, "a = 1" and the AND of the other two
  // comparisons. The reading (a = 1 or b = 2) and c = 3 would have AND at the top and fail the
  // cast.
  auto e = M.Ctx.ParseCondition("a = 1 or b = 2 and c = 3");
  auto* orNode = dynamic_cast<TSQLExpressionOr*>(e.get());
  ASSERT_NE(orNode, nullptr);
  ASSERT_EQ(orNode->GetCount(), 2);
  EXPECT_NE(dynamic_cast<TSQLExpressionAnd*>(orNode->GetItem(1)), nullptr);
  // The same opening bracket can start a bracketed condition or a bracketed operand, and what
  // follows the closing bracket decides. With nothing after it the brackets are the root; with "=
  // 1" after it they are the left side of a comparison.
  EXPECT_EQ(Cond("(a = 1)").rfind("TSQLExpressionBrackets(TSQLExpressionOperatorBinary", 0), 0u);
  EXPECT_EQ(Cond("(a) = 1").rfind("TSQLExpressionOperatorBinary(TSQLExpressionBrackets", 0), 0u);
  // NOT in front of a comparison is a node of its own around it, whereas NOT inside a predicate,
  // as in "a not between 1 and 2" or "is not null", becomes a flag on that predicate.
  EXPECT_EQ(Cond("not a = 1").rfind("TSQLExpressionNot(TSQLExpressionOperatorBinary", 0), 0u);
  EXPECT_EQ(Cond("a not between 1 and 2").rfind("TSQLExpressionBetween not=1", 0), 0u);
  EXPECT_EQ(Cond("a is not null").rfind("TSQLExpressionIsNull not=1", 0), 0u);
  EXPECT_EQ(Cond("x = all (select y from t)").rfind("TSQLExpressionCompWithSubQuery(", 0), 0u);
  EXPECT_EQ(Cond("contains(*, 'x')"),
            "TSQLExpressionFulltextSearchItem(TastTokenKeyword'Contains' TastTokenString''x'')");
}

// A criteria cell holds the right-hand side only; the operand is left for the caller.
TEST_F(MSSQLTrees, PredicatesWithoutLeftOperand) {
  const std::string cases[][2] = {
      {"= 5", "TSQLExpressionOperatorBinary(TSQLOperator'=' TSQLExpressionConstant(TastTokenNumber'5'))"},
      {"is null", "TSQLExpressionIsNull"},
      {"like 'a%'", "TSQLExpressionLikeTemplate(TSQLExpressionConstant(TastTokenString''a%''))"},
      // NOT before LIKE, BETWEEN and IN negates the predicate itself.
      {"not like 'x'", "TSQLExpressionLikeTemplate not=1(TSQLExpressionConstant(TastTokenString''x''))"},
      {"not between 1 and 2",
       "TSQLExpressionBetween not=1(TSQLExpressionConstant(TastTokenNumber'1') "
       "TSQLExpressionConstant(TastTokenNumber'2'))"},
      {"in (1, 2)",
       "TSQLExpressionInSet(TSQLExpressionsList(TSQLExpressionConstant(TastTokenNumber'1') "
       "TSQLExpressionConstant(TastTokenNumber'2')))"},
  };
  // The second argument switches off the need for a left operand. The expected dumps show that no
  // placeholder is added for it: "= 5" gives a comparison with an operator and one child.
  for (const auto& c : cases) EXPECT_EQ(Cond(c[0], false), c[1]) << c[0];
  // The same text read as a full condition gives a null result and does not throw, so callers of
  // ParseCondition have to test the pointer.
  EXPECT_EQ(Cond("= 5"), "no condition");
  // "= true" is a truth test when the cell's column is a condition, else a comparison with
  // a column named true.
  EXPECT_EQ(Cond("= true", false, true),
            "TSQLExpressionOperatorBinary(TSQLOperator'=' TSQLExpressionConstant(TastTokenKeyword'True'))");
  // Without a condition as the operand, the word becomes an ordinary identifier inside a column,
  // not the keyword constant of the check before it.
  EXPECT_EQ(Cond("= true", false, false),
            "TSQLExpressionOperatorBinary(TSQLOperator'=' TSQLExpressionColumn(TSQLObjectColumn("
            "TastTokenIdentifier'TRUE')))");
}

// An operand that ends its expression is read directly; its tree is the one the levels of
// the operators build for it (here as the left side of "+ 0"), its extender included.
TEST_F(MSSQLTrees, SingleOperandsBuildTheTreesOfTheLevels) {
  // The list goes through names of one to five parts, quoted names and each kind of simple
  // constant. A new kind of operand that is read directly should be added here, since the two ways
  // of reading it could otherwise drift apart unnoticed.
  for (const char* op : {"a", "t.a", "s.t.a", "db.s.t.a", "srv.db.s.t.a", "[a b].[c]", "\"q\"\"r\"", "1", "1.5e3",
                         "'it''s'", "N'x'", "0x1F", "null"}) {
    auto alone = M.Ctx.ParseExpression(op);
    // The added "+ 0" means the operand no longer ends its expression, which forces the slower way
    // through the operator levels; the left side of the sum is then the tree to compare with.
    auto sum = M.Ctx.ParseExpression(std::string(op) + " + 0");
    auto* bin = dynamic_cast<TSQLExpressionOperatorBinary*>(sum.get());
    ASSERT_NE(bin, nullptr) << op;
    EXPECT_EQ(Tree(alone.get()), Tree(bin->Expression())) << op;
    // The dump would not reveal an operand that the direct way left unfit for SQL Server data, so
    // the extender is asked for separately.
    EXPECT_NO_THROW(MSSQLExtender(*alone)) << op;
  }
  // Six parts are one too many either way.
  EXPECT_THROW(M.Ctx.ParseExpression("a.b.c.d.e.f"), EzqSQLError);
}

TEST_F(MSSQLTrees, Expressions) {
  // These two helpers build expected dumps, so that the nesting of calls below mirrors the nesting
  // of the tree instead of hiding it in long strings.
  auto num = [](const char* n) { return std::string("TSQLExpressionConstant(TastTokenNumber'") + n + "')"; };
  auto bin = [](const std::string& l, const char* op, const std::string& r) {
    return "TSQLExpressionOperatorBinary(" + l + " TSQLOperator'" + op + "' " + r + ")";
  };
  // Operators of one level group from the left: (1 - 2) - 3 is -4, while grouping from the right
  // would give 1 - (2 - 3), which is 2.
  EXPECT_EQ(Expr("1 - 2 - 3"), bin(bin(num("1"), "-", num("2")), "-", num("3")));
  // The bitwise and binds as addition, "^" and "|" looser.
  EXPECT_EQ(Expr("1 + 2 & 3"), bin(bin(num("1"), "+", num("2")), "&", num("3")));
  // Addition comes first, so this is 1 | 5, which is 5; grouping from the left would give 3 + 3,
  // which is 6.
  EXPECT_EQ(Expr("1 | 2 + 3"), bin(num("1"), "|", bin(num("2"), "+", num("3"))));
  // The sign binds tighter than the multiplication, so the root is the product and the sign is its
  // left operand.
  EXPECT_EQ(Expr("-a * b").rfind("TSQLExpressionOperatorBinary(TSQLExpressionOperatorPrefix", 0), 0u);
  EXPECT_EQ(Expr("?"), "TSQLExpressionParameter(TastTokenSymbol'?')");
  // The marker and the name are separate tokens of the parameter, while a bare "?" has the marker
  // alone. Code that wants the name must therefore allow for a parameter without one.
  EXPECT_EQ(Expr("@p1"), "TSQLExpressionParameter(TastTokenSymbol'@' TastToken'p1')");
  // A special column name stays a keyword token inside an ordinary column, at index 0 as the last
  // part of the name, with the table after it.
  EXPECT_EQ(Expr("t.IdentityCol"),
            "TSQLExpressionColumn(TSQLObjectColumn(TastTokenKeyword'IdentityCol' "
            "TastTokenIdentifier'T'))");
  // A type name of several words is held as one list of its tokens, length included, so the print
  // can give back the words as chosen instead of a shorter name for the same type.
  EXPECT_EQ(
      Expr("cast(a as national char varying (10))"),
      "TSQLExpressionCast(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'A')) "
      "TSQLTypeStandard(TastNodeWithList(TastTokenKeyword'National' TastNodeSpace kind=2 TastTokenKeyword'Char' "
      "TastNodeSpace kind=2 TastTokenKeyword'Varying' TastTokenSymbol'(' TastTokenNumber'10' TastTokenSymbol')')))");
  auto convert = M.Ctx.ParseExpression("convert(varchar(20), d, 120)");
  auto* cv = dynamic_cast<TSQLExpressionConvert*>(convert.get());
  ASSERT_NE(cv, nullptr);
  EXPECT_EQ(cv->Style()->Text(), "120");
  auto collated = M.Ctx.ParseExpression("a collate Latin1_General_CI_AS");
  // A collation adds no node around the operand: "a" is still a plain column and the collation is
  // found through its extender. Code that matches on the class of an expression thus sees a
  // collated column as a column.
  TMSSQLCollate* collate = MSSQLExtender(*collated).Collate();
  ASSERT_NE(collate, nullptr);
  EXPECT_EQ(collate->CollationName()->Text(), "Latin1_General_CI_AS");
  EXPECT_EQ(M.Print(collated.get()), "a Collate Latin1_General_CI_AS");
}

// A primary carries the expression extender only once its collation is set: the others of
// a tree have none, also after a change of the server version and in a copy, and the
// collated ones keep theirs.
TEST_F(MSSQLTrees, OnlyCollatedPrimariesCarryTheExpressionExtender) {
  // Collations stand on a string, a sub-query and a column, while "a", "f(b)", "1" and "e" have
  // none. That mixture lets one text show both who gets an extender and who must not.
  const std::string text =
      "select a, 'x' collate c1, f(b) + 1, (select c from u) collate c2 from t where d collate c3 = e";
  auto st = Parse(text);
  ASSERT_TRUE(st);
  // Taken before the version changes, as the reference for the later prints.
  const std::string printed = M.Print(st.get());
  // The primaries with an extender, by the collation each holds ("-" where none).
  auto extended = [](TastNode* root) {
    std::string out;
    // A stack of its own replaces recursion. Each step takes the last node from it and puts that
    // node's children back in its place.
    std::vector<TastNodeBase*> work{root};
    while (!work.empty()) {
      TastNodeBase* n = work.back();
      work.pop_back();
      // Visits just the expression items that already have an extender. One without a collation,
      // or of another class, adds "- " to the result, so an extender created needlessly spoils the
      // comparison instead of going unnoticed.
      if (auto* e = dynamic_cast<TSQLExpressionItem*>(n); e && e->Extender()) {
        auto* ext = dynamic_cast<TMSSQLExpressionItemExtender*>(e->Extender());
        out += ext && ext->Collate() ? ext->Collate()->CollationName()->Text() + " " : "- ";
      }
      TastNodeList children;
      n->GetChildren(children);
      // Children go on in reverse so that the first child is taken off first. The walk then meets
      // the nodes in the order of the text, which is why the expected result is "c1 c2 c3" in that
      // order.
      work.insert(work.end(), children.rbegin(), children.rend());
    }
    return out;
  };
  EXPECT_EQ(extended(st.get()), "c1 c2 c3 ");
  // Changes the version under a tree that already exists. The extenders must neither be lost nor
  // handed out to the other primaries, and the print must stay the same.
  M.Provider.SetServerVersion(svMSSQL2000);
  EXPECT_EQ(extended(st.get()), "c1 c2 c3 ");
  EXPECT_EQ(M.Print(st.get()), printed);
  // The copy is made after the change of version, so it shows that cloning gives the same result
  // in that state as well.
  auto copy = st->Clone();
  EXPECT_EQ(extended(copy.get()), "c1 c2 c3 ");
  EXPECT_EQ(M.Print(copy.get()), printed);
}

TEST_F(MSSQLTrees, FunctionsAndAggregates) {
  // The star leaves no trace in the dump: an aggregate with no argument is how COUNT(*) appears
  // here.
  EXPECT_EQ(Expr("count(*)"), "TSQLExpressionAggregate(TSQLQualifiedName(TastTokenIdentifier'COUNT'))");
  EXPECT_EQ(Expr("sum(distinct a)").rfind("TSQLExpressionAggregate distinct=1", 0), 0u);
  // DISTINCT makes any call an aggregate (a user-defined one of the server), kept as written;
  // ALL leaves no trace.
  EXPECT_EQ(Expr("myfunc(distinct a)"),
            "TSQLExpressionAggregate distinct=1(TSQLQualifiedName(TastTokenIdentifier'MYFUNC') "
            "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'A')))");
  // The qualifier and the lower-case spelling are kept, unlike the names of the server's own
  // aggregates, which "sum" to "Sum" shows elsewhere.
  EXPECT_EQ(M.Print(M.Ctx.ParseExpression("dbo.myagg(distinct a)").get()), "dbo.myagg(Distinct a)");
  EXPECT_EQ(Expr("myfunc(all a)"),
            "TSQLExpressionFunction(TSQLQualifiedName(TastTokenIdentifier'MYFUNC') "
            "TSQLExpressionsList(TSQLExpressionColumn(TSQLObjectColumn("
            "TastTokenIdentifier'A'))))");
  // A user-defined aggregate of the catalogue is an aggregate too.
  TzqMetadataContainer container(nullptr, &M.Ctx);
  // The context is given the address of a local object, so the container has to stay alive for as
  // long as it is set.
  M.Ctx.SetMetadataContainer(&container);
  auto name = M.Ctx.ParseObjectName("dbo.myagg");
  container.CustomAggregateFunctions().Add(*name);
  EXPECT_EQ(Expr("dbo.myagg(distinct a)").rfind("TSQLExpressionAggregate distinct=1", 0), 0u);
  // Must come before the end of the test: the local container is destroyed there, while the
  // context belongs to the fixture, lives longer and would be left holding a dangling pointer.
  M.Ctx.SetMetadataContainer(nullptr);
  // The date part is neither a column nor an expression but a token of its own, and the arguments
  // sit in a token list instead of the expression list that an ordinary call has.
  EXPECT_EQ(Expr("datediff(day, a, b)")
                .rfind("TSQLExpressionFunction(TSQLQualifiedName(TastTokenIdentifier"
                       "'DATEDIFF') TastNodeWithList(TastTokenBuiltin'day'",
                       0),
            0u);
}

// A call of the function named DISTINCT or ALL first among a call's arguments prints in
// brackets: "Count(Distinct(b), x)" would read back as COUNT(DISTINCT (b), x).
TEST_F(MSSQLTrees, ACallNamedDistinctOrAllFirstAmongArgumentsStaysACall) {
  // So does an argument whose text begins with such a call: "f(All(b) * c)" would read back
  // as f(ALL (b) * c). Kinds: the called name of each item, 'D' Distinct, 'A' All.
  struct Case {
    // The ALL inside the brackets forces the reading as a call, since "(all b)" cannot be a
    // bracketed expression. The print drops that ALL, and just then does "Distinct(b)" become
    // ambiguous, so these texts reach a case that plainer ones would not.
    const char* Text;
    const char* Printed;
    const char* Kinds;
  } cases[] = {{"select count(distinct (all b), x), f(distinct(all b)), count(all(all b)) from t",
                "Select Count((Distinct(b)), x), f((Distinct(b))), Count((All(b))) From t", "DDA"},
               {"select f(all(all b) * c), g(distinct(all b) + 1 - c) from t",
                "Select f((All(b) * c)), g((Distinct(b) + 1 - c)) From t", "AD"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    auto st = Parse(c.Text);
    ASSERT_TRUE(st);
    const std::string printed = M.Print(st.get());
    EXPECT_EQ(printed, c.Printed);
    auto again = Parse(printed);
    ASSERT_TRUE(again);
    EXPECT_EQ(M.Print(again.get()), printed);
    // One letter for each select item, ending at the string's closing zero: "DDA" checks items 0,
    // 1 and 2. The letters must not outnumber the items.
    for (int i = 0; c.Kinds[i]; ++i) {
      const std::string tree = Tree(Item(*again, i));
      // Two checks are needed. The missing flag shows that the word was not taken as a quantifier,
      // and the token shows that the call by that name is still there and was not dropped.
      EXPECT_EQ(tree.find("distinct=1"), std::string::npos) << tree;
      EXPECT_NE(tree.find(c.Kinds[i] == 'A' ? "TastTokenBuiltin'All'" : "TastTokenBuiltin'Distinct'"),
                std::string::npos)
          << tree;
    }
  }
}

// TOP reads the shortest count that leaves a select list. A count that is a name, with a sign
// or another prefix operator before it or not, before a first item whose text begins with a
// bracket written for the operators' binding, prints in brackets ("Top e2 (? & 1) + 2" reads
// as a call e2(? & 1)), as does a call ("Top ig(b) w" reads as Top ig with the item (b) w).
TEST_F(MSSQLTrees, ATopCountThatABracketCouldSplitPrintsInBrackets) {
  // The first item as the print must read back: for a name as the count, the sum with its
  // first operand in the brackets the print wrote; for a call, the item as it was.
  const std::string sum = "TSQLExpressionOperatorBinary(TSQLExpressionBrackets(TSQLExpressionOperatorBinary(";
  struct Case {
    const char* Text;
    // Chooses what is checked after the print is read back: a call as the count leaves the first
    // item untouched, while with a name as the count the first item itself gains brackets from the
    // print.
    bool CountIsACall;
  } cases[] = {{"select top e2 ? & 1 + 2 from t", false},  {"select top t.n ? & 1 + 2, b from t", false},
               {"select top +n ? & 1 + 2 from t", false},  {"select top - ~t.n ? & 1 + 2 from t", false},
               {"select top ig(all b) w, x from t", true}, {"select top count(all b) w from t", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    auto st = Parse(c.Text);
    ASSERT_TRUE(st);
    const std::string printed = M.Print(st.get());
    // Checks just that the count is in brackets; the exact spelling inside is covered by printing
    // the second parse and comparing.
    EXPECT_EQ(printed.rfind("Select Top (", 0), 0u) << printed;
    auto again = Parse(printed);
    ASSERT_TRUE(again);
    EXPECT_EQ(M.Print(again.get()), printed);
    const std::string item = Tree(Item(*again, 0));
    if (c.CountIsACall) {
      // The first item must be the one first read. In "top ig(all b) w" that is the column w;
      // without brackets around the count it would be "(b)" with w as its alias.
      EXPECT_EQ(item, Tree(Item(*st, 0)));
    } else {
      // Equality with the first tree is not possible here: "? & 1 + 2" has no brackets as typed,
      // but prints as "(? & 1) + 2", and reading that adds a node for the brackets. The expected
      // beginning is therefore the sum over that node.
      EXPECT_EQ(item.rfind(sum, 0), 0u) << item;
      // Guards against the misreading itself, in which the name and the bracket after it merge
      // into a call such as e2(? & 1).
      EXPECT_EQ(item.find("TSQLExpressionFunction"), std::string::npos) << item;
    }
  }
  // The counterexample: the first item is nothing but a bracket that the text itself had. The
  // count stays bare, so brackets are added where the reading is at risk and not after every TOP.
  auto kept = Parse("select top n (a), f (b) from t");
  EXPECT_EQ(M.Print(kept.get()), "Select Top n (a), f(b) From t");
}

// A first item that begins with a prefix operator prints in brackets after TOP: bare, the
// count would read on into it ("Top 0 -a * f(x)" reads as Top (0 - a * f) with the item (x)).
// The ALL of "f(all x)", which the print leaves out, made these texts read with the count 0.
TEST_F(MSSQLTrees, AFirstItemThatBeginsWithAPrefixOperatorPrintsInBracketsAfterTop) {
  struct Case {
    const char* Text;
    // Compared exactly, blanks included: the space after the opening bracket in "( -a" belongs to
    // the expected print. The last two rows get no brackets: in one the word PERCENT ends the
    // count, and in the other no bracket follows that could be split off as an item of its own.
    const char* Printed;
    // The count as printed from the second parse. For the first row, a print without brackets
    // would give a longer count that takes in "-a * f", and the comparison with "0" would fail.
    const char* Count;
  } cases[] = {{"select top 0 -a * f(all x) from t", "Select Top 0 ( -a * f(x)) From t", "0"},
               {"select top (0) +f(all x) w, b from t", "Select Top (0) ( +f(x)) w, b From t", "(0)"},
               {"select top 5 percent -f(all x) from t", "Select Top 5 Percent -f(x) From t", "5"},
               {"select top 0 -a * b, c from t", "Select Top 0 -a * b, c From t", "0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    auto st = Parse(c.Text);
    ASSERT_TRUE(st);
    const std::string printed = M.Print(st.get());
    EXPECT_EQ(printed, c.Printed);
    auto again = Parse(printed);
    ASSERT_TRUE(again);
    EXPECT_EQ(M.Print(again.get()), printed);
    // The cast also has to succeed for the row with PERCENT, so it relies on the percent kind
    // being derived from the plain one.
    auto* rows = dynamic_cast<TSQLSubQueryTopRows*>(MSSQLExtender(*Block(*again)).TopPart());
    ASSERT_TRUE(rows);
    EXPECT_EQ(M.Print(rows->RowCount()), c.Count);
  }
}

// The entries other than the statement.
TEST_F(MSSQLTrees, Entries) {
  EXPECT_EQ(Tree(M.Ctx.ParseSelectItem("t.*").get()),
            "TSQLSelectItemAllTableColumns(TSQLDatabaseObject(TastTokenIdentifier'T'))");
  EXPECT_EQ(Tree(M.Ctx.ParseObjectName("a.b.c").get()),
            "TSQLDatabaseObject(TastTokenIdentifier'C' TastTokenIdentifier'B' TastTokenIdentifier'A')");
  // The doubled bracket is read as one, and the dump gives the name in upper case although it was
  // quoted.
  EXPECT_EQ(Tree(M.Ctx.ParseIdentifier("[x]]y]").get()), "TastTokenIdentifier'X]Y'");
  // A word that cannot be a name gives null here, without an exception, so callers have to check
  // the result.
  EXPECT_EQ(M.Ctx.ParseIdentifier("select"), nullptr);
  // Three outcomes of the same question: "xml" has a meaning in the grammar yet needs no quotes,
  // while "table" and "alter" do. It is also why the table of statements prints [table] but leaves
  // xml bare.
  EXPECT_TRUE(M.Ctx.IsValidUnquotedIdentifier("xml"));
  EXPECT_FALSE(M.Ctx.IsValidUnquotedIdentifier("table"));  // reserved by the server, read as a name here
  EXPECT_FALSE(M.Ctx.IsValidUnquotedIdentifier("alter"));
  auto src = M.Ctx.ParseFromSource("t x with (nolock)");
  // A source can be read on its own with its alias and hints, and its print needs no statement
  // around it.
  EXPECT_EQ(M.Print(src.get()), "t x With(NoLock)");
}

TEST(MSSQLLimits, DeepNestingLongListsAndNestedReadings) {
  // Builds the long inputs, so that the counts used in the checks below stay visible in the calls.
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  TMSSQL m;
  // Just the beginning of the message is compared, because the point where the limit strikes
  // depends on how deep each construct nests.
  const std::string deep = "Invalid SELECT statement.\r\n Text nested too deeply";
  // Four ways to nest: brackets, prefix operators, NOT and sub-queries. Each must end in an
  // orderly error before the call stack runs out. The minus signs are written with blanks between
  // them, since two in a row would start a comment and the text would not be nested at all.
  for (const std::string& text :
       {"select * from t where " + repeat("(", 3000) + "a = 1" + repeat(")", 3000),
        "select " + repeat("- ", 10000) + "a from t", "select * from t where " + repeat("not ", 10000) + "a = 1",
        "select * from t where a in " + repeat("(select b from u where b in ", 2000) + "(1)" + repeat(")", 2000)}) {
    EXPECT_EQ(ParseError(m, text).rfind(deep, 0), 0u) << text.substr(0, 40) << ": " << ParseError(m, text);
  }
  // Long is not the same as nested: a chain of 20000 operators and a list of 20001 values must
  // parse. The chain groups from the left, so its tree is about 20000 levels deep even though the
  // text is flat, and printing has to cope with that depth.
  auto sum = m.Ctx.ParseSelectStatement("select a" + repeat(" & a", 20000) + " from t where b in (0" +
                                        repeat(", 1", 20000) + ")");
  // The bitwise and binds as addition does but prints its left side in brackets: 19999 pairs.
  EXPECT_EQ(m.Print(sum.get()).size(), std::string("Select a From t Where b In (0)").size() + 20000 * 7 + 19999 * 2);
  // One hundred nested calls stay within the limit and must finish quickly. If each level read its
  // argument twice, the innermost would be read 2 to the power of 100 times. Each call adds three
  // characters, "f(" and ")" in some case, hence the 300.
  auto calls = m.Ctx.ParseSelectStatement("select " + repeat("f(", 100) + "a" + repeat(")", 100) + " from t");
  EXPECT_EQ(m.Print(calls.get()).size(), std::string("Select a From t").size() + 300);
}
}  // namespace
