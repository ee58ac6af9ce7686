/*
 * Runs the tunnel manager against a real SSH server and a MariaDB server supplied by the test
 * environment. The fixture puts an in-memory key store in place of the registry one, and its Open
 * helper records the local ports so that TearDown can release what a failed case left behind. The
 * manager is shared by the whole process, so each case has to give back its tunnels, its store and
 * its prompt. The cases cover data transfer, sharing and counting, error messages, and the storing
 * and checking of server keys.
 */
#include "SSHTunnels.h"

#include <gtest/gtest.h>
#include <mysql.h>

#include <fstream>
#include <map>
#include <sstream>

#include "Registry.h"
#include "TestEnv.h"

namespace {

// Plain values behind the settings interface. Local starts at 0, which lets OpenTunnel choose the
// port and write it back here.
struct Settings : ISSHTunnelSettings {
  std::string Login, Password, Host, KeyFile, Passphrase;
  int Port = 22, Local = 0;
  bool Enabled = true, UseKey = false;
  std::string GetSSHLogin() const override { return Login; }
  void SetSSHLogin(const std::string& v) override { Login = v; }
  std::string GetSSHPassword() const override { return Password; }
  void SetSSHPassword(const std::string& v) override { Password = v; }
  std::string GetSSHHost() const override { return Host; }
  void SetSSHHost(const std::string& v) override { Host = v; }
  int GetSSHPort() const override { return Port; }
  void SetSSHPort(int v) override { Port = v; }
  std::string GetSSHKeyFile() const override { return KeyFile; }
  void SetSSHKeyFile(const std::string& v) override { KeyFile = v; }
  std::string GetSSHKeyPassphrase() const override { return Passphrase; }
  void SetSSHKeyPassphrase(const std::string& v) override { Passphrase = v; }
  int GetLocalPort() const override { return Local; }
  void SetLocalPort(int v) override { Local = v; }
  bool GetSSHEnabled() const override { return Enabled; }
  void SetSSHEnabled(bool v) override { Enabled = v; }
  bool GetSSHUseKeyFile() const override { return UseKey; }
  void SetSSHUseKeyFile(bool v) override { UseKey = v; }
};

// Keeps keys in a map of the fixture, so a case can inspect or plant them. It does not own the
// map, which must outlive the store.
struct MemKeyStore : ISSHKeyStore {
  std::map<std::string, std::string>* Keys;
  explicit MemKeyStore(std::map<std::string, std::string>* k) : Keys(k) {}
  std::optional<std::string> Get(const std::string& hp) override {
    auto it = Keys->find(hp);
    return it == Keys->end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  void Put(const std::string& hp, const std::string& key) override { (*Keys)[hp] = key; }
};

// Rows of a query as text lines, through MariaDB Connector/C.
std::vector<std::string> Query(const std::string& host, int port, const testenv::MariaDbSettings& m,
                               const std::string& sql) {
  // Each call makes a connection of its own, and thus a new forward when port belongs to a tunnel.
  MYSQL* c = mysql_init(nullptr);
  // Forces TCP, since the client library may otherwise use a Unix socket for "localhost" and
  // bypass the port.
  unsigned int proto = MYSQL_PROTOCOL_TCP;
  mysql_optionsv(c, MYSQL_OPT_PROTOCOL, &proto);
  if (!mysql_real_connect(c, host.c_str(), m.User.c_str(), m.Password.c_str(), nullptr, port, nullptr, 0)) {
    // Copied before mysql_close, because the message belongs to the handle.
    std::string e = mysql_error(c);
    mysql_close(c);
    throw std::runtime_error(e);
  }
  std::vector<std::string> rows;
  if (mysql_query(c, sql.c_str()) != 0) {
    std::string e = mysql_error(c);
    mysql_close(c);
    throw std::runtime_error(e);
  }
  // Fetches the complete result at once; the loop keeps the first column only and writes a SQL
  // NULL as "NULL".
  MYSQL_RES* r = mysql_store_result(c);
  while (MYSQL_ROW row = mysql_fetch_row(r)) rows.push_back(row[0] ? row[0] : "NULL");
  mysql_free_result(r);
  mysql_close(c);
  return rows;
}

class SSHTunnelTest : public ::testing::Test {
 protected:
  // FAIL and GTEST_SKIP both return from here and keep the test body from running. TearDown still
  // follows and finds Opened empty.
  void SetUp() override {
    auto s = testenv::Service("sshd");
    auto m = testenv::MariaDb();
    if (!s || !m) {
      if (testenv::RequireAll()) FAIL() << "services sshd and mariadb are not running";
      GTEST_SKIP() << "services sshd and mariadb are not running: test skipped (run through ctest)";
    }
    Ssh = *s;
    Db = *m;
    // Each case starts with no known server, as Keys is a fresh member for each test.
    SetSSHKeyStore(std::make_unique<MemKeyStore>(&Keys));
  }
  // A port may be listed twice when two settings shared a tunnel; the second time its count is
  // already 0. The store is reset here, before the map it points to is destroyed.
  void TearDown() override {
    // Close what a failed assertion left open, so that cases do not disturb each other.
    for (int port : Opened)
      while (TunnelRefCount(port) > 0) ReleaseTunnel(port);
    SetSSHKeyStore(nullptr);
  }
  // The address is the one the SSH server connects to, so the database must be reachable on that
  // machine's loopback. The port is recorded only if OpenTunnel did not throw.
  void Open(Settings& st) {
    OpenTunnel(st, "127.0.0.1", std::to_string(Db.Port));
    Opened.push_back(st.Local);
  }
  std::vector<int> Opened;

