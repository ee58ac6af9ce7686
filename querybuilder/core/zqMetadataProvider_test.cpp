/*
 * Drives the metadata provider through a scripted one that returns prepared answers, and checks
 * connecting, error texts, merging of fields, logging and detaching. The fixture attaches M to Ctx
 * before each test and detaches it afterwards. A statement without a prepared answer fails with
 * "unexpected statement", and several tests use this on purpose to reach the error paths.
 */
#include "zqMetadataProvider.h"

#include <gtest/gtest.h>

#include "zqDebugLog.h"
#include "zqMetadataTestSupport.h"
#include "zqScriptedProvider.h"

class MetadataProvider : public ::testing::Test, public TMetaFixture {
 protected:
  TScriptedProvider M;
  void SetUp() override { Ctx.SetMetadataProvider(&M); }
  // M is a member of the derived class and is destroyed before the inherited Ctx, so it is
  // detached here while both still exist.
  void TearDown() override { Ctx.SetMetadataProvider(nullptr); }
};

TEST_F(MetadataProvider, ConnectOnceAndExecSQLWithoutConnecting) {
  int before = 0, after = 0;
  M.OnBeforeConnect = [&](TzqBaseMetadataProvider*) { ++before; };
  M.OnAfterConnect = [&](TzqBaseMetadataProvider*) { ++after; };
  M.Answer("q", {"x"});
  M.ExecSQL("q");
  // ExecSQL has run without opening a connection; the first OpenQuery connects and the second
  // reuses that connection, hence one call of each event.
  EXPECT_FALSE(M.GetConnected());
  M.OpenQuery("q");
  M.OpenQuery("q");
  EXPECT_TRUE(M.GetConnected());
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 1);
  try {
    M.OpenQuery("bad");
    FAIL();
  } catch (const EzqQueryBuilderError& e) {
    EXPECT_STREQ(e.what(), "Error executing query:\rbad\rMessage:\runexpected statement");
  }
}

TEST_F(MetadataProvider, BaseRaisesForAutomaticLoading) {
  EXPECT_THROW(
      {
        try {
          M.LoadMetadataObjects(Ctx, *Container, nullptr, nullptr);
        } catch (const Exception& e) {
          EXPECT_STREQ(e.what(), "Automatic loading of metadata is not supported by this metadata provider");
          // Thrown again so that EXPECT_THROW sees the exception after its text has been compared.
          throw;
        }
      },
      Exception);
  try {
    M.LoadMetadataObjects(Ctx, *Container, nullptr, Name("shop").get());
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "Automatic loading of metadata is not supported for database shop by this metadata provider");
  }
}

TEST_F(MetadataProvider, FieldsByQueryMergeWithWhatIsKnown) {
  TzqMetadataObject* t = Add("", "", "t");
  TzqMetadataField* a = t->GetFields().AddFieldByText("a");
  a->SetSize(99);
  a->SetReadOnly(false);
  // The key has to match the generated statement exactly, alias and condition included; the
  // condition is never true, so the statement asks for columns and no rows.
  M.Answer("select * from t a where 0<>0", {"a", "b"});
  M.Results["select * from t a where 0<>0"].Types["a"] = TFieldType::ftInteger;
  M.LoadObjectFieldsByQuery(Ctx, *t);
  ASSERT_EQ(t->GetFields().GetCount(), 2);
  EXPECT_EQ(a->FieldType(), TFieldType::ftInteger);
  EXPECT_EQ(a->Size(), 99);
  EXPECT_EQ(t->GetFields().GetField(1)->GetNameStrNotQuoted(), "b");
  EXPECT_TRUE(t->GetFields().Loaded);
}

namespace {
struct TRecordingLog : TzqDebugLog {
  std::string Text;
  bool Fail = false;
  void Write(const std::string& line) override {
    if (Fail) throw Exception("log full");
    Text += line + "\n";
  }
};
struct PluggedLog {
  explicit PluggedLog(TzqDebugLog* log) { zqSetDebugLog(log); }
  ~PluggedLog() { zqSetDebugLog(nullptr); }
};
}  // namespace

TEST_F(MetadataProvider, FallbacksWriteTheSwallowedErrorToThePluggedInLog) {
  TRecordingLog log;
  // Declared after log, so it is unplugged before log is destroyed, even when the test ends early.
  PluggedLog plugged(&log);
  TzqMetadataObject* t = Add("", "", "t");
  t->GetFields().AddFieldByText("a");
  // The whole-object query fails, so each known field is probed; the probe fails too.
  M.LoadObjectFieldsByQuery(Ctx, *t);
  EXPECT_NE(log.Text.find("select * from t a where 0<>0"), std::string::npos) << log.Text;
  EXPECT_NE(log.Text.find("unexpected statement"), std::string::npos) << log.Text;
  EXPECT_EQ(t->GetFields().GetCount(), 1);
  // A log that fails does not stop the fallback.
  log.Fail = true;
  TzqMetadataObject* u = Add("", "", "u");
  u->GetFields().AddFieldByText("b");
  EXPECT_NO_THROW(M.LoadObjectFieldsByQuery(Ctx, *u));
  EXPECT_EQ(u->GetFields().GetCount(), 1);
}

TEST_F(MetadataProvider, DestroyedProviderIsDropped) {
  auto extra = std::make_unique<TScriptedProvider>();
  Ctx.SetMetadataProvider(extra.get());
  // Ctx still points to the provider at this moment, so the destruction itself has to clear that
  // pointer.
  extra.reset();
  EXPECT_EQ(Ctx.MetadataProvider(), nullptr);
  EXPECT_FALSE(Ctx.CanSelectFrom("t"));
}
