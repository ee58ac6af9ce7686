/*
 * Exercises the Oracle SELECT parser and its one-line printer from the outside: text goes in
 * through the context of a TOracle helper, and the resulting tree is checked by its printed form,
 * by the string dump that Tree makes of it, or node by node. A table of statements drives two
 * parameterized tests, one for the server versions that accept each text and its exact print, the
 * other for parsing the print back into an equal tree. Separate tests pin the error messages and
 * positions of refused texts, the shape of the trees, and behavior on very deep or very long
 * input. The dump is the common yardstick, so a change to node class names, child order or
 * attributes shows up in many expectations at once.
 */
#include "ORACLEPars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ORACLETestTrees.h"
#include "zqBaseScanner.h"

namespace {
using ot::TOracle;
using ot::Tree;

// Server versions a statement parses at: one bit per svOracle7 .. svOracle11.
constexpr unsigned kAll = 0x1F, k9Up = 0x1C, k10Up = 0x18;

// One row of the table. The same row feeds the version check, the print check and the round trip,
// so a new row has to satisfy all three: its Printed text must itself be readable and must print
// unchanged.
struct Statement {
  const char* Name;
  // Input as a user might type it, in lower case and with optional words such as ASC or INNER
  // present or absent, so that the difference from Printed shows what the printer normalizes.
  const char* Text;
  const char* Printed;  // by the one-line builder at the newest version that reads it
  // Bit v stands for the version whose enumerator has the value v. For example 0x1C is binary
  // 11100, so the two lowest versions must refuse the text and the three above must read it; a
  // version whose bit is clear is tested too, as a required failure.
  unsigned Versions;
};

// Every statement of this table is also printed, parsed and printed again (RoundTrip).
const Statement kStatements[] = {
    {"data_filter", "select * from where a = 1", "Select * From  Where a = 1", kAll},
    {"aliases", "select a, b c, d as e, x 'Total', y as \"Q r\" from t;",
     "Select a, b c, d As e, x \"Total\", y As \"Q r\" From t", kAll},
    {"slash_terminator", "select * from t /", "Select * From t", kAll},
    {"empty_select_list", "select from t", "Select From t", kAll},
    {"object_with_link", "select * from a.b.c@lnk x", "Select * From a.b.c@lnk x", kAll},
    {"with_clause", "with q as (select 1 from t), r as (select 2 from q) select * from q, r",
     "With q As (Select 1 From t), r As (Select 2 From q) Select * From q, r", k9Up},
    {"with_in_sub_query", "select * from (with q as (select 1 from t) select * from q) z",
     "Select * From (With q As (Select 1 From t) Select * From q) z", k9Up},
    {"set_operators", "select a from t union all select b from u minus select c from v intersect select d from w",
     "Select a From t Union All Select b From u Minus Select c From v Intersect Select d From w", kAll},
    {"bracketed_unions", "(select a from t) union (select b from u union select c from v)",
     "(Select a From t) Union (Select b From u Union Select c From v)", kAll},
    {"nulls_ordering", "select a from t order by a desc nulls last, b asc nulls first, 2",
     "Select a From t Order By a Desc Nulls Last, b Nulls First, 2", kAll},
    {"order_siblings", "select a from t order siblings by a", "Select a From t Order Siblings By a", kAll},
    {"for_update", "select * from t for update", "Select * From t For Update", kAll},
    {"for_update_of_nowait", "select * from t for update of a, t.b nowait",
     "Select * From t For Update Of a, t.b NoWait", kAll},
    {"for_update_wait", "select * from t for update of a wait 5", "Select * From t For Update Of a Wait 5", k9Up},
    {"wait_at_the_limit", "select * from t for update wait 2147483647", "Select * From t For Update Wait 2147483647",
     k9Up},
    {"statement_read_only", "select * from t where a = 1 for update with read only",
     "Select * From t Where a = 1 For Update With Read Only", kAll},
    {"statement_constraint_name", "select * from t with check option constraint c",
     "Select * From t With Check Option Constraint c", kAll},
    {"source_read_only", "select * from (select a from t with read only) q",
     "Select * From (Select a From t With Read Only) q", kAll},
    {"source_check_option", "select * from (select a from t with check option) q",
     "Select * From (Select a From t With Check Option) q", kAll},
    {"check_option_condition", "select * from (select a from t with check option constraint c = 1) q",
     "Select * From (Select a From t With Check Option Constraint c = 1) q", kAll},
    {"select_modes", "select all a from t union select distinct a, b from t union select unique a from t",
     "Select All a From t Union Select Distinct a, b From t Union Select Unique a From t", kAll},
    {"distinct_bracketed_item", "select distinct (a) from t", "Select Distinct (a) From t", kAll},
    {"table_columns", "select t.*, u.v.* from t, u.v", "Select t.*, u.v.* From t, u.v", kAll},
    {"aggregates_group_having",
     "select count(*) n, count(distinct a) \"Count\", sum(all b) from t group by c having count(*) > 1",
     "Select count(*) n, Count(Distinct a) \"Count\", Sum(b) From t Group By c Having count(*) > 1", kAll},
    {"or_and_not", "select * from t where a = 1 or b = 2 and not c = 3",
     "Select * From t Where a = 1 Or b = 2 And Not c = 3", kAll},
    {"not_not", "select * from t where not not a = 1", "Select * From t Where Not Not a = 1", kAll},
    {"negated_predicates",
     "select * from t where not a like 'x%' escape '!' and b not between 1 and 2 and c not in (select d from u) and "
     "e in (1)",
     "Select * From t Where Not a Like 'x%' Escape '!' And b Not Between 1 And 2 And c Not In (Select d From u) And "
     "e In (1)",
     kAll},
    {"is_predicates",
     "select * from t where a is null and b is not nan and c is empty and d is of (only t1) and e is not of type "
     "(t1, s.t2)",
     "Select * From t Where a Is Null And b Is Not NaN And c Is Empty And d Is Of (Only t1) And e Is Not Of Type "
     "(t1, s.t2)",
     kAll},
    {"exists", "select * from t where exists (select 1 from dual) and not exists (select 1 from dual)",
     "Select * From t Where Exists(Select 1 From dual) And Not Exists(Select 1 From dual)", kAll},
    {"brackets", "select * from t where (a = 1 or b = 2) and (c) = 1",
     "Select * From t Where (a = 1 Or b = 2) And (c) = 1", kAll},
    {"quantified_comparisons",
     "select * from t where a = all (select b from u) and a > some (1, 2) and a <> any (select c from v) and a = all "
     "(1, 2)",
     "Select * From t Where a = All(Select b From u) And a > Some(1, 2) And a <> Any(Select c From v) And a = All(1, "
     "2)",
     kAll},
    {"comparison_operators",
     "select * from t where a != b and a !> b and a !< b and a <= b and a >= b and a < b and a > b and a <> b",
     "Select * From t Where a != b And a !> b And a !< b And a <= b And a >= b And a < b And a > b And a <> b", kAll},
    // Oracle 23 reads TRUE and FALSE as its booleans: columns of those names keep their quotes.
    {"true_false_columns", "select * from t where x = \"TRUE\" and y = \"FALSE\"",
     "Select * From t Where x = \"TRUE\" And y = \"FALSE\"", kAll},
    {"arithmetic", "select -a * b + c || d, a - - b, -(a + b), (1, 2), (1), 7 / 2 * 3 from t",
     "Select -a * b + c || d, a - -b, -(a + b), (1, 2), (1), 7 / 2 * 3 From t", kAll},
    {"parameters", "select :p1, ?, &x, :\"q r\", :1, ?a from t", "Select :p1, ?, &x, :\"q r\", :1, ?a From t", kAll},
    {"connect_by", "select * from t connect by prior a = b", "Select * From t Connect By Prior a = b", k9Up},
    {"start_with_connect_by", "select * from t start with c = 1 connect by prior a = b and level < 3",
     "Select * From t Start With c = 1 Connect By Prior a = b And Level < 3", k9Up},
    {"connect_by_start_with", "select * from t connect by prior a = b start with c = 1 order siblings by a",
     "Select * From t Start With c = 1 Connect By Prior a = b Order Siblings By a", k9Up},
    {"nocycle", "select * from t connect by nocycle prior a = b", "Select * From t Connect By NoCycle Prior a = b",
     k10Up},
    {"hierarchy_between_where_and_group",
     "select a, level from t where b = 1 connect by prior a = b group by a having count(*) > 0",
     "Select a, Level From t Where b = 1 Connect By Prior a = b Group By a Having count(*) > 0", k9Up},
    {"columns_links_outer_joins", "select s.t.c@lnk(+), t.rownum, rownum, c@l from s.t, u where s.t.c(+) = u.c",
     "Select s.t.c@lnk(+), t.RowNum, RowNum, c@l From s.t, u Where s.t.c(+) = u.c", kAll},
    {"constants", "select {d '2001-01-01'}, 0x1f, 1.5e3, .5, sysdate, uid, user, rowid, level, null, 'it''s' from dual",
     "Select {d '2001-01-01'}, 0x1f, 1.5e3, .5, SysDate, UId, User, RowId, Level, Null, 'it''s' From dual", kAll},
    // Values the server reads bare stay bare (quoted they would be columns); quoted names
    // stay quoted.
    {"server_values_as_written",
     "select systimestamp, dbtimezone, sessiontimezone, ora_rowscn, \"SYSTIMESTAMP\", \"ROWNUM\", \"Level\" from t",
     "Select systimestamp, dbtimezone, sessiontimezone, ora_rowscn, \"SYSTIMESTAMP\", \"ROWNUM\", \"Level\" From t",
     kAll},
    {"intervals",
     "select interval '5' day(3) to second(2), interval - '1-2' year to month, interval + '3' second(2, 3), interval "
     "'1' hour from dual",
     "Select Interval '5' Day(3) To Second(2), Interval -'1-2' Year To Month, Interval +'3' Second(2,3), Interval '1' "
     "Hour From dual",
     kAll},
    {"extract", "select extract(year from d), extract(second from d), extract(timezone_minute from d) from t",
     "Select Extract(Year From d), Extract(Second From d), Extract(TimeZone_Minute From d) From t", kAll},
    {"substring", "select substring(a from 2 for 3), substring(a from 2) from t",
     "Select SubString(a From 2 For 3), SubString(a From 2) From t", kAll},
    {"case", "select case a when 1 then 'x' when 2 then 'y' end, case when a = 1 then 'x' else 'y' end from t",
     "Select Case a When 1 Then 'x' When 2 Then 'y' End, Case When a = 1 Then 'x' Else 'y' End From t", kAll},
    {"character_types",
     "select cast(a as varchar2(10 char)), cast(a as varchar2(10)), cast(a as varchar2(5 byte)), cast(a as "
     "nvarchar2(3)), cast(a as char), cast(a as char(2 char)), cast(a as nchar(3)) from t",
     "Select Cast(a As VarChar2(10 Char)), Cast(a As VarChar2(10)), Cast(a As VarChar2(5 Byte)), Cast(a As "
     "NVarChar2(3)), Cast(a As Char), Cast(a As Char(2 Char)), Cast(a As NChar(3)) From t",
     kAll},
    {"number_types",
     "select cast(a as number), cast(a as number(10)), cast(a as number(10, 2)), cast(a as binary_float), cast(a as "
     "binary_double), cast(a as decimal(10, 2)), cast(a as dec), cast(a as numeric(5)) from t",
     "Select Cast(a As Number), Cast(a As Number(10)), Cast(a As Number(10,2)), Cast(a As Binary_Float), Cast(a As "
     "Binary_Double), Cast(a As Decimal(10,2)), Cast(a As Dec), Cast(a As Numeric(5)) From t",
     kAll},
    {"long_raw_and_row_ids",
     "select cast(a as long), cast(a as raw(16)), cast(a as long_raw), cast(a as long raw), cast(a as rowid), "
     "cast(a as urowid(10)), cast(a as raw) from t",
     "Select Cast(a As Long), Cast(a As Raw(16)), Cast(a As Long Raw), Cast(a As Long Raw), Cast(a As rowid), "
     "Cast(a As URowId(10)), Cast(a As raw) From t",
     kAll},
    {"lob_and_sql_types",
     "select cast(a as clob), cast(a as nclob), cast(a as blob), cast(a as bfile), cast(a as int), cast(a as "
     "integer), cast(a as smallint), cast(a as real), cast(a as double precision), cast(a as date) from t",
     "Select Cast(a As CLOB), Cast(a As NCLOB), Cast(a As BLOB), Cast(a As BFile), Cast(a As Int), Cast(a As "
     "Integer), Cast(a As SmallInt), Cast(a As Real), Cast(a As Double Precision), Cast(a As Date) From t",
     kAll},
    {"character_varying_types",
     "select cast(a as national character varying(20)), cast(a as character), cast(a as varchar(5)), cast(a as bit "
     "varying), cast(a as float(10)) from t",
     "Select Cast(a As National Character Varying(20)), Cast(a As Character), Cast(a As VarChar(5)), Cast(a As Bit "
     "Varying), Cast(a As Float(10)) From t",
     kAll},
    {"time_types",
     "select cast(a as timestamp(6) with local time zone), cast(a as time with time zone), cast(a as interval day(2) "
     "to second(3)), cast(a as interval year to month), cast(a as interval second(2, 3)) from t",
     "Select Cast(a As TimeStamp(6) With Local Time Zone), Cast(a As Time With Time Zone), Cast(a As Interval Day(2) "
     "To Second(3)), Cast(a As Interval Year To Month), Cast(a As Interval Second(2,3)) From t",
     kAll},
    {"user_types", "select cast(a as s.my_type), cast(a as t@lnk), cast(a) from t",
     "Select Cast(a As s.my_type), Cast(a As t@lnk), Cast(a) From t", kAll},
    {"analytic_window",
     "select rank() over (partition by a, b order by c rows between unbounded preceding and current row) from t",
     "Select rank() Over (Partition By a, b Order By c Rows Between Unbounded Preceding And Current Row) From t", kAll},
    {"analytic_forms",
     "select f() over (), sum(a) over (order by b range 3 preceding), g(x) over (partition by y), lag(a, 1) over "
     "(order by b desc rows between 1 preceding and 2 following) from t",
     "Select f() Over (), Sum(a) Over (Order By b Range 3 Preceding), g(x) Over (Partition By y), lag(a, 1) Over "
     "(Order By b Desc Rows Between 1 Preceding And 2 Following) From t",
     kAll},
    {"function_names",
     "select f(*), upper(distinct a), corr(a, b), abs(x), NLS_INITCAP(y), \"ABS\"(z), f(), s.f@l(1), @lnk(2), @ln(2) "
     "from t",
     "Select f(*), Upper(Distinct a), Corr(a, b), Abs(x), NLS_InitCap(y), Abs(z), f(), s.f@l(1), @lnk(2), @ln(2) From "
     "t",
     kAll},
    {"keyword_function_names", "select * from t where set(x) = 1 and distinct(y) = 2 and unique(z) = 3",
     "Select * From t Where SET(x) = 1 And Distinct(y) = 2 And Unique(z) = 3", kAll},
    {"comma_sources", "select * from t1, t2 x, t3 as y", "Select * From t1, t2 x, t3 As y", kAll},
    {"join", "select * from a join b on a.id = b.id", "Select * From a Inner Join b On a.id = b.id", k9Up},
    {"cross_join", "select * from a cross join b", "Select * From a Cross Join b", k9Up},
    {"join_kinds",
     "select * from a inner join b on a.x = b.x left outer join c on c.y = b.y left join d on d.z = c.z right join "
     "e on 1 = 1 full outer join f on 1 = 1",
     "Select * From a Inner Join b On a.x = b.x Left Outer Join c On c.y = b.y Left Join d On d.z = c.z Right Join "
     "e On 1 = 1 Full Outer Join f On 1 = 1",
     k9Up},
    {"nested_joins", "select * from a join b join c on x = 1 on y = 2",
     "Select * From a Inner Join (b Inner Join c On x = 1) On y = 2", k9Up},
    {"bracketed_join_group", "select * from (a join b on a.x = b.x), c",
     "Select * From (a Inner Join b On a.x = b.x), c", k9Up},
    {"only", "select * from only (v) partition (p) sample (5) o", "Select * From Only(v) Partition(p) Sample (5) o",
     kAll},
    {"partition_sample_seed", "select * from t partition (p1) sample block (10.5) seed (3) x",
     "Select * From t Partition(p1) Sample Block (10.5) Seed (3) x", k10Up},
    {"subpartition_sample", "select * from t subpartition (p2) sample (10)",
     "Select * From t SubPartition(p2) Sample (10)", kAll},
    {"collections_and_functions", "select * from table(f(1)) c, f() g, h(1, 2)",
     "Select * From Table(f(1)) c, f() g, h(1, 2)", kAll},
    {"derived_tables", "select * from (select a from t) q, (select b from u)",
     "Select * From (Select a From t) q, (Select b From u)", kAll},
    {"keywords_as_names", "select a model, model from model where rowid = 2 and year = 3 and \"LEVEL\" = 4",
     "Select a model, model From model Where RowId = 2 And year = 3 And \"LEVEL\" = 4", kAll},
    {"model_minimal", "select a from t model dimension by (d) measures (m) rules (m[1] = 0)",
     "Select a From t Model Dimension By (d) Measures (m) Rules (m[1] = 0)", kAll},
    {"model_full",
     "select a from t model ignore nav return updated rows reference r on (select a, b from t) dimension by (a) "
     "measures (b) main mm partition by p x dimension by (d as d1, e 'd2') measures (m) keep nav unique single "
     "reference rules upsert all sequental order iterate (10) until (x > 5) (update m[d = 1, 2] order by d = 5, "
     "upsert m[3] = 0)",
     "Select a From t Model Ignore Nav Return Updated Rows Reference r On (Select a, b From t) Dimension By (a) "
     "Measures (b) Main mm Partition By p x Dimension By (d As d1, e \"d2\") Measures (m) Keep Nav Unique Single "
     "Reference Rules Upsert All Sequential Order Iterate(10) Until(x > 5) (Update m[d = 1, 2] Order By d = 5, "
     "Upsert m[3] = 0)",
     kAll},
    {"model_oracle_spelling",
     "select a from t model unique dimension dimension by (d) measures (m) rules update "
     "automatic order (m[1] = 0, m[2] = 1)",
     "Select a From t Model Unique Dimension Dimension By (d) Measures (m) Rules Update Automatic Order (m[1] = 0, "
     "m[2] = 1)",
     kAll},
    {"model_sequential", "select a from t model dimension by (d) measures (m) rules sequential order (m[1] = 0)",
     "Select a From t Model Dimension By (d) Measures (m) Rules Sequential Order (m[1] = 0)", kAll},
};

// Parameter carrier for the two table tests. It has no state of its own: each test body builds its
// own TOracle, so rows can't influence one another.
class OracleStatements : public ::testing::TestWithParam<Statement> {};

// Turns a parse into a string that can be compared: the message of the EzqSQLError, or an empty
// string when the text was read. The tree of a successful parse is dropped at once. Other
// exception types aren't caught here and reach the test framework, so they can't pass for an
// ordinary syntax error.
std::string ParseError(TOracle& o, const std::string& text) {
  try {
    o.Ctx.ParseSelectStatement(text);
  } catch (const EzqSQLError& e) {
    return e.what();
  }
  return "";
}

// Runs the text at every version of the range for acceptance, then prints it once with a default
// TOracle. The print is compared character by character, so spacing and keyword case count as
// well.
TEST_P(OracleStatements, ParseAtTheirVersionsAndPrint) {
  const Statement& s = GetParam();
  // The loop value serves both as the enumerator and as the bit number, which works because the
  // enumerators run without gaps from zero. Giving them other values would shift the masks of the
  // whole table.
  for (int v = svOracle7; v <= svOracle11; ++v) {
    // A fresh context per version, as the version is handed over at construction.
    TOracle o(static_cast<TzqQBServerVersionOracle>(v));
    // With Versions 0x18, a v of 2 gives 0x18 >> 2 = 6, whose low bit is 0, so a refusal is
    // expected; a v of 3 gives 3, whose low bit is 1, so the text must parse.
    const bool expected = (s.Versions >> v) & 1;
    // Comparing "is the error empty" with the mask checks both directions: a text read too early
    // fails just like one refused. The second ParseError call sits in the failure message, which
    // the framework evaluates when the comparison fails.
    EXPECT_EQ(ParseError(o, s.Text).empty(), expected) << "version " << v << ": " << ParseError(o, s.Text);
  }
  // The default helper has to stand at a version that reads every row, including those limited to
  // the two highest bits. Nothing catches an error from here on, so a refusal ends the test with
  // the exception.
  TOracle o;
  auto st = o.Ctx.ParseSelectStatement(s.Text);
  // Rows show what the tree doesn't remember: "b asc nulls first" comes out as "b Nulls First",
  // and "sum(all b)" as "Sum(b)", since ASC and ALL are the defaults there.
  EXPECT_EQ(o.Print(st.get()), s.Printed);
}

// Printing keeps meaning: the print parses into the same tree, which prints the same.
TEST_P(OracleStatements, RoundTrip) {
  // Both parses share one context, so the second also shows that the context can be used again
  // after a successful parse.
  TOracle o;
  auto st = o.Ctx.ParseSelectStatement(GetParam().Text);
  // The first print is the reference for the rest of the test. It isn't compared with Printed
  // here, as the other table test does that.
  const std::string once = o.Print(st.get());
  auto again = o.Ctx.ParseSelectStatement(once);
  // Printing has to be a fixed point: whatever normalization the first print did, a second one may
  // change nothing more.
  EXPECT_EQ(o.Print(again.get()), once);
  // Equal text alone wouldn't prove equal meaning. A print that lost the brackets of a nested join
  // could settle into a stable text with another grouping; comparing the dumps of the two trees
  // catches that.
  EXPECT_EQ(Tree(again.get()), Tree(st.get())) << once;
  // A copy keeps the Oracle parts of the tree.
  auto copy = st->Clone();
  // The dumps are compared instead of prints so that a part which the copy drops is found even
  // where it wouldn't alter the text.
  EXPECT_EQ(Tree(copy.get()), Tree(st.get()));
}

// The row's Name becomes the last part of the test name, which lets a single statement be selected
// with a filter. The framework demands names that are unique and made of letters, digits and
// underscores, so a new row has to follow that.
INSTANTIATE_TEST_SUITE_P(Table, OracleStatements, ::testing::ValuesIn(kStatements),
                         [](const ::testing::TestParamInfo<Statement>& i) { return std::string(i.param.Name); });

// Texts no path reads, with the exact message and the position of the farthest token.
TEST(OracleParse, RejectedStatements) {
  // Positions count from 1. In "select * from t;;" the first semicolon stands at 16 and is
  // accepted as the terminator, so the second, at 17, is the one reported. The end of the text
  // counts as a token one place past the last character: "select * from t where a" has 23
  // characters and fails at "EOF", pos 24.
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {
      {"select * from t;;", "Unexpected token \";\" at line 1, pos 17"},
      {"select * from t where a = b = c", "Unexpected token \"=\" at line 1, pos 29"},
      {"select * from t where a", "Unexpected token \"EOF\" at line 1, pos 24"},
      {"select * from t where (a)", "Unexpected token \"EOF\" at line 1, pos 26"},
      {"select t . * from t", "Unexpected token \"*\" at line 1, pos 12"},
      {"select x as from t", "Unexpected token \"from\" at line 1, pos 13"},
      {"select * from only v", "Unexpected token \"v\" at line 1, pos 20"},
      {"select * from a join b join c on x", "Unexpected token \"EOF\" at line 1, pos 35"},
      {"select substring(a, 2, 3) from t", "Unexpected token \",\" at line 1, pos 19"},
      {"select cast(a as varchar2) from t", "Unexpected token \")\" at line 1, pos 26"},
      {"select cast(a as time with zone) from t", "Unexpected token \"zone\" at line 1, pos 28"},
      {"select interval '5' second to minute from dual", "Unexpected token \"to\" at line 1, pos 28"},
      {"select n'abc' from t", "Unexpected token \"n'abc'\" at line 1, pos 8"},
      {"select level, user, date from t", "Unexpected token \"date\" at line 1, pos 21"},
      {"select * from t where a = 1 connect by prior a = b where b = 2",
       "Unexpected token \"where\" at line 1, pos 52"},
      {"select * from (select a from t with check option constraint c = ) q",
       "Unexpected token \")\" at line 1, pos 65"},
      // The MODEL clause: NAV comes before UNIQUE, ITERATE takes a number, RULES is required,
      // and a cell reference is no expression.
      {"select a from t model unique dimension keep nav dimension by (d) measures (m) rules (m[1] = 0)",
       "Unexpected token \"keep\" at line 1, pos 40"},
      {"select a from t model dimension by (d) measures (m) rules iterate (x) (m[1] = 0)",
       "Unexpected token \"x\" at line 1, pos 68"},
      {"select a from t model dimension by (d) measures (m)", "Unexpected token \"EOF\" at line 1, pos 52"},
      {"select a from t model dimension by (d) measures (m) rules (m[2] = m[1])",
       "Unexpected token \"[\" at line 1, pos 68"},
      // Unterminated strings, names and comments are error tokens where they begin.
      {"select * from t where a = 'x", "Unexpected token \"'x\" at line 1, pos 27"},
      {"select \"a from t", "Unexpected token \"\"a from t\" at line 1, pos 8"},
      {"select * from t /* open\nstill open", "Unexpected token \"/* open\nstill open\" at line 1, pos 17"},
      {"select *\nfrom t where b = /* x /* y */ z", "Unexpected token \"/* x /* y */ z\" at line 2, pos 18"},
  };
  // One context takes all the failing texts in turn, so an aborted parse must leave nothing
  // behind, such as an old farthest position, that would colour the next message.
  TOracle o;
  // The heading, the line break and the single space after it are the same for every case and are
  // added here, which keeps the table down to the part that varies.
  for (const auto& c : cases)
    EXPECT_EQ(ParseError(o, c.Text), std::string("Invalid SELECT statement.\r\n ") + c.Message) << c.Text;
}

// WAIT seconds beyond a 32-bit integer fail with a parse error at the number.
TEST(OracleParse, WaitBeyondTheIntegerRangeIsAParseError) {
  // The counterpart of the wait_at_the_limit row: 2147483647 is the largest 32-bit signed integer
  // and is read, while one more has to be refused instead of wrapping to a negative wait.
  TOracle o;
  try {
    o.Ctx.ParseSelectStatement("select * from t\nfor update wait 2147483648");
    // Reached when the parse didn't throw; without it a silently accepted number would let the
    // test pass with no check made.
    FAIL();
  } catch (const EzqSQLError& e) {
    // This message has its own wording after the heading, naming the allowed range, and no space
    // after the line break, unlike the "Unexpected token" messages.
    EXPECT_STREQ(e.what(),
                 "Invalid SELECT statement.\r\nThe WAIT time must be a whole number of seconds from 0 to 2147483647 "
                 "near \"2147483648\" at line 2, pos 17");
    // The error also carries the place as numbers, so a caller can move a cursor without taking
    // the message apart; they have to agree with the text.
    EXPECT_EQ(e.Line, 2);
    EXPECT_EQ(e.Column, 17);
  }
}

// --- Tree shapes ---

class OracleTrees : public ::testing::Test {
 protected:
  // The framework builds a new fixture for each test, so this context is shared by the parses of
  // one test but not between tests.
  TOracle O;
  // The caller owns the tree. Pointers that the helpers below return point into it, so the result
  // has to be held in a variable for as long as they are used.
  std::unique_ptr<TSQLSelectStatement> Parse(const std::string& text) { return O.Ctx.ParseSelectStatement(text); }
  // Picks the i-th member of a set of united queries; a plain statement has its single query block
  // at index 0, hence the default.
  static TSQLSubQuerySelectExpression* Block(TSQLSubQueryExpressions& st, int i = 0) { return TOracle::Block(st, i); }
  static TSQLExpressionItem* Where(TSQLSelectStatement& st) { return Block(st)->Where(); }
  // The cast is unchecked: index i must name an item that is an expression, as "*" yields a
  // TSQLSelectItemAllColumns instead.
  static TSQLExpressionItem* Item(TSQLSelectStatement& st, int i) {
    return static_cast<TSQLSelectItemExpression*>(Block(st)->SelectItems()->GetItem(i))->Expression();
  }
  // Dumps a condition parsed on its own. The parser answers a text that is no condition with a
  // null pointer instead of an exception, which becomes the words "no condition" so that refusals
  // can be compared like any other result. With full set to false the text is read as a criteria
  // cell, where the left operand may be absent.
  std::string Cond(const std::string& text, bool full = true) {
    auto e = O.Ctx.ParseCondition(text, full);
    return e ? Tree(e.get()) : "no condition";
  }
  // The temporary tree lives until the end of the full expression, long enough for Tree to build
  // its string from it.
  std::string Expr(const std::string& text) { return Tree(O.Ctx.ParseExpression(text).get()); }
};

// A statement that has a filter but names no source yet. It must parse, and its parts must be
// reachable as in a complete statement.
TEST_F(OracleTrees, DataFilterStatement) {
  auto st = Parse("select * from where a = 1");
  TSQLSubQuerySelectExpression* b = Block(*st);
  // The clause object exists although nothing follows FROM; emptiness shows in its count, not in a
  // null pointer. The printer accordingly writes the word From and leaves two spaces before Where.
  ASSERT_TRUE(b->FromClause());
  EXPECT_EQ(b->FromClause()->GetCount(), 0);
  EXPECT_EQ(b->SelectItems()->GetCount(), 1);
  EXPECT_TRUE(b->SelectItems()->GetItem(0)->Is<TSQLSelectItemAllColumns>());
  // Comparing with the dump of the same condition parsed alone avoids spelling out the node names,
  // and shows that both entry points build the same tree.
  EXPECT_EQ(Tree(b->Where()), Cond("a = 1"));
}

// The members of a set operation sit side by side in one list in the order written, with no
// nesting to the left or right. Only brackets in the text create a level of their own.
TEST_F(OracleTrees, UnionsAreOneFlatList) {
  auto st = Parse("select a from t union all select b from u minus select c from v");
  ASSERT_EQ(st->GetMemberCount(), 3);
  // The operator is stored with the member to its right: member 1 holds the one between members 0
  // and 1, and so on. Whoever inserts or removes a member has to keep that pairing in mind.
  EXPECT_EQ(st->GetMember(1)->UnionOperator, "Union");
  EXPECT_TRUE(st->GetMember(1)->UnionAll);
  EXPECT_EQ(st->GetMember(2)->UnionOperator, "Minus");
  EXPECT_FALSE(st->GetMember(2)->UnionAll);
  auto br = Parse("(select a from t) union select b from u");
  // The bracketed query becomes a list of its own with one member instead of being merged into the
  // outer list, which is how the printer knows to write the brackets again.
  auto* first = dynamic_cast<TSQLSubQueryExpressions*>(br->GetMember(0));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetMemberCount(), 1);
}

