#include "BaseEngine.h"

#include <gtest/gtest.h>

#include "BaseInsertFormatter.h"
#include "Exception.h"
#include "StringList.h"

namespace {

// A target that answers only what the base leaves open; everything else is unused here.
class TNullEngine : public TBaseEngine {
 public:
  [[noreturn]] static void Unused() { throw Exception("not used by this test"); }
  int GetSQLDialect() const override { return 0; }
  void BuildDDLScript(TMetaDatabase&, TStringList& lines, bool, bool, bool, bool, int32_t) override { lines.Clear(); }
  std::string QuoteName(TMetaDatabase*, const std::string& name) const override { return name; }
  void CreateDatabase(TMetaDatabase&) override { Unused(); }
  TMetaDatabase* NewDatabase() override { return nullptr; }
  std::unique_ptr<TBaseInsertFormatter> CreateInsertFormatter() override { return nullptr; }
  std::string GetServerName() const override { return "None"; }
  std::unique_ptr<TCoreDBConvertor> CreateDBConvertor() override { Unused(); }
  std::unique_ptr<TBaseParser> CreateScriptParser() override { Unused(); }
  std::unique_ptr<THost> CreateHost() override { Unused(); }
  TMetaItem* FindItemBySourceIndex(TMetaDatabase&, int64_t) const override { return nullptr; }
  bool CanAutoIncrement(const TMetaField&) const override { return false; }
  bool FieldHasCharset(const TMetaField&) const override { return false; }
  bool IsFieldSkipped(const TMetaField&) const override { return false; }
  bool IsAutoIncrementField(const TMetaField&) const override { return false; }
  bool TableDependsOn(const TMetaTable&, const TMetaTable&) const override { return false; }
  bool SupportsSchemas(const TMetaDatabase&) const override { return false; }
  int32_t GetServerVersion(const TMetaDatabase&) const override { return 0; }
  int GetIndexPartCount(const TMetaIndex&) const override { return 0; }
  std::string GetIndexPartFieldName(const TMetaIndex&, int) const override { Unused(); }
  void GetKeyFields(const TMetaTable&, TStringList&) const override {}
  int GetFKRefColumnCount(const TMetaForeignKey&) const override { return 0; }
  std::string GetFKRefColumn(const TMetaForeignKey&, int) const override { Unused(); }
  int GetFKColumnCount(const TMetaForeignKey&) const override { return 0; }
  std::string GetFKColumn(const TMetaForeignKey&, int) const override { Unused(); }
  TMetaTables& GetTables(TMetaDatabase&) const override { Unused(); }
  TMetaFields& GetFields(TMetaTable&) const override { Unused(); }
  TMetaIndices& GetIndices(TMetaTable&) const override { Unused(); }
  TMetaForeignKeys& GetForeignKeys(TMetaTable&) const override { Unused(); }
  void RefreshCollection(TMetaCollection&, bool, bool) override {}
  std::unique_ptr<TBaseOptions> CreateOptions() override { Unused(); }
  std::unique_ptr<TBaseImportEngine> CreateImportEngine() override { Unused(); }
  std::unique_ptr<TProjectInfo> CreateProjectInfo() override { Unused(); }
  bool InTransaction(TMetaDatabase&) override { return false; }
  void StartTransaction(TMetaDatabase&) override {}
  void Commit(TMetaDatabase&) override {}
  void Rollback(TMetaDatabase&) override {}
};

}  // namespace

// The text is kept, but cannot end the comment nor leave its line.
TEST(BaseEngine, CommentTextWrapsTheTextInOneComment) {
  TNullEngine engine;
  struct {
    std::string in, out;
  } cases[] = {
      {"", "/*  */"},
      {"Statement: 3", "/* Statement: 3 */"},
      {"a */ b", "/* a * / b */"},
      {"table 'x\r\nDROP DATABASE d;'", "/* table 'x DROP DATABASE d;' */"},
      {"Fehler: Ä", "/* Fehler: Ä */"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine.CommentText(c.in), c.out);
  EXPECT_FALSE(engine.IsTargetEngine());
}

TEST(BaseEngine, GlobalReference) {
  TBaseEngine* before = GetGlobalEngine();
  TNullEngine engine;
  SetGlobalEngine(&engine);
  EXPECT_EQ(GetGlobalEngine(), &engine);
  EXPECT_EQ(GetGlobalEngine()->GetServerName(), "None");
  SetGlobalEngine(before);
  EXPECT_EQ(GetGlobalEngine(), before);
}
