/*
 * Checks the host, account, grant, UDF, to-do and report classes with small subclasses that take
 * the place of a server. The account tests feed a list of names through Refresh and Load and then
 * look at the flags left on accounts and grants. The report tests put a managed database over a
 * temporary folder and compare the files on disk with the reports' pending state after
 * ApplyChanges. The login dialog and the login hook are process-wide, so tests that depend on them
 * set or remove them themselves.
 */
#include "BaseMetaServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BaseMetaDatabase.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

// --- Host, accounts, grants ------------------------------------------------------------------

class TTestGrant : public TMetaGrant {
 public:
  std::string Text;
  std::string GetSQL() const override { return Text; }
};

// Its grants collection makes TTestGrant items, which is what allows the StatementText test to
// cast the result of Add() and set Text.
class TTestUser : public TMetaUser {
 public:
  void Apply() override {}
  std::unique_ptr<TMetaGrants> CreateGrants() override {
    return std::make_unique<TMetaGrants>(this, TMetaItemClass::Of<TTestGrant>());
  }
};

class TTestUsers : public TMetaUsers {
 public:
  explicit TTestUsers(THost* host) : TMetaUsers(host, TMetaItemClass::Of<TTestUser>()) {}
  std::vector<std::string> Names;
  bool Fail = false;
  // Gives each name one account with one grant, "root" getting "root.*". The failure comes after
  // the accounts are added, so a failed load ends with a filled collection rather than an empty
  // one.
  void Load() override {
    Clear();
    for (const auto& n : Names) {
      TMetaUser* u = Add();
      u->SetName(n);
      u->Grants().Add()->SetObjectName(n + ".*");
    }
    if (Fail) throw Exception("cannot read accounts");
  }
};

class TTestHost : public THost {
 public:
  std::unique_ptr<TMetaUsers> CreateUsers() override { return std::make_unique<TTestUsers>(this); }
  bool GetConnected() const override { return false; }
  void SetConnected(bool) override {}
  void SetDatabaseName(const std::string&) override {}
  std::string GetDatabaseName() const override { return {}; }
  TTestUsers& TestUsers() { return static_cast<TTestUsers&>(Users()); }
};

TEST(MetaHost, NewHostConnectsWithoutAPrompt) {
  TTestHost host;
  EXPECT_FALSE(host.GetLoginPrompt());
  EXPECT_TRUE(host.UseTransactions);
  // With no dialog installed a prompt would raise, so Connect answering true shows that it asked
  // for nothing.
  SetMetaLoginDialog(nullptr);
  EXPECT_TRUE(host.Connect());
}

TEST(MetaHost, LoginDialogAndHook) {
  TTestHost host;
  host.SetHostName("db1");
  host.SetUserName("old");
  host.SetPassword("keep");
  host.SetLoginPrompt(true);
  bool confirm = false;
  // Captures confirm by reference, so the same dialog first refuses and later accepts. It must be
  // removed before the test returns, as it refers to a local variable.
  SetMetaLoginDialog([&](const std::string& title, std::string& user, std::string& password) {
    EXPECT_EQ(title, "db1");
    EXPECT_EQ(user, "old");
    // The stored password "keep" is not handed to the dialog; only the user name is filled in
    // beforehand.
    EXPECT_EQ(password, "");
    user = "ann";
    password = "pw";
    return confirm;
  });
  EXPECT_FALSE(host.Connect());
  // The dialog wrote "ann" and "pw" before refusing; a refused login must drop both.
  EXPECT_EQ(host.GetUserName(), "old");
  EXPECT_EQ(host.GetPassword(), "keep");
  confirm = true;
  EXPECT_TRUE(host.Connect());
  EXPECT_EQ(host.GetUserName(), "ann");
  EXPECT_EQ(host.GetPassword(), "pw");
  SetHostLoginHook([](THost& h) { return h.GetHostName() == "db1"; });
  // With the dialog gone, the next success can only come from the hook. Once the hook is removed
  // too, the prompt has nobody to ask and raises.
  SetMetaLoginDialog(nullptr);
  EXPECT_TRUE(host.Connect());
  SetHostLoginHook(nullptr);
  EXPECT_THROW(host.Connect(), Exception);
}

TEST(MetaHost, AccountsAreUnmodifiedAfterLoadingAndModifiedAfterwards) {
  TTestHost host;
  host.TestUsers().Names = {"root", "app"};
  // Load sets names and object names through the ordinary setters; the loading flag held during
  // Refresh keeps these from counting as changes.
  host.Refresh();
  ASSERT_EQ(host.Users().Count(), 2);
  TMetaUser* app = host.Users().GetItem(1);
  EXPECT_FALSE(app->Modified);
  EXPECT_FALSE(app->Grants().GetItem(0)->Modified);
  app->SetName("app2");
  EXPECT_TRUE(app->Modified);
  app->Grants().GetItem(0)->SetObjectName("shop.*");
  EXPECT_TRUE(app->Grants().GetItem(0)->Modified);
  // Loading clears a grant's flag even when it was set.
  app->Loading = true;
  app->Grants().GetItem(0)->SetObjectName("crm.*");
  EXPECT_FALSE(app->Grants().GetItem(0)->Modified);
  app->Loading = false;

  host.TestUsers().Fail = true;
  EXPECT_THROW(host.Refresh(), Exception);
  EXPECT_FALSE(host.Users().Loading());
  // Load had already added both accounts when it threw, so the zero below is the work of
  // Disconnect.
  host.Disconnect();
  EXPECT_EQ(host.Users().Count(), 0);
}