// An absent direction and an explicit ASC give the same item, while the place of nulls has three
// states, as "not written" must stay apart from both written forms.
TEST_F(OracleTrees, OrderByItems) {
  auto st = Parse("select a from t order by a desc nulls last, b nulls first, c asc");
  TSQLOrderByClause* ob = st->OrderBy();
  ASSERT_EQ(ob->GetCount(), 3);
  EXPECT_TRUE(ob->GetItem(0)->Descending);
  // NullsOrder is 2 for NULLS LAST, 1 for NULLS FIRST and 0 when neither was written.
  EXPECT_EQ(ob->GetItem(0)->NullsOrder, 2);
  EXPECT_FALSE(ob->GetItem(1)->Descending);
  EXPECT_EQ(ob->GetItem(1)->NullsOrder, 1);
  EXPECT_FALSE(ob->GetItem(2)->Descending);
  EXPECT_EQ(ob->GetItem(2)->NullsOrder, 0);
  // SIBLINGS belongs to the whole clause and not to an item.
  EXPECT_FALSE(ob->Siblings);
  EXPECT_TRUE(Parse("select a from t order siblings by a")->OrderBy()->Siblings);
}

// The general statement class has no members for these Oracle clauses, so the parser puts them
// into an extender object attached to the statement, and OracleExtender fetches it with the
// expected type. A restriction inside a FROM sub-query hangs on the extender of that source
// instead.
TEST_F(OracleTrees, ForUpdateAndRestrictionLiveInTheStatementExtender) {
  auto st = Parse("select * from t for update of a, t.b wait 5 with check option");
  auto* ext = OracleExtender<ToraSQLSelectStatementExtender>(st.get());
  // Stops the test before the pointers are followed if one of the parts is missing.
  ASSERT_TRUE(ext && ext->ForUpdate() && ext->Restriction());
  // WaitMode is 2 for WAIT with a number, 1 for NOWAIT and 0 when nothing was written; WaitSeconds
  // has a meaning with mode 2.
  EXPECT_EQ(ext->ForUpdate()->WaitMode, 2);
  EXPECT_EQ(ext->ForUpdate()->WaitSeconds, 5);
  ASSERT_EQ(ext->ForUpdate()->GetCount(), 2);
  // The names after OF are column references, so a qualified one like t.b is a single item, not
  // two.
  EXPECT_TRUE(ext->ForUpdate()->GetItem(1)->Is<TSQLObjectColumn>());
  // The value 1 stands for CHECK OPTION and 0 for READ ONLY, as the FROM test below checks. Since
  // 0 is a real choice, the absence of a restriction has to be told by the null clause pointer.
  EXPECT_EQ(ext->Restriction()->Restriction, 1);
  EXPECT_EQ(ext->Restriction()->Constraint(), nullptr);
  auto nowait = Parse("select * from t for update nowait");
  EXPECT_EQ(OracleExtender<ToraSQLSelectStatementExtender>(nowait.get())->ForUpdate()->WaitMode, 1);
  auto plain = Parse("select * from t for update");
  EXPECT_EQ(OracleExtender<ToraSQLSelectStatementExtender>(plain.get())->ForUpdate()->WaitMode, 0);
  // The constraint after CHECK OPTION: a name as Oracle writes it, or a condition.
  auto named = Parse("select * from (select a from t with check option constraint c) q");
  auto* q = dynamic_cast<TSQLFromQuery*>(Block(*named)->FromClause()->GetItem(0));
  ASSERT_TRUE(q);
  ToraSQLSubQueryRestrictionClause* rc = OracleExtender<ToraSQLFromQueryExtender>(q)->Restriction();
  ASSERT_TRUE(rc && rc->Constraint());
  // A lone name is kept as a bare identifier token. Read as an expression it would be wrapped in
  // column nodes, as a name in a condition is.
  EXPECT_EQ(Tree(rc->Constraint()), "TastTokenIdentifier'c'");
  auto cond = Parse("select * from (select a from t with check option constraint c = 1) q");
  // The variable is reused for another tree; named and cond are both kept in variables because q
  // points into them.
  q = dynamic_cast<TSQLFromQuery*>(Block(*cond)->FromClause()->GetItem(0));
  EXPECT_TRUE(
      OracleExtender<ToraSQLFromQueryExtender>(q)->Restriction()->Constraint()->Is<TSQLExpressionOperatorBinary>());
}

