/*
 * Drives the ODBC, OLE DB and Access connection frames through their own controls, with scripted
 * answers for the dialogs they open, and checks the resulting database names, messages and stored
 * settings. The ODBC tests work on private driver manager files and a small SQLite database, the
 * OLE DB and Access tests on shared Access files. A recurring pattern is to set values, save them
 * to the registry and read them into a second frame. Passwords get special attention: they must
 * survive the connection string syntax as one value and stay out of messages and of the registry.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "AccessConnectFm.h"
#include "ConnectTestSupport.h"
#include "ConnectionStringF.h"
#include "ODBCConnectFm.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "OleDBConnectFm.h"
#include "OleDbMeta.h"
#include "OleDbProvider.h"

namespace {

namespace fs = std::filesystem;
using connecttest::ChooseFromDropDown;
using connecttest::DropDownLines;
using connecttest::TypeInto;
using guitest::Click;
using guitest::TScriptedDialogs;

// The driver manager settles where the system data sources are on its first use, whichever
// test of the program that is: the private files are named before any test runs.
const bool kPrivateOdbcIni = (odbctest::IniDir(), true);

// Matches a whole entry, not a part of it, so "tv_user_1" is not found by way of "tv_user_10".
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The private driver manager files of the test program: the system data sources of
// odbctest's folder, and a user file of the test's own.
class ODBCFrames : public connecttest::FrameTest {
 protected:
  // Prepares one database reachable through a system source and a user source. The user file is
  // written before ODBCINI points to it, so the frame finds a complete file when it first lists
  // the sources.
  void SetUp() override {
    FrameTest::SetUp();
    odbctest::IniDir();
    Dir = testenv::MakeTempDir("odbc-frame");
    Database = Dir + "/orders.db";
    {
      // The inner scope closes this connection, so the database file is complete and not held open
      // when the frame connects to it.
      odbctest::Conn c(odbctest::SqliteConnStr(Database));
      c.Exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, item TEXT)");
    }
    // Static because each test gets a new fixture object, while the system sources go to a file
    // shared by them. The first test uses tv_system_1, the next tv_system_2.
    static int counter = 0;
    const std::string n = std::to_string(++counter);
    SystemDsn = "tv_system_" + n;
    UserDsn = "tv_user_" + n;
    odbctest::AddDsn(SystemDsn, {{"Driver", "SQLite3"}, {"Database", Database}});
    UserIni = Dir + "/user-odbc.ini";
    WriteUserIni({UserDsn});
    Env.Set("ODBCINI", UserIni);
  }
  // Opening the stream empties the file, so the names given replace the earlier ones. A name left
  // out is thereby removed, which the tests use to make a source disappear; the file is closed on
  // return.
  void WriteUserIni(const std::vector<std::string>& names) {
    std::ofstream f(UserIni);
    for (const std::string& name : names) f << "[" << name << "]\nDriver=SQLite3\nDatabase=" << Database << "\n\n";
  }
  std::string Dir, Database, SystemDsn, UserDsn, UserIni;
};

// Changes the user file between openings of the list, so a list read once and kept would fail
// here.
TEST_F(ODBCFrames, DataSourceListHoldsTheUserAndSystemSourcesAndIsReadEachTimeItOpens) {
  TODBCConnectFrame frame;
  frame.show();
  std::vector<std::string> lines = DropDownLines(*frame.cbUserODBCDSN);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "(Select the database)");
  EXPECT_TRUE(Has(lines, UserDsn));
  EXPECT_TRUE(Has(lines, SystemDsn));
  EXPECT_EQ(frame.GetDBName(), "") << "the placeholder names no data source";
  EXPECT_FALSE(frame.CheckSettings());
  EXPECT_FALSE(frame.bODBCTestConnection->isEnabled());

  ChooseFromDropDown(*frame.cbUserODBCDSN, QString::fromStdString(UserDsn));
  EXPECT_EQ(frame.GetDBName(), UserDsn);
  EXPECT_TRUE(frame.bODBCTestConnection->isEnabled());
  {
    // The answer is queued before the click because the message box is modal: the click does not
    // return until the box is closed. Seen then holds each box as its caption and text.
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(frame, "Test Connection");
    EXPECT_EQ(dialogs.Seen, std::vector<std::string>{"Information: Test connection succeeded!"});
  }
  // A source added meanwhile shows; the chosen one stays chosen.
  WriteUserIni({UserDsn, "tv_added_later"});
  lines = DropDownLines(*frame.cbUserODBCDSN);
  EXPECT_TRUE(Has(lines, "tv_added_later"));
  EXPECT_EQ(frame.GetDBName(), UserDsn);
  // The chosen one removed: the placeholder is chosen.
  WriteUserIni({"tv_added_later"});
  // Opening the list is what makes the frame notice the missing source; the choice then falls back
  // to the placeholder and testing is disabled again.
  lines = DropDownLines(*frame.cbUserODBCDSN);
  EXPECT_FALSE(Has(lines, UserDsn));
  EXPECT_EQ(frame.cbUserODBCDSN->currentText().toStdString(), "(Select the database)");
  EXPECT_FALSE(frame.bODBCTestConnection->isEnabled());
}

// Goes through the file source from the radio button to the saved settings. The values are first
// set through the controls, later through the setters.
TEST_F(ODBCFrames, FileDataSourceAndSpecificLogin) {
  const std::string dsnFile = Dir + "/orders.dsn";
  // The stream is a temporary, destroyed at the end of the statement, so the file is written and
  // closed before the dialog offers it.
  std::ofstream(dsnFile) << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << Database << "\n";
  TODBCConnectFrame frame;
  frame.show();
  EXPECT_TRUE(frame.cbUserODBCDSN->isEnabled());
  EXPECT_FALSE(frame.cbFileODBCDSN->isEnabled());
  EXPECT_FALSE(frame.buBrowseFileODBCDSN->isEnabled());
  // The radio button swaps the two groups of controls: the data source list is switched off as the
  // file box and its Browse button are switched on.
  guitest::ClickButton(frame.rbFileDSN);
  EXPECT_TRUE(frame.GetUseFileDSN());
  EXPECT_FALSE(frame.cbUserODBCDSN->isEnabled());
  EXPECT_TRUE(frame.cbFileODBCDSN->isEnabled());
  EXPECT_TRUE(frame.buBrowseFileODBCDSN->isEnabled());
  {
    TScriptedDialogs dialogs;
    dialogs.ThenOpenFile(QString::fromStdString(dsnFile));
    Click(frame, "Browse");
    ASSERT_EQ(dialogs.FileRequests.size(), 1u);
    EXPECT_EQ(dialogs.FileRequests[0].Filter.toStdString(), "ODBC File Data Sources|*.dsn|All Files (*.*)|*.*");
    EXPECT_EQ(dialogs.FileRequests[0].DefaultExt.toStdString(), ".dsn");
  }
  EXPECT_EQ(frame.GetDBName(), dsnFile);
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(frame, "Test Connection");
    EXPECT_EQ(dialogs.Seen, std::vector<std::string>{"Information: Test connection succeeded!"});
  }

  // Login and password go to the database object only with the specific-user switch on.
  EXPECT_FALSE(frame.edUserName->isEnabled());
  guitest::ClickButton(frame.cbUseSpecificAuth);
  EXPECT_TRUE(frame.edUserName->isEnabled());
  TypeInto(frame.edUserName, "anna");
  TypeInto(frame.edPassword, "odbc-secret");
  // Switched off with both texts still in the boxes: the database object must get neither, so the
  // switch decides and not whether the boxes are empty.
  guitest::ClickButton(frame.cbUseSpecificAuth);
  EXPECT_FALSE(frame.edPassword->isEnabled());
  auto database = frame.CreateConfiguredDatabase();
  // The frame returns its database through a general pointer; the cast proves that it is the ODBC
  // kind and gives access to UseFileDSN.
  auto* odbc = dynamic_cast<TODBCDatabase*>(database.get());
  ASSERT_NE(odbc, nullptr);
  EXPECT_EQ(odbc->Login, "");
  EXPECT_EQ(odbc->Password, "");
  EXPECT_TRUE(odbc->UseFileDSN);
  EXPECT_EQ(odbc->GetName(), dsnFile);
  // Nothing has set a timeout so far, so this is the value the frame starts with.
  EXPECT_EQ(odbc->ConnectionTimeout, 30);
  guitest::ClickButton(frame.cbUseSpecificAuth);
  // A new object is built from the current controls. The texts typed earlier survived the switch
  // being off and are passed on now.
  database = frame.CreateConfiguredDatabase();
  EXPECT_EQ(database->Login, "anna");
  EXPECT_EQ(database->Password, "odbc-secret");

  // Saved and read again, the file data source comes back as the file data source.
  const std::string product = AppConsts().GetRegistryKey();
  // Loading comes before the setters, so that what it reads cannot replace the values to be saved.
  // It also names the product key, which SaveDefaultSettings does not take.
  frame.LoadDefaultSettings(product);
  frame.SetUseFileDSN(true);
  frame.SetDBName(dsnFile);
  frame.SetSpecAuth(true);
  frame.SetLogin("anna");
  frame.SetPassword("odbc-secret");
  frame.SetConnectionTimeout(45);
  frame.SaveDefaultSettings();
  // Searches the text of the registry as a whole, so the password is found under whatever key or
  // name it might have been written.
  EXPECT_FALSE(Holds(RegistryText(), "odbc-secret"));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(product + "\\ODBCConnection"));
    EXPECT_FALSE(reg.ValueExists("Host")) << "a frame without a host keeps none";
    EXPECT_FALSE(reg.ValueExists("Password"));
    EXPECT_FALSE(reg.KeyExists(product + "\\ODBCConnection\\Hosts")) << "no host history: no Hosts key";
    EXPECT_TRUE(reg.KeyExists(product + "\\ODBCConnection\\FileDSNList"));
  }
  // A new frame has none of the values set above, so what it shows after loading was read from the
  // registry. The password is the exception: it was not stored and comes back empty.
  TODBCConnectFrame again;
  again.LoadDefaultSettings(product);
  EXPECT_TRUE(again.GetUseFileDSN());
  EXPECT_EQ(again.GetDBName(), dsnFile);
  EXPECT_EQ(again.GetFileDSNItems().ToVector(), std::vector<std::string>{dsnFile});
  EXPECT_TRUE(again.GetSpecAuth());
  EXPECT_EQ(again.GetLogin(), "anna");
  EXPECT_EQ(again.GetPassword(), "");
  EXPECT_EQ(again.GetConnectionTimeout(), 45);
  EXPECT_EQ(again.cbUserODBCDSN->currentText().toStdString(), "(Select the database)")
      << "the file's path does not go into the data source list";
}

TEST_F(ODBCFrames, AdministrationDialogsSayTheyCannotBeLoaded) {
  TODBCConnectFrame frame;
  frame.show();
  for (const char* button : {"Create New ODBC Data Source", "Start ODBC Data Source Administrator"}) {
    SCOPED_TRACE(button);
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(frame, button);
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    // rfind with position 0 tests for a beginning: the message must start with this text, and what
    // follows it is left open.
    EXPECT_EQ(dialogs.Seen[0].rfind("Error: Can't load library 'odbccp32.dll'\nODBC data sources are defined in", 0),
              0u)
        << dialogs.Seen[0];
  }
}

TEST_F(ODBCFrames, AWrongDataSourceShowsTheDriverManagersError) {
  TODBCConnectFrame frame;
  frame.show();
  guitest::ClickButton(frame.rbFileDSN);
  // The path lies in the test's own temporary folder, where no such file was created, so the
  // connection has to fail and the message must name the path.
  TypeInto(frame.cbFileODBCDSN, QString::fromStdString(Dir + "/missing.dsn"));
  TScriptedDialogs dialogs;
  dialogs.ThenClick("OK");
  Click(frame, "Test Connection");
  ASSERT_EQ(dialogs.Seen.size(), 1u);
  EXPECT_TRUE(
      Holds(dialogs.Seen[0], "Error: Connection Failed:\nCannot connect to ODBC data source " + Dir + "/missing.dsn"))
      << dialogs.Seen[0];
}

TEST(ConnectionStrings, EveryValueStaysOneValue) {
  // Covers the characters with a meaning in the string's syntax, alone and mixed, as well as an
  // empty value and blanks at either end, which a careless reader would trim.
  const std::vector<std::string> values = {"plain",      "",     "a;b",   "x=y",    "{braced}", "}",         "{",
                                           "say \"hi\"", "it's", " lead", "trail ", ";{}=\"'",  "p;w}d{=\"'"};
  for (const std::string& v : values) {
    SCOPED_TRACE(v);
    // The value under test stands between two others. If it ended too early or ran on, the number
    // of items or the User ID behind it would change as well.
    const std::string s = JoinConnectionString({{"Provider", "MSDASQL"}, {"Password", v}, {"User ID", "anna"}});
    const TConnectionString parsed(s);
    ASSERT_EQ(parsed.Items().size(), 3u) << s;
    EXPECT_EQ(parsed.Value("Password"), v) << s;
    EXPECT_EQ(parsed.Value("User ID"), "anna") << s;
  }
  std::map<std::string, std::string> secrets;
  const std::string full = "Provider=MSDASQL;Data Source=orders;PWD=\"a;b\";Jet OLEDB:Database Password=x";
  // Masking puts the hidden values into the map, and unmasking needs that same map to restore
  // them. Here PWD="a;b" is shown as asterisks and afterwards reads a;b again.
  const std::string shown = MaskConnectionSecrets(full, secrets);
  EXPECT_EQ(shown, "Provider=MSDASQL;Data Source=orders;PWD=********;Jet OLEDB:Database Password=********");
  EXPECT_EQ(TConnectionString(UnmaskConnectionSecrets(shown, secrets)).Value("PWD"), "a;b");
  EXPECT_EQ(ConnectionStringWithoutSecrets(full),
            "Provider=MSDASQL;Data Source=orders;PWD=;Jet OLEDB:Database Password=");
  // The quote is never closed, so the string cannot be split reliably into names and values; the
  // function gives no string at all instead of one that might still hold a password.
  EXPECT_EQ(ConnectionStringWithoutSecrets("Provider=X;Data Source=\"open"), std::nullopt);

  // A string that cannot be read shows no password either, and comes back whole.
  const std::string unreadable = "Provider=MSDASQL;PWD=\"secret;Data Source=orders";
  std::map<std::string, std::string> kept;
  const std::string masked = MaskConnectionSecrets(unreadable, kept);
  // The open quote would take in the rest of the text, yet the mask ends at the next semicolon:
  // the password is covered and the data source stays readable.
  EXPECT_EQ(masked, "Provider=MSDASQL;PWD=********;Data Source=orders");
  EXPECT_EQ(UnmaskConnectionSecrets(masked, kept), unreadable);
  EXPECT_EQ(UnmaskConnectionSecrets(masked + "x", kept), masked + "x") << "an edited text is the user's";
}

class OleDBFrames : public connecttest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    TV_REQUIRE_SHARED_DATA();
    Protected = testenv::SharedFile("access/formats/V2003_with-password.mdb");
  }
  // Answers the editor: provider, then the values of the listed attributes, then OK.
  static guitest::TScriptedDialogs::Handler Fill(const QString& provider,
                                                 const std::vector<std::pair<QString, QString>>& values) {
    // The provider and the values are captured by copy, because the handler runs when the dialog
    // opens, after Fill has returned and its arguments may be gone.
    return [provider, values](QDialog& d) {
      // Casting to a reference throws when another dialog opened, so the handler cannot go on with
      // the wrong window.
      auto& editor = dynamic_cast<TfmConnectionString&>(d);
      // An empty provider means that the one the editor already shows is kept.
      if (!provider.isEmpty()) TypeInto(editor.cbProvider, provider);
      for (const auto& [name, value] : values) {
        // Looks the name up in the first column without regard to case. A missing attribute is
        // added and named; one already there is selected by clicking its row, so that the value
        // typed next goes to it.
        QList<QTreeWidgetItem*> rows = editor.tlAttributes->findItems(name, Qt::MatchFixedString, 0);
        if (rows.isEmpty()) {
          Click(editor, "Add");
          TypeInto(editor.cbName, name);
        } else {
          QTreeWidget* list = editor.tlAttributes;
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(rows[0]).center());
        }
        TypeInto(editor.edValue, value);
      }
      Click(editor, "OK");
    };
  }
  std::string Protected;
};

TEST_F(OleDBFrames, EditorBuildsTheStringAndItsPasswordStaysOneValueAndHidden) {
  TOleDBConnectFrame frame;
  frame.show();
  EXPECT_FALSE(frame.bEditOleDbConnectionString->isEnabled());
  // Holds separators, braces, an equals sign and both kinds of quotes, so it survives only if the
  // editor quotes it properly. It is also not the file's password.
  const QString wrong = "p;{}=\"'x";
  {
    TScriptedDialogs dialogs;
    dialogs.Then([&](QDialog& d) {
      auto& editor = dynamic_cast<TfmConnectionString&>(d);
      EXPECT_EQ(editor.cbProvider->currentText().toStdString(), "MSDASQL") << "a new string starts with ODBC";
      // Fill only makes a handler, so it is called at once with this dialog. The starting provider
      // is checked first because filling replaces it.
      Fill("Microsoft.Jet.OLEDB.4.0",
           {{"Data Source", QString::fromStdString(Protected)}, {"Jet OLEDB:Database Password", wrong}})(d);
    });
    Click(frame, "Create new OLE DB Connection");
  }
  const std::string shown = frame.cbSourceOLEDB->currentText().toStdString();
  EXPECT_EQ(shown,
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Protected + ";Jet OLEDB:Database Password=********");
  // The box shows asterisks, while GetDBName gives the string with the real password; the
  // connection is made from the latter.
  const TConnectionString built(frame.GetDBName());
  EXPECT_EQ(built.Value("Jet OLEDB:Database Password"), wrong.toStdString());
  EXPECT_EQ(built.Items().size(), 3u);
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(frame, "Test Connection");
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_TRUE(Holds(dialogs.Seen[0], "is protected by a database password: the password given is not the file's"))
        << dialogs.Seen[0];
    // The password is quoted inside the connection string, but the message must not repeat it in
    // its plain form either.
    EXPECT_FALSE(Holds(dialogs.Seen[0], wrong.toStdString()));
  }
  {
    TScriptedDialogs dialogs;
    dialogs.Then([&](QDialog& d) {
      auto& editor = dynamic_cast<TfmConnectionString&>(d);
      EXPECT_EQ(editor.cbProvider->currentText().toStdString(), "Microsoft.Jet.OLEDB.4.0");
      EXPECT_FALSE(Holds(editor.edResult->text().toStdString(), wrong.toStdString()))
          << "the built string shows its password masked";
      // The attribute exists from the first round, so its row is selected and overwritten, not
      // added a second time. This time the value is the right password.
      Fill("", {{"Jet OLEDB:Database Password", "password"}})(d);
    });
    Click(frame, "Edit OLE DB Connection");
  }
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(frame, "Test Connection");
    EXPECT_EQ(dialogs.Seen, std::vector<std::string>{"Information: Test connection succeeded!"});
  }
  const std::string product = AppConsts().GetRegistryKey();
  frame.LoadDefaultSettings(product);
  frame.SaveDefaultSettings();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(product + "\\OleDBConnection\\ConnectionList"));
  EXPECT_EQ(reg.ReadString("A"),
            "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + Protected + ";Jet OLEDB:Database Password=")
      << "recent strings are stored without their passwords";
  // The equals sign is needed: the word alone also occurs in the stored file name, which contains
  // "with-password", and would be found although no password was saved.
  EXPECT_FALSE(Holds(RegistryText(), "=password"));
}

TEST_F(OleDBFrames, ANewStringLeavesOutTheLoginTheUserDidNotSet) {
  TOleDBConnectFrame frame;
  frame.show();
  {
    TScriptedDialogs dialogs;
    dialogs.Then([&](QDialog& d) {
      auto& editor = dynamic_cast<TfmConnectionString&>(d);
      ASSERT_EQ(editor.tlAttributes->topLevelItemCount(), 3) << "the usual names are offered";
      // The offered rows are listed but not yet part of the string: until the user sets one, only
      // the provider is built.
      EXPECT_EQ(editor.edResult->text().toStdString(), "Provider=MSDASQL");
      Fill("", {{"Data Source", "orders"}})(d);
    });
    Click(frame, "Create new OLE DB Connection");
  }
  EXPECT_EQ(frame.GetDBName(), "Provider=MSDASQL;Data Source=orders")
      << "an empty User ID or Password would override the data source's own login";
  {
    TScriptedDialogs dialogs;
    dialogs.Then(Fill("", {{"User ID", "anna"}}));
    Click(frame, "Edit OLE DB Connection");
  }
  // User ID was set and is appended; Password was merely offered and is still left out.
  EXPECT_EQ(frame.GetDBName(), "Provider=MSDASQL;Data Source=orders;User ID=anna");

  // What the user set stays, also set to empty; an offered name the user renamed is the user's.
  TConnectionStringModel model;
  model.Load("");
  // Attribute 2 is marked while it has a value and then cleared, and attribute 1 is marked and
  // renamed. Both appear with empty values, as Password= and UID=, while the unmarked attribute 0
  // is left out.
  model.Attributes[2].Value = "x";
  model.MarkSet(2);
  model.Attributes[2].Value.clear();
  model.MarkSet(1);
  model.Attributes[1].Name = "UID";
  EXPECT_EQ(model.Build(), "Provider=MSDASQL;UID=;Password=");
  // After loading a written string the empty User ID and Password are kept, in contrast to the
  // offered rows of a new one.
  model.Load("Provider=MSDASQL;Data Source=x;User ID=;Password=");
  EXPECT_EQ(model.Build(), "Provider=MSDASQL;Data Source=x;User ID=;Password=") << "a loaded string is kept as it is";
}

TEST_F(OleDBFrames, AnUnknownProviderIsAClearError) {
  TOleDBConnectFrame frame;
  frame.show();
  {
    TScriptedDialogs dialogs;
    dialogs.Then([](QDialog& d) {
      auto& editor = dynamic_cast<TfmConnectionString&>(d);
      TypeInto(editor.cbProvider, "Foo.Bar");
      // The error box opens on top of the editor while this handler is still running, so it needs
      // a script of its own, queued before OK is clicked.
      TScriptedDialogs refusal;
      refusal.ThenClick("OK");
      Click(editor, "OK");
      ASSERT_EQ(refusal.Seen.size(), 1u);
      EXPECT_TRUE(Holds(refusal.Seen[0], "Error: Unknown OLE DB provider 'Foo.Bar'")) << refusal.Seen[0];
      EXPECT_TRUE(editor.isVisible()) << "the editor stays open";
      // OK was refused, so the editor is still open and modal; without Cancel the click that
      // opened it would not return.
      Click(editor, "Cancel");
    });
    Click(frame, "Create new OLE DB Connection");
  }
  EXPECT_EQ(frame.GetDBName(), "") << "a cancelled editor changes nothing";
  // One typed string, a text the message must contain, and a part of the password it must not
  // contain; the last is left empty where there is no password.
  struct Case {
    const char* typed;
    std::string message, hidden;
  };
  const std::vector<Case> cases = {
      {"Provider=Foo.Bar;Data Source=x", "Connection Failed:\nUnknown OLE DB provider 'Foo.Bar'", ""},
      {"Provider=MSDASQL;Password=se;cret-rest", "'=' expected after the value of Password", "cret-rest"},
      {"Provider=MSDASQL;Password={secret", "the value of Password is not closed", "secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The string is typed straight into the box, so the errors come from testing the connection
    // and not from the editor. In the second case the unquoted password ends at the semicolon, and
    // cret-rest is taken for a name without a value; the message names Password instead of showing
    // that rest.
    TypeInto(frame.cbSourceOLEDB, c.typed);
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(frame, "Test Connection");
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_TRUE(Holds(dialogs.Seen[0], c.message)) << dialogs.Seen[0];
    if (!c.hidden.empty()) {
      EXPECT_FALSE(Holds(dialogs.Seen[0], c.hidden)) << "no part of a password in the message";
    }
  }
}

TEST_F(OleDBFrames, FirstDropDownOfAnEmptyListOpensTheEditor) {
  TOleDBConnectFrame frame;
  frame.show();
  // The box has a typed text but no earlier entries, and only the entries decide whether the list
  // drops down or the editor opens.
  TypeInto(frame.cbSourceOLEDB, "Provider=MSDASQL;Data Source=typed");
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("Cancel");
    EXPECT_TRUE(DropDownLines(*frame.cbSourceOLEDB).empty());
    EXPECT_EQ(dialogs.Seen, std::vector<std::string>{"Connection String"});
  }
  // The cancelled editor must leave the typed text as it was.
  EXPECT_EQ(frame.GetDBName(), "Provider=MSDASQL;Data Source=typed");
  const std::string product = AppConsts().GetRegistryKey();
  frame.LoadDefaultSettings(product);
  frame.SetDBName("Provider=MSDASQL;Data Source=typed");
  // Saving adds the string to the recent entries. The list then has one, so the same gesture drops
  // it down.
  frame.SaveDefaultSettings();
  // No answer is queued, because no dialog is expected from here on.
  TScriptedDialogs none;
  EXPECT_EQ(DropDownLines(*frame.cbSourceOLEDB), std::vector<std::string>{"Provider=MSDASQL;Data Source=typed"})
      << "a list with entries drops down";
}

class AccessFrames : public connecttest::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    TV_REQUIRE_SHARED_DATA();
  }
  // Runs Test Connection and gives the one message it shows.
  static std::string Test(TAccessConnectFrame& frame) {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(frame, "Test Connection");
    return dialogs.Seen.size() == 1 ? dialogs.Seen[0] : "(" + std::to_string(dialogs.Seen.size()) + " messages)";
  }
};

TEST_F(AccessFrames, FileChosenInTheDialogConnects) {
  TAccessConnectFrame frame;
  frame.show();
  EXPECT_FALSE(frame.bTestConnection->isEnabled());
  const std::string nwind = testenv::SharedFile("access/nwind.mdb");
  {
    TScriptedDialogs dialogs;
    dialogs.ThenOpenFile(QString::fromStdString(nwind));
    // The frame takes the path from the scripted file dialog; the request recorded there shows the
    // filters and the extension it asked for.
    guitest::ClickButton(frame.bAccessDBBrowse);
    ASSERT_EQ(dialogs.FileRequests.size(), 1u);
    EXPECT_EQ(dialogs.FileRequests[0].DefaultExt.toStdString(), ".mdb");
    EXPECT_EQ(dialogs.FileRequests[0].Filter.toStdString(),
              "Microsoft Access Databases (*.mdb,*.accdb)|*.mdb;*.accdb|Microsoft Access Databases (*.mdb)|*.mdb|"
              "Microsoft Access 2007 Databases (*.accdb)|*.accdb|All Files (*.*)|*.*");
  }
  EXPECT_EQ(frame.GetDBName(), nwind);
  EXPECT_TRUE(frame.bTestConnection->isEnabled());
  EXPECT_EQ(Test(frame), "Information: Test connection succeeded!");
  TypeInto(frame.cbAccessDB, QString::fromStdString(testenv::SharedFile("access/ASampleDatabase.accdb")));
  EXPECT_EQ(Test(frame), "Information: Test connection succeeded!");

  // A file whose name holds the characters of the connection string's syntax.
  const std::string odd = testenv::MakeTempDir("access-frame") + "/north;wind{1}=x.mdb";
  fs::copy_file(nwind, odd);
  TypeInto(frame.cbAccessDB, QString::fromStdString(odd));
  EXPECT_EQ(Test(frame), "Information: Test connection succeeded!");

  const std::string product = AppConsts().GetRegistryKey();
  frame.LoadDefaultSettings(product);
  frame.SetDBName(odd);
  frame.SetPassword("access-secret");
  frame.SaveDefaultSettings();
  // Saves a second time with another file, to see the order of the history: the latest, nwind,
  // comes first and the oddly named file after it.
  frame.SetDBName(nwind);
  frame.SaveDefaultSettings();
  EXPECT_FALSE(Holds(RegistryText(), "access-secret"));
  TAccessConnectFrame again;
  again.LoadDefaultSettings(product);
  EXPECT_EQ(again.GetDBName(), nwind);
  EXPECT_EQ(again.GetPassword(), "");
  EXPECT_EQ(DropDownLines(*again.cbAccessDB), (std::vector<std::string>{nwind, odd}));
}

TEST_F(AccessFrames, DatabasePasswordsStayOneValue) {
  TAccessConnectFrame frame;
  frame.show();
  TypeInto(frame.cbAccessDB, QString::fromStdString(testenv::SharedFile("access/formats/V2003_with-password.mdb")));
  struct Case {
    std::string password, message;
  };
  // Apart from the empty one, the wrong passwords are built around the right one. If password;x=y
  // were cut at the semicolon, the braces removed or the leading blank trimmed, the rest would be
  // the file's password and the test would connect.
  const std::vector<Case> cases = {
      {"", "is protected by a database password: no password was given"},
      {"password", "Test connection succeeded!"},
      {"password;x=y", "the password given is not the file's"},
      {"{password}", "the password given is not the file's"},
      {"pass\"word", "the password given is not the file's"},
      {" password", "the password given is not the file's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password);
    TypeInto(frame.edAccessDBPassword, QString::fromStdString(c.password));
    const std::string message = Test(frame);
    EXPECT_TRUE(Holds(message, c.message)) << message;
    // Only passwords with these characters are searched for. The plain word password is part of
    // the message's own wording and would be found there in any case.
    if (c.password.find_first_of(";{\"") != std::string::npos) {
      EXPECT_FALSE(Holds(message, c.password));
    }
  }
  // The log of the whole run is checked too, since a connection string could be written there even
  // when the message leaves the password out.
  EXPECT_FALSE(Holds(DebugLog(), "password;x=y"));
}

}  // namespace