TEST(MetaGrants, StatementTextJoinsNonEmptyTextsWithCRLF) {
  // A non-empty text is followed by CRLF unless it is the last item. An empty text in the middle
  // therefore adds nothing, while an empty last one leaves the break after "B" at the end.
  struct Case {
    std::vector<std::string> texts;
    std::string sql;
  } cases[] = {
      {{"A", "", "B"}, "A\r\nB"},
      {{"A", "B", ""}, "A\r\nB\r\n"},
      {{"", ""}, ""},
      {{"A"}, "A"},
  };
  for (const auto& c : cases) {
    TTestUser user;
    for (const auto& t : c.texts) static_cast<TTestGrant*>(user.Grants().Add())->Text = t;
    EXPECT_EQ(user.Grants().GetSQL(), c.sql);
  }
}

TEST(MetaHost, UserAssignCopiesNameGrantsAndLoadingNotFlags) {
  TTestUser a;
  a.SetName("u");
  a.Password = "p";
  a.PasswordChanged = true;
  a.Grants().Add()->SetObjectName("x.*");
  TTestUser b;
  b.Assign(a);
  EXPECT_EQ(b.GetName(), "u");
  EXPECT_EQ(b.Password, "p");
  EXPECT_FALSE(b.Modified);
  EXPECT_FALSE(b.PasswordChanged);
  ASSERT_EQ(b.Grants().Count(), 1);
  EXPECT_EQ(b.Grants().GetItem(0)->ObjectName(), "x.*");
  // The copied grant counts as pending on the target although the account itself does not.
  EXPECT_TRUE(b.Grants().GetItem(0)->Modified);
}

TEST(MetaUDF, LibNameRecordsAlteredOnlyWhenItChanges) {
  TMetaUDFs udfs(nullptr);
  TMetaUDF* f = udfs.Add();
  f->SetName("f");
  // Drops the records left by adding and naming the function, so that what follows shows the
  // effect of SetLibName alone.
  f->ChangeList().Clear();
  f->SetLibName("");
  EXPECT_EQ(f->ChangeList().Count(), 0);
  f->SetLibName("libf.so");
  EXPECT_TRUE(f->ChangeList().HasKind(mk::Altered));
  TMetaUDFs copy(nullptr);
  copy.Assign(udfs);
  EXPECT_EQ(copy.GetItem(0)->LibName(), "libf.so");
}

TEST(MetaToDoItems, PublishedInTheirOrder) {
  TToDoItem item;
  std::vector<std::string> names;
  for (const TPropInfo* p : item.Published()->All()) names.push_back(p->Name);
  // The order is that of the property table, not of the members, which are declared with Category
  // before UserName and Action.
  EXPECT_EQ(names, (std::vector<std::string>{"Priority", "ObjectName", "Action", "UserName", "Category"}));
}

// --- Report files -----------------------------------------------------------------------------

TEST(MetaReportFiles, NamesAndExtensions) {
  EXPECT_EQ(ReportFileExt(' '), ".frf");
  EXPECT_EQ(ReportFileExt('!'), ".frp");
  EXPECT_EQ(ReportFileExt('\x1f'), "");
  EXPECT_EQ(ReportFileName("/r", "sales", ".frf"), "/r/sales.frf");
  EXPECT_EQ(ReportFileName("/r/", "sales", ".frf"), "/r/sales.frf");
  // An empty folder adds no slash; with one the name would point to the file system's root.
  EXPECT_EQ(ReportFileName("", "sales", ".frp"), "sales.frp");
  // The explicit length 3 keeps the NUL inside the string; without it the name would end as the
  // valid "a". "x..y" shows that two dots are refused anywhere in a name, not only as a whole path
  // part.
  const std::string bad[] = {"", "../x", "a/b", "a\\b", "..", std::string("a\0b", 3), "x..y"};
  for (const auto& name : bad) {
    try {
      ReportFileName("/r", name, ".frf");
      ADD_FAILURE() << "accepted " << name;
    } catch (const EFileReport& e) {
      EXPECT_NE(std::string(e.what()).find("Invalid report name"), std::string::npos) << e.what();
    }
  }
}