// The two parts of the clause may come in either order in the text, but the tree has a fixed slot
// for each and doesn't record the order. That is why the printer puts Start With first even when
// it was written last.
TEST_F(OracleTrees, HierarchicalClauseInEitherOrder) {
  auto a = Parse("select * from t connect by prior a = b start with c = 1");
  auto b = Parse("select * from t start with c = 1 connect by prior a = b");
  // The clause hangs on the extender of the query block, not of the statement, because each block
  // of a union or sub-query can have its own hierarchy.
  auto* h = OracleExtender<ToraSQLSubQueryExtender>(Block(*a))->Hierarchical();
  ASSERT_TRUE(h && h->StartWith() && h->ConnectBy());
  EXPECT_EQ(Tree(h), Tree(OracleExtender<ToraSQLSubQueryExtender>(Block(*b))->Hierarchical()));
  EXPECT_FALSE(h->NoCycle);
  auto c = Parse("select * from t connect by nocycle prior a = b");
  h = OracleExtender<ToraSQLSubQueryExtender>(Block(*c))->Hierarchical();
  EXPECT_TRUE(h->NoCycle);
  // START WITH is optional: leaving it out gives a null pointer, not an empty condition.
  EXPECT_EQ(h->StartWith(), nullptr);
  // PRIOR takes the whole expression after it.
  EXPECT_EQ(Tree(h->ConnectBy()),
            "TSQLExpressionOperatorBinary(TSQLExpressionNodesList(TastNodeWithList(TastTokenBuiltin'Prior' "
            "TastNodeSpace kind=2 TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')))) TSQLOperator'=' "
            "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'b')))");
}

