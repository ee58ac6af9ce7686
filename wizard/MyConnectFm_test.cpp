/*
 * Drives the MySQL connection frames like a user, by typing, clicking and answering scripted
 * dialogs, and compares the outcome with a live MariaDB server, the registry store and the debug
 * log. MySQLFrames supplies the server's settings and a frame already filled with them; SSHFrames
 * builds on it and adds a running sshd and a tunnel. When a service is not running, SetUp skips
 * the test, or fails it if all services are required. Dialog answers are queued before the action
 * that opens the dialogs, and the texts seen are checked afterwards.
 */
#include "MyConnectFm.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <cstdio>
#include <sstream>

#include "ConnectTestSupport.h"
#include "MyDBConnectFm.h"
#include "MySQLMeta.h"
#include "MySQLTestSupport.h"
#include "SSHConnectFm.h"
#include "SSHTunnels.h"

namespace {

using connecttest::ChooseFromDropDown;
using connecttest::DropDownLines;
using connecttest::TypeInto;
using guitest::Click;
using guitest::TScriptedDialogs;

// A loopback port nothing listens on.
int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address carries port 0, which asks the kernel to pick a free port in bind.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  // Reads back the port that bind chose. listen is never called, so connections to this number are
  // refused once the socket is closed.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

class MySQLFrames : public connecttest::FrameTest {
 protected:
  // FAIL and GTEST_SKIP both return from this function at once, leaving M unset; GoogleTest then
  // does not run the test body, so tests can rely on M.
  void SetUp() override {
    FrameTest::SetUp();
    auto m = testenv::MariaDb();
    if (!m) {
      if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
      GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
    }
    M = *m;
  }
  // A shown database frame with the test server typed in.
  std::unique_ptr<TMyDBConnectFrame> ServerFrame() {
    // The database name is left empty, so a test that wants to press Test Connection has to fill
    // edDatabase first.
    auto frame = std::make_unique<TMyDBConnectFrame>();
    frame->resize(560, 330);
    frame->show();
    TypeInto(frame->cbHost, QString::fromStdString(M.Host));
    TypeInto(frame->edPort, QString::number(M.Port));
    TypeInto(frame->edLogin, QString::fromStdString(M.User));
    TypeInto(frame->edPassword, QString::fromStdString(M.Password));
    return frame;
  }
  std::vector<std::string> ServerDatabases() {
    // Asks the server over a connection of its own, so the answer does not depend on what the
    // frame shows.
    auto db = mytest::ConnectTestServer();
    std::vector<std::string> names = mytest::Rows(*db, "SHOW DATABASES");
    return names;
  }
  testenv::MariaDbSettings M;
};

TEST_F(MySQLFrames, NewFramesStartWithTheUsualServerAndCheckWhatIsMissing) {
  TMyConnectFrame server;
  EXPECT_EQ(server.GetHost(), "localhost");
  EXPECT_EQ(server.GetPort(), "3306");
  EXPECT_EQ(server.GetLogin(), "root");
  EXPECT_EQ(server.GetPassword(), "");
  EXPECT_TRUE(server.GetCompressedProtocol());
  EXPECT_FALSE(server.GetUseSSHTunnel());
  EXPECT_FALSE(server.SSHConnectFrame->isEnabled()) << "the SSH frame starts switched off";
  EXPECT_EQ(server.pcMain->currentWidget(), server.tsMySQL);
  EXPECT_TRUE(server.CheckSettings()) << "valid without any edit; the password may be empty";

  TMyDBConnectFrame frame;
  frame.show();
  // The same defaults that make the server frame valid are not enough here, because the database
  // frame also wants a database name.
  EXPECT_FALSE(frame.CheckSettings()) << "no database named yet";
  EXPECT_FALSE(frame.bTestConnection->isEnabled());
  TypeInto(frame.edDatabase, "shop");
  EXPECT_TRUE(frame.bTestConnection->isEnabled());
  struct Case {
    const char* name;
    std::function<void()> change;
    bool valid;
  };
  // Each case makes its change from the same valid state. The lambdas hold the frame by reference,
  // so it has to outlive the table.
  const std::vector<Case> cases = {
      {"port 0", [&] { TypeInto(frame.edPort, "0"); }, false},
      {"empty port", [&] { TypeInto(frame.edPort, ""); }, false},
      {"empty host", [&] { TypeInto(frame.cbHost, "  "); }, false},
      {"empty user", [&] { TypeInto(frame.edLogin, ""); }, false},
      {"tunnel on, SSH frame as it starts (no SSH host)", [&] { guitest::ClickButton(frame.cbUseSSHTunnel); }, false},
      {"tunnel on, SSH host typed",
       [&] {
         // The first click always means "on", because the loop switches the tunnel off before each
         // case.
         guitest::ClickButton(frame.cbUseSSHTunnel);
         TypeInto(frame.SSHConnectFrame->cbHost, "bastion");
       },
       true},
      {"tunnel on, SSH user emptied",
       [&] {
         guitest::ClickButton(frame.cbUseSSHTunnel);
         TypeInto(frame.SSHConnectFrame->cbHost, "bastion");
         TypeInto(frame.SSHConnectFrame->edLogin, "");
       },
       false},
      {"tunnel off again, SSH user still empty",
       [&] {
         // The tunnel goes on first because the SSH edits are disabled without it. After the
         // second click both SSH host and SSH user are empty, yet the frame is valid: SSH values
         // count only with the tunnel on.
         guitest::ClickButton(frame.cbUseSSHTunnel);
         TypeInto(frame.SSHConnectFrame->edLogin, "");
         guitest::ClickButton(frame.cbUseSSHTunnel);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back every field that a case can change, so no case inherits from the one before. The
    // database name "shop" is never touched and stays.
    frame.SetPort("3306");
    frame.SetHost("localhost");
    frame.SetLogin("root");
    frame.SetUseSSHTunnel(false);
    frame.SSHConnectFrame->SetLogin("root");
    frame.SSHConnectFrame->SetHost("");
    // The tunnel cases click a check box on this page, so it is made the current one.
    frame.pcMain->setCurrentWidget(frame.tsSSH);
    c.change();
    EXPECT_EQ(frame.CheckSettings(), c.valid);
    // The button has to agree with CheckSettings without any explicit refresh, which shows that
    // the edit's change signal reached it.
    EXPECT_EQ(frame.bTestConnection->isEnabled(), c.valid);
  }
}

TEST_F(MySQLFrames, SSHFrameOffersPasswordLoginOnly) {
  TSSHConnectFrame ssh;
  ssh.show();
  EXPECT_EQ(ssh.GetPort(), "22");
  EXPECT_EQ(ssh.GetLogin(), "root");
  EXPECT_TRUE(ssh.edPassword->isVisible());
  EXPECT_FALSE(ssh.edPrivateKey->isVisible());
  EXPECT_FALSE(ssh.cbAuthType->isVisible());
  EXPECT_FALSE(ssh.CheckSettings()) << "no SSH host yet";
  TypeInto(ssh.cbHost, "bastion");
  // Asking for key login has no effect: GetKeyAuth still answers false and the password edit stays
  // visible.
  ssh.SetKeyAuth(true);
  EXPECT_FALSE(ssh.GetKeyAuth());
  EXPECT_TRUE(ssh.edPassword->isVisible());
  EXPECT_TRUE(ssh.CheckSettings()) << "an empty password is allowed";
  ssh.SetHost("");
  EXPECT_FALSE(ssh.CheckSettings());
  TStringList* history = ssh.GetHostHistory();
  EXPECT_EQ(history, ssh.GetHostHistory()) << "the same list object every time";
  // Added straight to the list with no SyncItems call; the entry still has to show when the box is
  // dropped down.
  history->Add("bastion.example.lan");
  EXPECT_EQ(DropDownLines(*ssh.cbHost), (std::vector<std::string>{"localhost", "bastion.example.lan"}));
}

TEST_F(MySQLFrames, TestConnectionReportsTheServersAnswerWithoutThePassword) {
  auto frame = ServerFrame();
  TypeInto(frame->edDatabase, "mysql");
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(*frame, "Test Connection");
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_EQ(dialogs.Seen[0], "Information: Test connection succeeded!");
  }
  // Semicolon, braces and equals sign have a meaning in connection strings. The server has to
  // answer with a plain "Access denied", so they must not break up the connection settings on the
  // way.
  const std::string wrong = "Wrong;{pw}=x";
  TypeInto(frame->edPassword, QString::fromStdString(wrong));
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(*frame, "Test Connection");
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_TRUE(Holds(dialogs.Seen[0], "Error: Connection Failed:\n")) << dialogs.Seen[0];
    EXPECT_TRUE(Holds(dialogs.Seen[0], "Access denied for user '" + M.User + "'")) << dialogs.Seen[0];
    EXPECT_FALSE(Holds(dialogs.Seen[0], wrong));
  }
  // The frame must be usable again after a failed attempt.
  EXPECT_TRUE(frame->isEnabled());
  const int down = ClosedPort();
  // The wrong password is still in place, but a refused connection fails before any login, so the
  // message is about reaching the server.
  TypeInto(frame->edPort, QString::number(down));
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("OK");
    Click(*frame, "Test Connection");
    ASSERT_EQ(dialogs.Seen.size(), 1u);
    EXPECT_TRUE(Holds(dialogs.Seen[0], "Can't connect to server on '" + M.Host + "'")) << dialogs.Seen[0];
  }
  // Read once at the end, so it covers all three attempts: neither the wrong nor the right
  // password may appear in it.
  const std::string log = DebugLog();
  EXPECT_TRUE(Holds(log, "Access denied")) << "failures are in the debug log";
  EXPECT_FALSE(Holds(log, wrong));
  EXPECT_FALSE(Holds(log, M.Password));
}

