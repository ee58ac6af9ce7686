// The dialect against a real Firebird database (testsupport/services/firebird.sh, embedded):
// every printed statement of the test table is prepared by the server, and the catalogue
// queries of the provider run on it and find the test schema.
#include <gtest/gtest.h>
#include <ibase.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FBTestStatements.h"
#include "IBTestTrees.h"
#include "TestEnv.h"
#include "zqFbSynProvider.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqQueryFixup.h"
#include "zqScriptedProvider.h"

namespace {

std::string StatusText(const ISC_STATUS* status) {
  std::string out;
  char buf[512];
  const ISC_STATUS* p = status;
  while (fb_interpret(buf, sizeof buf, &p)) out += (out.empty() ? "" : "; ") + std::string(buf);
  return out;
}

// One attachment and one read transaction over the ISC API of libfbclient.
class TFbConnection {
 public:
  explicit TFbConnection(const std::string& database, const std::string& user) {
    std::string dpb(1, char(isc_dpb_version1));
    auto add = [&dpb](char tag, const std::string& value) {
      dpb += tag;
      dpb += char(value.size());
      dpb += value;
    };
    add(isc_dpb_user_name, user);
    add(isc_dpb_lc_ctype, "UTF8");
    if (isc_attach_database(FStatus, 0, database.c_str(), &FDb, short(dpb.size()), dpb.data()))
      throw std::runtime_error("attach " + database + ": " + StatusText(FStatus));
    if (isc_start_transaction(FStatus, &FTr, 1, &FDb, 0, nullptr))
      throw std::runtime_error("transaction: " + StatusText(FStatus));
  }
  ~TFbConnection() {
    if (FTr) isc_rollback_transaction(FStatus, &FTr);
    if (FDb) isc_detach_database(FStatus, &FDb);
  }
  TFbConnection(const TFbConnection&) = delete;
  TFbConnection& operator=(const TFbConnection&) = delete;

  // "" when the server prepares the statement, else its message.
  std::string PrepareError(const std::string& sql) {
    isc_stmt_handle stmt = 0;
    std::string error;
    if (isc_dsql_allocate_statement(FStatus, &FDb, &stmt) ||
        isc_dsql_prepare(FStatus, &FTr, &stmt, 0, sql.c_str(), SQL_DIALECT_V6, nullptr))
      error = StatusText(FStatus);
    if (stmt) isc_dsql_free_statement(FStatus, &stmt, DSQL_drop);
    return error;
  }

