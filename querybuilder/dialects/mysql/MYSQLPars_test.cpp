// MySQL parsing through the SQL context: a table of statements with their one-line prints,
// refused statements with their exact errors, the trees the Parts' readings build, and
// the printed statements sent to the real MariaDB server (which must read what the dialect
// reads and refuse what it refuses, where the grammar is not deliberately narrower).
#include "MYSQLPars.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zqAST.h"
#include "zqASTTestTrees.h"
#include "zqBaseSQLContext.h"
#include "zqBaseScanner.h"
#include "zqDialectTestFixture.h"
#include "zqLoadMetadataHelpers.h"
#include "zqMYSQLNodes.h"
#include "zqMYSQLSynProvider.h"
#include "zqMetadataContainer.h"
#include "zqOdbcMetadataProvider.h"
#include "zqOdbcTestSupport.h"
#include "zqQueryFixup.h"
#include "zqWayPoints.h"

namespace {
// How the server reads a statement of the tables below.
enum TServer {
  kServerReads,    // the server reads the printed statement
  kRows,           // and its rows (values and column names) equal those of the original text
  kWider,          // the grammar reads more than the server: the server refuses it
  kServerRefuses,  // refused here and by the server
  kNarrower,       // the grammar refuses what the server reads
};

struct Stmt {
  const char* Text;
  const char* Printed;
  TServer Server;
};

// Every statement the dialect reads, as the one-line builder prints it; Server says how the
// server reads the printed text.
const Stmt kStatements[] = {
    {"select * from t where a = 1 and (b like 'x%' or c is not null)",
     "Select * From t Where a = 1 And (b Like 'x%' Or c Is Not Null)", kServerReads},
    // The data filter road: FROM without a source.
    {"select * from where a = 1", "Select * From  Where a = 1", kWider},
    {"SELECT", "Select", kWider},
    {"SELECT DISTINCT HIGH_PRIORITY a FROM t", "Select Distinct High_Priority a From t", kServerReads},
    {"SELECT SQL_CACHE SQL_CACHE a FROM t", "Select SQL_Cache a From t", kServerReads},
    {"SELECT DISTINCTROW STRAIGHT_JOIN SQL_CALC_FOUND_ROWS a FROM t",
     "Select DistinctRow Straight_Join SQL_Calc_Found_Rows a From t", kServerReads},
    {"SELECT ALL HIGH_PRIORITY SQL_SMALL_RESULT SQL_BIG_RESULT SQL_BUFFER_RESULT SQL_NO_CACHE a FROM t",
     "Select All High_Priority SQL_Small_Result SQL_Big_Result SQL_Buffer_Result SQL_No_Cache a From t", kServerReads},
    {"SELECT a FROM t LIMIT 10", "Select a From t Limit 10", kServerReads},
    {"SELECT a FROM t LIMIT 10 OFFSET 5", "Select a From t Limit 10 Offset 5", kServerReads},
    {"SELECT a FROM t LIMIT 5, 10", "Select a From t Limit 5, 10", kServerReads},
    {"SELECT a FROM t LIMIT 0002147483647", "Select a From t Limit 2147483647", kServerReads},
    {"SELECT a INTO OUTFILE '/tmp/zq_f' FIELDS OPTIONALLY ENCLOSED BY '~' LINES TERMINATED BY 'x' FROM t",
     "Select a Into Outfile '/tmp/zq_f' Fields Optionally Enclosed By '~' Lines Terminated By 'x' From t",
     kServerReads},
    {"SELECT a, b INTO OUTFILE '/tmp/zq_f' FIELDS TERMINATED BY ',' ENCLOSED BY '\"' ESCAPED BY '\\\\' LINES "
     "STARTING BY '>' TERMINATED BY '\\n' FROM t",
     "Select a, b Into Outfile '/tmp/zq_f' Fields Terminated By ',' Enclosed By '\"' Escaped By '\\\\' Lines "
     "Starting By '>' Terminated By '\\n' From t",
     kServerReads},
    // FIELDS without a value is read and not printed.
    {"SELECT a INTO OUTFILE '/tmp/zq_f' FIELDS FROM t", "Select a Into Outfile '/tmp/zq_f' From t", kServerReads},
    {"SELECT a INTO DUMPFILE '/tmp/zq_d' FROM t LIMIT 1", "Select a Into Dumpfile '/tmp/zq_d' From t Limit 1",
     kServerReads},
    {"SELECT a FROM t UNION ALL SELECT b FROM u", "Select a From t Union All Select b From u", kServerReads},
    {"(SELECT a FROM t) UNION SELECT b FROM u", "(Select a From t) Union Select b From u", kServerReads},
    {"SELECT a FROM t union SELECT b FROM u ORDER BY 1", "Select a From t Union Select b From u Order By 1",
     kServerReads},
    {"SELECT a FROM t ORDER BY a LIMIT 1 UNION SELECT b FROM u",
     "Select a From t Order By a Limit 1 Union Select b From u", kWider},
    {"SELECT a FROM t ORDER BY a DESC, b ASC LIMIT 1 FOR UPDATE",
     "Select a From t Order By a Desc, b Limit 1 For Update", kServerReads},
    {"SELECT a FROM t WHERE b > 1 GROUP BY a HAVING a > 0 ORDER BY a LIMIT 3 LOCK IN SHARE MODE",
     "Select a From t Where b > 1 Group By a Having a > 0 Order By a Limit 3 Lock In Share Mode", kServerReads},
    {"SELECT a FROM t PROCEDURE ANALYSE(10, 2000)", "Select a From t Procedure ANALYSE(10, 2000)", kServerReads},
    {"SELECT t.* FROM qbmy.t", "Select t.* From qbmy.t", kServerReads},
    {"SELECT .t.a, t.*, qbmy.t.b FROM .t", "Select .t.a, t.*, qbmy.t.b From .t", kServerReads},
    {"SELECT a b, c AS 'x y', d AS \"z\", s AS `Order Id` FROM t",
     "Select a b, c As `x y`, d As z, s As `Order Id` From t", kServerReads},
    {"SELECT * FROM t JOIN u JOIN v ON v.c = u.a ON u.a = t.a",
     "Select * From t Inner Join (u Inner Join v On v.c = u.a) On u.a = t.a", kServerReads},
    {"SELECT * FROM t LEFT OUTER JOIN u ON t.a = u.a RIGHT JOIN v ON v.c = t.c CROSS JOIN u AS w INNER JOIN u z ON "
     "z.a = t.a",
     "Select * From t Left Outer Join u On t.a = u.a Right Join v On v.c = t.c Cross Join u As w Inner Join u z On "
     "z.a = t.a",
     kServerReads},
    {"SELECT * FROM t FULL OUTER JOIN u ON t.a = u.a", "Select * From t Full Outer Join u On t.a = u.a", kWider},
    {"SELECT * FROM t, u WHERE t.a = u.a", "Select * From t, u Where t.a = u.a", kServerReads},
    {"SELECT n FROM (SELECT 1 AS n) AS d", "Select n From (Select 1 As n) As d", kServerReads},
    {"SELECT t.a FROM (t, u)", "Select t.a From (t, u)", kServerReads},
    // Names the server reserves keep their quotes; others lose them.
    {"SELECT `a``b`, `Order Id`, `key`, `true`, `if`, `range`, `s` FROM t;",
     "Select `a``b`, `Order Id`, `key`, `true`, `if`, `range`, `s` From t", kServerReads},
    // KEY names things here (the server refuses it unquoted); TRUE is the literal.
    {"SELECT key, true FROM t", "Select `key`, True From t", kServerReads},
    {"SELECT a FROM t WHERE s = _utf8mb4'abc' COLLATE utf8mb4_bin AND s <> _latin1'x'",
     "Select a From t Where s = _utf8mb4'abc' Collate utf8mb4_bin And s <> _latin1'x'", kServerReads},
    {"SELECT _utf8mb4'abc', a 'x', _binary'y', DATE '2001-01-01', TIME '10:00:00', TIMESTAMP '2001-01-01 10:00:00' "
     "FROM t",
     "Select _utf8mb4'abc', a x, _binary'y', DATE'2001-01-01', TIME'10:00:00', TIMESTAMP'2001-01-01 10:00:00' From t",
     kServerReads},
    {"SELECT GROUP_CONCAT(DISTINCT a, b ORDER BY c DESC SEPARATOR ';'), GROUP_CONCAT(a) FROM t GROUP BY d WITH ROLLUP",
     "Select Group_Concat(Distinct a, b Order By c Desc Separator ';'), Group_Concat(a) From t Group By d With Rollup",
     kServerReads},
    {"SELECT CAST(a AS DECIMAL(10,2)), CAST(a AS DATE), CAST(a AS DATETIME), CAST(a AS TIME), CAST(a AS BINARY(4)), "
     "CAST(a AS CHAR(3)), CAST(a AS DOUBLE), CAST(a AS VARCHAR(5)) FROM t",
     "Select Cast(a As Decimal(10,2)), Cast(a As DATE), Cast(a As DateTime), Cast(a As TIME), Cast(a As Binary(4)), "
     "Cast(a As Char(3)), Cast(a As Double), Cast(a As VarChar(5)) From t",
     kServerReads},
    {"SELECT CAST(a AS NATIONAL CHAR VARYING(10)), CAST(a AS ENUM('x', 'y')) FROM t",
     "Select Cast(a As National Char Varying(10)), Cast(a As Enum('x','y')) From t", kWider},
    {"SELECT CONVERT(s USING latin1), CONVERT(a, signed), d + INTERVAL 1 DAY_HOUR, d - INTERVAL a DAY, LEFT(s, 2), "
     "RIGHT(s, 1), EXTRACT(YEAR FROM d), EXTRACT(MINUTE FROM d) FROM t",
     "Select Convert(s Using latin1), Convert(a, signed), d + Interval 1 Day_Hour, d - Interval a Day, Left(s, 2), "
     "Right(s, 1), Extract(Year From d), Extract(Minute From d) From t",
     kServerReads},
    {"SELECT ?, @p, ~ 5, - - 1, - ~ a, a DIV b, a MOD b, a <=> b, a % 2, -a * b / 2, a - b - c, a - (b - c) FROM t",
     "Select ?, @p, ~ 5, - -1, - ~ a, a DIV b, a MOD b, a <=> b, a % 2, -a * b / 2, a - b - c, a - (b - c) From t",
     kServerReads},
    {"SELECT @\"teSt\", @'a b', @`c` FROM t", "Select @\"teSt\", @'a b', @`c` From t", kServerReads},
    {"SELECT :p, ?p FROM t", "Select :p, ?p From t", kWider},
    {"SELECT a !< b, a !> b FROM t", "Select a !< b, a !> b From t", kWider},
    // REGEXP, RLIKE and SOUNDS LIKE compare as the operators do.
    {"SELECT s FROM t WHERE s REGEXP '^a' OR s rlike 'b' OR s SOUNDS LIKE 'x' OR s LIKE 'y%'",
     "Select s From t Where s REGEXP '^a' Or s rlike 'b' Or s Sounds Like 'x' Or s Like 'y%'", kServerReads},
    {"SELECT CASE WHEN a = 1 THEN 'x' END, CASE k WHEN 1 THEN 2 WHEN 3 THEN 4 ELSE 5 END, CURRENT_DATE, "
     "CURRENT_DATE(), CURRENT_TIME, CURRENT_TIMESTAMP(), CURRENT_USER, LOCALTIME, LOCALTIMESTAMP() FROM t",
     "Select Case When a = 1 Then 'x' End, Case k When 1 Then 2 When 3 Then 4 Else 5 End, Current_Date, "
     "Current_Date(), Current_Time, Current_TimeStamp(), Current_User, LocalTime, LocalTimeStamp() From t",
     kServerReads},
    {"SELECT 'it\\'s', 'a''b', \"x\\\"y\", \"p\"\"q\", date, year, count, text, `div` FROM t",
     "Select 'it\\'s', 'a''b', \"x\\\"y\", \"p\"\"q\", date, year, count, text, `div` From t", kServerReads},
    {"SELECT a FROM t WHERE a = ANY (SELECT b FROM u) AND EXISTS (SELECT 1) AND a NOT BETWEEN 1 AND 5 OR b > ALL "
     "(SELECT a FROM u) OR c = SOME (SELECT a FROM u)",
     "Select a From t Where a = Any(Select b From u) And Exists(Select 1) And a Not Between 1 And 5 Or b > "
     "All(Select a From u) Or c = Some(Select a From u)",
     kServerReads},
    {"SELECT a FROM t WHERE a IN ((SELECT a FROM u)) AND b IN (1, 2, 3) AND NOT a LIKE 'x' AND s NOT LIKE 'y%' "
     "ESCAPE '!' AND c NOT IN (SELECT b FROM u)",
     "Select a From t Where a In ((Select a From u)) And b In (1, 2, 3) And Not a Like 'x' And s Not Like 'y%' "
     "Escape '!' And c Not In (Select b From u)",
     kServerReads},
    {"SELECT a FROM t WHERE a = TRUE AND b IS NOT NULL AND c IS NULL AND NOT NOT a = 1 AND FALSE <> a",
     "Select a From t Where a = True And b Is Not Null And c Is Null And Not Not a = 1 And False <> a", kServerReads},
    {"SELECT {d '2001-01-01'}, {ts'2001-01-01 10:00:00'}, 0x1F, 1., .5, 1e5, 1.5e-3, NULL FROM t",
     "Select {d '2001-01-01'}, {ts'2001-01-01 10:00:00'}, 0x1F, 1., .5, 1e5, 1.5e-3, Null From t", kServerReads},
    {"SELECT COUNT(*), COUNT(DISTINCT a, b), COUNT(ALL a), MAX(a), MIN(b), SUM(c), AVG(DISTINCT a), STD(a), "
     "STDDEV(a), VARIANCE(b), BIT_XOR(a), BIT_AND(a) FROM t",
     "Select COUNT(*), Count(Distinct a, b), Count(a), Max(a), Min(b), Sum(c), Avg(Distinct a), Std(a), StdDev(a), "
     "Variance(b), Bit_XOr(a), Bit_And(a) From t",
     kServerReads},
    {"SELECT a, count(*) FROM t GROUP BY a HAVING count(*) > 1 ORDER BY 2 DESC",
     "Select a, count(*) From t Group By a Having count(*) > 1 Order By 2 Desc", kServerReads},
    {"SELECT (SELECT MAX(b) FROM u WHERE u.a = t.a) AS m, (a + 1) * 2 FROM t",
     "Select (Select Max(b) From u Where u.a = t.a) As m, (a + 1) * 2 From t", kServerReads},
    {"SELECT IF(a > 1, 'y', 'n'), IFNULL(a, 0), REPLACE(s, 'a', 'b'), DATE(d), YEAR(d), MOD(a, 2), qbmy.t.a FROM "
     "qbmy.t",
     "Select If(a > 1, 'y', 'n'), IfNull(a, 0), Replace(s, 'a', 'b'), Date(d), Year(d), MOD(a, 2), qbmy.t.a From "
     "qbmy.t",
     kServerReads},
    {"SELECT a /* a /* b */ c */ FROM t # note", "Select a From t", kServerReads},
    {"SELECT a FROM t -- note", "Select a From t", kServerReads},
    {"SELECT a--1, b-- a note\n FROM t", "Select a - -1, b From t", kServerReads},
    {"SELECT a = 1, a > 2 AS big, NOT a, a != 1 FROM t", "Select a = 1, a > 2 As big, Not a, a != 1 From t",
     kServerReads},
    // Hexadecimal and bit values in both forms; a name after the quote is an alias.
    {"SELECT X'4D', x'4d', b'1001101', 0b11 + 0, X'' = '', b'' + 0, 0x4d, x'4D'a, b'1'b",
     "Select X'4D', x'4d', b'1001101', 0b11 + 0, X'' = '', b'' + 0, 0x4d, x'4D' a, b'1' b", kRows},
    // National strings, and strings written one after another, which the server joins.
    {"SELECT N'x', n'it''s', N'a' 'b', 'ab' 'cd', 'ab' \"cd\" 'ef' AS x, _latin1'a' 'b' COLLATE latin1_bin AS c, "
     "'a' /* c */ 'b'",
     "Select N'x', n'it''s', N'a' 'b', 'ab' 'cd', 'ab' \"cd\" 'ef' As x, _latin1'a' 'b' Collate latin1_bin As c, 'a' "
     "'b'",
     kRows},
    {"SELECT s FROM (SELECT 'abcd' AS s) q WHERE s = 'ab' 'cd' AND s LIKE 'a' '%'",
     "Select s From (Select 'abcd' As s) q Where s = 'ab' 'cd' And s Like 'a' '%'", kRows},
    // Executable comments: the server runs their text, with a version number when its version
    // reaches it (here the numbers are below or above every version of the tests).
    {"SELECT /*!STRAIGHT_JOIN*/ 1 + /*! 2 + */ 3 AS a, 1 /*!40101 + 4 */ AS b, 1 /*!99999 + 8 */ AS c, "
     "'x' /*! 'y' */ AS d",
     "Select Straight_Join 1 + 2 + 3 As a, 1 + 4 As b, 1 As c, 'x' 'y' As d", kRows},
    {"SELECT a FROM (SELECT 1 AS a /*!, 2 AS b */) q /*! WHERE a = 1 */",
     "Select a From (Select 1 As a, 2 As b) q Where a = 1", kRows},
    // Digits that name characters continue are a name to the server, as are digits and an
    // "e" without an exponent's digit: a column, a table or an alias. After an exponent or a
    // point the number ends and the name after it is its alias.
    {"SELECT 12ab, 12_3, 123$, 1ea, 1E, 0e, q.12ab + 1 FROM (SELECT 1 AS `12ab`, 2 AS `12_3`, 3 AS `123$`, "
     "4 AS `1ea`, 5 AS `1e`, 6 AS `0e`) q",
     "Select 12ab, 12_3, 123$, 1ea, 1E, 0e, q.12ab + 1 From (Select 1 As `12ab`, 2 As `12_3`, 3 As `123$`, 4 As "
     "`1ea`, 5 As `1e`, 6 As `0e`) q",
     kRows},
    {"SELECT 1a.x, 1a.`2b` AS 3c, 12ab, 1a.2b, q.5, q.1e5, q.1e+5 AS s FROM (SELECT 7 AS x, 8 AS `2b`) 1a, (SELECT 9 "
     "AS 12ab, "
     "10 AS `5`, 11 AS `1e5`, 12 AS `1e`) q",
     "Select 1a.x, 1a.`2b` As 3c, 12ab, 1a.2b, q.`5`, q.`1e5`, q.1e + 5 As s From (Select 7 As x, 8 As `2b`) 1a, "
     "(Select 9 As "
     "12ab, 10 As `5`, 11 As `1e5`, 12 As `1e`) q",
     kRows},
    {"SELECT 1a.2b, 12ab, qbmy.1a.12ab + 1 AS c FROM qbmy.1a WHERE 1a.2b = 7",
     "Select 1a.2b, 12ab, qbmy.1a.12ab + 1 As c From qbmy.1a Where 1a.2b = 7", kRows},
    // After a quoted name, and at a point before a table's name, the server reads a point and
    // digits as a number ("`5`.1a" is `5`, .1 and a), so a name that begins with digits is
    // quoted there.
    {"SELECT qbmy.`1a`. 12ab, 1a.2b, `1a`. 2b FROM qbmy.1a", "Select qbmy.`1a`.`12ab`, 1a.2b, `1a`.`2b` From qbmy.1a",
     kRows},
    {"SELECT 2b FROM . 1a", "Select 2b From .`1a`", kRows},
    {"SELECT qbmy.5.1a, 5.1a FROM qbmy.5", "Select qbmy.`5`.`1a`, 5.1 a From qbmy.`5`", kRows},
    // A point after a bare name that ends in "~" or DEL begins a number too, so the name after
    // it is quoted; DEL, which the server takes in no name without quotes, is quoted itself.
    {"SELECT 2b FROM a~. 1a, b~.c", "Select 2b From a~.`1a`, b~.c", kWider},
    {"SELECT 2b FROM a\x7f. 1a, \x7f.c", "Select 2b From `a\x7f`.`1a`, `\x7f`.c", kWider},
    {"SELECT 1e5x, 12e3a, 1e+5x, 1.5ab, .5a, 1.e5x, 2.a, 1e5_",
     "Select 1e5 x, 12e3 a, 1e+5 x, 1.5 ab, .5 a, 1.e5 x, 2. a, 1e5 _", kRows},
};

struct Refused {
  const char* Text;
  const char* Message;
  TServer Server;
};

// Statements the dialect refuses, with the exact error. kNarrower: the grammar is narrower
// than the server on purpose (it reads the SELECT of the Parts, not every server form).
const Refused kRefused[] = {
    {"SELECT HIGH_PRIORITY DISTINCT a FROM t",
     "Invalid SELECT statement.\r\n Unexpected token \"DISTINCT\" at line 1, pos 22", kNarrower},
    {"SELECT * FROM (SELECT 1)", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 25",
     kServerRefuses},
    {"SELECT a FROM t WHERE", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 1, pos 22",
     kServerRefuses},
    {"SELECT a FROM t WHERE b = 'open", "Invalid SELECT statement.\r\n Unexpected token \"'open\" at line 1, pos 27",
     kServerRefuses},
    {"SELECT a\r\nFROM t /* no end\r\nWHERE a = 1",
     "Invalid SELECT statement.\r\n Unexpected token \"/* no end\r\nWHERE a = 1\" at line 2, pos 8", kServerRefuses},
    {"SELECT a FROM t WHERE `b = 1", "Invalid SELECT statement.\r\n Unexpected token \"`b = 1\" at line 1, pos 23",
     kServerRefuses},
    {"SELECT a\nFROM t WHERE b =", "Invalid SELECT statement.\r\n Unexpected token \"EOF\" at line 2, pos 17",
     kServerRefuses},
    {"SELECT char FROM t", "Invalid SELECT statement.\r\n Unexpected token \"char\" at line 1, pos 8", kServerRefuses},
    // Only a name beginning with "_" introduces a string's character set: x 'ab' is the
    // column x and its alias, which no second alias follows (x'ab' is a hexadecimal value).
    {"SELECT x 'ab' c FROM t", "Invalid SELECT statement.\r\n Unexpected token \"c\" at line 1, pos 15",
     kServerRefuses},
    {"SELECT LEFT FROM t", "Invalid SELECT statement.\r\n Unexpected token \"FROM\" at line 1, pos 13", kServerRefuses},
    {"SELECT CONVERT(a, UNSIGNED) FROM t",
     "Invalid SELECT statement.\r\n Unexpected token \"UNSIGNED\" at line 1, pos 19", kNarrower},
    {"SELECT a, FROM t", "Invalid SELECT statement.\r\n Unexpected token \"FROM\" at line 1, pos 11", kServerRefuses},
    // Names of nothing: an empty quoted name and an empty string alias (which the server
    // takes, giving the column an empty name).
    {"SELECT `` FROM t", "Invalid SELECT statement.\r\n Unexpected token \"``\" at line 1, pos 8", kServerRefuses},
    {"SELECT a '' FROM t", "Invalid SELECT statement.\r\n Unexpected token \"''\" at line 1, pos 10", kNarrower},
    {"SELECT a FROM t LIMIT 5 OFFSET ?", "Invalid SELECT statement.\r\n Unexpected token \"?\" at line 1, pos 32",
     kNarrower},
    // A count the tree cannot hold is refused at its token, never wrapped.
    {"SELECT a FROM t LIMIT 2147483648",
     "Invalid SELECT statement.\r\n Unexpected token \"2147483648\" at line 1, pos 23", kNarrower},
    {"SELECT a FROM t LIMIT 1, 99999999999",
     "Invalid SELECT statement.\r\n Unexpected token \"99999999999\" at line 1, pos 26", kNarrower},
    {"SELECT CONVERT(a, CHAR) FROM t", "Invalid SELECT statement.\r\n Unexpected token \"CHAR\" at line 1, pos 19",
     kNarrower},
    {"SELECT a FROM t WHERE b = c || a", "Invalid SELECT statement.\r\n Unexpected token \"|\" at line 1, pos 29",
     kNarrower},
    {"SELECT a FROM t WHERE a = b = c", "Invalid SELECT statement.\r\n Unexpected token \"=\" at line 1, pos 29",
     kNarrower},
    {"SELECT a FROM t UNION DISTINCT SELECT b FROM u",
     "Invalid SELECT statement.\r\n Unexpected token \"DISTINCT\" at line 1, pos 23", kNarrower},
    {"SELECT a FROM t WHERE (a, b) IN ((1, 2))",
     "Invalid SELECT statement.\r\n Unexpected token \",\" at line 1, pos 25", kNarrower},
    {"SELECT @@version", "Invalid SELECT statement.\r\n Unexpected token \"@version\" at line 1, pos 9", kNarrower},
    {"SELECT 1 FROM DUAL", "Invalid SELECT statement.\r\n Unexpected token \"DUAL\" at line 1, pos 15", kNarrower},
    {"SELECT DATABASE() FROM t", "Invalid SELECT statement.\r\n Unexpected token \"DATABASE\" at line 1, pos 8",
     kNarrower},
    {"SELECT a FROM t WHERE a = 1 ^ 2", "Invalid SELECT statement.\r\n Unexpected token \"^\" at line 1, pos 29",
     kNarrower},
    {"SELECT a FROM t WHERE a XOR b", "Invalid SELECT statement.\r\n Unexpected token \"XOR\" at line 1, pos 25",
     kNarrower},
    {"SELECT a FROM t WHERE s COLLATE utf8mb4_bin = 'x'",
     "Invalid SELECT statement.\r\n Unexpected token \"COLLATE\" at line 1, pos 25", kNarrower},
    {"SELECT SUBSTRING(s FROM 1 FOR 2) FROM t",
     "Invalid SELECT statement.\r\n Unexpected token \"FROM\" at line 1, pos 20", kNarrower},
    // A hexadecimal string of an odd count of digits; 0x and 0b numbers that name characters
    // continue, which the server reads as names (not as a number and an alias).
    {"SELECT x'4D4' FROM t", "Invalid SELECT statement.\r\n Unexpected token \"x'4D4\" at line 1, pos 8",
     kServerRefuses},
    {"SELECT 0b1a, 0x1g FROM (SELECT 1 AS 0b1a, 2 AS 0x1g) q",
     "Invalid SELECT statement.\r\n Unexpected token \"0b1a\" at line 1, pos 8", kNarrower},
    {"SELECT 0x1g FROM (SELECT 2 AS 0x1g) q",
     "Invalid SELECT statement.\r\n Unexpected token \"0x1g\" at line 1, pos 8", kNarrower},
    // Digits, an "e" and a sign without a digit after it: the server reads the name 1e and
    // the sign.
    {"SELECT 1e+x FROM (SELECT 1 AS `1e`, 2 AS x) q",
     "Invalid SELECT statement.\r\n Unexpected token \"1e+\" at line 1, pos 8", kNarrower},
    {"SELECT 1.5e FROM t", "Invalid SELECT statement.\r\n Unexpected token \"1.5e\" at line 1, pos 8", kServerRefuses},
    // After a quoted name and a point, ".5" is a number, as to the server.
    {"SELECT `q`.5 FROM (SELECT 7 AS `5`) q", "Invalid SELECT statement.\r\n Unexpected token \".5\" at line 1, pos 11",
     kServerRefuses},
    // Executable comments whose reading could differ from the server's (at the parse tests'
    // version, a MySQL one): a version number of six digits, no end, a comment inside.
    {"SELECT 1 /*!100100 + 2 */", "Invalid SELECT statement.\r\n Unexpected token \"/*!100100\" at line 1, pos 10",
     kNarrower},
    {"SELECT 1 /*! + 2", "Invalid SELECT statement.\r\n Unexpected token \"/*!\" at line 1, pos 10", kServerRefuses},
    {"SELECT 1 /*! + /* c */ 2 */", "Invalid SELECT statement.\r\n Unexpected token \"/*!\" at line 1, pos 10",
     kNarrower},
    // A string alias is one string.
    {"SELECT a AS 'x' 'y' FROM t", "Invalid SELECT statement.\r\n Unexpected token \"'y'\" at line 1, pos 17",
     kServerRefuses},
};

// Names that hold NUL, which the scanner reads as a name character and the server takes in
// no name without quotes: printed in quotes, so that a point and digits after one stay a name.
struct NulStmt {
  std::string Text, Printed;
};
using namespace std::string_literals;  // literals that hold NUL
const NulStmt kNulNames[] = {
    {"SELECT 2b FROM \x01\0\0\0\0\0\0\0. 1a"s, "Select 2b From `\0\0\0\0\0\0\0`.`1a`"s},
    {"SELECT a\0b, t.x\0 FROM t"s, "Select `a\0b`, t.`x\0` From t"s},
    // Nor is such a word a character set introducer: here a column and its alias.
    {"SELECT _x\0y'abc' FROM t"s, "Select `_x\0y` abc From t"s},
};

class MySQLParse : public TzqDialectParseTest<TzqMYSQLSyntaxProvider> {
 protected:
  TMYSQLSubQuerySelectExpressionExtender& Ext(TSQLSelectStatement& st) { return MySQLExtender(*Block(st)); }
  std::unique_ptr<TSQLExpressionItem> Expr(const std::string& text) { return Ctx.ParseExpression(text); }
};

TEST_F(MySQLParse, StatementsPrintAsTheOneLineBuilderWritesThem) {
  ExpectPrints(kStatements);
}

TEST_F(MySQLParse, RefusedStatementsNameTheFarthestToken) {
  ExpectRefused(kRefused);
}

// Every statement printed reads back as the same text and meaning; so do the trees built in
// code (MySQL has no "||").
TEST_F(MySQLParse, PrintingKeepsMeaning) {
  ExpectRoundTrips(kStatements);
  ExpectPrints(kNulNames);
  ExpectRoundTrips(kNulNames);
  ExpectPrecedenceRoundTrips([](const std::string& printed) { return printed.find("||") != std::string::npos; });
}

TEST_F(MySQLParse, SelectBlocksKeepTheirMySQLParts) {
  auto st = Parse("SELECT a FROM t ORDER BY a LIMIT 1 FOR UPDATE");
  TSQLSubQuerySelectExpression* q = Block(*st);
  ASSERT_TRUE(q->OrderBy());
  EXPECT_EQ(Ext(*st).LockMode, mlmForUpdate);
  ASSERT_TRUE(Ext(*st).LimitClause());
  EXPECT_STREQ(Ext(*st).LimitClause()->ClassName(), "TSQLLimit");
  EXPECT_EQ(Ext(*st).LimitClause()->Count, 1);

  struct L {
    const char* Text;
    const char* Class;
    int Count, Offset;
  } limits[] = {{"SELECT a FROM t LIMIT 10", "TSQLLimit", 10, -1},
                {"SELECT a FROM t LIMIT 10 OFFSET 5", "TSQLLimitOffset", 10, 5},
                {"SELECT a FROM t LIMIT 5, 10", "TSQLOffsetLimit", 10, 5}};
  for (const L& l : limits) {
    st = Parse(l.Text);
    TSQLLimit* limit = Ext(*st).LimitClause();
    ASSERT_TRUE(limit) << l.Text;
    EXPECT_STREQ(limit->ClassName(), l.Class);
    EXPECT_EQ(limit->Count, l.Count);
    if (l.Offset >= 0) {
      EXPECT_EQ(static_cast<TSQLOffsetLimit*>(limit)->Offset, l.Offset);
    }
  }

  st = Parse("SELECT SQL_CACHE SQL_CACHE STRAIGHT_JOIN a");
  EXPECT_EQ(Ext(*st).SelectOptions, msoCache | msoStraightJoin);
  st = Parse("SELECT DISTINCTROW a FROM t");
  EXPECT_STREQ(Block(*st)->SelectMode()->ClassName(), "TSQLSubQuerySelectModeDistinctRow");
  st = Parse("SELECT");
  EXPECT_EQ(Block(*st)->SelectMode(), nullptr);
  EXPECT_EQ(Block(*st)->SelectItems()->GetCount(), 0);
  EXPECT_EQ(Ext(*st).SelectOptions, 0);

  st = Parse("SELECT a INTO OUTFILE 'f' FIELDS OPTIONALLY ENCLOSED BY '~' LINES TERMINATED BY 'x' FROM t");
  auto* out = dynamic_cast<TMYSQLSelectIntoOutfile*>(Ext(*st).IntoClause());
  ASSERT_TRUE(out);
  EXPECT_EQ(out->FileName()->Text(), "'f'");
  EXPECT_TRUE(out->Optionally);
  EXPECT_EQ(out->FieldsEnclosedBy()->Text(), "'~'");
  EXPECT_EQ(out->LinesTerminatedBy()->Text(), "'x'");
  EXPECT_EQ(out->FieldsTerminatedBy(), nullptr);
  EXPECT_EQ(out->FieldsEscapedBy(), nullptr);
  EXPECT_EQ(out->LinesStartingBy(), nullptr);
  st = Parse("SELECT a INTO DUMPFILE 'f'");
  EXPECT_STREQ(Ext(*st).IntoClause()->ClassName(), "TMYSQLSelectIntoDumpFile");

  st = Parse("SELECT a FROM t PROCEDURE ANALYSE(10)");
  ASSERT_TRUE(Ext(*st).ProcedureCall());
  EXPECT_STREQ(Ext(*st).ProcedureCall()->ClassName(), "TSQLExpressionFunction");

  st = Parse("SELECT a FROM t GROUP BY a, b WITH ROLLUP");
  EXPECT_TRUE(MySQLExtender(*Block(*st)->GroupBy()).WithRollup);
  EXPECT_EQ(Block(*st)->GroupBy()->GetCount(), 2);
}

// The version gates of executable comments, by the provider's server version: MySQL reads
// /*!NNNNN when its version reaches the number and takes /*M! for a comment; MariaDB reads
// /*!NNNNN below 50700, /*!NNNNNN and /*M! when its version reaches them. Where the provider's
// number cannot tell ("5.1.73" may be 5.10), the comment is refused.
const struct ExecutableCommentCase {
  const char* Version;
  const char* Text;
  const char* Printed;  // or the error
} kExecutableComments[] = {
    {"5.02", "SELECT 1 /*!40101 + 2 */ /*!50500 + 4 */ /*!80000 + 8 */ /*! + 16 */ /*M! + 32 */", "Select 1 + 2 + 16"},
    {"5.7.44", "SELECT 1 /*!40101 + 2 */ /*!50500 + 4 */ /*!80000 + 8 */ /*! + 16 */ /*M! + 32 */",
     "Select 1 + 2 + 4 + 16"},
    {"8.0.36", "SELECT 1 /*!40101 + 2 */ /*!50500 + 4 */ /*!80000 + 8 */ /*! + 16 */ /*M! + 32 */",
     "Select 1 + 2 + 4 + 8 + 16"},
    {"10.11.19", "SELECT 1 /*!40101 + 2 */ /*!50500 + 4 */ /*!80000 + 8 */ /*! + 16 */ /*M! + 32 */",
     "Select 1 + 2 + 4 + 16 + 32"},
    {"10.11.19", "SELECT 1 /*!100100 + 2 */ /*!101200 + 4 */ /*M!100100 + 8 */ /*M!50700 + 16 */ /*M!110000 + 32 */",
     "Select 1 + 2 + 8 + 16"},
    {"5.1.73", "SELECT 1 /*!50500 + 2 */",
     "Invalid SELECT statement.\r\n Unexpected token \"/*!50500\" at line 1, pos 10"},
    {"8.0.36", "SELECT 1 /*!100100 + 2 */",
     "Invalid SELECT statement.\r\n Unexpected token \"/*!100100\" at line 1, pos 10"},
    {"10.11.19", "SELECT 1 /*!1234 + 2 */",
     "Invalid SELECT statement.\r\n Unexpected token \"/*!1234\" at line 1, pos 10"},
};

TEST_F(MySQLParse, ExecutableCommentsFollowTheServerVersion) {
  for (const ExecutableCommentCase& c : kExecutableComments) {
    SCOPED_TRACE(std::string(c.Version) + ": " + c.Text);
    Provider.SetServerVersion(c.Version);
    try {
      EXPECT_EQ(Print(Ctx.ParseSelectStatement(c.Text).get()), c.Printed);
    } catch (const EzqSQLError& e) {
      EXPECT_STREQ(e.what(), c.Printed);
    }
  }
}

TEST_F(MySQLParse, IntoIsReadOnlyWhileTheProviderAllowsIt) {
  Provider.DenyIntoClause = true;
  for (const char* text : {"SELECT a INTO OUTFILE 'f' FROM t", "SELECT a INTO DUMPFILE 'f'"})
    EXPECT_THROW(Ctx.ParseSelectStatement(text), EzqSQLError) << text;
  Provider.DenyIntoClause = false;
  EXPECT_TRUE(Ctx.ParseSelectStatement("SELECT a INTO DUMPFILE 'f'"));
}

TEST_F(MySQLParse, UnionsAndSources) {
  auto st = Parse("SELECT a FROM t UNION ALL SELECT b FROM u");
  ASSERT_EQ(st->GetMemberCount(), 2);
  EXPECT_EQ(st->GetMember(1)->UnionOperator, "UNION");
  EXPECT_TRUE(st->GetMember(1)->UnionAll);
  st = Parse("(SELECT a FROM t) UNION SELECT b FROM u");
  EXPECT_STREQ(st->GetMember(0)->ClassName(), "TSQLSubQueryExpressions");

  st = Parse("SELECT t.* FROM db.t");
  auto* all = dynamic_cast<TSQLSelectItemAllTableColumns*>(Block(*st)->SelectItems()->GetItem(0));
  ASSERT_TRUE(all);
  auto from = Ctx.ParseObjectName("db.t");
  ASSERT_EQ(from->PartCount(), 2);
  EXPECT_EQ(static_cast<TastToken*>(from->Part(0))->Text(), "t");
  EXPECT_EQ(static_cast<TastToken*>(from->Part(1))->Text(), "db");
  from = Ctx.ParseObjectName(".t");
  ASSERT_EQ(from->PartCount(), 2);
  EXPECT_EQ(static_cast<TastToken*>(from->Part(1))->Text(), "");

  st = Parse("SELECT a b, c AS 'x' FROM t");
  auto* first = static_cast<TSQLAliasExpressionAlias*>(
      static_cast<TSQLSelectItemExpression*>(Block(*st)->SelectItems()->GetItem(0))->Alias());
  auto* second = static_cast<TSQLAliasExpressionAlias*>(
      static_cast<TSQLSelectItemExpression*>(Block(*st)->SelectItems()->GetItem(1))->Alias());
  EXPECT_FALSE(first->AsWritten);
  EXPECT_FALSE(first->AliasName()->CaseSensitive());
  EXPECT_TRUE(second->AsWritten);
  EXPECT_EQ(second->AliasName()->Text(), "x");
  EXPECT_TRUE(second->AliasName()->CaseSensitive());

  st = Parse("SELECT * FROM a JOIN b JOIN c ON x ON y");
  TSQLFromClause* fc = Block(*st)->FromClause();
  ASSERT_EQ(fc->GetCount(), 2);
  auto* group = dynamic_cast<TSQLFromGroup*>(fc->GetItem(1));
  ASSERT_TRUE(group);
  EXPECT_EQ(Print(group->JoinCondition()), "y");
  EXPECT_EQ(Print(group->GetItem(1)->JoinCondition()), "x");
  st = Parse("SELECT * FROM a LEFT OUTER JOIN b ON x, c");
  fc = Block(*st)->FromClause();
  EXPECT_TRUE(static_cast<TSQLJoinKindLeft*>(fc->GetItem(1)->JoinKind())->OuterWritten);
  EXPECT_EQ(fc->GetItem(2)->JoinKind(), nullptr);

  st = Parse("SELECT * FROM f(1, 2) x, g()");
  fc = Block(*st)->FromClause();
  auto* f = dynamic_cast<TSQLFromFunction*>(fc->GetItem(0));
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Arguments()->GetCount(), 2);
  EXPECT_EQ(static_cast<TSQLFromFunction*>(fc->GetItem(1))->Arguments(), nullptr);
  st = Parse("SELECT * FROM (a, b)");
  EXPECT_STREQ(Block(*st)->FromClause()->GetItem(0)->ClassName(), "TSQLFromGroup");