// Checks how OR, AND, NOT, brackets and EXISTS nest. The expected strings are put together from
// dumps of the operands, so the test fixes the grouping and doesn't depend on how a comparison is
// dumped.
TEST_F(OracleTrees, LogicalLevels) {
  // AND binds tighter than OR: the text without brackets must give an OR of the first comparison
  // and an AND of the other two.
  EXPECT_EQ(Cond("a = 1 or b = 2 and c = 3"),
            "TSQLExpressionOr(" + Cond("a = 1") + " TSQLExpressionAnd(" + Cond("b = 2") + " " + Cond("c = 3") + "))");
  // Two NOTs stay two nodes. They aren't cancelled out, so the text is printed back as it was
  // written.
  EXPECT_EQ(Cond("not not a = 1"), "TSQLExpressionNot(TSQLExpressionNot(" + Cond("a = 1") + "))");
  EXPECT_EQ(Cond("(a = 1 or b = 2)"), "TSQLExpressionBrackets(" + Cond("a = 1 or b = 2") + ")");
  // Searching backwards from position 0 can match at position 0 alone, so this asks whether the
  // dump begins with the given text. The same idiom is used further down.
  EXPECT_EQ(Cond("not exists (select 1 from dual)").rfind("TSQLExpressionNot(TSQLExpressionExists(", 0), 0u);
  // A value alone, a value in brackets and a chained comparison aren't conditions. This is also
  // why "where a" is refused at the end of the text in the rejected statements: the parser still
  // waits for an operator.
  for (const char* none : {"a", "(a)", "a = b = c"}) EXPECT_EQ(Cond(none), "no condition") << none;
}