TEST_F(MySQLFrames, DatabaseListComesFromTheServerAndCreatesNewDatabases) {
  {
    // Clears what an interrupted earlier run may have left, since the third case below needs to
    // create this database itself. Inside back quotes a doubled back quote stands for one, so the
    // name is tv new`db.
    auto db = mytest::ConnectTestServer();
    db->Connection().ExecSQL("DROP DATABASE IF EXISTS `tv new``db`");
    db->Connection().ExecSQL("CREATE DATABASE IF NOT EXISTS tv_frame_listed");
  }
  auto frame = ServerFrame();
  // Other test programs create and drop their databases meanwhile, so the list is checked
  // by the databases that only this test makes and drops, and by the server's own, which
  // nobody drops: the one made before the read is there, the one dropped before it is not.
  const std::vector<std::string> lines = DropDownLines(*frame->edDatabase);
  const auto has = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  // Has to stop the test on an empty list, because the next line reads element 0.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "<Create new database>");
  for (const char* name : {"tv_frame_listed", "information_schema", "mysql"}) EXPECT_TRUE(has(lines, name)) << name;
  EXPECT_FALSE(has(lines, "tv new`db"));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "<Create new database>"), 1);

  ChooseFromDropDown(*frame->edDatabase, "tv_frame_listed");
  EXPECT_EQ(frame->GetDBName(), "tv_frame_listed");

  struct Case {
    const char* name;
    std::function<void(TScriptedDialogs&)> answer;
    std::vector<std::string> messages;
    std::string dbName;
  };
  const auto typeName = [](const QString& name) {
    // The name is captured by value because the returned lambda runs later, when the dialog opens
    // and typeName has long returned.
    return [name](QDialog& d) {
      TypeInto(d.findChild<QLineEdit*>("Edit"), name);
      Click(d, "OK");
    };
  };
  // The order matters: the first case expects the name chosen just above to stay, and the last one
  // gets its error only because the third has created the database.
  const std::vector<Case> cases = {
      {"cancelled: the name chosen before stays",
       [](TScriptedDialogs& d) { d.ThenClick("Cancel"); },
       {"Create new database: Database name"},
       "tv_frame_listed"},
      {"only blanks",
       [&](TScriptedDialogs& d) { d.Then(typeName("   ")).ThenClick("OK"); },
       {"Create new database: Database name", "Error: Database name can't be empty!"},
       ""},
      {"a name with a back quote and a blank",
       [&](TScriptedDialogs& d) { d.Then(typeName(" tv new`db ")).ThenClick("OK"); },
       {"Create new database: Database name", "Information: New database has been successfully created."},
       "tv new`db"},
      {"the same name again: the server's error",
       [&](TScriptedDialogs& d) { d.Then(typeName("tv new`db")).ThenClick("OK"); },
       {"Create new database: Database name", "Error: MySQL server " + M.Host + ":" + std::to_string(M.Port) +
                                                  " error 1007: Can't create database 'tv new`db'; database exists"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedDialogs dialogs;
    // Queues the answers before the entry is chosen, as choosing it opens the dialog. Cancelling
    // keeps the old name, while blanks or a server error leave it empty. " tv new`db " loses its
    // outer blanks.
    c.answer(dialogs);
    ChooseFromDropDown(*frame->edDatabase, "<Create new database>");
    EXPECT_EQ(dialogs.Seen, c.messages);
    EXPECT_EQ(frame->GetDBName(), c.dbName);
  }
  // Asks the server itself, so a name that was only entered in the frame would not pass.
  const std::vector<std::string> created = ServerDatabases();
  EXPECT_TRUE(has(created, "tv new`db")) << "created under its exact name";
  auto db = mytest::ConnectTestServer();
  db->Connection().ExecSQL("DROP DATABASE `tv new``db`");
  db->Connection().ExecSQL("DROP DATABASE tv_frame_listed");
}

TEST_F(MySQLFrames, DatabaseListOfAnUnreachableServerShowsTheErrorAndTheCreateEntry) {
  auto frame = ServerFrame();
  TypeInto(frame->edPort, QString::number(ClosedPort()));
  TScriptedDialogs dialogs;
  // Dropping the list down is what contacts the server, so the answer to the error box has to be
  // ready before that.
  dialogs.ThenClick("OK");
  EXPECT_EQ(DropDownLines(*frame->edDatabase), std::vector<std::string>{"<Create new database>"});
  ASSERT_EQ(dialogs.Seen.size(), 1u);
  EXPECT_TRUE(Holds(dialogs.Seen[0], "Error: Cannot connect to MySQL server ")) << dialogs.Seen[0];
}

TEST_F(MySQLFrames, SettingsGoToTheRegistryStoreWithoutPasswords) {
  const std::string product = AppConsts().GetRegistryKey();
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(product + "\\MySQLConnection\\Hosts", true));
    // B is written before A, so the expected order db1, db2 follows the value names and not the
    // order of writing.
    reg.WriteString("B", "db2.example.lan");
    reg.WriteString("A", "db1.example.lan");
  }
  {
    TMyDBConnectFrame frame;
    frame.LoadDefaultSettings(product);
    EXPECT_EQ(frame.SettingsPath(), product + "\\MySQLConnection");
    EXPECT_EQ(DropDownLines(*frame.cbHost),
              (std::vector<std::string>{"db1.example.lan", "db2.example.lan", "localhost"}))
        << "the stored hosts in their order, then localhost";
    // Differs from the stored db2.example.lan only in letter case. The history treats it as the
    // same host and keeps the old spelling, while the host setting itself is saved as typed and
    // comes back as DB2.example.lan.
    frame.SetHost("DB2.example.lan");
    frame.SetPort("3307");
    frame.SetLogin("anna");
    frame.SetPassword("db-secret-1");
    frame.SetDBName("shop");
    frame.SetCompressedProtocol(false);
    frame.SetUseSSHTunnel(true);
    ISSHConnectFrame* ssh = frame.GetSSHFrame();
    ssh->SetHost("bastion.example.lan");
    ssh->SetPort("2222");
    ssh->SetLogin("tunnel");
    ssh->SetPassword("ssh-secret-2");
    frame.SaveDefaultSettings();
    EXPECT_EQ(frame.GetHostHistory()->ToVector(),
              (std::vector<std::string>{"db2.example.lan", "db1.example.lan", "localhost"}))
        << "a known host moves up and keeps its own letter case";
  }
  // Searches the whole store as text, so a password would be found under any value name.
  const std::string store = RegistryText();
  EXPECT_FALSE(Holds(store, "db-secret-1"));
  EXPECT_FALSE(Holds(store, "ssh-secret-2"));
  {
    // A new frame holds only defaults, so the values checked here must come from the store.
    TMyDBConnectFrame frame;
    frame.LoadDefaultSettings(product);
    EXPECT_EQ(frame.GetHost(), "DB2.example.lan");
    EXPECT_EQ(frame.GetPort(), "3307");
    EXPECT_EQ(frame.GetLogin(), "anna");
    EXPECT_EQ(frame.GetPassword(), "");
    EXPECT_EQ(frame.GetDBName(), "shop");
    EXPECT_FALSE(frame.GetCompressedProtocol());
    EXPECT_FALSE(frame.GetUseSSHTunnel()) << "loading does not switch the tunnel on";
    EXPECT_EQ(frame.SSHConnectFrame->GetHost(), "") << "the SSH values are read only with the tunnel on";
    EXPECT_EQ(frame.SSHConnectFrame->GetHostHistory()->ToVector(), std::vector<std::string>{"bastion.example.lan"});
    // With the tunnel already on, the same load also fills the SSH fields, except the password,
    // which was never stored.
    frame.SetUseSSHTunnel(true);
    frame.LoadDefaultSettings(product);
    EXPECT_EQ(frame.SSHConnectFrame->GetHost(), "bastion.example.lan");
    EXPECT_EQ(frame.SSHConnectFrame->GetPort(), "2222");
    EXPECT_EQ(frame.SSHConnectFrame->GetLogin(), "tunnel");
    EXPECT_EQ(frame.SSHConnectFrame->GetPassword(), "");
    // Switched off, the older SSH values stay as they were.
    frame.SetUseSSHTunnel(false);
    frame.SSHConnectFrame->SetHost("other.example.lan");
    frame.SaveDefaultSettings();
    std::string host;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(product + "\\MySQLConnection"));
    // The save with the tunnel off wrote 0 for the switch but left the older host in place, not
    // other.example.lan.
    EXPECT_EQ(reg.ReadString("SSHHost"), "bastion.example.lan");
    EXPECT_EQ(reg.ReadInteger("SSHEnable"), 0);
  }
}