  // Runs a query and reads its rows: text, whole numbers (scaled ones as text) and text blobs.
  std::unique_ptr<TDataSet> Query(const std::string& sql) {
    isc_stmt_handle stmt = 0;
    std::unique_ptr<XSQLDA, void (*)(void*)> out(static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(1))), free);
    out->version = SQLDA_VERSION1;
    out->sqln = 1;
    if (isc_dsql_allocate_statement(FStatus, &FDb, &stmt) ||
        isc_dsql_prepare(FStatus, &FTr, &stmt, 0, sql.c_str(), SQL_DIALECT_V6, out.get()))
      return Fail(stmt);
    if (out->sqld > out->sqln) {
      const short n = out->sqld;
      out.reset(static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(n))));
      out->version = SQLDA_VERSION1;
      out->sqln = n;
      if (isc_dsql_describe(FStatus, &stmt, SQL_DIALECT_V6, out.get())) return Fail(stmt);
    }
    std::vector<std::pair<std::string, TFieldType>> columns;
    std::vector<std::vector<char>> buffers(out->sqld);
    std::vector<short> nulls(out->sqld);
    for (int i = 0; i < out->sqld; ++i) {
      XSQLVAR& v = out->sqlvar[i];
      const int type = v.sqltype & ~1;
      buffers[i].resize(v.sqllen + sizeof(short) + 1);
      v.sqldata = buffers[i].data();
      v.sqlind = &nulls[i];
      v.sqltype |= 1;
      const bool whole = (type == SQL_SHORT || type == SQL_LONG || type == SQL_INT64) && v.sqlscale == 0;
      columns.emplace_back(std::string(v.aliasname, v.aliasname_length),
                           whole ? TFieldType::ftLargeint : TFieldType::ftWideString);
    }
    if (isc_dsql_execute(FStatus, &FTr, &stmt, SQL_DIALECT_V6, nullptr)) return Fail(stmt);
    std::vector<std::vector<Variant>> rows;
    ISC_STATUS fetched;
    while ((fetched = isc_dsql_fetch(FStatus, &stmt, SQL_DIALECT_V6, out.get())) == 0) {
      std::vector<Variant> row;
      for (int i = 0; i < out->sqld; ++i) row.push_back(nulls[i] ? Variant::Null() : Value(out->sqlvar[i]));
      rows.push_back(std::move(row));
    }
    if (fetched != 100) return Fail(stmt);
    isc_dsql_free_statement(FStatus, &stmt, DSQL_drop);
    return std::make_unique<TRecordedDataSet>(columns, rows);
  }

 private:
  std::unique_ptr<TDataSet> Fail(isc_stmt_handle& stmt) {
    const std::string message = StatusText(FStatus);
    if (stmt) isc_dsql_free_statement(FStatus, &stmt, DSQL_drop);
    return std::make_unique<TFailingDataSet>(message);
  }

  Variant Value(const XSQLVAR& v) {
    const char* d = v.sqldata;
    switch (v.sqltype & ~1) {
      case SQL_TEXT:
        return Variant(std::string(d, v.sqllen));
      case SQL_VARYING:
        return Variant(std::string(d + sizeof(short), *reinterpret_cast<const short*>(d)));
      case SQL_SHORT:
        return Scaled(*reinterpret_cast<const short*>(d), v.sqlscale);
      case SQL_LONG:
        return Scaled(*reinterpret_cast<const ISC_LONG*>(d), v.sqlscale);
      case SQL_INT64:
        return Scaled(*reinterpret_cast<const ISC_INT64*>(d), v.sqlscale);
      case SQL_BLOB:
        return Blob(*reinterpret_cast<const ISC_QUAD*>(d));
      default:
        return Variant::Null();
    }
  }
  static Variant Scaled(int64_t n, int scale) {
    if (scale == 0) return Variant(n);
    std::string s = std::to_string(n);
    s.insert(s.size() - size_t(-scale), ".");
    return Variant(s);
  }
  Variant Blob(ISC_QUAD id) {
    isc_blob_handle blob = 0;
    if (isc_open_blob2(FStatus, &FDb, &FTr, &blob, &id, 0, nullptr)) return Variant::Null();
    std::string text;
    char buf[1024];
    unsigned short got = 0;
    ISC_STATUS r;
    while ((r = isc_get_segment(FStatus, &blob, &got, sizeof buf, buf)) == 0 || FStatus[1] == isc_segment)
      text.append(buf, got);
    isc_close_blob(FStatus, &blob);
    return Variant(text);
  }

  ISC_STATUS_ARRAY FStatus{};
  isc_db_handle FDb = 0;
  isc_tr_handle FTr = 0;
};

// The query builder's metadata provider over that connection: every statement runs on the server.
class TFbMetadataProvider : public TzqBaseMetadataProvider {
 public:
  explicit TFbMetadataProvider(TFbConnection& c) : FConnection(c) {}
  std::unique_ptr<TDataSet> CreateSQLDataSet(const std::string& sql) override { return FConnection.Query(sql); }

 private:
  TFbConnection& FConnection;
};

class FBServer : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SERVICE("firebird");
    auto s = *testenv::Service("firebird");
    Env.Set("FIREBIRD_LOCK", s["TV_FB_LOCK"]);
    Connection = std::make_unique<TFbConnection>(s["TV_FB_DATABASE"], s["TV_FB_USER"]);
  }
  testenv::EnvOverride Env;
  std::unique_ptr<TFbConnection> Connection;
};

