/*
 * Checks how data files, log files and file groups of a database are read from recorded rows and
 * turned into ALTER DATABASE and CREATE DATABASE text. TStorageDb answers the two list queries
 * with the rows a test passes in and refreshes both collections, so the tests work on loaded
 * objects without a server. They then compare whole scripts character by character, line ends
 * included. Changes are made through setters, and SetModified(false) starts a new round on the
 * same object.
 */
#include "MSStorage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "MSSQLTestSupport.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// The recorded answer belongs to this exact text, so a change to the query the collection builds
// has to be made here too. The outer join keeps log files, which have no group: their groupname is
// null.
const char* const kFilesAll =
    "SELECT f.fileid AS id, f.name, f.size, f.maxsize, f.growth, f.status, f.filename, g.groupname FROM sysfiles f "
    "LEFT OUTER JOIN sysfilegroups g ON f.groupid = g.groupid ORDER BY f.name OPTION (ROBUST PLAN)";
const char* const kGroupsAll =
    "SELECT g.groupid AS id, g.groupname AS name, g.status FROM sysfilegroups g ORDER BY g.groupid OPTION (ROBUST "
    "PLAN)";

TRows FileRows(std::vector<std::vector<Variant>> values) {
  return Text({"id", "name", "size", "maxsize", "growth", "status", "filename", "groupname"}, std::move(values));
}

// A database whose files and groups are read from recorded rows.
struct TStorageDb {
  TTestDatabase T{"9.00.1399"};
  // The cast to a reference throws std::bad_cast if the database hands out another collection
  // type, so a wrong kind fails the test at once.
  TMSFiles& Files() { return dynamic_cast<TMSFiles&>(T->Collection(K::Files)); }
  TMSFileGroups& Groups() { return dynamic_cast<TMSFileGroups&>(T->Collection(K::FileGroups)); }
  // Both answers are recorded before the first Refresh, which is when the queries are sent.
  void Load(TRows files, TRows groups) {
    T.Conn->Answer(kFilesAll, std::move(files));
    T.Conn->Answer(kGroupsAll, std::move(groups));
    Files().Refresh();
    Groups().Refresh();
  }
};

// Sizes are counts of 8 KB pages. 128 pages make a whole megabyte; 100 pages do not, so they are
// written as 800 KB, and 300000 as 2400000 KB. The last case needs 64-bit arithmetic: 2147483647 *
// 8 = 17179869176 does not fit in 32 bits.
TEST(MSStorage, SizeTexts) {
  const struct {
    int64_t pages;
    const char* text;
  } cases[] = {{0, "0"},
               {128, "1 MB"},
               {100, "800 KB"},
               {262144, "2048 MB"},
               {300000, "2400000 KB"},
               {2147483647, "17179869176 KB"}};
  for (const auto& c : cases) EXPECT_EQ(MSFileSizeText(c.pages), c.text) << c.pages;
}