// A reference is split into its name parts, the database link and the (+) mark, each kept apart,
// and the text is unescaped on the way in.
TEST_F(OracleTrees, ColumnReferences) {
  auto st = Parse("select s.t.c@lnk(+), t.rownum, \"a\"\"b\" from t");
  auto* col = static_cast<TSQLExpressionColumn*>(Item(*st, 0))->Column();
  // Parts are stored from the last to the first: for s.t.c part 0 is the column c, part 1 the
  // table t and part 2 the schema s. Index 0 is thus the column however many qualifiers were
  // written.
  ASSERT_EQ(col->PartCount(), 3);
  EXPECT_EQ(static_cast<TastToken*>(col->Part(0))->Text(), "c");
  EXPECT_EQ(static_cast<TastToken*>(col->Part(2))->Text(), "s");
  EXPECT_EQ(col->DatabaseLink()->Text(), "lnk");
  EXPECT_TRUE(col->OuterJoinMark);
  col = static_cast<TSQLExpressionColumn*>(Item(*st, 1))->Column();
  // ROWNUM after a table name stays a keyword token in its standard spelling, so that it prints
  // without quotes; a quoted "ROWNUM" is another thing and keeps its quotes in the table of
  // statements.
  EXPECT_EQ(Tree(col->Part(0)), "TastTokenKeyword'RowNum'");
  auto* quoted =
      dynamic_cast<TastTokenIdentifier*>(static_cast<TSQLExpressionColumn*>(Item(*st, 2))->Column()->Part(0));
  ASSERT_TRUE(quoted);
  // Inside a quoted name a doubled quote stands for one, so the source characters "a""b" become
  // the three characters a"b.
  EXPECT_EQ(quoted->Text(), "a\"b");
  // The quotes themselves are dropped from the text, so this flag is what remains to say that the
  // case of the letters matters.
  EXPECT_TRUE(quoted->CaseSensitive());
  // Object names: parts last first and the link; "@" and a link alone name a function.
  auto name = O.Ctx.ParseObjectName("a.b.c@lnk");
  ASSERT_TRUE(name);
  // The dump lists the link ahead of the parts, and then the parts from last to first: lnk, c, b,
  // a.
  EXPECT_EQ(Tree(name.get()),
            "TSQLDatabaseObject(TastTokenIdentifier'lnk' TastTokenIdentifier'c' TastTokenIdentifier'b' "
            "TastTokenIdentifier'a')");
  // With nothing before the "@", the link takes the place of the name, and the brackets after it
  // are read as an ordinary argument list.
  EXPECT_EQ(Expr("@lnk(1)"),
            "TSQLExpressionFunction(TSQLQualifiedName(TastTokenIdentifier'lnk') "
            "TSQLExpressionsList(TSQLExpressionConstant(TastTokenNumber'1')))");
}

// One row for each kind of predicate, checked by node class and by the attributes in front of the
// children.
TEST_F(OracleTrees, Predicates) {
  EXPECT_EQ(Cond("a = 1"),
            "TSQLExpressionOperatorBinary(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')) "
            "TSQLOperator'=' TSQLExpressionConstant(TastTokenNumber'1'))");
  // Attributes with their default value don't appear in a dump. ALL is the default quantifier and
  // shows nothing, SOME shows quantifier=1 and ANY quantifier=2; not=1 appears for the negated
  // forms.
  const struct {
    const char* Text;
    // The opening bracket at the end matters: "TSQLExpressionInSet(" fits only if no attribute
    // stands between the class name and the children, so the row also proves that the predicate
    // isn't negated. For "a in ((select b from t))" it shows that a doubly bracketed query is
    // still a sub-query and not a set with one element.
    const char* Shape;
  } cases[] = {
      {"a = all (select b from t)", "TSQLExpressionCompWithSubQuery("},
      {"a > some (1, 2)", "TSQLExpressionCompWithSetSetOfExpressions quantifier=1("},
      {"a <> any (select b from t)", "TSQLExpressionCompWithSubQuery quantifier=2("},
      {"a = all (1, 2)", "TSQLExpressionCompWithSetSetOfExpressions("},
      {"a is not of type (only t1, t2)", "TSQLExpressionIsOfType not=1 type=1("},
      {"a not like 'x%' escape '!'", "TSQLExpressionLikeTemplate not=1("},
      {"a not between 1 and 2", "TSQLExpressionBetween not=1("},
      {"a not in (select b from t)", "TSQLExpressionInSubQuery not=1("},
      {"a in (1)", "TSQLExpressionInSet("},
      {"a in ((select b from t))", "TSQLExpressionInSubQuery("},
      {"a is nan", "TSQLExpressionIsNaN("},
      {"a is not empty", "TSQLExpressionIsEmpty not=1("},
  };
  for (const auto& c : cases) EXPECT_EQ(Cond(c.Text).rfind(c.Shape, 0), 0u) << c.Text << ": " << Cond(c.Text);
  // Each type of the list has a node list of its own, and ONLY lies inside the one of t1. It
  // therefore applies to t1 and not to t2. The attribute type=1 remembers that the optional word
  // TYPE was written.
  EXPECT_EQ(Cond("a is of type (only t1, t2)"),
            "TSQLExpressionIsOfType type=1(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')) "
            "TastNodeWithList(TastNodeWithList(TastTokenKeyword'Only' TastNodeSpace kind=2 "
            "TSQLTypeUser(TSQLQualifiedName(TastTokenIdentifier't1'))) "
            "TastNodeWithList(TSQLTypeUser(TSQLQualifiedName(TastTokenIdentifier't2')))))");
}

// Criteria cells: without FullCondition a predicate may lack its left operand, and "= TRUE"
// compares with the constant; with it these are no conditions and TRUE is a column.
TEST_F(OracleTrees, PredicatesWithoutLeftOperand) {
  // Each text starts with its operator, as typed into a grid cell whose column supplies the left
  // side.
  for (const char* cell : {"> 5", "like 'a%'", "is not null", "between 1 and 2", "in (1, 2)", "is nan"}) {
    auto e = O.Ctx.ParseCondition(cell, false);
    ASSERT_TRUE(e) << cell;
    auto* op = dynamic_cast<TSQLExpressionExpressionItem*>(e.get());
    ASSERT_TRUE(op) << cell;
    // The missing operand is a null pointer, not a placeholder node, so code that walks such a
    // tree has to test for it.
    EXPECT_EQ(op->Expression(), nullptr) << cell;
    // The same text as a full condition must be refused; otherwise a WHERE clause could lose its
    // left operand unnoticed.
    EXPECT_EQ(Cond(cell), "no condition") << cell;
  }
  // The dump starts with the operator because there is no left child. TRUE is a keyword constant
  // here.
  EXPECT_EQ(Cond("= true", false),
            "TSQLExpressionOperatorBinary(TSQLOperator'=' TSQLExpressionConstant(TastTokenKeyword'True'))");
  // In a full condition TRUE is an identifier inside a column reference, spelled as typed. This is
  // the other side of the rule that columns called TRUE or FALSE keep their quotes when printed.
  EXPECT_EQ(Cond("x = true"),
            "TSQLExpressionOperatorBinary(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'x')) "
            "TSQLOperator'=' TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'true')))");
}

