// The migration pages as a project and back without widgets: a project file written from the
// page models and read again gives the same models, the rules a load runs (sizes, the
// character set, rollback, the isolation level, the loaded project's mode), the source
// connection's values by type, and the settings kept in the options file.
#include "MigrationProjectMapping.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>

#include "MigrateOptions.h"
#include "ModelTestSupport.h"
#include "MyAppConsts.h"
#include "ProfileClasses.h"
#include "StringList.h"
#include "TestEnv.h"

using namespace modeltest;

namespace {

// The texts must be spelled as IsolationLevelToText gives them, since the load compares them
// exactly. "Default" comes first because position 0 is stored as the default level.
const std::vector<std::string> kLevels = {"Default", "Read Committed", "Serializable"};
// "Unknown" has to be at position 0, which the mapping stores as an empty name. The lower-case
// "utf-8" lets a case below look it up as "UTF-8".
const std::vector<std::string> kEncodings = {"Unknown", "utf-8", "windows-1251"};

// The page models a project maps to, as a connected source leaves the lists.
struct Pages : TProjectPages {
  // The base class is constructed first, so its page models exist when this body fills them.
  // SourceConnected also chooses level 0. The schemas are set directly, placeholder included, so
  // position 2 is "sales".
  Pages() {
    DataOptions.Encodings = kEncodings;
    DataOptions.SourceConnected(kLevels);
    Extract.Schemas = {"(Select the schema)", "dbo", "sales"};
  }
};

// Goes through a real file, so a field that the records hold but the file does not store is
// noticed too. Reading into a new object keeps anything of the saved one from leaking into the
// result. No database script callback is given.
std::unique_ptr<TProjectInfo> SavedAndReadBack(Pages& pages, const TSourceConnectionValues& source) {
  TProjectInfo saved;
  SavePagesToProject(pages.Refs(), source, nullptr, saved);
  const std::string file = testenv::MakeTempDir("project-mapping") + "/project.xml";
  saved.SaveToFile(file);
  auto read = std::make_unique<TProjectInfo>();
  read->LoadFromFile(file);
  return read;
}

// The options object makes its folders under the documents folder: a scratch home.
class MappingOptions : public ::testing::Test {
 protected:
  // The home folders are redirected before the test body runs, so a TMigrateOptions made there
  // already sees the scratch home. The previous constants are fetched before they are replaced,
  // since TearDown needs them.
  void SetUp() override {
    Home = testenv::MakeTempDir("mapping-home");
    Env.Set("HOME", Home);
    Env.Set("XDG_CONFIG_HOME", Home + "/cfg");
    OldConsts = GetAppConstsClass();
    SetAppConstsClass(&TMyAppConsts::Instance());
  }
  // The constants object is global to the process. GoogleTest calls TearDown also after a fatal
  // assertion in the body, so later tests get the previous one back.
  void TearDown() override { SetAppConstsClass(OldConsts); }
  std::string Home;
  testenv::EnvOverride Env;
  const TBaseAppConsts* OldConsts = nullptr;
};

TEST(MigrationProjectMapping, AProjectFileWrittenFromThePagesGivesTheSamePagesBack) {
  // The values in Source are, in order: database name, connect timeout, command timeout, file DSN,
  // own login, user and password.
  struct Case {
    TSourceConnectionType Type;
    TSourceConnectionValues Source;
    const char* Kind;  // as the file stores it
  };
  // Zeros and empty texts stand where a kind stores nothing: ODBC has no command timeout, and
  // Access has no timeouts at all. Another number there would not come back, because SaveSource
  // does not write it.
  const Case cases[] = {
      {TSourceConnectionType::ODBC, {"northwind", 20, 0, false, true, "sa", "pw;1"}, "ODBC"},
      {TSourceConnectionType::ODBC, {"/tmp/orders.dsn", 5, 0, true, false, "", ""}, "ODBCFileDSN"},
      {TSourceConnectionType::OLEDB, {"Provider=SQLOLEDB;Data Source=db1", 15, 90, false, false, "", ""}, "OLEDB"},
      {TSourceConnectionType::Access, {"/data/nwind.mdb", 0, 0, false, false, "", ""}, "MSAccess"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    Pages pages;
    pages.ConnectionType.Type = c.Type;
    // The choices from here on mostly differ from the models' defaults, so that a field the
    // mapping forgets shows up as a difference after loading.
    pages.Extract.ExtractAll = false;
    pages.Extract.OnlySchema = true;
    pages.Extract.SchemaIndex = 2;
    pages.Extract.TablesLike = true;
    pages.Extract.Mask = "ord*";
    // Two of the three skip flags are set and SkipIndices is left off, so the test also notices if
    // the mapping mixes it up with one of the others.
    pages.Extract.SkipKeys = true;
    pages.Extract.SkipForeignKeys = true;
    pages.MigrationType.DataOnly = true;
    pages.TransferType.DataOnly = true;
    // Each script kind gets something different: two lines here, one line in another and only the
    // abort flag in a third. Scripts or flags stored under the wrong kind would be seen.
    pages.Scripts.Lines(TUserScriptKind::SourceBefore).SetText("DELETE FROM a\nDELETE FROM b\n");
    pages.Scripts.Lines(TUserScriptKind::DestAfter).Add("UPDATE customers SET done = 1");
    pages.Scripts.AbortOnError(TUserScriptKind::DestBefore) = true;
    TDataOptionsPageModel& data = pages.DataOptions;
    data.UseForwardOnlyCursors = data.TrimChars = data.ExtractPictures = true;
    // 500 and the 7 below lie within 1 to kMaxCount, so the load's clamping leaves them as they
    // are. CommitBlock survives because rollback is not ticked.
    data.RecordsInBlock = 500;
    data.CommitBlock = true;
    data.CommitBlockCount = 7;
    data.InsertComments = false;
    data.EnableSQLLog = data.LogAllStatements = true;
    data.SQLLogFile = "/tmp/sql.log";
    data.UseTransactions = true;
    // Position 2 is "Serializable" here and "windows-1251" in the next line. The file holds the
    // level and the name, not the positions, and the load finds the positions again.
    data.IsolationIndex = 2;
    data.EncodingIndex = 2;
    // Comes back only because a known character set is chosen too; with "Unknown" the load would
    // untick it.
    data.RaiseErrorOnInvalidCharacters = true;

    const std::unique_ptr<TProjectInfo> stored = SavedAndReadBack(pages, c.Source);
    const TProjectInfo& read = *stored;
    EXPECT_EQ(read.SourceDatabase().ConnectionType, c.Kind);
    // The chosen schema is stored by name: position 2 of the page's list became "sales".
    EXPECT_EQ(read.SourceDatabase().SchemaMask, "sales");
    EXPECT_EQ(read.DataOptions().SourceDBIsolationLevel, TTransactionIsolationLevel::tilSerializable);
    EXPECT_EQ(read.DataOptions().SourceDBCharset, "windows-1251");

    Pages loaded;
    // The new pages start from a type other than the expected one, Access for ODBC and ODBC for
    // the rest, so the check below cannot pass on a value that was there before the load.
    loaded.ConnectionType.Type =
        c.Type == TSourceConnectionType::ODBC ? TSourceConnectionType::Access : TSourceConnectionType::ODBC;
    const TSourceConnectionValues source = LoadPagesFromProject(loaded.Refs(), read);
    EXPECT_EQ(loaded.ConnectionType.Type, c.Type);
    EXPECT_EQ(source.DBName, c.Source.DBName);
    EXPECT_EQ(source.ConnectTimeout, c.Source.ConnectTimeout);
    EXPECT_EQ(source.CommandTimeout, c.Source.CommandTimeout);
    EXPECT_EQ(source.UseFileDSN, c.Source.UseFileDSN);
    EXPECT_EQ(source.SpecAuth, c.Source.SpecAuth);
    EXPECT_EQ(source.Login, c.Source.Login);
    // The first case has a semicolon in its password, which must come through the file unchanged.
    EXPECT_EQ(source.Password, c.Source.Password);

    const TExtractPageModel& e = loaded.Extract;
    EXPECT_FALSE(e.ExtractAll);
    EXPECT_TRUE(e.OnlySchema);
    EXPECT_TRUE(e.TablesLike);
    EXPECT_EQ(e.Mask, "ord*");
    EXPECT_FALSE(e.SkipIndices);
    EXPECT_TRUE(e.SkipKeys);
    EXPECT_TRUE(e.SkipForeignKeys);
    EXPECT_TRUE(loaded.MigrationType.DataOnly);
    EXPECT_TRUE(loaded.TransferType.Direct);
    EXPECT_TRUE(loaded.Scripts.Lines(TUserScriptKind::SourceBefore) ==
                pages.Scripts.Lines(TUserScriptKind::SourceBefore));
    EXPECT_TRUE(loaded.Scripts.Lines(TUserScriptKind::DestAfter) == pages.Scripts.Lines(TUserScriptKind::DestAfter));
    EXPECT_FALSE(loaded.Scripts.AbortOnError(TUserScriptKind::SourceBefore));
    EXPECT_TRUE(loaded.Scripts.AbortOnError(TUserScriptKind::DestBefore));
    const TDataOptionsPageModel& d = loaded.DataOptions;
    EXPECT_TRUE(d.UseForwardOnlyCursors && d.TrimChars && d.ExtractPictures);
    EXPECT_EQ(d.RecordsInBlock, 500);
    EXPECT_TRUE(d.CommitBlock);
    EXPECT_EQ(d.CommitBlockCount, 7);
    EXPECT_FALSE(d.RollbackOnError);
    EXPECT_TRUE(d.EnableSQLLog);
    EXPECT_TRUE(d.LogAllStatements);
    EXPECT_EQ(d.SQLLogFile, "/tmp/sql.log");
    EXPECT_TRUE(d.UseTransactions);
    // The stored level is already listed, so the load must find it and not append a second entry.
    EXPECT_EQ(d.IsolationLevels, kLevels);
    EXPECT_EQ(d.IsolationIndex, 2);
    EXPECT_EQ(d.EncodingIndex, 2);
    EXPECT_TRUE(d.RaiseErrorOnInvalidCharacters);
  }
}

TEST(MigrationProjectMapping, ALoadRunsTheDataOptionsRules) {
  // Project edits the stored options before the load, and Expect looks at the page afterwards.
  // Both lambdas touch only what their rule is about.
  struct Case {
    const char* Name;
    std::function<void(TImportDataOptions&)> Project;
    std::function<void(const TDataOptionsPageModel&)> Expect;
  };
  const Case cases[] = {
      {"no sizes: one record, one block", [](TImportDataOptions& o) { o.RecordsInBlock = o.CommitBlockCount = 0; },
       [](const TDataOptionsPageModel& d) {
         EXPECT_EQ(d.RecordsInBlock, 1);
         EXPECT_EQ(d.CommitBlockCount, 1);
       }},
      {"sizes beyond the page's limit", [](TImportDataOptions& o) { o.RecordsInBlock = o.CommitBlockCount = 5000000; },
       [](const TDataOptionsPageModel& d) {
         EXPECT_EQ(d.RecordsInBlock, TDataOptionsPageModel::kMaxCount);
         EXPECT_EQ(d.CommitBlockCount, TDataOptionsPageModel::kMaxCount);
       }},
      {"no character set: Unknown, nothing to raise errors on",
       [](TImportDataOptions& o) { o.RaiseErrorOnInvalidChars = true; },
       [](const TDataOptionsPageModel& d) {
         // The project asks for errors but names no character set, so position 0 is chosen and the
         // load drops the request.
         EXPECT_EQ(d.EncodingIndex, 0);
         EXPECT_FALSE(d.RaiseErrorOnInvalidCharacters);
       }},
      {"a character set in other letter case",
       [](TImportDataOptions& o) {
         o.SourceDBCharset = "UTF-8";
         o.RaiseErrorOnInvalidChars = true;
       },
       [](const TDataOptionsPageModel& d) {
         // The search ignores letter case and finds "utf-8" at position 1. As this is a known
         // character set, the request to raise errors stands.
         EXPECT_EQ(d.EncodingIndex, 1);
         EXPECT_TRUE(d.RaiseErrorOnInvalidCharacters);
       }},
      {"an unknown character set", [](TImportDataOptions& o) { o.SourceDBCharset = "ebcdic"; },
       [](const TDataOptionsPageModel& d) { EXPECT_EQ(d.EncodingIndex, 0); }},
      {"rollback commits nothing before the end",
       [](TImportDataOptions& o) { o.RollbackOnError = o.CommitBlock = true; },
       [](const TDataOptionsPageModel& d) {
         // The project has both options on. Rollback is loaded first, and its rule then keeps the
         // block commits off.
         EXPECT_TRUE(d.RollbackOnError);
         EXPECT_FALSE(d.CommitBlock);
       }},
      {"a level the source does not list is added",
       [](TImportDataOptions& o) { o.SourceDBIsolationLevel = TTransactionIsolationLevel::tilRepeatableRead; },
       [](const TDataOptionsPageModel& d) {
         // Stops this lambda if nothing was appended, before the last entry is read. Three levels
         // become four, and the new one is chosen at position 3.
         ASSERT_EQ(d.IsolationLevels.size(), kLevels.size() + 1);
         EXPECT_EQ(d.IsolationLevels.back(), "Repeatable Read");
         EXPECT_EQ(d.IsolationIndex, static_cast<int>(kLevels.size()));
       }},
      {"failed statements only", [](TImportDataOptions& o) { o.SQLLogFailedOnly = true; },
       [](const TDataOptionsPageModel& d) { EXPECT_FALSE(d.LogAllStatements); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TProjectInfo project;
    // Gives the cases that are not about sizes values within the page's range. The case's own edit
    // must come after these two lines, or they would overwrite it.
    project.DataOptions().RecordsInBlock = 100;
    project.DataOptions().CommitBlockCount = 1;
    c.Project(project.DataOptions());
    Pages pages;
    // The model starts with this off, so without the tick the "failed statements only" case would
    // pass even if the load did not set the field.
    pages.DataOptions.LogAllStatements = true;
    LoadPagesFromProject(pages.Refs(), project);
    c.Expect(pages.DataOptions);
  }
}

TEST(MigrationProjectMapping, TheSourceLoginIsStoredAndLoadedOnlyWithItsOwnAuthentication) {
  {
    // The Access frame reports no authentication of its own: no user or password is stored.
    Pages pages;
    pages.ConnectionType.Type = TSourceConnectionType::Access;
    TProjectInfo project;
    // Login and password are filled in although the frame's own authentication is off. SaveSource
    // tests that flag, so the new project keeps its empty fields.
    SavePagesToProject(pages.Refs(), {"/data/nwind.mdb", 0, 0, false, false, "admin", "secret"}, nullptr, project);
    EXPECT_FALSE(project.SourceDatabase().SpecAuth);
    EXPECT_EQ(project.SourceDatabase().AccessUser, "");
    EXPECT_EQ(project.SourceDatabase().AccessPwd, "");
  }
  {
    // An OLE DB connection keeps its login in the connection text.
    Pages pages;
    pages.ConnectionType.Type = TSourceConnectionType::OLEDB;
    TProjectInfo project;
    // Here the flag is on and a user is given, but the type alone keeps SaveSource from storing
    // the login.
    SavePagesToProject(pages.Refs(), {"Provider=X", 1, 2, false, true, "sa", "pw"}, nullptr, project);
    EXPECT_EQ(project.SourceDatabase().AccessUser, "");
  }
  struct Case {
    const char* Kind;
    bool SpecAuth;
    const char* User;
    bool LoadedAuth;
  };
  const Case cases[] = {
      {"MSAccess", false, "admin", true},  // a project naming a user ticks the Access frame's login
      {"MSAccess", false, "", false},
      {"ODBC", false, "sa", false},  // ODBC follows the stored flag only
      {"ODBC", true, "sa", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Kind) + " " + c.User);
    TProjectInfo project;
    // The kind is set as the text a project file holds, so the load also depends on
    // GetConnectionKind reading that text correctly.
    project.SourceDatabase().ConnectionType = c.Kind;
    project.SourceDatabase().SpecAuth = c.SpecAuth;
    project.SourceDatabase().AccessUser = c.User;
    // A password is stored in every case, so an empty one after the load shows that it was held
    // back and not that there was none.
    project.SourceDatabase().AccessPwd = "secret";
    Pages pages;
    const TSourceConnectionValues values = LoadPagesFromProject(pages.Refs(), project);
    EXPECT_EQ(values.SpecAuth, c.LoadedAuth);
    EXPECT_EQ(values.Login, c.LoadedAuth ? c.User : "");
    EXPECT_EQ(values.Password, c.LoadedAuth ? "secret" : "");
  }
}

TEST_F(MappingOptions, AScriptModeProjectCarriesItsScriptAndLoadsAsADataOnlyRunIntoAServer) {
  Pages pages;
  pages.TransferType.Direct = false;
  pages.TransferType.FileName = "/tmp/out/new_db.sql";
  pages.TransferType.AddCreateDatabase = pages.TransferType.AddUseDatabase = true;
  pages.TransferType.DatabaseName = "shop";
  // Has to be called here because setting Direct on the transfer page does not inform the data
  // options. It takes the SQL log out of the offer, which the options check below relies on.
  pages.DataOptions.SetScriptMode(true);
  TProjectInfo project;
  SavePagesToProject(
      pages.Refs(), {},
      [] {
        TStringList lines;
        lines.Add("CREATE TABLE t (id INT);");
        return lines;
      },
      project);
  EXPECT_TRUE(project.ScriptMode);
  ASSERT_EQ(project.DatabaseScript().Count(), 1);
  EXPECT_EQ(project.DatabaseScript()[0], "CREATE TABLE t (id INT);");
  EXPECT_EQ(project.DestSQLScript().FileName, "/tmp/out/new_db.sql");
  EXPECT_TRUE(project.DestSQLScript().AddCreateDatabase);
  EXPECT_TRUE(project.DestSQLScript().AddUseDatabase);
  EXPECT_EQ(project.DestSQLScript().DatabaseName, "shop");

  TMigrateOptions options;
  options.EnableSQLLog = true;
  options.SQLLogFileName = "/kept.log";
  SavePageOptions(pages.Refs(), options);
  EXPECT_EQ(options.ScriptDirectory, "/tmp/out");
  EXPECT_TRUE(options.EnableSQLLog) << "a script run writes no SQL log, so its settings stand";
  EXPECT_EQ(options.SQLLogFileName, "/kept.log");

  Pages loaded;
  // Direct is on by default, so it is switched off to show that the load itself brings the pages
  // back online.
  loaded.TransferType.Direct = false;
  LoadPagesFromProject(loaded.Refs(), project);
  EXPECT_TRUE(loaded.MigrationType.DataOnly);
  EXPECT_TRUE(loaded.TransferType.DataOnly);
  EXPECT_TRUE(loaded.TransferType.Direct);
  // The project has CREATE DATABASE ticked, but an online run does not offer it, so the box must
  // be off after loading.
  EXPECT_FALSE(loaded.TransferType.AddCreateDatabase);

  // Outside script mode the database script is not asked for.
  TProjectInfo direct;
  // The loaded pages are data-only, so the save counts as outside script mode and must not call
  // the lambda.
  SavePagesToProject(
      loaded.Refs(), {},
      [] {
        // ADD_FAILURE records the failure and goes on, so it can stand in a lambda that returns a
        // value; a fatal assertion needs a void function.
        ADD_FAILURE() << "the database script was read outside script mode";
        return TStringList();
      },
      direct);
  EXPECT_FALSE(direct.ScriptMode);
}

TEST_F(MappingOptions, TheSQLLogSettingsOfTheOptionsFile) {
  const std::string data = Home + "/data";
  TMigrateOptions options;
  options.EnableSQLLog = true;
  options.SQLLogFailedOnly = false;
  options.AutoLogDir = Home + "/Documents/Tarvosk/Logs/";
  TDataOptionsPageModel page;
  // SQLLogFileName is still empty, so the default name is built. AutoLogDir ends in a slash, and
  // the expected path is simply that folder followed by "errors.txt".
  LoadPageOptions(page, options, data);
  EXPECT_TRUE(page.EnableSQLLog);
  EXPECT_TRUE(page.LogAllStatements);
  EXPECT_EQ(page.SQLLogFile, options.AutoLogDir + "errors.txt") << "no saved name: beside the detailed logs";
  options.SQLLogFileName = "/var/log/tv.log";
  // Loads into the same page again: the saved name must replace the default one filled in before.
  LoadPageOptions(page, options, data);
  EXPECT_EQ(page.SQLLogFile, "/var/log/tv.log");

  Pages pages;
  pages.DataOptions.EnableSQLLog = false;
  pages.DataOptions.SQLLogFile = "/tmp/new.log";
  TMigrateOptions saved;
  saved.ScriptDirectory = "/scripts";
  // New pages are online by default, so the log is offered and its settings are written even with
  // the box unticked, while the folder is not.
  SavePageOptions(pages.Refs(), saved);
  EXPECT_EQ(saved.ScriptDirectory, "/scripts") << "a direct run keeps the script folder";
  EXPECT_FALSE(saved.EnableSQLLog);
  EXPECT_EQ(saved.SQLLogFileName, "/tmp/new.log");
  // The settings a loaded project put into the pages are the project's, not the user's.
  pages.DataOptions.EnableSQLLog = true;
  pages.DataOptions.SQLLogFile = "/srv/project/failed.sql";
  // With fromProject set, all log settings are passed over, so the values from the previous save
  // remain: off, and "/tmp/new.log".
  SavePageOptions(pages.Refs(), saved, true);
  EXPECT_FALSE(saved.EnableSQLLog);
  EXPECT_EQ(saved.SQLLogFileName, "/tmp/new.log");
}

}  // namespace