TEST(MSStorage, FileRowsAndTheirTexts) {
  TStorageDb s;
  s.Load(FileRows({{"1", "data", "1280", "-1", "10", "1048578", "C:\\d\\shop.mdf", "PRIMARY"},
                   {"2", "log", "100", "262144", "0", "66", "C:\\d\\shop_log.ldf", Variant::Null()},
                   {"3", "O'Brien]s", "128", "0", "64", "2", "C:\\d\\o'b.ndf", "FG1"}}),
         Text({"id", "name", "status"}, {}));
  // An ASSERT, since the three references below need the items to exist.
  ASSERT_EQ(s.Files().Count(), 3);
  TMSFile& data = *s.Files().GetItem(0);
  TMSFile& log = *s.Files().GetItem(1);
  TMSFile& other = *s.Files().GetItem(2);
  EXPECT_TRUE(data.IsInPercent);
  EXPECT_FALSE(data.IsLogFile());
  EXPECT_TRUE(log.IsLogFile());
  // The null groupname reads as an empty text, which is also the key that selects log files in
  // GetFileSpecs("") below.
  EXPECT_EQ(log.FileGroup(), "");

  // A growing file with unlimited size; a file that does not grow has no MAXSIZE.
  EXPECT_EQ(data.GetFileSpec(),
            "    NAME = [data],\r\n    FILENAME = N'C:\\d\\shop.mdf',\r\n    SIZE = 10 MB,\r\n    MAXSIZE = "
            "UNLIMITED,\r\n    FILEGROWTH = 10 %");
  EXPECT_EQ(log.GetFileSpec(),
            "    NAME = [log],\r\n    FILENAME = N'C:\\d\\shop_log.ldf',\r\n    SIZE = 800 KB,\r\n    FILEGROWTH = 0");
  EXPECT_EQ(log.GetCreateSQL(), "ALTER DATABASE [Shop]\r\nADD LOG FILE (\r\n" + log.GetFileSpec() + " )\r\nGO");
  // Both -1 (first row) and 0 (this row) mean an unlimited size. The growth of 64 pages gives 512
  // KB, the bracket in the name is doubled within brackets and the apostrophe of the path within
  // quotes.
  EXPECT_EQ(other.GetCreateSQL(),
            "ALTER DATABASE [Shop]\r\nADD FILE (\r\n    NAME = [O'Brien]]s],\r\n    FILENAME = N'C:\\d\\o''b.ndf',\r\n"
            "    SIZE = 1 MB,\r\n    MAXSIZE = UNLIMITED,\r\n    FILEGROWTH = 512 KB )\r\n  TO FILEGROUP [FG1]\r\nGO");
  EXPECT_EQ(other.GetDropSQL(), "ALTER DATABASE [Shop]\r\nREMOVE FILE [O'Brien]]s]\r\nGO");

  // In a list the four leading blanks become "  ( ", so the lines below NAME stay aligned.
  EXPECT_EQ(
      s.Files().GetFileSpecs(""),
      "  ( NAME = [log],\r\n    FILENAME = N'C:\\d\\shop_log.ldf',\r\n    SIZE = 800 KB,\r\n    FILEGROWTH = 0 )");
  EXPECT_EQ(s.Groups().GetLogFileSpecs(), s.Files().GetFileSpecs(""));
}

TEST(MSStorage, FileChangesOneStatementPerProperty) {
  TStorageDb s;
  s.Load(FileRows({{"1", "data", "1280", "-1", "10", "2", "d.mdf", "PRIMARY"}}), Text({"id", "name", "status"}, {}));
  TMSFile& f = *s.Files().GetItem(0);

  f.SetMaxSize(0);  // still unlimited
  EXPECT_FALSE(f.GetModified());
  EXPECT_EQ(f.GetChangesSQL(), "");

  // The statements come out as SIZE, MAXSIZE, FILEGROWTH although the growth is set before the
  // maximum. 2560 pages are 20 MB, 25600 are 200 MB and 1280 are 10 MB.
  f.SetSize(2560);
  f.SetFileGrowth(1280);
  f.SetMaxSize(25600);
  EXPECT_EQ(f.GetChangesSQL(),
            "ALTER DATABASE [Shop]\r\nMODIFY FILE (\r\n    NAME = [data], \r\n    SIZE = 20 MB )\r\nGO\r\n\r\n"
            "ALTER DATABASE [Shop]\r\nMODIFY FILE (\r\n    NAME = [data], \r\n    MAXSIZE = 200 MB )\r\nGO\r\n\r\n"
            "ALTER DATABASE [Shop]\r\nMODIFY FILE (\r\n    NAME = [data], \r\n    FILEGROWTH = 10 MB )\r\nGO");

  // A new MAXSIZE of a file that does not grow is not written: nothing to modify.
  TStorageDb s2;
  s2.Load(FileRows({{"1", "data", "1280", "-1", "0", "2", "d.mdf", "PRIMARY"}}), Text({"id", "name", "status"}, {}));
  TMSFile& still = *s2.Files().GetItem(0);
  still.SetMaxSize(256);
  EXPECT_EQ(still.GetChangesSQL(), "");

  // Clears the three earlier changes, so that the script holds the rename alone, addressed to the
  // old name.
  f.SetModified(false);
  f.SetName("main");
  EXPECT_EQ(f.GetChangesSQL(), "ALTER DATABASE [Shop]\r\nMODIFY FILE (\r\nNAME = [data], NEWNAME = [main] )\r\nGO");
}