TEST_F(FBServer, PrintedStatementsArePreparedByTheServer) {
  ibt::TDialect<TzqFirebirdSyntaxProvider> d;
  d.Provider.SetServerVersion(svFirebird2_5);
  int sent = 0;
  for (const fbt::Statement& s : fbt::kStatements) {
    if (s.NotOnServer) continue;
    auto st = d.Ctx.ParseSelectStatement(s.Text);
    const std::string printed = d.Print(st.get());
    EXPECT_EQ(Connection->PrepareError(printed), "") << s.Name << ": " << printed;
    // The formatted print, over several lines, reads the same.
    TSQLBuilder b;
    EXPECT_EQ(Connection->PrepareError(TastNode::BuildSQLText(st.get(), b)), "") << s.Name;
    ++sent;
  }
  EXPECT_GT(sent, 30);
  // The check itself tells a refused statement.
  EXPECT_NE(Connection->PrepareError("select * from t cross join u on 1 = 1"), "");
}

// Forms the grammar reads as the server does, not as a name and an alias: the printed
// statement returns the values and column names of the original. Firebird ends a number
// before the letters after it ("12ab" is 12 and the alias AB), and refuses "_", "$" or an
// exponent without its digits after one; so does the grammar, at that token.
TEST_F(FBServer, PrintedLiteralsReturnTheOriginalsRows) {
  ibt::TDialect<TzqFirebirdSyntaxProvider> d;
  d.Provider.SetServerVersion(svFirebird2_5);
  auto rows = [&](const std::string& sql) {
    std::unique_ptr<TDataSet> ds = Connection->Query(sql);
    std::string out;
    try {
      ds->Open();
      for (int k = 0; k < ds->FieldCount(); ++k) out += ds->Fields(k).FieldName() + "|";
      for (; !ds->Eof(); ds->Next())
        for (int k = 0; k < ds->FieldCount(); ++k) out += "\n" + ds->Fields(k).AsString();
    } catch (const std::exception& e) {
      out = std::string("error: ") + e.what();
    }
    return out;
  };
  for (const char* text : {"select q'{it's}' as a, Q'!x!' as b, q'(a)' c, q'{a}b}' d, q'}a}' e from rdb$database",
                           "select x'4D' a, 'ab' b from rdb$database where 'a''b' = q'[a'b]'",
                           "select 12ab, 1e5x, 1.5ab, .5a, 0x1z, 1.e5x, 7\"q\" from rdb$database"}) {
    const std::string printed = d.Print(d.Ctx.ParseSelectStatement(text).get());
    EXPECT_EQ(rows(printed), rows(text)) << printed;
    EXPECT_EQ(rows(printed).rfind("error", 0), std::string::npos) << printed;
  }
  const struct {
    const char* Text;
    const char* Token;
  } refused[] = {{"select 12_3 from rdb$database", "_"},
                 {"select 1e from rdb$database", "1e"},
                 {"select 1ea from rdb$database", "1e"},
                 {"select 1e+x from rdb$database", "1e+"},
                 {"select 123$ from rdb$database", "$"}};
  for (const auto& r : refused) {
    EXPECT_NE(Connection->PrepareError(r.Text), "") << "the server reads " << r.Text;
    try {
      d.Ctx.ParseSelectStatement(r.Text);
      ADD_FAILURE() << "read: " << r.Text;
    } catch (const EzqSQLError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("Unexpected token \"") + r.Token + "\""), std::string::npos)
          << e.what();
    }
  }
}

// DISTINCT in a call returns other rows than the call without it: the print keeps it, for
// LIST (an aggregate of the dialect) and for any name the dialect does not know.
TEST_F(FBServer, DistinctInACallReturnsTheOriginalsRows) {
  ibt::TDialect<TzqFirebirdSyntaxProvider> d;
  d.Provider.SetServerVersion(svFirebird2_5);
  auto rows = [&](const std::string& sql) {
    std::unique_ptr<TDataSet> ds = Connection->Query(sql);
    std::string out;
    try {
      ds->Open();
      for (; !ds->Eof(); ds->Next())
        for (int k = 0; k < ds->FieldCount(); ++k) out += ds->Fields(k).AsString() + "|";
    } catch (const std::exception& e) {
      out = std::string("error: ") + e.what();
    }
    return out;
  };
  const std::string t =
      "(select 'a' s, 1 n from rdb$database union all select 'b', 2 from rdb$database union all select 'c', 2 from "
      "rdb$database union all select 'b', 1 from rdb$database) t1";
  const struct {
    std::string Text, Printed, Rows;
  } cases[] = {
      {"select list(distinct s) from " + t, "List(Distinct s)", "a,b,c|"},
      {"select LIST(distinct s, '-') from " + t, "List(Distinct s, '-')", "a-b-c|"},
      {"select list(s) from " + t, "List(s)", "a,b,c,b|"},
      {"select count(distinct n), sum(distinct n), list(all s) from " + t, "List(s)", "2|3|a,b,c,b|"},
  };
  for (const auto& c : cases) {
    const std::string printed = d.Print(d.Ctx.ParseSelectStatement(c.Text).get());
    EXPECT_NE(printed.find(c.Printed), std::string::npos) << printed;
    EXPECT_EQ(rows(c.Text), c.Rows) << c.Text;
    EXPECT_EQ(rows(printed), rows(c.Text)) << printed;
  }
  // A name the dialect does not know keeps DISTINCT too (the server knows no such
  // function: the print is what it must be told).
  auto e = d.Ctx.ParseExpression("myagg(distinct a)");
  EXPECT_EQ(d.Print(e.get()), "myagg(Distinct a)");
}