  auto id = Ctx.ParseIdentifier("`a``b`");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->Text(), "a`b");
  EXPECT_TRUE(id->CaseSensitive());
}

TEST_F(MySQLParse, ConditionsAndExpressions) {
  struct S {
    const char* Text;
    const char* Class;
    const char* Printed;
  } cases[] = {
      {"a = 1 AND b = 2 OR c = 3", "TSQLExpressionOr", "a = 1 And b = 2 Or c = 3"},
      {"NOT NOT a = 1", "TSQLExpressionNot", "Not Not a = 1"},
      {"a IS NOT NULL", "TSQLExpressionIsNull", "a Is Not Null"},
      {"a NOT BETWEEN 1 AND 5", "TSQLExpressionBetween", "a Not Between 1 And 5"},
      {"a LIKE 'x%' ESCAPE '!'", "TSQLExpressionLikeTemplate", "a Like 'x%' Escape '!'"},
      {"a IN (1, 2, 3)", "TSQLExpressionInSet", "a In (1, 2, 3)"},
      {"a NOT IN (SELECT b FROM t)", "TSQLExpressionInSubQuery", "a Not In (Select b From t)"},
      {"EXISTS (SELECT 1)", "TSQLExpressionExists", "Exists(Select 1)"},
      {"a > ALL (SELECT b FROM t)", "TSQLExpressionCompWithSubQuery", "a > All(Select b From t)"},
      {"a", "TSQLExpressionColumn", "a"},
      {"1 - 2 - 3", "TSQLExpressionOperatorBinary", "1 - 2 - 3"},
      {"~5", "TSQLExpressionColumn", "~5"},
      {"db.t.c", "TSQLExpressionColumn", "db.t.c"},
      {"COUNT(*)", "TSQLExpressionAggregate", "COUNT(*)"},
      {"f(*)", "TSQLExpressionAggregate", "f(*)"},
      {"f()", "TSQLExpressionFunction", "f()"},
      // DISTINCT is kept: a name that takes it is an aggregate of the server's.
      {"f(DISTINCT a)", "TSQLExpressionAggregate", "f(Distinct a)"},
      {"f(ALL a)", "TSQLExpressionFunction", "f(a)"},
      {"LEFT(s, 2)", "TSQLExpressionFunction", "Left(s, 2)"},
      {"GROUP_CONCAT(DISTINCT a)", "TSQLExpressionNodesList", "Group_Concat(Distinct a)"},
      {"CAST(x AS DATE)", "TSQLExpressionCast", "Cast(x As DATE)"},
      {"CAST(x AS my.t)", "TSQLExpressionCast", "Cast(x As my.t)"},
      {"INTERVAL 1 DAY_HOUR", "TSQLExpressionConstant", "Interval 1 Day_Hour"},
      {"CURRENT_DATE", "TSQLExpressionConstant", "Current_Date"},
      {"?", "TSQLExpressionParameter", "?"},
      {"@`a b`", "TSQLExpressionParameter", "@`a b`"},
      {"F_VERSION", "TSQLExpressionConstant", "F_VERSION"},
  };
  for (const S& c : cases) {
    auto e = Expr(c.Text);
    ASSERT_TRUE(e) << c.Text;
    EXPECT_STREQ(e->ClassName(), c.Class) << c.Text;
    EXPECT_EQ(Print(e.get()), c.Printed) << c.Text;
  }
  auto e = Expr("a = 1 AND b = 2 OR c = 3");
  EXPECT_EQ(static_cast<TSQLExpressionOr*>(e.get())->GetCount(), 2);
  EXPECT_STREQ(static_cast<TSQLExpressionOr*>(e.get())->GetItem(0)->ClassName(), "TSQLExpressionAnd");
  e = Expr("a OR b OR c");
  EXPECT_EQ(static_cast<TSQLExpressionOr*>(e.get())->GetCount(), 3);  // one flat list
  e = Expr("1 - 2 - 3");
  EXPECT_STREQ(static_cast<TSQLExpressionOperatorBinary*>(e.get())->Expression()->ClassName(),
               "TSQLExpressionOperatorBinary");
  e = Expr("x = SOME (SELECT y FROM t)");
  EXPECT_EQ(static_cast<TSQLExpressionCompWithSubQuery*>(e.get())->Quantifier, 1);
  e = Expr("x = ANY (SELECT y FROM t)");
  EXPECT_EQ(static_cast<TSQLExpressionCompWithSubQuery*>(e.get())->Quantifier, 2);
  e = Expr("COUNT(DISTINCT a)");
  EXPECT_EQ(static_cast<TSQLExpressionAggregate*>(e.get())->DistinctMode, 1);
  e = Expr("count(ALL a)");
  EXPECT_EQ(static_cast<TSQLExpressionAggregate*>(e.get())->DistinctMode, 0);
  EXPECT_EQ(Print(e.get()), "Count(a)");  // the aggregate list's spelling
  // A user-defined aggregate of the catalogue is an aggregate without DISTINCT too.
  {
    TzqDialectTestContext<TzqMYSQLSyntaxProvider, TzqSQLContext> d;
    TzqMetadataContainer container(nullptr, &d.Ctx);
    d.Ctx.SetMetadataContainer(&container);
    container.CustomAggregateFunctions().Add(*d.Ctx.ParseObjectName("myagg"));
    EXPECT_STREQ(d.Ctx.ParseExpression("myagg(a)")->ClassName(), "TSQLExpressionAggregate");
    EXPECT_STREQ(d.Ctx.ParseExpression("other(a)")->ClassName(), "TSQLExpressionFunction");
    d.Ctx.SetMetadataContainer(nullptr);
  }
  e = Expr("?p");
  auto* p = static_cast<TSQLExpressionParameter*>(e.get());
  EXPECT_EQ(p->Marker()->Text(), "?");
  EXPECT_EQ(p->ParameterName()->Text(), "p");
  EXPECT_EQ(static_cast<TSQLExpressionParameter*>(Expr(":").get())->ParameterName(), nullptr);
  // Brackets around a sub-query: the brackets reading comes first.
  e = Expr("((SELECT 1))");
  ASSERT_STREQ(e->ClassName(), "TSQLExpressionBrackets");
  EXPECT_STREQ(static_cast<TSQLExpressionBrackets*>(e.get())->Expression()->ClassName(), "TSQLExpressionSelect");
  // a IN ((SELECT ...)) reads the sub-query alternative first.
  EXPECT_STREQ(Ctx.ParseCondition("x IN ((SELECT 1))")->ClassName(), "TSQLExpressionInSubQuery");
}

