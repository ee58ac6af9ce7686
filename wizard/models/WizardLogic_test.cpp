// The migration wizard's rules without windows: the extraction filter, the step numbers,
// the statements of the database script with their places, the MySQL texts of the type
// map and the target tree, and the dependency order of tables.
#include "WizardLogic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "BaseEngine.h"
#include "Folders.h"
#include "MyEngine.h"
#include "MySQLCommon.h"
#include "MySQLDBConvertor.h"
#include "MySQLDatabase.h"
#include "MySQLFields.h"
#include "MySQLParser.h"
#include "MySQLTables.h"
#include "MyWizardTexts.h"
#include "StringList.h"
#include "TestEnv.h"

namespace {

TEST(ExtractFilter, SchemaAndNameMasks) {
  struct TCase {
    const char* Name;
    TExtractFilter Filter;
    const char* Table;
    const char* Schema;
    bool Matches;
  };
  const TExtractFilter all;
  TExtractFilter like{false, false, "", true, "o?d"};
  TExtractFilter star{false, false, "", true, "*"};
  TExtractFilter emptyMask{false, false, "", true, ""};
  TExtractFilter schema{false, true, "Sales", false, ""};
  TExtractFilter both{false, true, "sales", true, "ord*"};
  const TCase cases[] = {
      {"extract all takes every table", all, "anything", "x", true},
      {"letter, ?, letter: at most one character between", like, "Orders", "", true},
      {"? may stand for no character", like, "old", "", true},
      {"two characters between do not match", like, "oxxd", "", false},
      {"anywhere in the name, any case", like, "ANYORDERS", "", true},
      {"* matches every name", star, "whatever", "", true},
      {"an empty mask filters nothing", emptyMask, "whatever", "", true},
      {"the schema must be the chosen one", schema, "t", "Sales", true},
      {"the schema compares without case", schema, "t", "SALES", true},
      {"another schema is left out", schema, "t", "hr", false},
      {"schema and mask together", both, "OrderLines", "Sales", true},
      {"schema right, mask wrong", both, "Lines", "Sales", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(MatchesExtractFilter(c.Filter, c.Table, c.Schema), c.Matches) << c.Name;

  // The bracket is still open where the expression ends.
  TExtractFilter bad{false, false, "", true, "ab[c"};
  try {
    MatchesExtractFilter(bad, "", "");
    ADD_FAILURE() << "an unclosed bracket is no expression";
  } catch (const EBadLikeExpression& e) {
    EXPECT_EQ(std::string(e.what()), "Syntax error in 'like as' expression at position 4");
  }
}

TEST(WizardSteps, DataOnlyRunsShowTheirStepsWithoutGaps) {
  // Pages: 4 migration type, 6 transfer type, 10 data tables.
  const std::pair<int, int> dataOnly[] = {{1, 1}, {2, 2}, {4, 4}, {6, 5}, {10, 6}, {11, 7}, {12, 8}, {13, 9}};
  for (const auto& [page, step] : dataOnly) EXPECT_EQ(WizardStepNumber(page, true, 4, 6, 10), step) << page;
  for (int page : {1, 5, 9, 13}) EXPECT_EQ(WizardStepNumber(page, false, 4, 6, 10), page);
}

TEST(WizardTexts, SourceKindsAndScriptNames) {
  EXPECT_TRUE(IsOleDbForOdbc("provider=msdasql;DSN=x"));
  EXPECT_FALSE(IsOleDbForOdbc("Provider=SQLOLEDB;Data Source=x"));
  EXPECT_EQ(ScriptBaseName("/data/access/nwind.mdb"), "nwind");
  EXPECT_EQ(ScriptBaseName("C:\\data\\Orders.accdb"), "Orders");
  EXPECT_EQ(ScriptBaseName(""), "new_database");
  const std::pair<const char*, int> versions[] = {{"3.23", 32301}, {"4.0", 40001}, {"4.1", 40101}, {"5.0", 50001},
                                                  {"5.1", 50101},  {"5.7", 50701}, {"9.9", 40101}};
  for (const auto& [text, number] : versions) EXPECT_EQ(MyScriptServerVersion(text), number) << text;
}

// An installed program's folder cannot be written: the log goes beside the detailed logs,
// else into the user's data folder; both are made when missing.
TEST(WizardTexts, TheDefaultFailedSQLLogIsWhereItCanBeWritten) {
  const std::string dir = testenv::MakeTempDir("sqllog");
  const std::string data = dir + "/data/Orlanek/Tarvosk";
  const std::string logs = dir + "/Documents/Tarvosk/Logs";
  const std::string notAFolder = dir + "/program";
  { std::ofstream(notAFolder) << "x"; }
  EXPECT_EQ(DefaultFailedSQLLogFile(logs, data), logs + "/errors.txt");
  EXPECT_TRUE(DirectoryExists(logs)) << "the log folder is made for the log";
  EXPECT_EQ(DefaultFailedSQLLogFile(logs + "/", data), logs + "/errors.txt");
  EXPECT_EQ(DefaultFailedSQLLogFile("", data), data + "/errors.txt");
  EXPECT_TRUE(DirectoryExists(data)) << "the data folder is made for the log";
  EXPECT_EQ(DefaultFailedSQLLogFile(notAFolder, data), data + "/errors.txt");
  if (geteuid() != 0) {
    const std::string readOnly = dir + "/ro";
    ForceDirectories(readOnly, 0555);
    EXPECT_EQ(DefaultFailedSQLLogFile(readOnly, data), data + "/errors.txt");
  }
}

// The MySQL pages' lists: the script file's character sets offer utf8mb4 right after utf8
// and choose it, and only sets a script file loads from (every 8-bit set but swe7, whose ASCII
// bytes are letters; not ucs2, which no client takes); the storage engines choose InnoDB, the
// table character sets start with the server's default.
TEST(WizardTexts, TheMySQLPagesListsAndTheirChoices) {
  const TMyPageLists lists = MyPageLists();
  const auto& files = lists.FileCharsets;
  auto offered = [&files](const char* charset) {
    return std::find(files.begin(), files.end(), GetMyCharsetDisplayName(charset)) != files.end();
  };
  for (const char* charset : {"latin1", "cp1251", "macce", "armscii8", "ascii", "tis620", "utf8"})
    EXPECT_TRUE(offered(charset)) << charset;
  // Every entry reads "name (description)", and its name gives the entry back.
  for (const std::string& entry : files) {
    const std::string name = ExtractMyCharsetName(entry);
    EXPECT_GT(entry.size(), name.size() + 3) << entry;
    EXPECT_EQ(entry.back(), ')') << entry;
    EXPECT_EQ(GetMyCharsetDisplayName(name), entry);
  }
  EXPECT_EQ(GetMyCharsetDisplayName("utf8mb4"), "utf8mb4 (UTF-8 Unicode)");
  for (const char* charset : {"ucs2", "swe7", "big5", "binary"}) EXPECT_FALSE(offered(charset)) << charset;
  const std::string utf8mb4 = GetMyCharsetDisplayName("utf8mb4");
  ASSERT_GE(lists.FileCharsetIndex, 0);
  ASSERT_LT(lists.FileCharsetIndex, static_cast<int>(files.size()));
  EXPECT_EQ(files[lists.FileCharsetIndex], utf8mb4);
  EXPECT_EQ(std::count(files.begin(), files.end(), utf8mb4), 1);
  const auto utf8 = std::find(files.begin(), files.end(), GetMyCharsetDisplayName("utf8"));
  ASSERT_NE(utf8, files.end());
  ASSERT_NE(utf8 + 1, files.end());
  EXPECT_EQ(*(utf8 + 1), utf8mb4);
  ASSERT_GE(lists.EngineIndex, 0);
  EXPECT_EQ(lists.Engines[lists.EngineIndex], "InnoDB");
  EXPECT_EQ(std::count(lists.Engines.begin(), lists.Engines.end(), "MyISAM"), 1);
  ASSERT_GT(lists.TableCharsets.size(), 1u);
  EXPECT_EQ(lists.TableCharsets[0], "Default");
  EXPECT_NE(std::find(lists.TableCharsets.begin(), lists.TableCharsets.end(), "latin1"), lists.TableCharsets.end());
}

TEST(WizardTexts, TypeRulesAsTheMappingListShowsThem) {
  struct TCase {
    TMyFieldType Type;
    int Size, Scale;
    bool Unsigned;
    int Version;
    const char* Text;
  };
  const TCase cases[] = {
      {TMyFieldType::myftDecimal, 10, 2, true, 50701, "DECIMAL(10,2) UNSIGNED"},
      {TMyFieldType::myftDecimal, 0, 2, false, 50701, "DECIMAL"},
      {TMyFieldType::myftVarChar, 40, 0, false, 50701, "VARCHAR(40)"},
      {TMyFieldType::myftText, 40, 0, false, 50701, "TEXT"},
      {TMyFieldType::myftDouble, 0, 0, true, 40001, "DOUBLE"},
      {TMyFieldType::myftDouble, 0, 0, true, 50701, "DOUBLE UNSIGNED"},
  };
  for (const TCase& c : cases) {
    TMyFieldMap rule;
    rule.MyFieldType = c.Type;
    rule.Size = c.Size;
    rule.Precision = c.Scale;
    if (c.Unsigned) rule.Flags = rule.Flags.With(TMyFieldFlag::myffUnsigned);
    EXPECT_EQ(MyTypeMapText(rule, c.Version), c.Text);
  }
}

TEST(DatabaseScript, StatementsKeepTheirPlaceInTheWholeScriptFromTheExecutionPoint) {
  TStringList lines;
  lines.SetText("-- header\r\nCREATE TABLE a(x INT);\r\n\r\nCREATE TABLE b(\r\n  y INT\r\n);\r\nDROP TABLE c;\r\n");
  TMyParser parser;
  const std::vector<TScriptStatement> all = SplitScriptFrom(lines, 1, parser);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1].Line, 4);
  EXPECT_EQ(all[1].Text.find("CREATE TABLE b("), 0u);
  // From line 4 on the lines before still count for the start: "-- header" (9 + 2),
  // "CREATE TABLE a(x INT);" (22 + 2) and the empty line (0 + 2).
  const std::vector<TScriptStatement> rest = SplitScriptFrom(lines, 4, parser);
  ASSERT_EQ(rest.size(), 2u);
  EXPECT_EQ(rest[0].Line, 4);
  EXPECT_EQ(rest[0].Start, 37 + 1);
  EXPECT_EQ(rest[0].Text, all[1].Text);
  EXPECT_EQ(rest[0].Start, all[1].Start);
  EXPECT_EQ(rest[1].Line, 7);
  EXPECT_TRUE(SplitScriptFrom(TStringList(), 1, parser).empty());
}

}  // namespace
