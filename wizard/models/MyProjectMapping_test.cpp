// The MySQL wizard's share of a project without widgets: the destination connection with
// its tunnel through a project file and back, the script file's character set, the server
// version and the foreign key checks.
#include "MyProjectMapping.h"

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "MyProfileClasses.h"
#include "MySQLCommon.h"
#include "TestEnv.h"

using namespace modeltest;

namespace {

struct MyPages : TProjectPages {
  MyPages() { TransferType.FileCharsets = {GetMyCharsetDisplayName("latin1"), GetMyCharsetDisplayName("utf8mb4")}; }
};

TEST(MyProjectMapping, TheDestinationAndTheMySQLChoicesGoThroughAProjectFileAndBack) {
  MyPages pages;
  pages.TransferType.FileCharset = GetMyCharsetDisplayName("latin1");
  pages.TransferType.ServerVersion = "5.7";
  pages.DataOptions.DisableForeignKeyChecks = true;
  const TMyDestinationValues destination{"db.example.lan", "3307", "migrate", "pw'1",       "orderbook", true, true,
                                         "gate",           "2222", "tunnel",  "ssh-secret", "/keys/id",  true};
  TMyProjectInfo saved;
  SaveMyPagesToProject(pages.Refs(), destination, saved);
  EXPECT_EQ(saved.GetMyDestSQLScript().FileCharset, "latin1");
  EXPECT_EQ(saved.GetMyDestSQLScript().ServerVersion, "5.7");
  const std::string file = testenv::MakeTempDir("my-mapping") + "/project.xml";
  saved.SaveToFile(file);

  TMyProjectInfo read;
  read.LoadFromFile(file);
  MyPages loaded;
  loaded.TransferType.FileCharset = GetMyCharsetDisplayName("utf8mb4");
  const TMyDestinationValues back = LoadMyPagesFromProject(loaded.Refs(), read);
  EXPECT_EQ(back.Host, "db.example.lan");
  EXPECT_EQ(back.Port, "3307");
  EXPECT_EQ(back.Login, "migrate");
  EXPECT_EQ(back.Password, "pw'1");
  EXPECT_EQ(back.DBName, "orderbook");
  EXPECT_TRUE(back.CompressData);
  EXPECT_TRUE(back.SSHEnable);
  EXPECT_EQ(back.SSHHost, "gate");
  EXPECT_EQ(back.SSHPort, "2222");
  EXPECT_EQ(back.SSHLogin, "tunnel");
  EXPECT_EQ(back.SSHPassword, "ssh-secret");
  EXPECT_EQ(back.SSHPrivateKey, "/keys/id");
  EXPECT_TRUE(back.SSHKeyAuth);
  // The file character set is not stored in the file: the choice stands.
  EXPECT_EQ(loaded.TransferType.FileCharset, GetMyCharsetDisplayName("utf8mb4"));
  EXPECT_TRUE(loaded.DataOptions.DisableForeignKeyChecks);

  // A project object with a character set the list offers chooses it; another keeps the choice.
  for (const char* charset : {"latin1", "koi8r"}) {
    SCOPED_TRACE(charset);
    read.GetMyDestSQLScript().FileCharset = charset;
    loaded.TransferType.FileCharset = GetMyCharsetDisplayName("utf8mb4");
    LoadMyPagesFromProject(loaded.Refs(), read);
    EXPECT_EQ(loaded.TransferType.FileCharset,
              GetMyCharsetDisplayName(std::string(charset) == "latin1" ? "latin1" : "utf8mb4"));
  }
}

}  // namespace