TEST_F(MySQLParse, TypesOfCast) {
  struct T {
    const char* Text;
    const char* Tokens;  // the standard type's tokens, "|" between them; null for a user type
  } cases[] = {
      {"CAST(x AS DECIMAL(10,2))", "Decimal|(|10|,|2|)"},
      {"CAST(x AS NATIONAL CHAR VARYING(10))", "National| |Char| |Varying|(|10|)"},
      {"CAST(x AS ENUM('a','b'))", "Enum|(|'a'|,|'b'|)"},
      {"CAST(x AS DOUBLE PRECISION)", "Double| |Precision"},
      {"CAST(x AS LONGBLOB)", "LongBLOb"},
      {"CAST(x AS DATE)", nullptr},
      {"CAST(x AS year)", nullptr},
  };
  for (const T& c : cases) {
    auto e = Expr(c.Text);
    ASSERT_TRUE(e) << c.Text;
    TSQLType* type = static_cast<TSQLExpressionCast*>(e.get())->TargetType();
    if (!c.Tokens) {
      EXPECT_STREQ(type->ClassName(), "TSQLTypeUser") << c.Text;
      continue;
    }
    ASSERT_STREQ(type->ClassName(), "TSQLTypeStandard") << c.Text;
    std::string tokens;
    TastNodeWithList* list = static_cast<TSQLTypeStandard*>(type)->TypeTokens();
    for (int i = 0; i < list->GetCount(); ++i) {
      auto* t = dynamic_cast<TastToken*>(list->GetItem(i));
      tokens += std::string(i ? "|" : "") + (t ? std::string(t->Text()) : " ");
    }
    EXPECT_EQ(tokens, c.Tokens) << c.Text;
  }
}