// Names Firebird reserves or reads as its own values (OVER, CURRENT_ROLE, ROW_COUNT, USER,
// ...) keep their quotes: the printed statement returns the columns, not the server's values.
TEST_F(FBServer, QuotedServerWordsReturnTheColumns) {
  ibt::TDialect<TzqFirebirdSyntaxProvider> d;
  d.Provider.SetServerVersion(svFirebird2_5);
  const char* const names[] = {"OVER",
                               "CURRENT_ROLE",
                               "CURRENT_USER",
                               "CURRENT_CONNECTION",
                               "CURRENT_TRANSACTION",
                               "USER",
                               "ROW_COUNT",
                               "WINDOW",
                               "BOOLEAN",
                               "LOCALTIMESTAMP",
                               "OFFSET",
                               "RETURN"};
  std::string outer, inner;
  int i = 0;
  for (const char* n : names) {
    outer += std::string(i ? ", " : "") + "\"" + n + "\"";
    inner += std::string(i ? ", " : "") + std::to_string(i) + " as \"" + n + "\"";
    ++i;
  }
  const std::string printed =
      d.Print(d.Ctx.ParseSelectStatement("select " + outer + " from (select " + inner + " from rdb$database) q").get());
  std::unique_ptr<TDataSet> rows = Connection->Query(printed);
  ASSERT_TRUE(rows) << printed;
  ASSERT_NO_THROW(rows->Open()) << printed;
  ASSERT_FALSE(rows->Eof()) << printed;
  ASSERT_EQ(rows->FieldCount(), i) << printed;
  for (int k = 0; k < i; ++k) EXPECT_EQ(rows->Fields(k).AsString(), std::to_string(k)) << names[k] << ": " << printed;
}

