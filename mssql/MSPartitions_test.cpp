/*
 * Checks the T-SQL that the partition functions and schemes generate, to the letter, against a
 * connection that answers from canned rows. Each test registers the rows under the query text it
 * expects, then loads, edits and compares the scripts. The shared fixture loads three functions
 * and one scheme through the same refresh the collections use, so the tests start from items with
 * no pending changes. Queries the code sends later, such as the one asking whether a scheme uses a
 * function, must be answered before the script is requested.
 */
#include "MSPartitions.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// The cast is to a reference, so a collection of another type under this kind throws std::bad_cast
// and fails the test at once.
TMSPartitionFuncs& Funcs(TTestDatabase& t) {
  return dynamic_cast<TMSPartitionFuncs&>(t->Collection(K::PartitionFuncs));
}
TMSPartitionSchemes& Schemes(TTestDatabase& t) {
  return dynamic_cast<TMSPartitionSchemes&>(t->Collection(K::PartitionSchemes));
}

// One row means the function is in use and its boundaries are altered in place; no row means it is
// dropped and created. The name is pasted in unescaped, so pass names without quotes.
std::string UsedQuery(const std::string& name) {
  return "SELECT f.function_id FROM sys.partition_functions f WHERE f.name = N'" + name +
         "' AND EXISTS(SELECT s.data_space_id FROM sys.partition_schemes s WHERE s.function_id = f.function_id)";
}

// Three functions (by date, by int, by name) and one scheme on the date function.
struct TLoaded {
  // 9.00 is SQL Server 2005, the first version with partitioning.
  TTestDatabase T{"9.00.3042"};
  TLoaded() {
    // The answers have to be registered before Refresh, which runs the queries. The flag
    // boundary_value_on_right gives RANGE RIGHT for pfDate and RANGE LEFT for the other two. The
    // empty comment of pfInt and the NULL one of pfName both mean no comment statement.
    T.Conn->Answer(
        Funcs(T).GetRefreshSQL("", ""),
        Text({"id", "name", "fanout", "boundary_value_on_right", "create_date", "modify_date", "max_length",
              "precision", "scale", "collation_name", "type", "cmt"},
             {{"65536", "pfDate", "3", "1", "2020-01-01", "2020-01-01", "8", "23", "3", Variant::Null(), "datetime",
               "by year"},
              {"65537", "pfInt", "3", "0", "2020-01-01", "2020-01-01", "4", "10", "0", Variant::Null(), "int", ""},
              {"65538", "pfName", "2", "0", "2020-01-01", "2020-01-01", "100", "0", "0", "Latin1_General_CI_AS",
               "nvarchar", Variant::Null()}}));
    // The values come as plain text and become literals of the parameter type: 100 stays bare for
    // int, while O'Neil turns into N'O''Neil' for nvarchar.
    T.Conn->Answer(Funcs(T).GetValuesSQL(""), Text({"name", "value"}, {{"pfDate", "2020-01-01 00:00:00"},
                                                                       {"pfDate", "2021-01-01 00:00:00"},
                                                                       {"pfInt", "100"},
                                                                       {"pfInt", "200"},
                                                                       {"pfName", "O'Neil"}}));
    Funcs(T).Refresh();
    T.Conn->Answer(Schemes(T).GetRefreshSQL("", ""), Text({"id", "name", "is_default", "func", "cmt"},
                                                          {{"65601", "psDate", "0", "pfDate", Variant::Null()}}));
    // Two boundaries make three partitions, hence three file groups, in partition order.
    T.Conn->Answer(Schemes(T).GetFileGroupsSQL(""),
                   Text({"name", "filegroup"}, {{"psDate", "FG1"}, {"psDate", "FG2"}, {"psDate", "FG3"}}));
    Schemes(T).Refresh();
  }
  // Index 0 is pfDate, 1 pfInt and 2 pfName, the order of the rows above.
  TMSPartitionFunc& Func(int i) { return *Funcs(T).GetItem(i); }
  TMSPartitionScheme& Scheme() { return *Schemes(T).GetItem(0); }
};