  // Settings for the key file login, with the local port left to the manager. The cases change
  // single fields from here.
  Settings KeySettings() {
    Settings st;
    st.Host = Ssh["TV_SSHD_HOST"];
    st.Port = std::stoi(Ssh["TV_SSHD_PORT"]);
    st.Login = Ssh["TV_SSHD_KEY_USER"];
    st.UseKey = true;
    st.KeyFile = Ssh["TV_SSHD_CLIENT_KEY"];
    return st;
  }
  std::map<std::string, std::string> Ssh, Keys;
  testenv::MariaDbSettings Db;
};

// Gives 1000 rows of uneven length, so that lost, repeated or reordered bytes show up. For n = 100
// the remainder by 97 is 3 and the row is "100:xxx10000"; for n = 97 there is no x and it is
// "97:9409".
const char* kSql =
    "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000) "
    "SELECT CONCAT(n, ':', REPEAT('x', n % 97), n * n) FROM s";

}  // namespace

TEST_F(SSHTunnelTest, KeyLoginTunnelReturnsTheSameRowsAsADirectConnection) {
  Settings st = KeySettings();
  Open(st);
  // Local was 0, so the port comes from the random choice, which starts at 1024.
  ASSERT_GT(st.Local, 1023);
  EXPECT_EQ(Keys.size(), 1u) << "first use records the server key";
  const auto direct = Query(Db.Host, Db.Port, Db, kSql);
  ASSERT_EQ(direct.size(), 1000u);
  EXPECT_EQ(Query("127.0.0.1", st.Local, Db, kSql), direct);
  EXPECT_EQ(Query("127.0.0.1", st.Local, Db, kSql), direct) << "a second connection through the same tunnel";
  // The only use is given up, which must close the tunnel and not just lower its count.
  ReleaseTunnel(st.Local);
  EXPECT_EQ(TunnelCount(), 0);
}

TEST_F(SSHTunnelTest, SharedOnlyBySameServerLoginAndDestination) {
  // Two separate objects with equal values: sharing goes by content, not by identity.
  Settings a = KeySettings(), b = KeySettings();
  Open(a);
  Open(b);
  EXPECT_EQ(a.Local, b.Local);
  EXPECT_EQ(TunnelRefCount(a.Local), 2);
  int other = 0;
  // The password account is optional in the environment; count looks it up without adding an empty
  // entry.
  if (Ssh.count("TV_SSHD_PW_USER")) {
    Settings c = KeySettings();
    c.UseKey = false;
    c.Login = Ssh["TV_SSHD_PW_USER"];
    c.Password = Ssh["TV_SSHD_PASSWORD"];
    Open(c);
    EXPECT_NE(c.Local, a.Local) << "another login gets a tunnel of its own";
    EXPECT_EQ(Query("127.0.0.1", c.Local, Db, "SELECT 42"), std::vector<std::string>{"42"});
    other = c.Local;
  }
  // a and b hold the same port, so the two releases take its count from 2 to 1 to 0.
  ReleaseTunnel(a.Local);
  EXPECT_EQ(TunnelRefCount(a.Local), 1);
  ReleaseTunnel(b.Local);
  EXPECT_EQ(TunnelRefCount(a.Local), 0);
  if (other) ReleaseTunnel(other);
  EXPECT_EQ(TunnelCount(), 0);
  ReleaseTunnel(12345);  // unknown port: nothing happens
}

// After a release the settings still hold the port number, and the second OpenTunnel takes it as
// the wanted port instead of choosing at random.
TEST_F(SSHTunnelTest, ReopensOnTheLocalPortItStillCarries) {
  Settings st = KeySettings();
  OpenTunnel(st, "127.0.0.1", std::to_string(Db.Port));
  const int port = st.Local;
  ReleaseTunnel(port);
  OpenTunnel(st, "127.0.0.1", std::to_string(Db.Port));
  EXPECT_EQ(st.Local, port);
  ReleaseTunnel(port);
}

// Each case spoils one setting or the stored key, then expects an ESSHError with the given text
// and no tunnel left over.
TEST_F(SSHTunnelTest, FailuresNameTheirCause) {
  struct Case {
    const char* name;
    std::function<void(Settings&)> change;
    const char* expect;
  };
  // The same "host:port" form under which the manager files its keys.
  const std::string hp = Ssh["TV_SSHD_HOST"] + ":" + Ssh["TV_SSHD_PORT"];
  const std::vector<Case> cases = {
      {"changed host key",
       [&](Settings&) { Keys[hp] = "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOtherKeyOtherKeyOtherKeyOtherKeyOther"; },
       "has changed"},
      {"wrong password",
       [&](Settings& s) {
         s.UseKey = false;
         // Doubles as a marker: the check below looks for this word to prove that no message
         // repeats the password.
         s.Password = "wrong";
       },
       "SSH login as"},
      {"unreachable host", [](Settings& s) { s.Port = 1; }, "Cannot connect to SSH server 127.0.0.1:1"},
      {"missing key file", [](Settings& s) { s.KeyFile = "/nonexistent/key"; }, "/nonexistent/key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the key planted by the first case would make the later ones fail for the wrong
    // reason.
    Keys.clear();
    Settings st = KeySettings();
    c.change(st);
    try {
      Open(st);
      // Reached only when Open did not throw.
      ADD_FAILURE() << "no error";
    } catch (const ESSHError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
      EXPECT_EQ(std::string(e.what()).find("wrong"), std::string::npos) << "no password in messages";
    }
    // A tunnel is listed only after login and listening have succeeded.
    EXPECT_EQ(TunnelCount(), 0);
  }
}

TEST_F(SSHTunnelTest, DefaultStoreKeepsKeysInTheRegistryByHostAndPort) {
  const std::string home = testenv::MakeTempDir("sshreg");
  // Set before the registry is first used here, so that its file lies in the temporary directory,
  // where the path is checked below.
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  // Null brings back the registry store in place of the fixture's map.
  SetSSHKeyStore(nullptr);
  Settings st = KeySettings();
  Open(st);
  // The tunnel must be gone before the next Open, which would otherwise share it and not check the
  // key at all.
  ReleaseTunnel(st.Local);
  TRegistry reg(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kSSHKeyPath));
  const std::string stored = reg.ReadString(st.Host + ":" + std::to_string(st.Port));
  // rfind with position 0 tests for a prefix: the stored text begins with the key type.
  EXPECT_EQ(stored.rfind("ssh-", 0), 0u) << stored;
  // A later connect checks the stored key: a different one is refused.
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKey(kSSHKeyPath, false));
  // Overwrites the stored key with another text, so the server now appears to have changed its
  // key.
  reg.WriteValue(st.Host + ":" + std::to_string(st.Port),
                 TRegValue::String("ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIBogus"));
  Settings again = KeySettings();
  try {
    Open(again);
    ADD_FAILURE() << "a changed key connected";
  } catch (const ESSHError& e) {
    // The message names the entry and the file that hold it on this system.
    const std::string file = home + "/Tarvosk-registry/HKEY_CURRENT_USER.reg";
    // Checks the full instruction to the user, including the part that the store's Where supplies.
    EXPECT_NE(std::string(e.what()).find("remove the value \"" + st.Host + ":" + std::to_string(st.Port) +
                                         "\" of the key \"Software\\Orlanek\\SSH\" in the file " + file +
                                         " and connect again."),
              std::string::npos)
        << e.what();
    EXPECT_EQ(TRegistry::StoreFile(HKEY_CURRENT_USER), file);
  }
}