TEST_F(MySQLParse, StringsNamesAndLiterals) {
  auto e = Expr("_latin1'x' COLLATE latin1_bin");
  auto* c = dynamic_cast<TSQLExpressionConstant*>(e.get());
  ASSERT_TRUE(c);
  auto* s = dynamic_cast<TastTokenString*>(c->GetItem(0));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Text(), "'x'");
  EXPECT_EQ(MySQLExtender(*s).CharacterSet()->Text(), "_latin1");
  EXPECT_EQ(MySQLExtender(*s).Collation()->Text(), "latin1_bin");
  EXPECT_EQ(Print(e.get()), "_latin1'x' Collate latin1_bin");
  // A string right after a name beginning with "_" or after DATE is no alias.
  auto st = Parse("SELECT _utf8 'x', DATE '2001-01-01', _x AS 'y' FROM t");
  TSQLSelectItems* items = Block(*st)->SelectItems();
  EXPECT_EQ(static_cast<TSQLSelectItemExpression*>(items->GetItem(0))->Alias(), nullptr);
  EXPECT_EQ(static_cast<TSQLSelectItemExpression*>(items->GetItem(1))->Alias(), nullptr);
  ASSERT_TRUE(static_cast<TSQLSelectItemExpression*>(items->GetItem(2))->Alias());
  // TRUE and FALSE unquoted are literals; quoted they are names.
  EXPECT_STREQ(Expr("TRUE")->ClassName(), "TSQLExpressionConstant");
  EXPECT_STREQ(Expr("`true`")->ClassName(), "TSQLExpressionColumn");
  // Keywords that name things.
  for (const char* name : {"date", "year", "count", "key", "text", "div", "stddev", "STDEV"})
    EXPECT_TRUE(Expr(name)) << name;
  for (const char* name : {"char", "left", "order"}) EXPECT_THROW(Expr(name), EzqSQLError) << name;
  EXPECT_EQ(MySQLUnquoteString("'a\\'b''c\\n\\%'"), "a'b'c\n\\%");
  EXPECT_EQ(MySQLUnquoteString("\"x\"\"y\""), "x\"y");
}