TEST_F(MySQLFrames, SettingsGoIntoTheModelDatabaseAndBack) {
  TMyDBConnectFrame frame;
  frame.SetHost("db.example.lan");
  frame.SetPort("3307");
  frame.SetLogin("anna");
  frame.SetPassword("pw");
  frame.SetDBName("Shop");
  frame.SetCompressedProtocol(true);
  frame.SetUseSSHTunnel(true);
  frame.SSHConnectFrame->SetHost("bastion");
  frame.SSHConnectFrame->SetPort("2222");
  frame.SSHConnectFrame->SetLogin("tunnel");
  frame.SSHConnectFrame->SetPassword("spw");
  TMyDatabase db;
  frame.ApplyToDatabase(&db);
  EXPECT_EQ(db.GetHost(), "db.example.lan");
  EXPECT_EQ(db.GetPort(), "3307");
  EXPECT_EQ(db.GetName(), "Shop");
  EXPECT_TRUE(db.Compress());
  EXPECT_TRUE(db.GetSSHEnabled());
  // The frame holds the SSH port as text; applying it converts "2222" to the number 2222.
  EXPECT_EQ(db.SSHPort, 2222);
  EXPECT_EQ(db.SSHPassword, "spw");
  EXPECT_FALSE(frame.SettingsDiffer(db));

  TMyDBConnectFrame other;
  // The second frame gets its values from db alone, so a setting lost in either direction shows up
  // as a difference.
  other.LoadFromDatabase(&db);
  EXPECT_EQ(other.GetHost(), "db.example.lan");
  EXPECT_EQ(other.GetDBName(), "Shop");
  EXPECT_TRUE(other.GetUseSSHTunnel());
  EXPECT_EQ(other.SSHConnectFrame->GetPort(), "2222");
  EXPECT_EQ(other.SSHConnectFrame->GetPassword(), "spw");
  EXPECT_FALSE(other.SettingsDiffer(db));

  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // Each case changes one setting, and that alone must count as a difference. Names compare by
  // letter case: "shop" is not "Shop".
  const std::vector<Case> cases = {
      {"database name in other letter case", [&] { other.SetDBName("shop"); }},
      {"password", [&] { other.SetPassword("PW"); }},
      {"SSH password", [&] { other.SSHConnectFrame->SetPassword("other"); }},
      {"tunnel switched off", [&] { other.SetUseSSHTunnel(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loads all values again, which undoes the previous case, including the tunnel it may have
    // switched off.
    other.LoadFromDatabase(&db);
    c.change();
    EXPECT_TRUE(other.SettingsDiffer(db));
  }
  // "22x" is not a number, so the conversion of the SSH port throws. This comes last because db is
  // not used after the failed call.
  frame.SSHConnectFrame->SetPort("22x");
  EXPECT_THROW(frame.ApplyToDatabase(&db), EConvertError);
}

// The private sshd's password user, and the MariaDB server as the SSH server sees it.
class SSHFrames : public MySQLFrames {
 protected:
  void SetUp() override {
    MySQLFrames::SetUp();
    // A skip or failure in the base SetUp returns only from that function, so it has to be noticed
    // here before going on.
    if (IsSkipped() || HasFatalFailure()) return;
    auto s = testenv::Service("sshd");
    // An sshd without the password user is of no use to these tests and is treated like one that
    // is not running.
    if (!s || !s->count("TV_SSHD_PW_USER")) {
      if (testenv::RequireAll()) FAIL() << "service sshd with its password user is not running";
      GTEST_SKIP() << "service sshd with its password user is not running: test skipped";
    }
    Ssh = *s;
    // This "host:port" text is both what the messages show and the name of the registry value that
    // holds the accepted key.
    HostPort = Ssh["TV_SSHD_HOST"] + ":" + Ssh["TV_SSHD_PORT"];
  }
  std::unique_ptr<TMyDBConnectFrame> TunnelFrame() {
    auto frame = ServerFrame();
    TypeInto(frame->edDatabase, "mysql");
    frame->pcMain->setCurrentWidget(frame->tsSSH);
    // The box of a new frame is unchecked, so one click switches the tunnel on and enables the SSH
    // edits filled below.
    guitest::ClickButton(frame->cbUseSSHTunnel);
    TSSHConnectFrame* ssh = frame->SSHConnectFrame;
    TypeInto(ssh->cbHost, QString::fromStdString(Ssh["TV_SSHD_HOST"]));
    TypeInto(ssh->edPort, QString::fromStdString(Ssh["TV_SSHD_PORT"]));
    TypeInto(ssh->edLogin, QString::fromStdString(Ssh["TV_SSHD_PW_USER"]));
    TypeInto(ssh->edPassword, QString::fromStdString(Ssh["TV_SSHD_PASSWORD"]));
    return frame;
  }
  std::string Fingerprint() {
    // ssh-keygen prints the key length, the fingerprint and more on one line; the second word is
    // the part wanted.
    const std::string cmd = "ssh-keygen -lf '" + Ssh["TV_SSHD_HOST_KEY_PUB"] + "'";
    FILE* p = popen(cmd.c_str(), "r");
    char line[512] = {0};
    // ADD_FAILURE is used because the fatal macros cannot return from a function with a result.
    // The zeroed buffer then yields an empty fingerprint.
    if (!p || !fgets(line, sizeof line, p)) ADD_FAILURE() << cmd;
    if (p) pclose(p);
    std::istringstream words(line);
    std::string bits, fingerprint;
    words >> bits >> fingerprint;
    return fingerprint;
  }
  std::optional<std::string> StoredKey() {
    TRegistry reg;
    // No key path and no value for this server both count as "no key accepted yet".
    if (!reg.OpenKeyReadOnly(kSSHKeyPath) || !reg.ValueExists(HostPort)) return std::nullopt;
    return reg.ReadString(HostPort);
  }
  std::map<std::string, std::string> Ssh;
  std::string HostPort;
};

TEST_F(SSHFrames, TunnelComesUpAfterTheUserAcceptsTheServersKey) {
  auto frame = TunnelFrame();
  const std::string fingerprint = Fingerprint();
  // rfind with position 0 matches only at the start. An empty fingerprint has to stop the test
  // here, as a search for it would prove nothing.
  ASSERT_EQ(fingerprint.rfind("SHA256:", 0), 0u) << fingerprint;
  {
    TScriptedDialogs dialogs;
    // Two dialogs follow one click: the question about the key, answered with No, and then the
    // report of the failed connection.
    dialogs.ThenClick("&No").ThenClick("OK");
    Click(*frame, "Test Connection");
    ASSERT_EQ(dialogs.Seen.size(), 2u);
    EXPECT_TRUE(Holds(dialogs.Seen[0], "Warning: The SSH server " + HostPort + " is not known yet."))
        << dialogs.Seen[0];
    EXPECT_TRUE(Holds(dialogs.Seen[0], "ssh-ed25519 key fingerprint is\n" + fingerprint)) << dialogs.Seen[0];
    EXPECT_TRUE(Holds(dialogs.Seen[1], "Connection Failed:\nThe key of SSH server " + HostPort)) << dialogs.Seen[1];
    EXPECT_TRUE(Holds(dialogs.Seen[1], "was not accepted")) << dialogs.Seen[1];
  }
  EXPECT_FALSE(StoredKey()) << "a refused key is not remembered";
  {
    TScriptedDialogs dialogs;
    dialogs.ThenClick("&Yes").ThenClick("OK");
    Click(*frame, "Test Connection");
    ASSERT_EQ(dialogs.Seen.size(), 2u);
    EXPECT_EQ(dialogs.Seen[1], "Information: Test connection succeeded!");
  }
  // Must be fatal, since the next line reads through the optional.
  ASSERT_TRUE(StoredKey());
  EXPECT_EQ(StoredKey()->rfind("ssh-ed25519 ", 0), 0u);
  EXPECT_EQ(TunnelCount(), 0) << "the tested connection and its tunnel are closed";
  {
    TScriptedDialogs dialogs;
    // Only one answer is queued: with the key stored, the success message is the only dialog
    // expected.
    dialogs.ThenClick("OK");
    Click(*frame, "Test Connection");
    EXPECT_EQ(dialogs.Seen, std::vector<std::string>{"Information: Test connection succeeded!"})
        << "a known key is not asked about again";
  }
  {
    // The database list goes through the tunnel as well.
    TScriptedDialogs dialogs;
    const std::vector<std::string> lines = DropDownLines(*frame->edDatabase);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "mysql"), lines.end());
  }
  const std::string log = DebugLog();
  EXPECT_FALSE(Holds(log, Ssh["TV_SSHD_PASSWORD"]));
}

TEST_F(SSHFrames, AChangedServerKeyIsRefused) {
  // The key this host and port had when it was accepted: another server's.
  const std::string other = wizardtest::ReadFile(Ssh["TV_SSHD_CLIENT_KEY"] + ".pub");
  std::istringstream words(other);
  std::string type, base64;
  // Takes the first two words of the public key file and drops the comment after them, giving the
  // "type base64" form in which keys are stored.
  words >> type >> base64;
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSSHKeyPath, true));
    // Stored before the first connection, so the server's real key meets a different one already
    // on record.
    reg.WriteString(HostPort, type + " " + base64);
  }
  auto frame = TunnelFrame();
  TScriptedDialogs dialogs;
  dialogs.ThenClick("OK");
  Click(*frame, "Test Connection");
  ASSERT_EQ(dialogs.Seen.size(), 1u) << "no question about a key that is known";
  // The message has to show the fingerprint the server presents now, which Fingerprint reads from
  // the server's own key file.
  EXPECT_TRUE(Holds(dialogs.Seen[0], "Connection Failed:\nThe key of SSH server " + HostPort + " (now " +
                                         Fingerprint() + ") has changed since it was first accepted"))
      << dialogs.Seen[0];
  // An empty optional never equals a string, so this also fails if the stored key was removed.
  EXPECT_EQ(StoredKey(), type + " " + base64) << "the stored key is kept";
}

}  // namespace