// The fingerprint OpenSSH shows for the test server's key.
std::string ServerFingerprint(const std::string& publicKeyFile) {
  // Takes the expected value from OpenSSH itself, independent of the libssh calls under test.
  const std::string cmd = "ssh-keygen -lf '" + publicKeyFile + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {};
  char line[512] = {0};
  const bool read = fgets(line, sizeof line, p) != nullptr;
  pclose(p);
  std::istringstream words(read ? line : "");
  std::string bits, fingerprint;
  // The output starts with the key length and then the fingerprint, as in "256 SHA256:...", so the
  // second word is wanted. If the command gave nothing the result is empty, which the callers
  // assert against.
  words >> bits >> fingerprint;
  return fingerprint;
}

// Without a prompt (an unattended run) a new key is stored and the run's log says so, once.
TEST_F(SSHTunnelTest, KeyStoredWithoutAPromptIsToldToTheRun) {
  const std::string expected = ServerFingerprint(Ssh["TV_SSHD_HOST_KEY_PUB"]);
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> told;
  // Must be a named variable: a temporary would end at once and take the notice with it. told is
  // declared earlier and so outlives the scope.
  const TSSHKeyNoticeScope scope([&](const std::string& line) { told.push_back(line); });
  const std::string hp = Ssh["TV_SSHD_HOST"] + ":" + Ssh["TV_SSHD_PORT"];
  Settings first = KeySettings();
  Open(first);
  // Closes the tunnel so that the second Open logs in again and meets the stored key.
  ReleaseTunnel(first.Local);
  Settings known = KeySettings();
  Open(known);
  ReleaseTunnel(known.Local);
  EXPECT_EQ(Keys.count(hp), 1u);
  // Exactly one line: the first connect stores the key and reports it, the second finds it known
  // and stays silent.
  EXPECT_EQ(told, std::vector<std::string>{"The SSH server " + hp +
                                           " was not known: its key is stored and trusted from now on (ssh-ed25519 " +
                                           expected + ")."});
}

