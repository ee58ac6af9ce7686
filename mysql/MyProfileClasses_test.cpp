/*
 * Checks how the MySQL project records are created, saved, loaded, copied and validated, all in
 * memory without a server. Save and Load pass a project through string streams, so the tests can
 * compare the stored text itself as well as the values read back, and Section cuts one record out
 * of that text. Each test builds its own projects, so none depends on another having run.
 */
#include "MyProfileClasses.h"

#include <gtest/gtest.h>

#include "Stream.h"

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

// The text between <name> and </name> (first occurrence).
std::string Section(const std::string& doc, const std::string& name) {
  // Both tags are searched from the start of the document, with their angle brackets, so asking
  // for Host does not stop at SSHHost. The result keeps the opening tag and leaves out the closing
  // one.
  size_t b = doc.find("<" + name + ">");
  size_t e = doc.find("</" + name + ">");
  if (b == std::string::npos || e == std::string::npos) return "";
  return doc.substr(b, e - b);
}

TEST(MyProjectInfo, RecordsAreTheMySQLClasses) {
  TMyProjectInfo p;
  EXPECT_EQ(p.DestinationDatabase().ClassName(), "TMyDestConnectionInfo");
  EXPECT_EQ(p.DataOptions().ClassName(), "TMyImportDataOptions");
  EXPECT_EQ(p.DestSQLScript().ClassName(), "TMyDestSQLScriptInfo");
  // The typed getters raise for a record of another class, so reading a member through one also
  // proves the class that was created.
  EXPECT_TRUE(p.GetMyDataOptions().SQLLogFailedOnly);
  EXPECT_NO_THROW(p.GetMyDestSQLScript());
}

TEST(MyProjectInfo, StoresEverySSHElementAndForeignKeyChecksLast) {
  TMyProjectInfo p;
  std::string dest = Section(Save(p), "DestinationDatabase");
  const char* order[] = {"Host",    "Port",    "Login",    "Password",    "DBName",        "CompressData", "SSHEnable",
                         "SSHHost", "SSHPort", "SSHLogin", "SSHPassword", "SSHPrivateKey", "SSHKeyAuth"};
  // Zero works as the start value because the section begins with its own opening tag, so even the
  // first element stands at a later position.
  size_t last = 0;
  for (const char* name : order) {
    size_t at = dest.find(std::string("<") + name + ">");
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_GT(at, last) << name;
    last = at;
  }
  // False flags and empty texts are written out too, not left out as defaults.
  EXPECT_NE(dest.find("<SSHEnable>False</SSHEnable>"), std::string::npos);
  EXPECT_NE(dest.find("<SSHHost></SSHHost>"), std::string::npos);

  std::string opts = Section(Save(p), "DataOptions");
  size_t elements = 0;
  // A line break, four blanks and an opening bracket mark an element directly below the record, so
  // counting them notices an option that is added or lost.
  for (size_t at = opts.find("\r\n    <"); at != std::string::npos; at = opts.find("\r\n    <", at + 1)) ++elements;
  EXPECT_EQ(elements, 16u);
  EXPECT_NE(opts.find("<RollbackOnError>False</RollbackOnError>\r\n    <DisableForeignKeyChecks>False"),
            std::string::npos);
}

// The SSH password is stored encoded and the key path as it is. Loading must undo the encoding,
// and saving the loaded project must give the same text again.
TEST(MyProjectInfo, SSHPasswordIsEncodedAndKeyPathIsPlain) {
  TMyProjectInfo p;
  auto& d = p.GetMyDestinationDatabase();
  d.SSHEnable = true;
  d.SSHPassword = "tunnel pw";
  d.SSHPrivateKey = "/home/u/.ssh/id_ed25519";
  d.SSHKeyAuth = true;
  p.GetMyDataOptions().DisableForeignKeyChecks = true;
  std::string doc = Save(p);
  EXPECT_NE(doc.find("<SSHPassword>" + EncodePasswordValue("tunnel pw") + "</SSHPassword>"), std::string::npos);
  EXPECT_NE(doc.find("<SSHPrivateKey>/home/u/.ssh/id_ed25519</SSHPrivateKey>"), std::string::npos);
  // Searches the whole document, so the plain password may not turn up in another element either.
  EXPECT_EQ(doc.find("tunnel pw"), std::string::npos);
  TMyProjectInfo back;
  Load(back, doc);
  EXPECT_EQ(back.GetMyDestinationDatabase().SSHPassword, "tunnel pw");
  EXPECT_TRUE(back.GetMyDestinationDatabase().SSHKeyAuth);
  EXPECT_TRUE(back.GetMyDataOptions().DisableForeignKeyChecks);
  EXPECT_EQ(Save(back), doc);
}

TEST(MyProjectInfo, FileWithoutMySQLElementsKeepsCreationValuesAndPortDecidesValidity) {
  // Host, database name and source are the same in each case, so the port alone decides the
  // result; an empty element counts like an absent one.
  const struct {
    const char* name;
    const char* dest;
    bool valid;
  } cases[] = {
      {"with port", "<Host>h</Host><Port>3306</Port><DBName>d</DBName>", true},
      {"without port", "<Host>h</Host><DBName>d</DBName>", false},
      {"empty port", "<Host>h</Host><Port></Port><DBName>d</DBName>", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMyProjectInfo p;
    Load(p, std::string("<Root><SourceDatabase><DBName>s</DBName></SourceDatabase><DestinationDatabase>") + c.dest +
                "</DestinationDatabase></Root>");
    EXPECT_EQ(p.IsValid(), c.valid);
    EXPECT_FALSE(p.GetMyDestinationDatabase().CompressData);
    EXPECT_FALSE(p.GetMyDestinationDatabase().SSHEnable);
    EXPECT_FALSE(p.GetMyDataOptions().DisableForeignKeyChecks);
  }
}

TEST(MyProjectInfo, AssignBetweenBaseAndMySQLRecords) {
  TMyDestConnectionInfo my;
  my.Host = "h";
  my.SSHHost = "jump";
  TDestConnectionInfo base;
  base.Assign(my);  // base members only
  EXPECT_EQ(base.Host, "h");

  TMyDestConnectionInfo other;
  other.SSHHost = "keep";
  base.Host = "from base";
  other.Assign(base);
  EXPECT_EQ(other.Host, "from base");
  // A base record has no SSH members to give, so the ones already set stay as they were.
  EXPECT_EQ(other.SSHHost, "keep");
  other.Assign(my);
  EXPECT_EQ(other.SSHHost, "jump");

  TMyImportDataOptions opts;
  // Both classes are persistent records, but neither descends from the other, so copying is
  // refused in both directions.
  EXPECT_THROW(opts.Assign(my), Exception);
  EXPECT_THROW(my.Assign(opts), Exception);

  TMyProjectInfo a, b;
  a.GetMyDestinationDatabase().SSHLogin = "tunnel";
  a.GetMyDestSQLScript().FileCharset = "utf8mb4";
  // Copying the project reaches the MySQL members of its records, including the script-file record
  // that is not stored in the saved document.
  b.Assign(a);
  EXPECT_EQ(b.GetMyDestinationDatabase().SSHLogin, "tunnel");
  EXPECT_EQ(b.GetMyDestSQLScript().FileCharset, "utf8mb4");
}

}  // namespace