TEST_F(OracleTrees, Expressions) {
  // The grouping is (((-a) * b) + c) || d: the minus takes just the a, the product comes next, and
  // the concatenation written last is outermost. A prefix operator is dumped after its operand.
  EXPECT_EQ(Expr("-a * b + c || d"),
            "TSQLExpressionOperatorBinary(TSQLExpressionOperatorBinary(TSQLExpressionOperatorBinary("
            "TSQLExpressionOperatorPrefix(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')) "
            "TSQLOperator'-') TSQLOperator'*' TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'b'))) "
            "TSQLOperator'+' TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'c'))) TSQLOperator'||' "
            "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'd')))");
  // A comma decides what brackets mean: (1, 2) is a list of expressions, while (1) is one
  // expression in brackets. Keeping the second as a node of its own preserves the user's brackets
  // in the print.
  EXPECT_EQ(Expr("(1, 2)").rfind("TSQLExpressionExpressionsList(TSQLExpressionsList(", 0), 0u);
  EXPECT_EQ(Expr("(1)"), "TSQLExpressionBrackets(TSQLExpressionConstant(TastTokenNumber'1'))");
  EXPECT_EQ(Expr(":p1"), "TSQLExpressionParameter(TastTokenSymbol':' TastToken'p1')");
  // A question mark may stand alone, so a parameter can have its symbol and no name.
  EXPECT_EQ(Expr("?"), "TSQLExpressionParameter(TastTokenSymbol'?')");
  // A quoted parameter name keeps its quotes in the token text, unlike a quoted column name, where
  // they are removed.
  EXPECT_EQ(Expr("&\"x y\""), "TSQLExpressionParameter(TastTokenSymbol'&' TastToken'\"x y\"')");
  // The scanner delivers the whole date literal, braces included, as one string token; the parser
  // doesn't look inside.
  EXPECT_EQ(Expr("{d '2001-01-01'}"), "TSQLExpressionConstant(TastTokenString'{d '2001-01-01'}')");
  EXPECT_EQ(Expr("0x1f"), "TSQLExpressionConstant(TastTokenNumber'0x1f')");
  EXPECT_EQ(Expr("level"), "TSQLExpressionConstant(TastTokenBuiltin'Level')");
  // A recognized word gets its standard spelling whatever the case of the input: USER becomes User
  // here, and level becomes Level above.
  EXPECT_EQ(Expr("USER"), "TSQLExpressionConstant(TastTokenKeyword'User')");
  // The sign stands between the keyword and the string as a separate symbol and isn't an operator
  // on the literal. The space nodes are layout that the printer follows, so the list holds exactly
  // what is to be written.
  EXPECT_EQ(Expr("interval - '1-2' year to month"),
            "TSQLExpressionConstant(TastTokenKeyword'Interval' TastNodeSpace kind=2 TastTokenSymbol'-' "
            "TastTokenString''1-2'' TastNodeSpace kind=2 TastNodeWithList(TastTokenKeyword'Year' TastNodeSpace kind=2 "
            "TastTokenKeyword'To' TastNodeSpace kind=2 TastTokenKeyword'Month'))");
  // The special argument syntax with FROM doesn't fit a list of arguments, so the call is kept as
  // a flat run of tokens with the date expression as a real child node.
  EXPECT_EQ(Expr("extract(year from d)"),
            "TSQLExpressionNodesList(TastNodeWithList(TastTokenBuiltin'Extract' TastTokenSymbol'(' "
            "TastTokenKeyword'Year' TastNodeSpace kind=2 TastTokenKeyword'From' TastNodeSpace kind=2 "
            "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'd')) TastTokenSymbol')'))");
  EXPECT_EQ(Expr("substring(a from 2 for 3)").rfind("TSQLExpressionFunctionSubString(TSQLExpressionsList(", 0), 0u);
  const struct {
    const char* Text;
    // The simple form compares an operand with each WHEN value, the searched form has conditions
    // and no operand. The rows are chosen so that operand and ELSE are present in opposite
    // combinations, which would expose a mix-up of the two.
    bool Operand, Else;
  } cases[] = {{"case a when 1 then 'x' end", true, false}, {"case when a = 1 then 'x' else 'y' end", false, true}};
  for (const auto& c : cases) {
    auto e = O.Ctx.ParseExpression(c.Text);
    auto* cf = dynamic_cast<TSQLExpressionCaseFunction*>(e.get());
    ASSERT_TRUE(cf) << c.Text;
    EXPECT_EQ(cf->CaseOperand() != nullptr, c.Operand) << c.Text;
    EXPECT_EQ(cf->ElseResult() != nullptr, c.Else) << c.Text;
    // The count covers the WHEN branches. It stays 1 in the second case too, so ELSE isn't
    // counted.
    EXPECT_EQ(cf->GetCount(), 1) << c.Text;
  }
}

TEST_F(OracleTrees, FunctionsAndAggregates) {
  // The form of the argument list decides between aggregate and function as much as the name does.
  // A star gives an aggregate without arguments even for an unknown f, and DISTINCT makes one of
  // any name, but ALL leaves wm_concat a plain function. Empty brackets are a function call with
  // no argument list.
  const struct {
    const char* Text;
    const char* Shape;
  } cases[] = {
      {"count(*)", "TSQLExpressionAggregate(TSQLQualifiedName(TastTokenIdentifier'count'))"},
      {"f(*)", "TSQLExpressionAggregate(TSQLQualifiedName(TastTokenIdentifier'f'))"},
      {"count(distinct a)",
       "TSQLExpressionAggregate distinct=1(TSQLQualifiedName(TastTokenIdentifier'Count') "
       "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')))"},
      // DISTINCT is kept on any call, which is then an aggregate (wm_concat, user-defined ones).
      {"upper(distinct a)",
       "TSQLExpressionAggregate distinct=1(TSQLQualifiedName(TastTokenBuiltin'Upper') "
       "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')))"},
      {"wm_concat(distinct a)",
       "TSQLExpressionAggregate distinct=1(TSQLQualifiedName(TastTokenIdentifier'wm_concat') "
       "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')))"},
      {"wm_concat(all a)",
       "TSQLExpressionFunction(TSQLQualifiedName(TastTokenIdentifier'wm_concat') "
       "TSQLExpressionsList(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a'))))"},
      {"f()", "TSQLExpressionFunction(TSQLQualifiedName(TastTokenIdentifier'f'))"},
      {"rank()", "TSQLExpressionFunction(TSQLQualifiedName(TastTokenIdentifier'rank'))"},
      {"set(x)",
       "TSQLExpressionFunction(TSQLQualifiedName(TastTokenBuiltin'Set') "
       "TSQLExpressionsList(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'x'))))"},
      {"cast(a)",
       "TSQLExpressionFunction(TSQLQualifiedName(TastTokenBuiltin'Cast') "
       "TSQLExpressionsList(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a'))))"},
      // Several arguments of an aggregate print without brackets of their own.
      {"corr(a, b)",
       "TSQLExpressionAggregate(TSQLQualifiedName(TastTokenIdentifier'Corr') "
       "TSQLExpressionNodesList(TSQLExpressionsList(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')) "
       "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'b')))))"},
      // The ALL of an argument list is the modifier, not a call of a function ALL.
      {"count(all (1))",
       "TSQLExpressionAggregate(TSQLQualifiedName(TastTokenIdentifier'Count') "
       "TSQLExpressionBrackets(TSQLExpressionConstant(TastTokenNumber'1')))"},
  };
  // Whole dumps are compared here, not just beginnings, so the spelling of the name is fixed as
  // well: count(*) keeps the name as typed, while count(distinct a) has it as Count.
  for (const auto& c : cases) EXPECT_EQ(Expr(c.Text), c.Shape) << c.Text;
}

// The call with its window is one flat list of nodes in the order of printing: the function, the
// word Over, then the contents of the brackets. Only the expressions, the ORDER BY clause and the
// two frame bounds are nodes with a structure below them.
TEST_F(OracleTrees, AnalyticCall) {
  EXPECT_EQ(Expr("rank() over (partition by a, b order by c rows between unbounded preceding and current row)"),
            "TSQLExpressionNodesList(TastNodeWithList(TSQLExpressionFunction(TSQLQualifiedName(TastTokenIdentifier'"
            "rank')) TastNodeSpace kind=2 TastTokenKeyword'Over' TastNodeSpace kind=2 TastTokenSymbol'(' "
            "TastTokenKeyword'Partition' TastNodeSpace kind=2 TastTokenKeyword'By' TastNodeSpace kind=2 "
            "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'a')) TastTokenSymbol',' TastNodeSpace kind=2 "
            "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'b')) TastNodeSpace kind=2 "
            "TastTokenKeyword'Order' TastNodeSpace kind=2 TastTokenKeyword'By' TastNodeSpace kind=2 "
            "TSQLOrderByClause(TSQLOrderByItem(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'c')))) "
            "TastNodeSpace kind=2 TastTokenKeyword'Rows' TastNodeSpace kind=2 TastTokenKeyword'Between' "
            "TastNodeSpace kind=2 TastNodeWithList(TastTokenKeyword'Unbounded' TastNodeSpace kind=2 "
            "TastTokenKeyword'Preceding') TastNodeSpace kind=2 TastTokenKeyword'And' TastNodeSpace kind=2 "
            "TastNodeWithList(TastTokenKeyword'Current' TastNodeSpace kind=2 TastTokenKeyword'Row') "
            "TastTokenSymbol')'))");
  // Empty window brackets must survive as two symbols; without them the call would turn back into
  // an ordinary function.
  EXPECT_EQ(Expr("f() over ()"),
            "TSQLExpressionNodesList(TastNodeWithList(TSQLExpressionFunction(TSQLQualifiedName(TastTokenIdentifier'"
            "f')) TastNodeSpace kind=2 TastTokenKeyword'Over' TastNodeSpace kind=2 TastTokenSymbol'(' "
            "TastTokenSymbol')'))");
}