TEST_F(SSHTunnelTest, KeySeenFirstIsStoredOnlyWhenThePromptAcceptsIt) {
  const std::string expected = ServerFingerprint(Ssh["TV_SSHD_HOST_KEY_PUB"]);
  ASSERT_FALSE(expected.empty());
  std::vector<std::string> asked;
  bool answer = false;
  // The prompt refers to local variables, so it has to be removed before the test returns.
  SetSSHHostKeyPrompt([&](const std::string& hostPort, const std::string& type, const std::string& fingerprint) {
    asked.push_back(hostPort + " " + type + " " + fingerprint);
    return answer;
  });
  const std::string hp = Ssh["TV_SSHD_HOST"] + ":" + Ssh["TV_SSHD_PORT"];
  Settings refused = KeySettings();
  try {
    Open(refused);
    ADD_FAILURE() << "a refused key connected";
  } catch (const ESSHError& e) {
    EXPECT_NE(std::string(e.what()).find("was not accepted"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(Keys.empty()) << "a refused key is not remembered";
  EXPECT_EQ(TunnelCount(), 0);
  // Stops the test here if nothing was asked, as asked[0] would not exist.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], hp + " ssh-ed25519 " + expected);

  // The same prompt now accepts, as it reads answer by reference.
  answer = true;
  Settings accepted = KeySettings();
  Open(accepted);
  EXPECT_EQ(Keys.count(hp), 1u);
  ReleaseTunnel(accepted.Local);
  Settings known = KeySettings();
  Open(known);
  // One question for the refused connect and one for the accepted one; the third connect finds the
  // stored key.
  EXPECT_EQ(asked.size(), 2u) << "a known key is not asked about again";
  ReleaseTunnel(known.Local);
  // The prompt belongs to the process and TearDown does not reset it; left in place it would refer
  // to dead variables in later cases.
  SetSSHHostKeyPrompt(nullptr);
}