// Words the server reads as its own values when bare (USER, CURRENT_ROLE, LOCALTIME, ...),
// written bare and quoted over a table that has columns of those names: printed as parsed,
// and bound to the derived table's columns, each prints as written and returns the row of
// its original text (the two texts are compared in one statement, so that the server's clock
// reads the same for both).
TEST_F(FBServer, WordsTheServerReadsAsItsValuesKeepTheirWriting) {
  ibt::TDialect<TzqFirebirdSyntaxProvider> d;
  const std::string table =
      "(select 1 as \"USER\", 2 as \"CURRENT_USER\", 3 as \"CURRENT_ROLE\", 4 as \"CURRENT_CONNECTION\", 5 as "
      "\"CURRENT_TRANSACTION\", 6 as \"CURRENT_DATE\", 7 as \"CURRENT_TIME\", 8 as \"CURRENT_TIMESTAMP\", 9 as "
      "\"LOCALTIME\", 10 as \"LOCALTIMESTAMP\" from rdb$database) w";
  const std::string printedTable =
      "(Select 1 As \"USER\", 2 As \"CURRENT_USER\", 3 As \"CURRENT_ROLE\", 4 As \"CURRENT_CONNECTION\", 5 As "
      "\"CURRENT_TRANSACTION\", 6 As \"CURRENT_DATE\", 7 As \"CURRENT_TIME\", 8 As \"CURRENT_TIMESTAMP\", 9 As "
      "\"LOCALTIME\", 10 As \"LOCALTIMESTAMP\" From rdb$database) w";
  // CURRENT_USER, CURRENT_ROLE, CURRENT_CONNECTION and CURRENT_TRANSACTION are read by the
  // grammar only quoted.
  const struct {
    std::string Text, Printed, BoundPrinted;  // bound, a column prints with its source's alias
  } statements[] = {
      {"select user, localtime, localtimestamp, current_date, current_time, current_timestamp from " + table,
       "Select User, localtime, localtimestamp, Current_Date, Current_Time, Current_Timestamp From " + printedTable,
       "Select User, localtime, localtimestamp, Current_Date, Current_Time, Current_Timestamp From " + printedTable},
      {"select \"USER\", \"CURRENT_USER\", \"CURRENT_ROLE\", \"CURRENT_CONNECTION\", \"CURRENT_TRANSACTION\", "
       "\"CURRENT_DATE\", \"CURRENT_TIME\", \"CURRENT_TIMESTAMP\", \"LOCALTIME\", w.\"LOCALTIMESTAMP\" from " +
           table,
       "Select \"USER\", \"CURRENT_USER\", \"CURRENT_ROLE\", \"CURRENT_CONNECTION\", \"CURRENT_TRANSACTION\", "
       "\"CURRENT_DATE\", \"CURRENT_TIME\", \"CURRENT_TIMESTAMP\", \"LOCALTIME\", w.\"LOCALTIMESTAMP\" From " +
           printedTable,
       "Select w.\"USER\", w.\"CURRENT_USER\", w.\"CURRENT_ROLE\", w.\"CURRENT_CONNECTION\", "
       "w.\"CURRENT_TRANSACTION\", "
       "w.\"CURRENT_DATE\", w.\"CURRENT_TIME\", w.\"CURRENT_TIMESTAMP\", w.\"LOCALTIME\", w.\"LOCALTIMESTAMP\" From " +
           printedTable},
      {"select \"LOCALTIME\", localtime from " + table +
           " where \"USER\" = 1 and user <> '' and localtimestamp is not null and \"LOCALTIMESTAMP\" = 10",
       "Select \"LOCALTIME\", localtime From " + printedTable +
           " Where \"USER\" = 1 And User <> '' And localtimestamp Is Not Null And \"LOCALTIMESTAMP\" = 10",
       "Select w.\"LOCALTIME\", localtime From " + printedTable +
           " Where w.\"USER\" = 1 And User <> '' And localtimestamp Is Not Null And w.\"LOCALTIMESTAMP\" = 10"},
  };
  for (const auto& st : statements) {
    SCOPED_TRACE(st.Text);
    const std::string printed = d.Print(d.Ctx.ParseSelectStatement(st.Text).get());
    EXPECT_EQ(printed, st.Printed);
    EXPECT_EQ(d.Print(d.Ctx.ParseSelectStatement(printed).get()), printed);
    auto bound = d.Ctx.ParseSelectStatement(st.Text);
    PrepareAndFixup(bound.get());
    const std::string boundPrinted = d.Print(bound.get());
    EXPECT_EQ(boundPrinted, st.BoundPrinted);
    for (const std::string& print : {printed, boundPrinted}) {
      // One row each: their union is one row when they agree.
      std::unique_ptr<TDataSet> rows = Connection->Query(st.Text + " union " + print);
      ASSERT_NO_THROW(rows->Open()) << print;
      int count = 0;
      for (; !rows->Eof(); rows->Next()) ++count;
      EXPECT_EQ(count, 1) << "rows differ: " << print;
    }
  }
}