// A function named by one bare name is the built-in word with the provider's spelling (or as
// written when the provider has none); a name in backquotes or a qualified one keeps its
// identifiers, and an aggregate takes the name of the provider's list. Both print the
// provider's spelling of a name it knows.
TEST_F(MySQLParse, FunctionNamesOfOneBarePartAreBuiltInWords) {
  struct TCase {
    const char* Text;
    const char* Printed;
    const char* Class;
    bool Builtin;
  };
  const TCase cases[] = {
      {"sha1(s)", "SHA1(s)", "TSQLExpressionFunction", true},
      {"DaTe(d)", "Date(d)", "TSQLExpressionFunction", true},
      {"f1(a, 2)", "f1(a, 2)", "TSQLExpressionFunction", true},
      {"MOD(a, 2)", "MOD(a, 2)", "TSQLExpressionFunction", true},
      {"`count`(a)", "Count(a)", "TSQLExpressionAggregate", false},
      {"`sum`(DISTINCT b)", "Sum(Distinct b)", "TSQLExpressionAggregate", false},
      {"count(a)", "Count(a)", "TSQLExpressionAggregate", false},
      {"qbmy.upper(c)", "qbmy.upper(c)", "TSQLExpressionFunction", false},
      {"Qbmy.Count(d)", "Qbmy.Count(d)", "TSQLExpressionFunction", false},
  };
  for (const TCase& c : cases) {
    auto e = Expr(c.Text);
    ASSERT_TRUE(e) << c.Text;
    EXPECT_EQ(Print(e.get()), c.Printed) << c.Text;
    EXPECT_STREQ(e->ClassName(), c.Class) << c.Text;
    TSQLQualifiedName* name = nullptr;
    if (auto* f = dynamic_cast<TSQLExpressionFunction*>(e.get())) name = f->FunctionName();
    if (auto* a = dynamic_cast<TSQLExpressionAggregate*>(e.get())) name = a->FunctionName();
    ASSERT_TRUE(name) << c.Text;
    EXPECT_EQ(name->PartCount() == 1 && name->Part(0)->Is<TastTokenBuiltin>(), c.Builtin) << c.Text;
  }
}