// A keyword select mode is the mode, not a call of a function DISTINCT, ALL or UNIQUE.
TEST_F(OracleTrees, SelectModesBeforeKeywordFunctions) {
  const struct {
    const char* Text;
    // Compared by identity of the class reference, with a null pointer for a query that has no
    // mode word.
    TastClassRef Mode;
  } cases[] = {{"select distinct (a) from t", &TSQLSubQuerySelectModeDistinct::StaticClass()},
               {"select all (a) from t", &TSQLSubQuerySelectModeAll::StaticClass()},
               {"select unique (a), b from t", &TSQLSubQuerySelectModeUnique::StaticClass()},
               {"select a from t", nullptr}};
  for (const auto& c : cases) {
    auto st = Parse(c.Text);
    TSQLSubQuerySelectMode* mode = Block(*st)->SelectMode();
    // A missing mode is a null object, so its class can't be asked for and the null is passed on
    // to the comparison instead.
    EXPECT_EQ(mode ? mode->ClassType() : nullptr, c.Mode) << c.Text;
    if (c.Mode) {
      // The brackets after the mode word belong to the first item. Had they been taken as
      // arguments, the item would be a function call and the select list would start elsewhere.
      EXPECT_TRUE(Item(*st, 0)->Is<TSQLExpressionBrackets>()) << c.Text;
    }
  }
  // The opposite case: in a condition no select mode is possible, so the same word followed by
  // brackets has to be read as a function.
  EXPECT_EQ(Tree(Parse("select * from t where distinct(y) = 2").get()).find("TastTokenBuiltin'Distinct'") !=
                std::string::npos,
            true);
}

// Shows which type names the parser knows by itself, giving TSQLTypeStandard, and which fall
// through to TSQLTypeUser, a possibly qualified name kept as typed.
TEST_F(OracleTrees, DataTypes) {
  // Wraps the type in a CAST, as types are read there, and dumps the target type. The cast to
  // TSQLExpressionCast is unchecked, so the text passed in has to be a type the parser accepts.
  auto type = [this](const std::string& t) {
    auto e = O.Ctx.ParseExpression("cast(a as " + t + ")");
    return Tree(static_cast<TSQLExpressionCast*>(e.get())->TargetType());
  };
  EXPECT_EQ(type("varchar2(10 char)"),
            "TSQLTypeStandard(TastNodeWithList(TastTokenKeyword'VarChar2' TastTokenSymbol'(' TastTokenNumber'10' "
            "TastNodeSpace kind=2 TastTokenKeyword'Char' TastTokenSymbol')'))");
  // The comma is followed by no space node, which is why the table of statements expects
  // "Number(10,2)" although the input has a space.
  EXPECT_EQ(type("number(10, 2)"),
            "TSQLTypeStandard(TastNodeWithList(TastTokenKeyword'Number' TastTokenSymbol'(' TastTokenNumber'10' "
            "TastTokenSymbol',' TastTokenNumber'2' TastTokenSymbol')'))");
  EXPECT_EQ(type("double precision"),
            "TSQLTypeStandard(TastNodeWithList(TastTokenKeyword'Double' TastNodeSpace kind=2 "
            "TastTokenKeyword'Precision'))");
  // The spelling with an underscore and the one with a space give equal trees, so the difference
  // is lost and both print as Long Raw.
  EXPECT_EQ(type("long raw"), type("long_raw"));
  // ROWID isn't in the set of standard types here and goes the way of a user type; it therefore
  // prints in lower case, as typed.
  EXPECT_EQ(type("rowid"), "TSQLTypeUser(TSQLQualifiedName(TastTokenIdentifier'rowid'))");
  // The length is what makes RAW a standard type: without it the table of statements expects the
  // name to come back as the lower-case "raw", in the manner of a user type.
  EXPECT_EQ(type("raw(16)"),
            "TSQLTypeStandard(TastNodeWithList(TastTokenKeyword'Raw' TastTokenSymbol'(' TastTokenNumber'16' "
            "TastTokenSymbol')'))");
  // Two space nodes stand in a row before To, one ending the first field and one starting the
  // next. The print has a single space there, so the printer joins neighbouring spaces.
  EXPECT_EQ(type("interval day(2) to second(3)"),
            "TSQLTypeStandard(TastNodeWithList(TastTokenKeyword'Interval' TastNodeSpace kind=2 TastTokenKeyword'Day' "
            "TastTokenSymbol'(' TastTokenNumber'2' TastTokenSymbol')' TastNodeSpace kind=2 TastNodeSpace kind=2 "
            "TastTokenKeyword'To' TastNodeSpace kind=2 TastTokenKeyword'Second' TastTokenSymbol'(' TastTokenNumber'3' "
            "TastTokenSymbol')'))");
  // The link comes first and the type name second, the same order as in a database object.
  EXPECT_EQ(type("t@lnk"), "TSQLTypeUser(TSQLQualifiedName(TastTokenIdentifier'lnk' TastTokenIdentifier't'))");
}

// Covers how joins nest and which class each kind of source gets, along with the Oracle options
// kept in the source's extender.
TEST_F(OracleTrees, FromSources) {
  auto st = Parse("select * from a join b join c on x = 1 on y = 2");
  TSQLFromClause* from = Block(*st)->FromClause();
  // The list holds a and, joined to it, the group made of b and c: two entries, not three.
  ASSERT_EQ(from->GetCount(), 2);
  auto* group = dynamic_cast<TSQLFromGroup*>(from->GetItem(1));
  ASSERT_TRUE(group);
  // Join kind and join condition are stored with the right-hand source of a join. The group is the
  // right-hand side of the first JOIN, so it carries the outer ON.
  EXPECT_TRUE(group->JoinKind()->Is<TSQLJoinKindInner>());
  EXPECT_EQ(Tree(group->JoinCondition()), Cond("y = 2"));
  ASSERT_EQ(group->GetCount(), 2);
  // The first ON closes the innermost open join: x = 1 goes to c within the group and y = 2 to the
  // group as a whole. Swapping them would still parse but change the query.
  EXPECT_EQ(Tree(group->GetItem(1)->JoinCondition()), Cond("x = 1"));
  // INNER is a default that isn't remembered, so both spellings give the same tree and print with
  // the word Inner.
  EXPECT_EQ(Tree(Parse("select * from a inner join b on 1 = 1").get()),
            Tree(Parse("select * from a join b on 1 = 1").get()));

  // Assigning to st frees the earlier tree, and from and group with it; pointers have to be
  // fetched anew from the new one.
  st = Parse("select * from t partition (p1) sample block (10.5) seed (3) x");
  auto* o = dynamic_cast<TSQLFromObject*>(Block(*st)->FromClause()->GetItem(0));
  ASSERT_TRUE(o);
  auto* ext = OracleExtender<ToraSQLFromObjectExtender>(o);
  ASSERT_TRUE(ext && ext->Partition() && ext->Sample());
  EXPECT_EQ(Tree(ext->Partition()), "ToraSQLPartitionClause(TastTokenIdentifier'p1')");
  // Percentage and seed are kept as numbers in their own fields: SAMPLE BLOCK (10.5) SEED (3)
  // gives block=1, percent=10.5 and seed=3.
  EXPECT_EQ(Tree(ext->Sample()), "ToraSQLSampleClause block=1 percent=10.5 seed=3");
  // The alias comes after all the options. The final x must not be swallowed by SEED or PARTITION.
  EXPECT_EQ(o->Alias()->AliasName()->Text(), "x");

  st = Parse("select * from only (v), table(f(1)) c, f() g, (select a from t with read only) q");
  // Fetched again because the assignment above destroyed the tree it pointed into.
  from = Block(*st)->FromClause();
  EXPECT_TRUE(from->GetItem(0)->Is<ToraSQLFromObjectOnly>());
  EXPECT_TRUE(from->GetItem(1)->Is<ToraSQLFromCollection>());
  auto* fn = dynamic_cast<TSQLFromFunction*>(from->GetItem(2));
  ASSERT_TRUE(fn);
  // A function without arguments has no argument list at all, so users of the node must expect
  // null here.
  EXPECT_EQ(fn->Arguments(), nullptr);
  auto* q = dynamic_cast<TSQLFromQuery*>(from->GetItem(3));
  ASSERT_TRUE(q);
  EXPECT_EQ(OracleExtender<ToraSQLFromQueryExtender>(q)->Restriction()->Restriction, 0);
  // A source can also be parsed alone. The sampling option goes to the extender, so the node keeps
  // the general class for a named object.
  EXPECT_TRUE(O.Ctx.ParseFromSource("t sample (5)")->Is<TSQLFromObject>());
}

