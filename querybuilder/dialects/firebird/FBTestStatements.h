/*
 * Pairs SQL texts with the exact text expected back from the printer, so that a new case is one
 * more row and no new code. FBServer walks the whole table: it parses Text into a tree, prints
 * that tree once on one line and once formatted, and has the server prepare both prints. Preparing
 * resolves tables and columns but runs nothing, so a row sent there depends on the names in the
 * test schema and not on its data. A row with a reason in its last field is passed over before
 * that test parses it.
 */
#pragma once
// The Firebird statements of the dialect's tests: each is parsed and printed by the one-line
// builder, printed and parsed again, and (unless it names why not) prepared by a real
// Firebird server on the test schema of testsupport/services/firebird.sh.
namespace fbt {

// An aggregate filled by position: each row gives three or four values in the order of these
// fields. A new field belongs after the last one. Put earlier, it would shift the values of the
// existing rows, and since the fields are all const char*, the compiler would accept the shifted
// texts without an error. The pointers refer to string literals, which live for the whole run, so
// nothing owns or frees them.
struct Statement {
  // Goes into the server test's failure messages. For the formatted print it is all that
  // identifies the row beside the server's own error, so two rows sharing a name could not be told
  // apart there.
  const char* Name;
  // Input of the parser only: the server test sends the prints made from it, never this text. Line
  // breaks inside it can matter: in comments_between_tokens the \n ends the "--" comment, and
  // without it the where clause would be read as part of that comment and vanish from the print.
  const char* Text;
  // Spells out spacing and case to the letter, and differs from Text by more than capitals. Sort
  // order "c asc" prints as "c", "max(all a)" as "Max(a)", "a - - 1" as "a - -1" and "decimal(10,
  // 2)" as "Decimal(10,2)", while "count(*)" stays in lower case although "count(distinct b)"
  // becomes "Count(Distinct b)". The server test does not read this field, so a wrong expectation
  // here does not show up there.
  const char* Printed;                // by the one-line builder, at server version 2.5
  // The pointer decides, not the wording: any non-null value, even "", makes the server test skip
  // the row. That test also requires more than 30 statements sent. With 38 rows left null, giving
  // seven more a reason leaves 31 and passes, while eight leave 30 and fail.
  const char* NotOnServer = nullptr;  // why the server is not asked, or nullptr
};

// Neighbouring literals join into one string, so only the comma parts Text from Printed where they
// run over several lines; without it both would fuse into Text and Printed would be null, or hold
// the reason. Some rows pin down reading order: in nested_joins the first On closes the inner join
// of u and v and the second the join with t, so the print needs no parentheses. In quoted_strings,
// q'{it's}' runs to the first }' and the quote within "it's" does not end it.
const Statement kStatements[] = {
    {"with_recursive",
     "with recursive r (n) as (select 1 from rdb$database union all select n + 1 from r where n < 3) select n from r",
     "With Recursive r(n) As (Select 1 From rdb$database Union All Select n + 1 From r Where n < 3) Select n From r"},
    {"with_two_items",
     "with q as (select a from t), q2 (k, l) as (select a, b from u) select * from q, q2 where q.a = q2.k",
     "With q As (Select a From t), q2(k, l) As (Select a, b From u) Select * From q, q2 Where q.a = q2.k"},
    {"derived_tables", "select d.a, e.b from (select a from t) d, (select b from u union select b from v) as e",
     "Select d.a, e.b From (Select a From t) d, (Select b From u Union Select b From v) As e"},
    {"derived_in_sub_query", "select * from t where a in (select d.a from (select a from u) as d)",
     "Select * From t Where a In (Select d.a From (Select a From u) As d)"},
    {"case_forms", "select case a when 1 then 'x' when 2 then 'y' else 'z' end, case when a = 1 then 'x' end from t",
     "Select Case a When 1 Then 'x' When 2 Then 'y' Else 'z' End, Case When a = 1 Then 'x' End From t"},
    {"similar_to", "select * from t where b similar to 'a%' escape '!' and s not similar to 'b'",
     "Select * From t Where b Similar To 'a%' Escape '!' And s Not Similar To 'b'"},
    {"distinct_from", "select * from t where a is not distinct from x and b is distinct from s",
     "Select * From t Where a Is Not Distinct From x And b Is Distinct From s"},
    {"iif_extract_substring",
     "select iif(a = 1, 'x', 'y'), extract(year from d), extract(month from d), substring(b from 1 for 2), substring(b "
     "from 2) from t",
     "Select iif(a = 1, 'x', 'y'), Extract(Year From d), Extract(Month From d), SubString(b From 1 For 2), SubString(b "
     "From 2) From t"},
    {"date_and_binary_literals",
     "select date '2001-01-01', current_date, current_time, current_timestamp, x'0A', X'ff', user, rdb$db_key from t",
     "Select Date '2001-01-01', Current_Date, Current_Time, Current_Timestamp, x'0A', X'ff', User, RDB$DB_Key From t"},
    {"quoted_strings", "select q'{it's}', Q'!x!', q'(a)' from t where b = q'[a'b]'",
     "Select q'{it's}', Q'!x!', q'(a)' From t Where b = q'[a'b]'"},
    {"nulls_ordering", "select * from t order by a desc nulls last, b nulls first, c asc",
     "Select * From t Order By a Desc Nulls Last, b Nulls First, c"},
    {"for_update_of", "select a, b from t for update of a, b", "Select a, b From t For Update Of a, b"},
    {"for_update", "select a from t where a > 1 for update", "Select a From t Where a > 1 For Update"},
    {"plan_join", "select * from t, u where t.a = u.t_a plan join (u natural, t index (pk_t))",
     "Select * From t, u Where t.a = u.t_a Plan Join (u Natural, t Index (pk_t))"},
    {"plan_merge", "select * from t, u where t.a = u.a plan merge (sort (t natural), sort (u natural))",
     "Select * From t, u Where t.a = u.a Plan Merge (Sort (t Natural), Sort (u Natural))"},
    {"plan_index_list", "select * from t where b = 'x' and x = 1 plan (t index (i1, i2))",
     "Select * From t Where b = 'x' And x = 1 Plan (t Index (i1, i2))"},
    {"plan_order", "select b from t plan (t order i1) order by b", "Select b From t Plan (t Order i1) Order By b"},
    {"plan_order_with_index", "select b from t where x = 1 plan (t order i1 index (i2)) order by b",
     "Select b From t Where x = 1 Plan (t Order i1 Index (i2)) Order By b"},
    {"plan_sort_after_having", "select a, count(*) from t group by a having count(*) > 1 plan sort ((t natural))",
     "Select a, count(*) From t Group By a Having count(*) > 1 Plan Sort ((t Natural))"},
    {"first_skip_distinct", "select first 10 skip 5 distinct a from t", "Select First 10 Skip 5 Distinct a From t"},
    {"first_takes_a_primary", "select first (5 + 5) skip ? all a from t", "Select First (5 + 5) Skip ? All a From t"},
    {"parameters", "select a from t where a = ? and b = ?", "Select a From t Where a = ? And b = ?"},
    {"builtin_functions",
     "select abs(a), left(b, 2), right(b, 1), trim(b), char_length(b), bit_length(b), octet_length(b), lower(b), "
     "position('a', b), replace(b, 'a', 'c'), mod(a, 2), decode(a, 1, 'x', 'y'), lpad(b, 3) from t",
     "Select Abs(a), Left(b, 2), Right(b, 1), Trim(b), Char_Length(b), Bit_Length(b), Octet_Length(b), Lower(b), "
     "Position('a', b), Replace(b, 'a', 'c'), Mod(a, 2), Decode(a, 1, 'x', 'y'), LPad(b, 3) From t"},
    {"containing_starting_singular",
     "select a from t where a containing 'x' and b not containing 'y' and c starting with 'z' and d not starting '1' "
     "and singular (select 1 from u)",
     "Select a From t Where a Containing 'x' And b Not Containing 'y' And c Starting With 'z' And d Not Starting '1' "
     "And Singular(Select 1 From u)"},
    {"unions_print_in_keyword_case", "select a from t union all select a from u UNION select a from v order by 1",
     "Select a From t Union All Select a From u Union Select a From v Order By 1"},
    {"join_kinds",
     "select * from t inner join u on t.a = u.a left outer join v on v.a = u.a right join w on w.a = t.a full join "
     "\"O'NEIL\" o on o.id = t.a",
     "Select * From t Inner Join u On t.a = u.a Left Outer Join v On v.a = u.a Right Join w On w.a = t.a Full Join "
     "\"O'NEIL\" o On o.id = t.a"},
    {"nested_joins", "select * from t join u join v on u.a = v.a on t.a = u.a",
     "Select * From t Join u Join v On u.a = v.a On t.a = u.a"},
    {"procedures", "select * from p(1, 'x') as q, p0 z, t as y", "Select * From p(1, 'x') As q, p0 z, t As y"},
    {"casts",
     "select cast(a as double precision), cast(b as varchar(10)), cast(a as decimal(10, 2)), cast(a as numeric), "
     "cast(a as dn), cast(b as char(2)), cast(d as timestamp), cast(a as smallint), cast(a as float), cast(b as "
     "national character varying(5)), cast(b as nchar(3)), cast(b as blob) from t",
     "Select Cast(a As Double Precision), Cast(b As VarChar(10)), Cast(a As Decimal(10,2)), Cast(a As Numeric), Cast(a "
     "As dn), Cast(b As Char(2)), Cast(d As TimeStamp), Cast(a As SmallInt), Cast(a As Float), Cast(b As National "
     "Character Varying(5)), Cast(b As NChar(3)), Cast(b As BLOb) From t"},
    {"quoted_names", "select \"Mixed\", id from \"O'NEIL\" where \"O'NEIL\".id = 1",
     "Select \"Mixed\", id From \"O'NEIL\" Where \"O'NEIL\".id = 1"},
    {"aggregates_and_functions",
     "select count(*), count(distinct b), sum(a), max(all a), avg(c), min(d) from t group by x having count(*) > 1",
     "Select count(*), Count(Distinct b), Sum(a), Max(a), Avg(c), Min(d) From t Group By x Having count(*) > 1"},
    {"arithmetic", "select a || b || 'c', a * (x + y), 7 / 2 * 3, -a, a - - 1, +a from t",
     "Select a || b || 'c', a * (x + y), 7 / 2 * 3, -a, a - -1, +a From t"},
    {"sub_queries_and_quantifiers",
     "select * from t where a = (select max(a) from u) and a > all (select a from u) and a = some (select a from u) "
     "and a <> any (select c from v) and exists (select 1 from u)",
     "Select * From t Where a = (Select Max(a) From u) And a > All(Select a From u) And a = Some(Select a From u) And "
     "a <> Any(Select c From v) And Exists(Select 1 From u)"},
    {"comparison_operators",
     "select * from t where a != b and a !> x and a !< x and a <= x and a >= x and a < x and a > x and a <> x",
     "Select * From t Where a != b And a !> x And a !< x And a <= x And a >= x And a < x And a > x And a <> x"},
    {"predicates",
     "select * from t where a is not null and b not like 'x%' escape '!' and c not between 1 and 2 and x not in (1, 2) "
     "and not (y = 1 or y = 2)",
     "Select * From t Where a Is Not Null And b Not Like 'x%' Escape '!' And c Not Between 1 And 2 And x Not In (1, 2) "
     "And Not (y = 1 Or y = 2)"},
    {"table_columns", "select t.*, u.a from t, u", "Select t.*, u.a From t, u"},
    {"aliases_and_constants", "select a x, b as \"Total\", 'it''s' s, 1.5e3, .5, 0x1F, null from t",
     "Select a x, b As \"Total\", 'it''s' s, 1.5e3, .5, 0x1F, Null From t"},
    {"comments_between_tokens", "select a /* the a */ from t -- the table\nwhere b = 1", "Select a From t Where b = 1"},
    {"data_filter", "select * from where a = 1", "Select * From  Where a = 1",
     "the data filter's text, not a statement"},
    {"empty_select_list", "select from", "Select From", "a select list still to be filled"},
    {"transaction", "select transaction tr1 * from t", "Select Transaction tr1 * From t",
     "a transaction name of embedded SQL"},
    {"named_parameters", "select :name, :1, @v, ?1 from t", "Select :name, :1, @v, ?1 From t",
     "parameter forms that client libraries replace"},
    // Firebird 3 reads TRUE as its boolean: a column of the name keeps its quotes.
    {"keywords_as_names", "select max, \"TRUE\", count from avg where sum = min",
     "Select max, \"TRUE\", count From avg Where sum = min", "names outside the test schema"},
};

}  // namespace fbt