TEST_F(MySQLParse, CriteriaCellsWithoutLeftOperand) {
  auto c = Ctx.ParseCondition("= TRUE", false);
  ASSERT_TRUE(c);
  auto* bin = dynamic_cast<TSQLExpressionOperatorBinary*>(c.get());
  ASSERT_TRUE(bin);
  EXPECT_EQ(bin->Expression(), nullptr);
  EXPECT_EQ(Print(bin->RightOperand()), "True");
  struct Cell {
    const char* Text;
    const char* Class;
  } cells[] = {{"> 5", "TSQLExpressionOperatorBinary"},     {"<=> 1", "TSQLExpressionOperatorBinary"},
               {"LIKE 'a%'", "TSQLExpressionLikeTemplate"}, {"NOT LIKE 'a%'", "TSQLExpressionLikeTemplate"},
               {"IS NULL", "TSQLExpressionIsNull"},         {"NOT BETWEEN 1 AND 2", "TSQLExpressionBetween"},
               {"IN (1, 2)", "TSQLExpressionInSet"},        {"REGEXP '^a'", "TSQLExpressionOperatorBinary"}};
  ExpectConditionCells(cells);
  // With a left operand "= TRUE" is read as the literal in both modes.
  EXPECT_EQ(Print(Ctx.ParseCondition("a = TRUE", false).get()), "a = True");
}