TEST(MSPartitions, Queries) {
  TTestDatabase t("9.00.3042");
  // The quote in the name checks the escaping: p'f must arrive as N'p''f'.
  EXPECT_EQ(Funcs(t).GetRefreshSQL("p'f", ""),
            "SELECT f.function_id AS id, f.name, f.fanout, f.boundary_value_on_right, f.create_date, f.modify_date, "
            "p.max_length, p.precision, p.scale, p.collation_name, t.name AS type, CAST(d.[value] AS nvarchar(max)) "
            "AS cmt FROM sys.partition_functions f INNER JOIN sys.partition_parameters p ON f.function_id = "
            "p.function_id INNER JOIN sys.types t ON p.system_type_id = t.user_type_id LEFT OUTER JOIN "
            "sys.extended_properties d ON d.class = 21 AND d.major_id = f.function_id AND d.name = 'MS_Description' "
            "WHERE f.name = N'p''f'");
  // The order by boundary_id stays even for one function, because the position of a value decides
  // which partition it bounds.
  EXPECT_EQ(Funcs(t).GetValuesSQL("pf"),
            "SELECT f.name, v.[value] FROM sys.partition_functions f INNER JOIN sys.partition_range_values v ON "
            "f.function_id = v.function_id WHERE f.name = N'pf' ORDER BY v.boundary_id");
  // An empty name leaves out the WHERE clause and sorts the whole list by name instead.
  EXPECT_EQ(Schemes(t).GetRefreshSQL("", ""),
            "SELECT s.data_space_id AS id, s.name, s.is_default, f.name AS func, CAST(d.[value] AS nvarchar(max)) AS "
            "cmt FROM sys.partition_schemes s INNER JOIN sys.partition_functions f ON f.function_id = s.function_id "
            "LEFT OUTER JOIN sys.extended_properties d ON d.class = 20 AND d.major_id = s.data_space_id AND d.name = "
            "'MS_Description' ORDER BY s.name");
  EXPECT_EQ(Schemes(t).GetFileGroupsSQL(""),
            "SELECT s.name, g.name AS filegroup FROM sys.destination_data_spaces d INNER JOIN sys.partition_schemes s "
            "ON s.data_space_id = d.partition_scheme_id INNER JOIN sys.filegroups g ON g.data_space_id = "
            "d.data_space_id ORDER BY s.name, d.destination_id");
  // SQL Server 2000 has no such catalogue views, so the text is empty.
  TTestDatabase old("8.00.2039");
  EXPECT_EQ(Funcs(old).GetRefreshSQL("", ""), "");
  EXPECT_EQ(Schemes(old).GetRefreshSQL("", ""), "");
}

TEST(MSPartitions, CreateTexts) {
  TLoaded l;
  EXPECT_EQ(l.Func(0).GetCreateSQL(),
            "CREATE PARTITION FUNCTION [pfDate] (datetime)\r\nAS RANGE RIGHT\r\nFOR VALUES (N'2020-01-01 00:00:00', "
            "N'2021-01-01 00:00:00')\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', N'by year', "
            "'partition function', N'pfDate'\r\nGO");
  EXPECT_EQ(l.Func(1).GetCreateSQL(),
            "CREATE PARTITION FUNCTION [pfInt] (int)\r\nAS RANGE LEFT\r\nFOR VALUES (100, 200)\r\nGO");
  // An nvarchar character takes two bytes, so 100 bytes are a length of 50.
  EXPECT_EQ(l.Func(2).ParamPrecision, 50);  // max_length counts bytes
  EXPECT_EQ(l.Func(2).GetCreateSQL(),
            "CREATE PARTITION FUNCTION [pfName] (nvarchar(50) COLLATE Latin1_General_CI_AS)\r\nAS RANGE "
            "LEFT\r\nFOR VALUES (N'O''Neil')\r\nGO");
  EXPECT_EQ(l.Scheme().FileGroups(), std::vector<std::string>({"FG1", "FG2", "FG3"}));
  EXPECT_EQ(l.Scheme().GetCreateSQL(),
            "CREATE PARTITION SCHEME [psDate]\r\nAS PARTITION [pfDate]\r\nTO ([FG1], [FG2], [FG3])\r\nGO");
  // Neither loading nor writing the script may mark an item as changed.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(l.Func(i).GetModified());
}

TEST(MSPartitions, NewBoundariesOfAFunctionInUse) {
  TLoaded l;
  l.T.Conn->Answer(UsedQuery("pfDate"), Text({"function_id"}, {{"65536"}}));
  TMSPartitionFunc& f = l.Func(0);
  // Against the loaded 2020 and 2021, the value 2022 is new and is split in, 2020 is gone and is
  // merged away, and 2021 is in both lists and gets no statement.
  f.SetValues({"N'2021-01-01 00:00:00'", "N'2022-01-01 00:00:00'"});
  // The key is the literal with its N prefix and quotes, exactly as it stands in the new values.
  l.Scheme().NextUsed = {{"N'2022-01-01 00:00:00'", "FG4"}};
  // NEXT USED has to come before SPLIT RANGE, since the server needs a file group for the
  // partition the split creates.
  EXPECT_EQ(f.GetChangesSQL(),
            "ALTER PARTITION SCHEME [psDate]\r\nNEXT USED [FG4]\r\nGO\r\n\r\nALTER PARTITION FUNCTION [pfDate] "
            "()\r\nSPLIT RANGE (N'2022-01-01 00:00:00')\r\nGO\r\n\r\nALTER PARTITION FUNCTION [pfDate] ()\r\nMERGE "
            "RANGE (N'2020-01-01 00:00:00')\r\nGO");
  f.SetComment("by year, from 2021");
  // Takes the last statement only: the offset 4 skips the two line breaks found by rfind. It is an
  // update, not an add, because pfDate was loaded with a comment.
  EXPECT_EQ(f.GetChangesSQL().substr(f.GetChangesSQL().rfind("\r\n\r\n") + 4),
            "EXEC sp_updateextendedproperty 'MS_Description', N'by year, from 2021', 'partition function', "
            "N'pfDate'\r\nGO");

  // Applied: the next alteration compares against the new boundaries.
  l.T.Conn->Open();
  // Answers yes to the confirmation, so that the changes are applied.
  l.T->OnConfirm = [](const std::string&) { return true; };
  f.ApplyChanges();
  EXPECT_EQ(f.LoadedValues(), f.Values());
  EXPECT_EQ(f.GetChangesSQL(), "");

  // A function in use keeps its name.
  EXPECT_THROW(
      {
        f.SetName("pfYear");
        f.GetChangesSQL();
      },
      Exception);
}