class FBCatalogue : public FBServer {
 protected:
  void SetUp() override {
    FBServer::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Metadata = std::make_unique<TFbMetadataProvider>(*Connection);
    D.Ctx.SetMetadataProvider(Metadata.get());
    Container = std::make_unique<TzqMetadataContainer>(nullptr, &D.Ctx);
    D.Ctx.SetMetadataContainer(Container.get());
  }
  void TearDown() override {
    D.Ctx.SetMetadataContainer(nullptr);
    Container.reset();
    D.Ctx.SetMetadataProvider(nullptr);
  }
  std::set<std::string> Objects(TzqObjectKind kind) {
    std::set<std::string> out;
    for (int i = 0; i < Container->GetCount(); ++i)
      if (Container->GetItem(i)->Kind() == kind && !Container->GetItem(i)->System)
        out.insert(Container->GetItem(i)->GetObjectName());
    return out;
  }
  TzqMetadataObject* Find(const std::string& name) {
    for (int i = 0; i < Container->GetCount(); ++i)
      if (Container->GetItem(i)->GetObjectName() == name) return Container->GetItem(i);
    return nullptr;
  }
  ibt::TDialect<TzqFirebirdSyntaxProvider> D;
  std::unique_ptr<TFbMetadataProvider> Metadata;
  std::unique_ptr<TzqMetadataContainer> Container;
};

TEST_F(FBCatalogue, ObjectsRelationsAndProbe) {
  EXPECT_EQ(D.Provider.IsSupportConnectedServer(D.Ctx), 1);
  D.Provider.LoadMetadataObjects(D.Ctx, *Container, nullptr, nullptr);
  EXPECT_EQ(Objects(TzqObjectKind::Table), (std::set<std::string>{"O'NEIL", "T", "U", "V"}));
  ASSERT_TRUE(Find("RDB$DATABASE"));
  EXPECT_TRUE(Find("RDB$DATABASE")->System);
  EXPECT_EQ(Objects(TzqObjectKind::View), std::set<std::string>{"W"});
  EXPECT_EQ(Objects(TzqObjectKind::Procedure), (std::set<std::string>{"P", "P0"}));
  D.Provider.LoadMetadataRelations(D.Ctx, *Container, nullptr, nullptr);
  // The foreign key of U is a relation of its master T.
  TzqMetadataObject* t = Find("T");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->GetRelations().GetCount(), 1);
  auto* r = static_cast<TzqMetadataRelation*>(t->GetRelations().GetItem(0));
  EXPECT_EQ(r->ChildName().Text(), "U");
  ASSERT_EQ(r->KeyFields().GetCount(), 1);
  ASSERT_EQ(r->ChildFields().GetCount(), 1);
}

// The fields query: types, sizes, a NUMERIC's precision and scale, key, nullability (also
// from a NOT NULL domain), defaults and comments; and a name with a quote in it.
TEST_F(FBCatalogue, FieldsOfATable) {
  D.Provider.LoadMetadataObjects(D.Ctx, *Container, nullptr, nullptr);
  TzqMetadataObject* t = Find("T");
  ASSERT_TRUE(t);
  D.Provider.LoadFieldsBySQL(D.Ctx, *t);
  ASSERT_EQ(t->GetFields().GetCount(), 8);
  auto field = [&](int i) { return t->GetFields().GetField(i); };
  EXPECT_EQ(field(0)->Name().GetSQL(), "A");
  EXPECT_EQ(field(0)->FieldTypeName(), "LONG");
  EXPECT_TRUE(field(0)->PrimaryKey());
  EXPECT_FALSE(field(0)->Nullable());
  EXPECT_EQ(field(0)->LongDescription(), "the key");
  EXPECT_EQ(field(1)->FieldTypeName(), "VARYING");
  EXPECT_EQ(field(1)->Size(), 80);  // bytes: twenty characters of UTF-8
  EXPECT_TRUE(field(1)->Nullable());
  EXPECT_FALSE(field(1)->PrimaryKey());
  EXPECT_EQ(field(2)->Precision(), 10);
  EXPECT_EQ(field(2)->Scale(), 2);
  EXPECT_FALSE(field(6)->Nullable()) << "a column of a NOT NULL domain";
  TzqMetadataObject* q = Find("O'NEIL");
  ASSERT_TRUE(q);
  D.Provider.LoadFieldsBySQL(D.Ctx, *q);
  ASSERT_EQ(q->GetFields().GetCount(), 2);
  EXPECT_TRUE(q->GetFields().GetField(0)->PrimaryKey());
  EXPECT_EQ(q->GetFields().GetField(1)->Name().GetSQL(), "\"Mixed\"");
}
}  // namespace