TEST_F(MySQLParse, AnsiQuotesReadDoubleQuotedNames) {
  Provider.AnsiQuotes = true;
  auto st = Parse("SELECT \"Order Id\", \"a\"\"b\", 'x' FROM \"t\"");
  EXPECT_EQ(Print(st.get()), "Select `Order Id`, `a\"b`, 'x' From `t`");
  auto id = Ctx.ParseIdentifier("\"x y\"");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->Text(), "x y");
  EXPECT_TRUE(id->CaseSensitive());
  EXPECT_THROW(Ctx.ParseSelectStatement("SELECT a FROM t WHERE s = \"x\" AND \"b"), EzqSQLError);
  Provider.AnsiQuotes = false;
  EXPECT_EQ(Print(Parse("SELECT \"Order Id\" FROM t").get()), "Select \"Order Id\" From t");
}

TEST_F(MySQLParse, DeepNestingAndHostileTextsFailNamingTheLimit) {
  ExpectNestedTooDeeply("select * from t where " + std::string(3000, '(') + "a = 1" + std::string(3000, ')'));
  ExpectWayPointsReturned([&] {
    Parse("SELECT a, b FROM t JOIN u ON t.x = u.x WHERE a IN (1, 2, 3) LIMIT 1");
    EXPECT_THROW(Ctx.ParseSelectStatement("SELECT a FROM t WHERE"), EzqSQLError);
    EXPECT_THROW(Ctx.ParseSelectStatement(std::string(5000, '(')), EzqSQLError);
  });
}