TEST(MSPartitions, FunctionNoSchemeUsesIsCreatedAnew) {
  TLoaded l;
  // An empty result says that no scheme uses the function.
  l.T.Conn->Answer(UsedQuery("pfInt"), Text({"function_id"}, {}));
  TMSPartitionFunc& f = l.Func(1);
  f.SetValues({"100", "200", "300"});
  const std::string create =
      "CREATE PARTITION FUNCTION [pfInt] (int)\r\nAS RANGE LEFT\r\nFOR VALUES (100, 200, 300)\r\nGO";
  EXPECT_EQ(f.GetChangesSQL(), "DROP PARTITION FUNCTION [pfInt]\r\nGO\r\n\r\n" + create);
  // Renamed as well: one DROP and one CREATE under the new name.
  f.SetName("pfInt2");
  // The usage query carries the function's name, so after the rename it needs an answer for the
  // new name too.
  l.T.Conn->Answer(UsedQuery("pfInt2"), Text({"function_id"}, {}));
  // DROP keeps the old name, which is the one the server knows; the 7 characters replaced are
  // [pfInt].
  EXPECT_EQ(f.GetChangesSQL(), "DROP PARTITION FUNCTION [pfInt]\r\nGO\r\n\r\n" +
                                   std::string(create).replace(create.find("[pfInt]"), 7, "[pfInt2]"));

  // After a refresh a comment change is only the comment statement.
  TLoaded fresh;
  fresh.Func(1).SetComment("ints");
  EXPECT_EQ(fresh.Func(1).GetChangesSQL(),
            "EXEC sp_addextendedproperty 'MS_Description', N'ints', 'partition function', N'pfInt'\r\nGO");
}

TEST(MSPartitions, SchemeChanges) {
  TLoaded l;
  TMSPartitionScheme& s = l.Scheme();
  s.SetComment("dates");
  EXPECT_EQ(s.GetChangesSQL(),
            "EXEC sp_addextendedproperty 'MS_Description', N'dates', 'partition scheme', N'psDate'\r\nGO");
  // Only the third group differs, yet the whole scheme is written anew. Dropping it also removes
  // its extended property, so the comment is added again after CREATE.
  s.SetFileGroups({"FG1", "FG2", "FG9"});
  EXPECT_EQ(s.GetChangesSQL(),
            "DROP PARTITION SCHEME [psDate]\r\nGO\r\n\r\nCREATE PARTITION SCHEME [psDate]\r\nAS PARTITION "
            "[pfDate]\r\nTO ([FG1], [FG2], [FG9])\r\nGO\r\n\r\nEXEC sp_addextendedproperty 'MS_Description', N'dates', "
            "'partition scheme', N'psDate'\r\nGO");

  l.T.Conn->Answer("SELECT d.data_space_id FROM sys.data_spaces d WHERE d.name = N'psDate'",
                   Text({"data_space_id"}, {{"65601"}}));
  // Lets the dependency query return nothing; only its text matters here.
  l.T.Conn->UnknownQueriesEmpty = true;
  TMSDependencyList usedBy, uses;
  s.GetDependencies(usedBy, uses);
  // Keeps the list alive in a local variable, because deps refers to its last element.
  const auto statements = l.T.Conn->Statements();
  const std::string& deps = statements.back();
  // The function is found by the scheme's name, the tables and indexes by the data space id 65601
  // answered above.
  EXPECT_NE(deps.find("WHERE s.name = N'psDate' UNION ALL SELECT t.name"), std::string::npos) << deps;
  EXPECT_NE(deps.find("WHERE t.lob_data_space_id = 65601 OR t.filestream_data_space_id = 65601 UNION ALL"),
            std::string::npos);
  EXPECT_NE(deps.find("WHERE i.data_space_id = 65601 "), std::string::npos);
}

}  // namespace
