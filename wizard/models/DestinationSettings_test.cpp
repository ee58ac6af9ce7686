/*
 * Checks that applying values to a MySQL database and comparing them again agree on what counts as
 * the same connection. Both tests start from one full set of values, Tunnelled(), and change
 * single fields of it. The first applies the set and compares a changed copy; the second reads the
 * database back through its getters after good, refused and partly ignored values.
 */
#include "DestinationSettings.h"

#include <gtest/gtest.h>

#include <functional>

#include "Exception.h"
#include "MySQLMeta.h"

namespace {

// Filled by position, so the order must follow the fields of TMyDestinationValues. The switches
// are all on, which lets a case change one by turning it off.
TMyDestinationValues Tunnelled() {
  return {"db.example.lan",   "3307", "migrate", "pw'1",   "orderbook", true, true,
          "gate.example.lan", "2222", "tunnel",  "secret", "/keys/id",  true};
}

// What a MySQL database would open against what the values say, one setting changed at a
// time; the database took the unchanged values first.
TEST(DestinationSettings, ADatabaseDiffersWhenItWouldOpenAnotherConnection) {
  struct TCase {
    const char* Name;
    std::function<void(TMyDestinationValues&)> Change;
    TDestinationParts Parts;
    bool Differs;
  };
  const TDestinationParts all;
  // The flags stand in the order SSH, Compression, DBName.
  const TDestinationParts noName{true, true, false};
  const TDestinationParts noTunnel{false, true, true};
  // Two rows are easily taken for slips: compression may change without a difference, since it is
  // not compared, and the port " 2222" does differ, since the stored number is compared as the
  // text "2222".
  const TCase cases[] = {
      {"the same values", [](TMyDestinationValues&) {}, all, false},
      {"another host", [](TMyDestinationValues& v) { v.Host = "other"; }, all, true},
      {"another port", [](TMyDestinationValues& v) { v.Port = "3308"; }, all, true},
      {"another login", [](TMyDestinationValues& v) { v.Login = "Migrate"; }, all, true},
      {"another password", [](TMyDestinationValues& v) { v.Password = "pw'2"; }, all, true},
      {"a database name in capitals", [](TMyDestinationValues& v) { v.DBName = "ORDERBOOK"; }, all, true},
      {"another name where names do not count", [](TMyDestinationValues& v) { v.DBName = "x"; }, noName, false},
      {"compression", [](TMyDestinationValues& v) { v.CompressData = false; }, all, false},
      {"the tunnel off", [](TMyDestinationValues& v) { v.SSHEnable = false; }, all, true},
      {"the tunnel off where it does not count", [](TMyDestinationValues& v) { v.SSHEnable = false; }, noTunnel, false},
      {"another tunnel host", [](TMyDestinationValues& v) { v.SSHHost = "gate2"; }, all, true},
      {"a tunnel port with blanks", [](TMyDestinationValues& v) { v.SSHPort = " 2222"; }, all, true},
      {"another tunnel login", [](TMyDestinationValues& v) { v.SSHLogin = "t"; }, all, true},
      {"another tunnel password", [](TMyDestinationValues& v) { v.SSHPassword = "s"; }, all, true},
      {"a password instead of the key", [](TMyDestinationValues& v) { v.SSHKeyAuth = false; }, all, true},
      {"another key file", [](TMyDestinationValues& v) { v.SSHPrivateKey = "/keys/other"; }, all, true},
  };
  for (const TCase& c : cases) {
    // A new database for each case, so that nothing stored by an earlier one can hide or cause a
    // difference.
    TMyDatabase database;
    // The same parts go into both calls: where the name or the tunnel does not count, it is not
    // stored here and must not be compared below.
    ApplyDestination(Tunnelled(), database, c.Parts);
    TMyDestinationValues values = Tunnelled();
    c.Change(values);
    EXPECT_EQ(DestinationDiffers(values, database, c.Parts), c.Differs) << c.Name;
  }

  // Both tunnels off: what the tunnel would use does not count.
  TMyDestinationValues off = Tunnelled();
  off.SSHEnable = false;
  TMyDatabase database;
  ApplyDestination(off, database);
  // Set after the values were applied, so the database cannot hold them; the comparison has to
  // stop at the switch to return false.
  off.SSHHost = "elsewhere";
  off.SSHPort = "22";
  EXPECT_FALSE(DestinationDiffers(off, database));
}

// The values into a MySQL database, and a tunnel port that is no whole number refused by
// name before anything changes.
TEST(DestinationSettings, TheValuesGoIntoTheDatabaseAndABadTunnelPortChangesNothing) {
  TMyDatabase database;
  ApplyDestination(Tunnelled(), database);
  // The tunnel port is the one number among the texts and is turned into text to fit the list; the
  // switches are checked separately below.
  EXPECT_EQ(
      std::vector<std::string>({database.GetHost(), database.GetPort(), database.GetLogin(), database.GetPassword(),
                                database.GetName(), database.GetSSHHost(), std::to_string(database.GetSSHPort()),
                                database.GetSSHLogin(), database.GetSSHPassword(), database.GetSSHKeyFile()}),
      std::vector<std::string>({"db.example.lan", "3307", "migrate", "pw'1", "orderbook", "gate.example.lan", "2222",
                                "tunnel", "secret", "/keys/id"}));
  EXPECT_TRUE(database.Compress());
  EXPECT_TRUE(database.GetSSHEnabled());
  EXPECT_TRUE(database.GetSSHUseKeyFile());

  // The refusals have different grounds: "ssh" and "22x" are no whole numbers, "-1" parses but
  // lies below 0, and "2147483648" is one above the largest port taken.
  for (const char* port : {"ssh", "", "-1", "2147483648", "22x"}) {
    TMyDestinationValues values = Tunnelled();
    // The host is the first setting ApplyDestination writes, so a port check moved behind the
    // setters would leave "changed" in the database and fail the host check below.
    values.Host = "changed";
    values.SSHPort = port;
    try {
      ApplyDestination(values, database);
      ADD_FAILURE() << "the tunnel port '" << port << "' was taken";
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("'") + port + "' is not a valid SSH port"), std::string::npos)
          << e.what();
    }
    EXPECT_EQ(database.GetHost(), "db.example.lan") << port;
    EXPECT_EQ(database.GetSSHPort(), 2222) << port;
  }
  TMyDestinationValues spaced = Tunnelled();
  // Blanks are trimmed before parsing, so " 22 " is stored as 22.
  spaced.SSHPort = " 22 ";
  ApplyDestination(spaced, database);
  EXPECT_EQ(database.GetSSHPort(), 22);

  // A tunnel that is off takes none of its fields; without the name part the name stays.
  TMyDestinationValues off = Tunnelled();
  off.SSHEnable = false;
  off.SSHHost = "elsewhere";
  // Would raise if it were parsed; with the switch off ApplyDestination does not look at the port
  // text.
  off.SSHPort = "no number";
  off.DBName = "other";
  // Still the database from the steps above, so the tunnel host and name expected below are those
  // stored earlier from Tunnelled().
  ApplyDestination(off, database, TDestinationParts{true, true, false});
  EXPECT_FALSE(database.GetSSHEnabled());
  EXPECT_EQ(database.GetSSHHost(), "gate.example.lan");
  EXPECT_EQ(database.GetName(), "orderbook");
}

}  // namespace