// The printed statements against the private MariaDB: PREPARE reads them against a small
// schema, without running them.
class MySQLServer : public TzqDialectServerTest<TzqMYSQLSyntaxProvider> {
 protected:
  void SetUp() override {
    TV_REQUIRE_SERVICE("mariadb");
    ASSERT_NO_FATAL_FAILURE(Connect(
        odbctest::MariaDbConnStr(),
        {
            "create database if not exists qbmy",
            "drop table if exists qbmy.t, qbmy.u, qbmy.v",
            "create table qbmy.t (a int, b int, c int, d datetime, s varchar(40), k int, `a``b` int, `Order Id` int, "
            "`date` date, `year` int, `count` int, `key` int, `text` text, `div` int, `true` int, `if` int, "
            "`range` int)",
            "create table qbmy.u (a int, b int, y int)",
            "create table qbmy.v (c int)",
            "drop table if exists qbmy.w",
            "create table qbmy.w (`user` int, `current_user` int, `current_role` int, `current_date` int, "
            "`current_time` int, `current_timestamp` int, `localtime` int, `localtimestamp` int, `utc_date` int, "
            "`utc_time` int, `utc_timestamp` int)",
            "insert into qbmy.w values (1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11), (12, 13, 14, 15, 16, 17, 18, 19, 20, 21, "
            "22)",
            "drop table if exists qbmy.`1a`",
            "create table qbmy.`1a` (`2b` int, `12ab` int)",
            "insert into qbmy.`1a` values (7, 8)",
            "drop table if exists qbmy.`5`",
            "create table qbmy.`5` (`1a` int)",
            "insert into qbmy.`5` values (3)",
            "use qbmy",
        }));
    // The version of the server, for the executable comments.
    TzqOdbcMetadataProvider m(*odbctest::MariaDbConnStr());
    Provider.SetServerVersion(MySQLServerVersionText(MySQLGetServerVersion(&m)));
    Ctx.SetSyntaxProvider(&Provider);
  }
  // The server's error, or "" when it reads the statement.
  std::string Prepare(const std::string& sql) { return Run("prepare zq from " + CatalogueLiteral(sql, true)); }
  // The column names and rows a statement returns, as one text ("error: ..." when it fails).
  static std::string Rows(const std::string& sql) {
    auto s = odbctest::MariaDbConnStr("qbmy");
    if (!s) return "no server";
    try {
      TzqOdbcMetadataProvider m(*s);
      std::unique_ptr<TDataSet> rows = m.CreateSQLDataSet(sql);
      rows->Open();
      std::string out;
      for (int k = 0; k < rows->FieldCount(); ++k) out += rows->Fields(k).FieldName() + "|";
      for (; !rows->Eof(); rows->Next()) {
        out += "\n";
        for (int k = 0; k < rows->FieldCount(); ++k)
          out += (rows->Fields(k).IsNull() ? std::string("NULL") : "'" + rows->Fields(k).AsString() + "'") + "|";
      }
      return out;
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  }
};

TEST_F(MySQLServer, ReadsWhatTheDialectPrintsAndRefusesWhatItRefuses) {
  for (const Stmt& s : kStatements) {
    const std::string printed = Printed(s.Text);
    const std::string error = Prepare(printed);
    if (s.Server == kServerReads || s.Server == kRows)
      EXPECT_EQ(error, "") << printed;
    else
      EXPECT_NE(error, "") << "the server reads what the table says it refuses: " << printed;
    if (s.Server == kRows && error.empty()) {
      EXPECT_EQ(Rows(printed), Rows(s.Text)) << printed;
    }
  }
  for (const Refused& r : kRefused) {
    const std::string error = Prepare(r.Text);
    if (r.Server == kServerRefuses)
      EXPECT_NE(error, "") << "the server reads " << r.Text;
    else
      EXPECT_EQ(error, "") << "the server refuses too, so the grammar is not narrower: " << r.Text;
  }
}
// The executable comments of the version table that parse at the server's own version: the
// printed statement returns the rows and column names of the original.
TEST_F(MySQLServer, ExecutableCommentsAreReadAsTheServerRunsThem) {
  for (const ExecutableCommentCase& c : kExecutableComments) {
    std::unique_ptr<TSQLSelectStatement> st;
    try {
      st = Ctx.ParseSelectStatement(c.Text);
    } catch (const EzqSQLError&) {
      continue;  // refused at this version
    }
    const std::string printed = TastNode::BuildSQLText(st.get(), Ctx.SQLBuilder());
    EXPECT_EQ(Rows(printed + " As v"), Rows(std::string(c.Text) + " AS v")) << printed;
  }
}
// Names made in code (as from a catalogue), printed the way the dialect writes them: each
// print, as an alias and as a column after a qualifier, names the same column on the server as
// the name in backquotes does. A name that holds NUL, which the server takes in no name
// without quotes, is printed quoted.
TEST_F(MySQLServer, NamesPrintedBareAreNamesToTheServer) {
  using namespace std::string_literals;
  const std::string names[] = {"a", "1a", "12ab", "1e", "a$", "_x", "\xc3\xa9t\xc3\xa9"};
  for (const std::string& name : names) {
    auto id = Ctx.ParseIdentifierAutoQuote(name);
    ASSERT_TRUE(id) << name;
    const std::string p = Print(id.get());
    const std::string quoted = "`" + name + "`";
    const std::string expected = Rows("select q." + quoted + " from (select 7 as " + quoted + ") q");
    ASSERT_EQ(expected.rfind("error", 0), std::string::npos) << expected;
    EXPECT_EQ(Rows("select q." + p + " from (select 7 as " + p + ") q"), expected) << p;
  }
  for (const std::string& name : {"\0"s, "a\0b"s, "\0\0."s}) {
    auto id = Ctx.ParseIdentifierAutoQuote(name);
    ASSERT_TRUE(id);
    EXPECT_EQ(Print(id.get()), "`" + name + "`");
  }
}
// Names MariaDB reserves or reads as its own values without brackets (CURRENT_DATE,
// LOCALTIME, UTC_TIME, CURRENT_ROLE, ...) keep their quotes: the printed statement returns
// the columns, not the server's values.
TEST_F(MySQLServer, QuotedServerWordsReturnTheColumns) {
  const char* const names[] = {"current_date", "current_time",   "current_timestamp", "current_user", "current_role",
                               "localtime",    "localtimestamp", "utc_date",          "utc_time",     "utc_timestamp",
                               "over",         "window",         "row_number",        "lateral"};
  std::string outer, inner;
  int i = 0;
  for (const char* n : names) {
    outer += std::string(i ? ", " : "") + "`" + n + "`";
    inner += std::string(i ? ", " : "") + std::to_string(i) + " as `" + n + "`";
    ++i;
  }
  const std::string printed = Printed("select " + outer + " from (select " + inner + ") q");
  auto s = odbctest::MariaDbConnStr("qbmy");
  ASSERT_TRUE(s);
  TzqOdbcMetadataProvider m(*s);
  std::unique_ptr<TDataSet> rows = m.CreateSQLDataSet(printed);
  rows->Open();
  ASSERT_FALSE(rows->Eof()) << printed;
  ASSERT_EQ(rows->FieldCount(), i) << printed;
  for (int k = 0; k < i; ++k) EXPECT_EQ(rows->Fields(k).AsString(), std::to_string(k)) << names[k] << ": " << printed;
}

// Words the server reads as its own values when bare (CURRENT_USER, CURRENT_ROLE, LOCALTIME,
// UTC_DATE, ...), written bare and quoted over a table that has columns of those names:
// printed as parsed, and as bound to the server's catalogue, each prints as written and
// returns the rows of its original text.
TEST_F(MySQLServer, WordsTheServerReadsAsItsValuesKeepTheirWriting) {
  // UTC_DATE, UTC_TIME and UTC_TIMESTAMP are read by the grammar only quoted. USER is no
  // value here but a word the lists reserve: bare it prints quoted, the same column.
  const struct {
    const char* Text;
    const char* Printed;
    const char* BoundPrinted;  // bound, a column prints with its source's name or alias
  } statements[] = {
      {"select current_user, current_role, current_date, current_time, current_timestamp, localtime, localtimestamp, "
       "user from qbmy.w",
       "Select Current_User, current_role, Current_Date, Current_Time, Current_TimeStamp, LocalTime, LocalTimeStamp, "
       "`user` From qbmy.w",
       "Select Current_User, current_role, Current_Date, Current_Time, Current_TimeStamp, LocalTime, LocalTimeStamp, "
       "qbmy.w.`user` From qbmy.w"},
      {"select `current_user`, `current_role`, `current_date`, `current_time`, `current_timestamp`, `localtime`, "
       "`localtimestamp`, `utc_date`, `utc_time`, `utc_timestamp`, `user` from qbmy.w",
       "Select `current_user`, `current_role`, `current_date`, `current_time`, `current_timestamp`, `localtime`, "
       "`localtimestamp`, `utc_date`, `utc_time`, `utc_timestamp`, `user` From qbmy.w",
       "Select qbmy.w.`current_user`, qbmy.w.`current_role`, qbmy.w.`current_date`, qbmy.w.`current_time`, "
       "qbmy.w.`current_timestamp`, qbmy.w.`localtime`, qbmy.w.`localtimestamp`, qbmy.w.`utc_date`, "
       "qbmy.w.`utc_time`, qbmy.w.`utc_timestamp`, qbmy.w.`user` From qbmy.w"},
      {"select `current_user`, current_user as u, current_role as r from qbmy.w where `current_role` < 10 and "
       "current_role is null order by `localtime` desc, localtime",
       "Select `current_user`, Current_User As u, current_role As r From qbmy.w Where `current_role` < 10 And "
       "current_role Is Null Order By `localtime` Desc, LocalTime",
       "Select qbmy.w.`current_user`, Current_User As u, current_role As r From qbmy.w Where qbmy.w.`current_role` < "
       "10 And current_role Is Null Order By qbmy.w.`localtime` Desc, LocalTime"},
      {"select localtime as lt, `localtime`, q.`current_user`, current_user as cu from (select 5 as `localtime`, 6 as "
       "`current_user`) q",
       "Select LocalTime As lt, `localtime`, q.`current_user`, Current_User As cu From (Select 5 As `localtime`, 6 As "
       "`current_user`) q",
       "Select LocalTime As lt, q.`localtime`, q.`current_user`, Current_User As cu From (Select 5 As `localtime`, 6 "
       "As "
       "`current_user`) q"},
  };
  auto s = odbctest::MariaDbConnStr("qbmy");
  ASSERT_TRUE(s);
  TzqOdbcMetadataProvider m(*s);
  TzqDialectCatalogueContext<TzqMYSQLSyntaxProvider> cat(&m);
  auto o = NewMetadataObject(TzqObjectKind::Table, cat.Container.get(), &cat.Ctx);
  auto db = NewNode<TSQLQualifiedName>(&cat.Ctx);
  db->AppendIdentifier("qbmy", true);
  o->SetDatabase(db.get());
  o->SetName(NewNode<TastTokenIdentifier>(&cat.Ctx, "w", true).get());
  TzqMetadataObject* w = o.get();
  cat.Container->AddObject(std::move(o));
  cat.Provider.LoadFieldsBySQL(cat.Ctx, *w);
  ASSERT_EQ(w->GetFields().GetCount(), 11);
  // A name from the catalogue is a made one: it is quoted, being a word of the server.
  EXPECT_EQ(w->GetFields().GetField(1)->Name().GetSQL(), "`current_user`");
  // The rows that differ in either direction, in one statement, so that the server's clock
  // reads the same for both texts.
  auto differing = [&m](const std::string& a, const std::string& b) {
    std::unique_ptr<TDataSet> rows =
        m.CreateSQLDataSet("((" + a + ") except all (" + b + ")) union all ((" + b + ") except all (" + a + "))");
    rows->Open();
    int count = 0;
    for (; !rows->Eof(); rows->Next()) ++count;
    return count;
  };
  for (const auto& st : statements) {
    SCOPED_TRACE(st.Text);
    const std::string printed = TastNode::BuildSQLText(Ctx.ParseSelectStatement(st.Text).get(), Ctx.SQLBuilder());
    EXPECT_EQ(printed, st.Printed);
    EXPECT_EQ(TastNode::BuildSQLText(Ctx.ParseSelectStatement(printed).get(), Ctx.SQLBuilder()), printed);
    auto bound = cat.Ctx.ParseSelectStatement(st.Text);
    PrepareAndFixup(bound.get());
    const std::string boundPrinted = cat.Print(bound.get());
    EXPECT_EQ(boundPrinted, st.BoundPrinted);
    for (const std::string& print : {printed, boundPrinted}) EXPECT_EQ(differing(st.Text, print), 0) << print;
  }
}
}  // namespace
