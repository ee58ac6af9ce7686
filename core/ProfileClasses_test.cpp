#include "ProfileClasses.h"

#include <gtest/gtest.h>

#include "Stream.h"
#include "TextUtils.h"
#include "XMLWriter.h"

namespace {

std::string Save(TProjectInfo& p) {
  TStringStream out;
  p.SaveToStream(out);
  return out.DataString();
}

void Load(TProjectInfo& p, const std::string& doc) {
  TStringStream in(doc);
  p.LoadFromStream(in);
}

bool Has(const std::string& doc, const std::string& s) {
  return doc.find(s) != std::string::npos;
}

// Lines of a document, each given with its depth.
std::string Lines(std::initializer_list<std::pair<int, const char*>> lines) {
  std::string out;
  for (const auto& [depth, text] : lines) out += std::string(depth * 2, ' ') + text + "\r\n";
  return out;
}

TEST(ProjectInfo, NewProjectWritesEveryElementInOrder) {
  TProjectInfo p;
  std::string expected = Lines({
      {0, "<?xml version=\"1.0\" standalone =\"yes\"?>"},
      {0, "<Root>"},
      {1, "<SourceDatabase>"},
      {2, "<ConnectionType></ConnectionType>"},
      {2, "<DBName></DBName>"},
      {2, "<ConnectTimeout>0</ConnectTimeout>"},
      {2, "<CommandTimeout>0</CommandTimeout>"},
      {2, "<SpecAuth>False</SpecAuth>"},
      {2, "<AccessUser></AccessUser>"},
      {2, "<AccessPwd></AccessPwd>"},
      {2, "<CustomExtract>False</CustomExtract>"},
      {2, "<UseSchemaMask>False</UseSchemaMask>"},
      {2, "<UseTableMask>False</UseTableMask>"},
      {2, "<SchemaMask></SchemaMask>"},
      {2, "<TableMask></TableMask>"},
      {2, "<SkipIndices>False</SkipIndices>"},
      {2, "<SkipKeys>False</SkipKeys>"},
      {2, "<SkipForeingKeys>False</SkipForeingKeys>"},
      {1, "</SourceDatabase>"},
      {1, "<DestinationDatabase>"},
      {2, "<Host></Host>"},
      {2, "<Port></Port>"},
      {2, "<Login></Login>"},
      {2, "<Password></Password>"},
      {2, "<DBName></DBName>"},
      {1, "</DestinationDatabase>"},
      {1, "<ImportTableList>"},
      {1, "</ImportTableList>"},
      {1, "<UserScripts>"},
      {2, "<SourceDB>"},
      {3, "<BeforeImport>"},
      {3, "</BeforeImport>"},
      {3, "<AbortOnError>False</AbortOnError>"},
      {3, "<AfterImport>"},
      {3, "</AfterImport>"},
      {2, "</SourceDB>"},
      {2, "<DestDB>"},
      {3, "<BeforeImport>"},
      {3, "</BeforeImport>"},
      {3, "<AbortOnError>False</AbortOnError>"},
      {3, "<AfterImport>"},
      {3, "</AfterImport>"},
      {2, "</DestDB>"},
      {1, "</UserScripts>"},
      {1, "<DataOptions>"},
      {2, "<SourceDBUseTransaction>False</SourceDBUseTransaction>"},
      {2, "<SourceDBIsolationLevel>tilDefault</SourceDBIsolationLevel>"},
      {2, "<SourceDBCharset></SourceDBCharset>"},
      {2, "<RaiseErrorOnInvalidChars>False</RaiseErrorOnInvalidChars>"},
      {2, "<SourceDBForwardCursor>False</SourceDBForwardCursor>"},
      {2, "<RecordsInBlock>0</RecordsInBlock>"},
      {2, "<CommitBlock>False</CommitBlock>"},
      {2, "<CommitBlockCount>0</CommitBlockCount>"},
      {2, "<TrimTrailingSpaces>False</TrimTrailingSpaces>"},
      {2, "<ExtractPicturesFromOleObjects>False</ExtractPicturesFromOleObjects>"},
      {2, "<UseSQLLogFile>False</UseSQLLogFile>"},
      {2, "<SQLLogFailedOnly>True</SQLLogFailedOnly>"},
      {2, "<SQLLogFileName></SQLLogFileName>"},
      {2, "<CommentBlocks>False</CommentBlocks>"},
      {2, "<RollbackOnError>False</RollbackOnError>"},
      {1, "</DataOptions>"},
      {0, "</Root>"},
  });
  std::string doc = Save(p);
  EXPECT_EQ(doc, expected);
  TProjectInfo back;
  back.DataOptions().SQLLogFailedOnly = false;
  Load(back, doc);
  EXPECT_TRUE(back.DataOptions().SQLLogFailedOnly);
  EXPECT_EQ(Save(back), expected);
}

void Fill(TProjectInfo& p) {
  auto& s = p.SourceDatabase();
  s.SetConnectionKind(TSourceConnectionKind::sckMSAccess);
  s.DBName =
      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Daten\\Ums\xC3\xA4tze.mdb;Jet OLEDB:Database Password=geheim";
  s.ConnectTimeout = 15;
  s.SpecAuth = true;
  s.AccessUser = "admin";
  s.AccessPwd = "p&ss<w>rd";
  s.TableMask = "Ums*";
  auto& d = p.DestinationDatabase();
  d.Host = "db.example.org";
  d.Port = "3306";
  d.Login = "root";
  d.Password = "s3cr;et";
  d.DBName = "ziel";
  auto* t = p.ImportTableList().Add();
  t->Imported = true;
  t->SourceTable = "Ums\xC3\xA4tze";
  t->DestTable = "umsaetze";
  t->DataImportMode = TDataImportMode::dimInsertUpdate;
  t->SourceWhereFilter = "Betrag > 5 AND Name <> 'A&B'";
  auto* f = t->Fields.Add();
  f->SourceField = "Kunden-Nr";
  f->DestField = "kunden_nr";
  f->KeyField = true;
  p.UserScripts().DestDB.BeforeImport.Add("SET NAMES utf8mb4;");
  p.UserScripts().DestDB.BeforeImport.Add("");
  p.UserScripts().DestDB.AbortOnError = true;
  p.DataOptions().SourceDBIsolationLevel = TTransactionIsolationLevel::tilReadCommitted;
  p.DataOptions().RecordsInBlock = 100;
}

TEST(ProjectInfo, FilledProjectRoundTripsByteForByte) {
  TProjectInfo p;
  Fill(p);
  std::string doc = Save(p);
  EXPECT_TRUE(Has(doc, "<SourceTable>Ums\xC3\xA4tze</SourceTable>"));
  EXPECT_TRUE(Has(doc, "<SourceWhereFilter>Betrag &gt; 5 AND Name &lt;&gt; 'A&amp;B'</SourceWhereFilter>"));
  EXPECT_TRUE(Has(doc, "<DataImportMode>dimInsertUpdate</DataImportMode>"));
  EXPECT_TRUE(Has(doc, "<SourceDBIsolationLevel>tilReadCommitted</SourceDBIsolationLevel>"));
  EXPECT_TRUE(Has(doc, "<Password>" + EncodePasswordValue("s3cr;et") + "</Password>"));
  EXPECT_TRUE(Has(doc, "<AccessPwd>" + EncodePasswordValue("p&ss<w>rd") + "</AccessPwd>"));
  EXPECT_FALSE(Has(doc, "geheim"));
  EXPECT_FALSE(Has(doc, "s3cr"));

  TProjectInfo back;
  Load(back, doc);
  EXPECT_EQ(back.DestinationDatabase().Password, "s3cr;et");
  EXPECT_EQ(back.SourceDatabase().AccessPwd, "p&ss<w>rd");
  EXPECT_EQ(back.SourceDatabase().DBName, p.SourceDatabase().DBName);
  ASSERT_EQ(back.ImportTableList().Count(), 1);
  EXPECT_EQ(back.ImportTableList()[0]->Fields[0]->SourceField, "Kunden-Nr");
  EXPECT_EQ(back.UserScripts().DestDB.BeforeImport.ToVector(), (std::vector<std::string>{"SET NAMES utf8mb4;", ""}));
  EXPECT_EQ(Save(back), doc);
}

TEST(ProjectInfo, TruncatedOrMalformedFileLeavesTheProjectUnchanged) {
  TProjectInfo full;
  Fill(full);
  std::string doc = Save(full);
  for (const std::string& bad : {doc.substr(0, doc.find("</ImportTableList>")), doc.substr(0, doc.size() / 2),
                                 StringReplace(doc, "</DestTable>", "</Dest>")}) {
    TProjectInfo p;
    p.DestinationDatabase().Host = "before";
    try {
      Load(p, bad);
      ADD_FAILURE() << "no exception";
    } catch (const EXMLReaderException& e) {
      EXPECT_GT(e.Line, 1) << e.what();
    }
    EXPECT_EQ(p.DestinationDatabase().Host, "before");
    EXPECT_EQ(p.ImportTableList().Count(), 0);
    EXPECT_EQ(p.SourceDatabase().DBName, "");
  }
}

TEST(ProjectInfo, LoadOverwritesOnlyThePresentMembersAndIgnoresUnknownElements) {
  TProjectInfo p;
  p.DestinationDatabase().Host = "kept";
  p.DataOptions().RecordsInBlock = 7;
  Load(p,
       "<Root>\r\n<DestinationDatabase>\r\n<Login>me</Login>\r\n<Bogus>1</Bogus>\r\n</DestinationDatabase>\r\n"
       "<DataOptions>\r\n<RecordsInBlock>abc</RecordsInBlock>\r\n</DataOptions>\r\n</Root>\r\n");
  EXPECT_EQ(p.DestinationDatabase().Host, "kept");
  EXPECT_EQ(p.DestinationDatabase().Login, "me");
  EXPECT_EQ(p.DataOptions().RecordsInBlock, 7);
}

TEST(PasswordValue, EncodedFormAndDecoding) {
  const struct {
    const char* name;
    std::string password;
    size_t storedLength;
  } cases[] = {
      {"empty stays empty", "", 0},
      {"short", "abc", 12 + 1 + 4},
      {"45 bytes: one chunk", std::string(45, 'p'), 12 + 61},
      {"46 bytes: two chunks", std::string(46, 'p'), 12 + 61 + 5},
      {"non-ascii",
       "pa\xC3\x9F"
       "wort",
       12 + 1 + 12},
      {"semicolon", "a;b", 12 + 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string stored = EncodePasswordValue(c.password);
    EXPECT_EQ(stored.size(), c.storedLength);
    if (!c.password.empty()) {
      EXPECT_EQ(stored.rfind("ciphertext1_", 0), 0u);
    }
    EXPECT_EQ(stored.find(';'), std::string::npos);
    EXPECT_EQ(DecodePasswordValue(stored), c.password);
  }
  EXPECT_EQ(EncodePasswordValue("abc"), "ciphertext1_1MK7X");
  EXPECT_EQ(DecodePasswordValue("plain"), "plain");
  EXPECT_EQ(DecodePasswordValue("ciphertext1_"), "");
  EXPECT_EQ(DecodePasswordValue("ciphertext1_*bad"), "ciphertext1_*bad");
  EXPECT_EQ(DecodePasswordValue("xciphertext1_1MK7X"), "xciphertext1_1MK7X");
}

TEST(PasswordValue, ConnectionTextPasswords) {
  const std::string enc = EncodePasswordValue("pw");
  const struct {
    const char* name;
    std::string plain;
    std::string stored;
  } cases[] = {
      {"value up to the semicolon", "DSN=x;Password=pw;UID=u", "DSN=x;Password=" + enc + ";UID=u"},
      {"value to the end", "DSN=x;Password=pw", "DSN=x;Password=" + enc},
      {"jet marker", "Data Source=a.mdb;Jet OLEDB:Database Password=pw",
       "Data Source=a.mdb;Jet OLEDB:Database Password=" + enc},
      {"first Password= wins, inside the longer marker", "Jet OLEDB:Database Password=pw;Password=other",
       "Jet OLEDB:Database Password=" + enc + ";Password=other"},
      {"empty value unchanged", "DSN=x;Password=;UID=u", "DSN=x;Password=;UID=u"},
      {"no marker unchanged", "DSN=x;PWD=pw", "DSN=x;PWD=pw"},
      {"letter case counts", "DSN=x;password=pw", "DSN=x;password=pw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string t = c.plain;
    CodeConnectionStringPassword(t, true);
    EXPECT_EQ(t, c.stored);
    CodeConnectionStringPassword(t, false);
    EXPECT_EQ(t, c.plain);
  }
}

TEST(PasswordValue, ProjectStoresPasswordsEncodedAndReadsPlainOnes) {
  TProjectInfo p;
  p.DestinationDatabase().Password = "a;b";
  p.DestinationDatabase().DBName = "Password=a;b";
  std::string doc = Save(p);
  EXPECT_TRUE(Has(doc, "<Password>" + EncodePasswordValue("a;b") + "</Password>"));
  EXPECT_TRUE(Has(doc, "<DBName>Password=" + EncodePasswordValue("a") + ";b</DBName>"));
  TProjectInfo back;
  Load(back, doc);
  EXPECT_EQ(back.DestinationDatabase().Password, "a;b");
  EXPECT_EQ(back.DestinationDatabase().DBName, "Password=a;b");

  TProjectInfo hand;
  Load(hand,
       "<Root><DestinationDatabase><Password>typed</Password></DestinationDatabase>"
       "<SourceDatabase><AccessPwd>ciphertext1_</AccessPwd></SourceDatabase></Root>");
  EXPECT_EQ(hand.DestinationDatabase().Password, "typed");
  EXPECT_EQ(hand.SourceDatabase().AccessPwd, "");
}

TEST(SourceConnectionInfo, ConnectionKinds) {
  const struct {
    const char* text;
    TSourceConnectionKind kind;
  } cases[] = {{"ODBC", TSourceConnectionKind::sckODBC},
               {"odbc", TSourceConnectionKind::sckODBC},
               {"ODBCFileDSN", TSourceConnectionKind::sckODBCFileDSN},
               {"msaccess", TSourceConnectionKind::sckMSAccess},
               {"OLEDB", TSourceConnectionKind::sckOLEDB},
               {"", TSourceConnectionKind::sckOLEDB},
               {"Oracle", TSourceConnectionKind::sckOLEDB}};
  for (const auto& c : cases) {
    TSourceConnectionInfo s;
    s.ConnectionType = c.text;
    EXPECT_EQ(s.GetConnectionKind(), c.kind) << c.text;
  }
  TSourceConnectionInfo s;
  for (int k = 0; k < 4; ++k) {
    s.SetConnectionKind(k);
    EXPECT_EQ(static_cast<int>(s.GetConnectionKind()), k);
  }
  s.SetConnectionKind(7);
  EXPECT_EQ(s.ConnectionType, "ODBCFileDSN");
}

TEST(DataImportMode, Captions) {
  TStringList list;
  list.Add("stale");
  GetDataImportModeCaptions(list);
  EXPECT_EQ(list.ToVector(),
            (std::vector<std::string>{"Insert New", "Insert or Update", "Insert All", "Update Existing"}));
  EXPECT_EQ(DataImportModeFromCaption("update existing"), TDataImportMode::dimUpdate);
  EXPECT_EQ(DataImportModeFromCaption("INSERT ALL"), TDataImportMode::dimInsertAll);
  EXPECT_EQ(DataImportModeFromCaption("Update"), TDataImportMode::dimInsertNew);
  EXPECT_EQ(DataImportModeCaption(TDataImportMode::dimInsertUpdate), "Insert or Update");
  EXPECT_EQ(DataImportModeCaption(static_cast<TDataImportMode>(9)), "");
}

TEST(ProjectInfo, IsValidNeedsSourceAndDestinationNamesAndHost) {
  const struct {
    const char *src, *host, *db;
    bool valid;
  } cases[] = {{"s", "h", "d", true}, {"", "h", "d", false}, {"s", "", "d", false}, {"s", "h", "", false}};
  for (const auto& c : cases) {
    TProjectInfo p;
    p.SourceDatabase().DBName = c.src;
    p.DestinationDatabase().Host = c.host;
    p.DestinationDatabase().DBName = c.db;
    EXPECT_EQ(p.IsValid(), c.valid) << c.src << "/" << c.host << "/" << c.db;
  }
}

TEST(ProjectInfo, AssignCopiesRunTimeMembersAndRefusesOtherClasses) {
  TProjectInfo a;
  Fill(a);
  a.ScriptMode = true;
  a.DatabaseScript().Add("CREATE DATABASE ziel;");
  a.ImportTableList().TablesApplied = true;
  a.ImportTableList()[0]->AutoIncrementField = "id";
  a.ImportTableList()[0]->Fields[0]->NoSourceNeeded = true;
  a.SourceDatabase().SchemaSettingsApplied = true;
  TProjectInfo b;
  b.Assign(a);
  EXPECT_TRUE(b.ScriptMode);
  EXPECT_EQ(b.DatabaseScript().Count(), 1);
  EXPECT_TRUE(b.ImportTableList().TablesApplied);
  EXPECT_EQ(b.ImportTableList()[0]->AutoIncrementField, "id");
  EXPECT_TRUE(b.ImportTableList()[0]->Fields[0]->NoSourceNeeded);
  EXPECT_TRUE(b.SourceDatabase().SchemaSettingsApplied);
  EXPECT_EQ(Save(b), Save(a));

  TImportTable t;
  EXPECT_THROW(t.Assign(a.SourceDatabase()), Exception);
  EXPECT_THROW(a.SourceDatabase().Assign(a.DataOptions()), Exception);
  EXPECT_THROW(a.ImportTableList().Assign(a.ImportTableList()[0]->Fields), Exception);
}

TEST(ImportTableList, LookupsCompareNamesExactly) {
  TImportTableList list;
  list.Add()->DestTable = "Orders";
  list.Add()->DestTable = "orders";
  EXPECT_EQ(list.FindByDestTable("orders"), list.GetItem(1));
  EXPECT_EQ(list.FindByDestTable("ORDERS"), nullptr);
  auto& fields = list.GetItem(0)->Fields;
  fields.Add()->DestField = "Id";
  fields.Add()->DestField = "id";
  EXPECT_EQ(fields.IndexOfDestField("id"), 1);
  EXPECT_EQ(fields.IndexOfDestField("ID"), -1);
}

}  // namespace