// Db points to an item owned by Dbs and stays valid as long as that item is in the collection.
// Without Connected set, reports have no folder to write to.
class MetaReportFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    Root = testenv::MakeTempDir("reports");
    // Two levels that SetUp does not create, so the first save has to make both.
    Dir = Root + "/reports/sub";
    Trash = Root + "/data";
    // The desktop's trash lies below XDG_DATA_HOME; redirecting it keeps dropped reports out of
    // the user's real trash and lets the test read them back.
    setenv("XDG_DATA_HOME", Trash.c_str(), 1);
    Db = static_cast<TManagerDatabase*>(Dbs.Add());
    Db->ReportDir = Dir;
    Db->Connected = true;
  }
  TMetaReport* NewReport(const std::string& name, const std::string& bytes, char kind = kReportFrf) {
    TMetaReport* r = static_cast<TMetaReport*>(Db->Reports().Add());
    r->SetName(name);
    r->ReportKind = kind;
    r->Content().WriteString(bytes);
    return r;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Root, Dir, Trash;
  TManagerDatabases Dbs{nullptr};
  TManagerDatabase* Db = nullptr;
};

TEST_F(MetaReportFolder, SaveMakesTheFolderAndRenameMovesThenSaves) {
  TMetaReport* r = NewReport("sales", "v1");
  r->ApplyChanges();
  EXPECT_EQ(Read(Dir + "/sales.frf"), "v1");
  EXPECT_FALSE(r->GetModified());

  r->SetName("revenue");
  r->Content().Clear();
  r->Content().WriteString("v2");
  // Marks the content as altered besides the rename, so one ApplyChanges has to move the file and
  // then write "v2" under the new name.
  r->SetModified(true);
  r->ApplyChanges();
  EXPECT_FALSE(fs::exists(Dir + "/sales.frf"));
  EXPECT_EQ(Read(Dir + "/revenue.frf"), "v2");

  r->Refresh();
  EXPECT_EQ(r->Content().DataString(), "v2");
}

TEST_F(MetaReportFolder, RenameNeverOverwritesAnotherReport) {
  TMetaReport* a = NewReport("a", "A");
  a->ApplyChanges();
  TMetaReport* b = NewReport("b", "B");
  b->ApplyChanges();
  b->SetName("a");
  try {
    b->ApplyChanges();
    FAIL() << "rename over an existing report";
  } catch (const EFileReport& e) {
    // The message names the report by its old name, under which its file still exists.
    EXPECT_STREQ(e.what(), "Can't rename report \"b\".");
  }
  EXPECT_EQ(Read(Dir + "/a.frf"), "A");
  EXPECT_EQ(Read(Dir + "/b.frf"), "B");
  EXPECT_TRUE(b->GetModified());
}

TEST_F(MetaReportFolder, DropMovesTheFileToTheTrash) {
  NewReport("old", "bytes")->ApplyChanges();
  // No ApplyChanges follows: this call alone has to carry out the drop on disk.
  Db->Reports().DeleteItem(0, true);
  EXPECT_FALSE(fs::exists(Dir + "/old.frf"));
  EXPECT_EQ(Read(Trash + "/Trash/files/old.frf"), "bytes");
  EXPECT_NE(Read(Trash + "/Trash/info/old.frf.trashinfo").find("Path=" + Dir + "/old.frf"), std::string::npos);
}

TEST_F(MetaReportFolder, MissingFileAndUnsafeNamesAreErrors) {
  TMetaReport* r = NewReport("ghost", "");
  // Without records the report no longer counts as new, though its file was never written.
  r->ChangeList().Clear();
  try {
    r->Refresh();
    FAIL();
  } catch (const EFileReport& e) {
    EXPECT_STREQ(e.what(), ("Report file \"" + Dir + "/ghost.frf\" doesn't exist.").c_str());
  }
  // From reports/sub, two steps up lead to Root, so an unchecked name would create
  // Root/escape.frf, the path tested below.
  TMetaReport* evil = NewReport("../../escape", "x");
  EXPECT_THROW(evil->ApplyChanges(), EFileReport);
  EXPECT_FALSE(fs::exists(Root + "/escape.frf"));
  EXPECT_TRUE(evil->GetModified());
}

TEST_F(MetaReportFolder, NoFileWithoutAConnectedManagerDatabaseOrForKind31) {
  TMetaReport* plain = NewReport("memo", "x", kReportNoFile);
  plain->ApplyChanges();
  // A report without a file kind has nothing to write, so its changes count as applied. A file
  // report without a connection keeps them instead, and a later ApplyChanges writes the file.
  EXPECT_FALSE(plain->GetModified());
  EXPECT_FALSE(fs::exists(Dir));

  Db->Connected = false;
  TMetaReport* r = NewReport("later", "x");
  r->ApplyChanges();
  EXPECT_TRUE(r->GetModified());  // kept pending
  EXPECT_FALSE(fs::exists(Dir));
  Db->Connected = true;
  r->ApplyChanges();
  EXPECT_EQ(Read(Dir + "/later.frf"), "x");
}

TEST_F(MetaReportFolder, FindReportByNameAndKind) {
  NewReport("Sales", "", kReportFrf);
  NewReport("Sales", "", kReportFrp);
  // Both reports share the name, so the kind alone decides for the second one.
  EXPECT_EQ(Db->Reports().FindReport("Sales", kReportFrp), Db->Reports().GetItem(1));
  EXPECT_EQ(Db->Reports().FindReport("sales", kReportFrf), nullptr);  // case-sensitive collection
  EXPECT_EQ(Db->Reports().FindReport("Sales", kReportNoFile), nullptr);
}

}  // namespace