// First the shortest clause the parser accepts, which shows the state of everything left out, then
// a full one where each option has a value that differs from that state.
TEST_F(OracleTrees, ModelClause) {
  auto st = Parse("select a from t model dimension by (d) measures (m) rules (m[1] = 0)");
  ToraSQLModelClause* m = OracleExtender<ToraSQLSubQueryExtender>(Block(*st))->Model();
  ASSERT_TRUE(m);
  // The count is that of the REFERENCE models; the main model is reached through its own accessor
  // and isn't included.
  EXPECT_EQ(m->GetCount(), 0);
  EXPECT_EQ(m->ReturnRows(), nullptr);
  // The cell options exist even when none was written, with no attribute in the dump, while the
  // RETURN clause above is a null pointer in the same situation.
  EXPECT_EQ(Tree(m->CellReferenceOptions()), "ToraSQLModelCellReferenceOptions");
  // The two column lists are DIMENSION BY and then MEASURES. The assignment m[1] = 0 is split into
  // a cell, made of the column m and the index 1, and the value 0.
  EXPECT_EQ(Tree(m->MainModel()),
            "ToraSQLModelMain(ToraSQLModelColumnClauses(ToraSQLModelColumnsList(ToraSQLModelColumn("
            "TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'd')))) ToraSQLModelColumnsList("
            "ToraSQLModelColumn(TSQLExpressionColumn(TSQLObjectColumn(TastTokenIdentifier'm'))))) "
            "ToraSQLModelCellReferenceOptions ToraSQLModelRulesClause(ToraSQLModelRuleItem(ToraSQLModelCellAssignment("
            "TSQLObjectColumn(TastTokenIdentifier'm') TSQLExpressionConstant(TastTokenNumber'1')) "
            "TSQLExpressionConstant(TastTokenNumber'0'))))");

  st = Parse(
      "select a from t model ignore nav unique single reference return updated rows reference r on (select a, b "
      "from t) dimension by (a) measures (b) partition by p x dimension by (a as d1, b 'd2') measures (m) rules "
      "upsert all sequental order iterate (10) until (x > 5) (update m[d = 1, 2] order by d = 5)");
  m = OracleExtender<ToraSQLSubQueryExtender>(Block(*st))->Model();
  // IGNORE NAV is stored as nav=1 and UNIQUE SINGLE REFERENCE as unique=2.
  EXPECT_EQ(Tree(m->CellReferenceOptions()), "ToraSQLModelCellReferenceOptions nav=1 unique=2");
  EXPECT_EQ(m->ReturnRows()->RowsOption, 1);
  ASSERT_EQ(m->GetCount(), 1);
  EXPECT_EQ(m->GetReference(0)->ReferenceName()->Text(), "r");
  // Options written for the whole clause stay there: the reference model has its own set, which
  // remains empty.
  EXPECT_EQ(Tree(m->GetReference(0)->CellReferenceOptions()), "ToraSQLModelCellReferenceOptions");
  ToraSQLModelColumnClauses* cc = m->MainModel()->ColumnClauses();
  // In "partition by p x" the second name is an alias of the partition and not another column, so
  // the list has one entry.
  EXPECT_EQ(cc->QueryPartition()->GetCount(), 1);
  EXPECT_EQ(cc->PartitionAlias()->Text(), "x");
  auto* d1 = static_cast<ToraSQLModelColumn*>(cc->DimensionBy()->GetItem(0));
  auto* d2 = static_cast<ToraSQLModelColumn*>(cc->DimensionBy()->GetItem(1));
  // AsWritten records whether the word AS stood before the alias: it did for d1 and didn't for d2.
  // The printer needs it to return the text as it was.
  EXPECT_TRUE(d1->Alias()->AsWritten);
  EXPECT_FALSE(d2->Alias()->AsWritten);
  // An alias given as a string literal is stored without its quotes, and comes back in double
  // quotes when printed.
  EXPECT_EQ(d2->Alias()->AliasName()->Text(), "d2");
  ToraSQLModelRulesClause* rules = m->MainModel()->RulesClause();
  // The value 3 is UPSERT ALL for the whole clause, and the order value 2 is the sequential one. A
  // single rule may override the option, as the item below does with 1 for UPDATE.
  EXPECT_EQ(rules->RuleOption, 3);
  EXPECT_EQ(rules->RuleOrder, 2);
  EXPECT_EQ(rules->IterateCount()->Text(), "10");
  EXPECT_EQ(Tree(rules->Until()), Cond("x > 5"));
  ASSERT_EQ(rules->GetCount(), 1);
  auto* item = static_cast<ToraSQLModelRuleItem*>(rules->GetItem(0));
  EXPECT_EQ(item->RuleOption, 1);
  // The cell m[d = 1, 2] has two indexes of different kinds: the first is a condition on a
  // dimension, the second a plain value.
  EXPECT_EQ(item->CellAssignment()->GetCount(), 2);
  EXPECT_EQ(Tree(item->CellAssignment()->GetItem(0)), Cond("d = 1"));
  // In "order by d = 5" the sort expression ends at d, and the equals sign begins the assignment.
  // Reading d = 5 as one comparison would leave the rule without a value.
  ASSERT_TRUE(item->OrderBy());
  EXPECT_EQ(Tree(item->Value()), "TSQLExpressionConstant(TastTokenNumber'5')");
  // Oracle's spelling SEQUENTIAL reads as the older SEQUENTAL.
  auto a = Parse("select a from t model dimension by (d) measures (m) rules sequential order (m[1] = 0)");
  auto b = Parse("select a from t model dimension by (d) measures (m) rules sequental order (m[1] = 0)");
  EXPECT_EQ(Tree(a.get()), Tree(b.get()));
}

// Some keywords may serve as plain names and others may not. The parser answers the refused ones
// with null, not with an exception, so that another reading can be tried.
TEST_F(OracleTrees, KeywordsAsNames) {
  for (const char* name : {"model", "rowid", "year", "count", "xmldata", "true", "sequential"})
    EXPECT_TRUE(O.Ctx.ParseIdentifier(name)) << name;
  for (const char* name : {"level", "user", "second", "date", "sample", "partition", "only", "join", "select"})
    EXPECT_FALSE(O.Ctx.ParseIdentifier(name)) << name;
  // A reserved word printed as a name gets its quotes back.
  auto st = Parse("select \"DATE\", \"level\" from t");
  // The quotes are needed for the print to be readable again: neither word is accepted as a bare
  // name. The lower-case letters of the second are kept too.
  EXPECT_EQ(O.Print(st.get()), "Select \"DATE\", \"level\" From t");
}

// Nesting fails naming the limit, never the stack; long flat lists parse; a construct read
// two ways at every level costs linear time.
TEST(OracleLimits, DeepNestingLongListsAndNestedReadings) {
  // Builds a string of n copies, so the inputs can be written by their pattern instead of in full.
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  TOracle o;
  // Compared as the beginning of the message, so the rest of it can change without touching the
  // test.
  const std::string deep = "Invalid SELECT statement.\r\n Text nested too deeply";
  // Each text goes deep by another route: brackets, prefix minus, NOT, nested sub-queries and
  // PRIOR. A route that didn't count its depth would overflow the stack instead of reporting. The
  // minus signs are kept apart by spaces because two together start a comment.
  for (const std::string& text :
       {"select * from t where " + repeat("(", 3000) + "a = 1" + repeat(")", 3000),
        "select " + repeat("- ", 10000) + "a from t", "select * from t where " + repeat("not ", 10000) + "a = 1",
        "select * from t where a in " + repeat("(select b from u where b in ", 2000) + "(1)" + repeat(")", 2000),
        "select " + repeat("prior ", 10000) + "a from t"}) {
    // The failure message shows the first 40 characters, enough to tell the routes apart without
    // printing thousands of brackets.
    EXPECT_EQ(ParseError(o, text).rfind(deep, 0), 0u) << text.substr(0, 40) << ": " << ParseError(o, text);
  }
  // Length without nesting must not count against the limit. The chain of || operators groups to
  // the left, so its tree is still 20000 levels deep, and printing has to cope with that as well.
  auto sum = o.Ctx.ParseSelectStatement("select a" + repeat(" || a", 20000) + " from t where b in (0" +
                                        repeat(", 1", 20000) + ")");
  // The length is checked in place of the text. Each repetition adds the 5 characters of " || a"
  // and the 3 of ", 1", which makes 20000 times 8 on top of the shortest statement.
  EXPECT_EQ(o.Print(sum.get()).size(), std::string("Select a From t Where b In (0)").size() + 20000 * 8);
  // At every level the parser may have more than one way to read the call. If it read the
  // arguments twice each time, 100 levels would take 2 to the power of 100 steps, so merely
  // finishing is the proof. Each level prints as the 3 characters of "f()", hence 300.
  auto calls = o.Ctx.ParseSelectStatement("select " + repeat("f(", 100) + "a" + repeat(")", 100) + " from t");
  EXPECT_EQ(o.Print(calls.get()).size(), std::string("Select a From t").size() + 300);
  // An unfinished text that invites retrying: 125 open brackets, each of which could start an
  // expression, a list or a query. The start has 8 characters and each of the 5 repetitions 2 + 25
  // + 8 = 35, so 183 in all, and the end is reported at 184. It also shows that this depth still
  // lies within the nesting limit.
  EXPECT_EQ(ParseError(o, "select a" + repeat(", " + repeat("(", 25) + "select a", 5)),
            "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 184");
}
}  // namespace