TEST(MSStorage, FileGroupsAndCreateDatabase) {
  TStorageDb s;
  s.Load(FileRows({{"1", "data", "128", "-1", "10", "1048578", "d.mdf", "PRIMARY"},
                   {"2", "log", "128", "-1", "10", "1048642", "l.ldf", Variant::Null()}}),
         Text({"id", "name", "status"}, {{"1", "PRIMARY", "16"}, {"2", "FG2", "8"}}));
  TMSFileGroup& primary = *s.Groups().GetItem(0);
  TMSFileGroup& fg2 = *s.Groups().GetItem(1);
  EXPECT_TRUE(primary.IsDefault());
  EXPECT_FALSE(primary.IsReadOnly());
  EXPECT_TRUE(fg2.IsReadOnly());

  std::string on, statements;
  // PRIMARY exists in a new database and so gets no ADD FILEGROUP, just its files. The log file is
  // in neither part; GetCreateSQL below takes it from GetFileSpecs("").
  s.Groups().GetCreateDatabaseParts(on, statements);
  EXPECT_EQ(on,
            "PRIMARY\r\n  ( NAME = [data],\r\n    FILENAME = N'd.mdf',\r\n    SIZE = 1 MB,\r\n    MAXSIZE = "
            "UNLIMITED,\r\n    FILEGROWTH = 10 % )");
  EXPECT_EQ(statements, "ALTER DATABASE [Shop]\r\nADD FILEGROUP [FG2]\r\nGO");
  s.T->SetCollation("Latin1_General_CI_AS");
  EXPECT_EQ(s.T->GetCreateSQL(), "CREATE DATABASE [Shop]\r\nON " + on + "\r\nLOG ON\r\n" + s.Files().GetFileSpecs("") +
                                     "\r\nCOLLATE Latin1_General_CI_AS\r\nGO\r\n\r\n" + statements);

  EXPECT_EQ(fg2.GetCreateSQL(),
            "ALTER DATABASE [Shop]\r\nADD FILEGROUP [FG2]\r\nGO\r\n\r\nALTER DATABASE [Shop]\r\nMODIFY FILEGROUP [FG2] "
            "READONLY\r\nGO");
  // Set in the reverse of the scripted order: DEFAULT is written before READWRITE.
  fg2.SetIsReadOnly(false);
  fg2.SetIsDefault(true);
  EXPECT_EQ(fg2.GetChangesSQL(),
            "ALTER DATABASE [Shop]\r\nMODIFY FILEGROUP [FG2] DEFAULT\r\nGO\r\n\r\nALTER DATABASE [Shop]\r\nMODIFY "
            "FILEGROUP [FG2] READWRITE\r\nGO");
  fg2.SetModified(false);
  fg2.SetName("Archive");
  EXPECT_EQ(fg2.GetChangesSQL(), "ALTER DATABASE [Shop]\r\nMODIFY FILEGROUP [FG2] NAME = [Archive]\r\nGO");
  // The name passed in wins over the current one, by now "Archive".
  EXPECT_EQ(fg2.GetDropSQL("FG2"), "ALTER DATABASE [Shop]\r\nREMOVE FILEGROUP [FG2]\r\nGO");
  EXPECT_FALSE(fg2.UsesTransaction());

  // A group's script runs without a transaction, so no commit is asked for.
  s.T.Conn->Open();
  // The statement reaches the connection without its GO line, which is a separator for client
  // tools and no T-SQL.
  fg2.ApplyChanges();
  EXPECT_EQ(s.T.Conn->Statements("exec: "),
            std::vector<std::string>({"ALTER DATABASE [Shop]\r\nMODIFY FILEGROUP [FG2] NAME = [Archive]\r\n"}));
  EXPECT_EQ(std::count(s.T.Conn->Log.begin(), s.T.Conn->Log.end(), "begin"), 0);
}

// Needs no recorded rows, as the query texts are only built. For one object a WHERE takes the
// place of ORDER BY, with the apostrophe doubled.
TEST(MSStorage, OneObjectQueries) {
  TStorageDb s;
  EXPECT_EQ(s.Files().GetRefreshSQL("it's", ""),
            "SELECT f.fileid AS id, f.name, f.size, f.maxsize, f.growth, f.status, f.filename, g.groupname FROM "
            "sysfiles f LEFT OUTER JOIN sysfilegroups g ON f.groupid = g.groupid WHERE f.name = N'it''s' OPTION "
            "(ROBUST PLAN)");
  EXPECT_EQ(s.Groups().GetRefreshSQL("FG", ""),
            "SELECT g.groupid AS id, g.groupname AS name, g.status FROM sysfilegroups g WHERE g.groupname = N'FG' "
            "OPTION (ROBUST PLAN)");
}

}  // namespace
