// The dialect against statements written by others, with the server as the judge: the
// SELECT statements of Firebird's notes on its SQL (package firebird3.0-doc) and of its
// examples (package firebird3.0-examples), each run as written and as the dialect prints
// it on a private embedded database made from the examples' own employee.sql; the rows must
// agree, or the dialect must refuse the statement.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ibase.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "zqCorpusTestSupport.h"
#include "zqDialectTestFixture.h"
#include "zqFbSynProvider.h"

// The environment RunIsql hands to the child process, so that isql-fb sees the variables SetUp
// puts in place.
extern char** environ;

namespace {

const char* const kExamples = "/usr/share/doc/firebird3.0-common-doc/examples";
const char* const kNotes = "/usr/share/doc/firebird3.0-common-doc/doc";

// The statements of the packages that the server runs and the dialect (at Firebird 2.5)
// refuses, each with the syntax the dialect's grammar does not have. Any other refusal fails
// the run.
const std::vector<corpus::TKnownRefusal> kKnownRefusals = {
    {"README.monitoring_tables.gz",
     R"(SELECT MON$SERVER_PID FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$STATE = 1)",
     "CURRENT_CONNECTION, CURRENT_TRANSACTION, CURRENT_USER and CURRENT_ROLE (the grammar of 2.5 and before)"},
    {"README.monitoring_tables.gz",
     R"(SELECT MON$USER, MON$REMOTE_ADDRESS, MON$REMOTE_PID, MON$TIMESTAMP FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION)",
     "CURRENT_CONNECTION, CURRENT_TRANSACTION, CURRENT_USER and CURRENT_ROLE (the grammar of 2.5 and before)"},
    {"README.monitoring_tables.gz",
     R"(SELECT MON$ISOLATION_MODE FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION)",
     "CURRENT_CONNECTION, CURRENT_TRANSACTION, CURRENT_USER and CURRENT_ROLE (the grammar of 2.5 and before)"},
    {"README.monitoring_tables.gz",
     R"(SELECT ATT.MON$USER, ATT.MON$REMOTE_ADDRESS, STMT.MON$SQL_TEXT, STMT.MON$TIMESTAMP FROM MON$ATTACHMENTS ATT JOIN MON$STATEMENTS STMT ON ATT.MON$ATTACHMENT_ID = STMT.MON$ATTACHMENT_ID WHERE ATT.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND STMT.MON$STATE = 1)",
     "CURRENT_CONNECTION, CURRENT_TRANSACTION, CURRENT_USER and CURRENT_ROLE (the grammar of 2.5 and before)"},
    {"README.monitoring_tables.gz",
     R"(WITH RECURSIVE HEAD AS ( SELECT CALL.MON$STATEMENT_ID, CALL.MON$CALL_ID, CALL.MON$OBJECT_NAME, CALL.MON$OBJECT_TYPE FROM MON$CALL_STACK CALL WHERE CALL.MON$CALLER_ID IS NULL UNION ALL SELECT CALL.MON$STATEMENT_ID, CALL.MON$CALL_ID, CALL.MON$OBJECT_NAME, CALL.MON$OBJECT_TYPE FROM MON$CALL_STACK CALL JOIN HEAD ON CALL.MON$CALLER_ID = HEAD.MON$CALL_ID ) SELECT MON$ATTACHMENT_ID, MON$OBJECT_NAME, MON$OBJECT_TYPE FROM HEAD JOIN MON$STATEMENTS STMT ON STMT.MON$STATEMENT_ID = HEAD.MON$STATEMENT_ID WHERE STMT.MON$ATTACHMENT_ID <> CURRENT_CONNECTION)",
     "CURRENT_CONNECTION, CURRENT_TRANSACTION, CURRENT_USER and CURRENT_ROLE (the grammar of 2.5 and before)"},
    {"README.monitoring_tables.gz",
     R"(SELECT VAR.MON$VARIABLE_NAME, VAR.MON$VARIABLE_VALUE FROM MON$CONTEXT_VARIABLES VAR WHERE VAR.MON$ATTACHMENT_ID = CURRENT_CONNECTION)",
     "CURRENT_CONNECTION, CURRENT_TRANSACTION, CURRENT_USER and CURRENT_ROLE (the grammar of 2.5 and before)"},
    {"README.monitoring_tables.gz",
     R"(SELECT FIRST 10 STMT.MON$ATTACHMENT_ID, STMT.MON$SQL_TEXT, MEM.MON$MEMORY_USED FROM MON$MEMORY_USAGE MEM NATURAL JOIN MON$STATEMENTS STMT ORDER BY MEM.MON$MEMORY_USED DESC)",
     "NATURAL JOIN"},
    {"README.trusted_authentication", R"(SELECT CURRENT_USER FROM RDB$DATABASE)",
     "CURRENT_CONNECTION, CURRENT_TRANSACTION, CURRENT_USER and CURRENT_ROLE (the grammar of 2.5 and before)"},
    {"README.builtin_functions.txt.gz", R"(select dateadd(-1 day to current_date) as yesterday from rdb$database)",
     "DATEADD(n unit TO date)"},
    {"README.builtin_functions.txt.gz",
     R"(select datediff(week from cast('yesterday' as timestamp) - 7 to current_timestamp) from rdb$database)",
     "DATEDIFF(unit FROM a TO b)"},
    {"README.builtin_functions.txt.gz",
     R"(select rdb$relation_name from rdb$relations where position('RDB$' IN rdb$relation_name) = 1)",
     "POSITION(a IN b)"},
    {"README.ddl.txt.gz", R"(select next value for rdb$procedures from rdb$database)", "NEXT VALUE FOR"},
    {"README.derived_tables.txt",
     R"(SELECT * FROM (SELECT RDB$RELATION_NAME, RDB$RELATION_ID FROM RDB$RELATIONS) AS R (RELATION_NAME, RELATION_ID))",
     "column names after a derived table's alias"},
    {"README.derived_tables.txt",
     R"(SELECT DT.FIELDS, Count(*) FROM (SELECT R.RDB$RELATION_NAME, Count(*) FROM RDB$RELATIONS R JOIN RDB$RELATION_FIELDS RF ON (RF.RDB$RELATION_NAME = R.RDB$RELATION_NAME) GROUP BY R.RDB$RELATION_NAME) AS DT (RELATION_NAME, FIELDS) GROUP BY DT.FIELDS)",
     "column names after a derived table's alias"},
    {"README.hex_literals.txt", R"(select 0x10, cast('0x0F0000000' as bigint) from rdb$database)", "CAST to BIGINT"},
    {"README.set_role", R"(select current_role from rdb$database)",
     "CURRENT_CONNECTION, CURRENT_TRANSACTION, CURRENT_USER and CURRENT_ROLE (the grammar of 2.5 and before)"},
    {"README.trim",
     R"(select rdb$relation_name, trim(leading 'RDB$' from rdb$relation_name) from rdb$relations where rdb$relation_name starting with 'RDB$')",
     "TRIM(LEADING ... FROM ...)"},
};

// Joins the messages of a status vector with "; ". Each fb_interpret call yields one message and
// moves p on, a local pointer, so the caller's vector stays as it was. The result is never empty:
// Rows treats an empty error text as success, so a vector without messages must still give a word.
std::string StatusText(const ISC_STATUS* status) {
  std::string out;
  char buf[512];
  const ISC_STATUS* p = status;
  while (fb_interpret(buf, sizeof buf, &p)) out += (out.empty() ? "" : "; ") + std::string(buf);
  return out.empty() ? "failed" : out;
}

// The corpus's server: an attachment and one transaction over the ISC API; each value is
// its type and its bytes as the server sends them (a blob, its contents).
class TFbCorpusServer : public corpus::TCorpusServer {
 public:
  explicit TFbCorpusServer(const std::string& database) {
    std::string dpb(1, char(isc_dpb_version1));
    // Appends one item of the parameter block: the tag, one byte of length, then the value. SYSDBA
    // goes in as its tag, the byte 6 and six characters; a single length byte limits a value to
    // 255.
    auto add = [&dpb](char tag, const std::string& value) {
      dpb += tag;
      dpb += char(value.size());
      dpb += value;
    };
    add(isc_dpb_user_name, "SYSDBA");
    add(isc_dpb_lc_ctype, "UTF8");
    // The ISC calls return nonzero on failure and leave the details in FStatus, which is read at
    // once, before another call overwrites it.
    if (isc_attach_database(FStatus, 0, database.c_str(), &FDb, short(dpb.size()), dpb.data()))
      throw std::runtime_error("attach " + database + ": " + StatusText(FStatus));
    // The null parameter block asks for the default snapshot transaction. It stays open for the
    // life of the object, so a statement as written and its printed form read the same state of
    // the tables.
    if (isc_start_transaction(FStatus, &FTr, 1, &FDb, 0, nullptr))
      throw std::runtime_error("transaction: " + StatusText(FStatus));
  }
  // The transaction ends first, because a database with an open transaction cannot be detached.
  // Rolling back leaves the database as the script made it.
  ~TFbCorpusServer() override {
    if (FTr) isc_rollback_transaction(FStatus, &FTr);
    if (FDb) isc_detach_database(FStatus, &FDb);
  }
  // A copy would hold the same handles and release them a second time.
  TFbCorpusServer(const TFbCorpusServer&) = delete;
  TFbCorpusServer& operator=(const TFbCorpusServer&) = delete;

  // Nothing to prepare: the fixture has built the database with isql-fb before the server object
  // is made.
  void Setup(const std::string&) override {}
  // Prepares, binds, runs and fetches one statement. Failures are returned in Error, not thrown,
  // so a statement the server does not accept need not end the run.
  corpus::TRows Rows(const std::string& sql) override {
    corpus::TRows out;
    isc_stmt_handle stmt = 0;
    // XSQLDA ends in an array whose length is chosen at allocation, so it comes from calloc with
    // XSQLDA_LENGTH and goes back through free. One column is the first guess; prepare reports the
    // real number in sqld.
    std::unique_ptr<XSQLDA, void (*)(void*)> da(static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(1))), free);
    da->version = SQLDA_VERSION1;
    da->sqln = 1;
    // The message is taken before the statement is dropped, since the drop writes its own result
    // into FStatus.
    auto fail = [&] {
      out.Error = StatusText(FStatus);
      if (stmt) isc_dsql_free_statement(FStatus, &stmt, DSQL_drop);
      return out;
    };
    if (isc_dsql_allocate_statement(FStatus, &FDb, &stmt) ||
        isc_dsql_prepare(FStatus, &FTr, &stmt, 0, sql.c_str(), SQL_DIALECT_V6, da.get()))
      return fail();
    // A statement of three columns comes back with sqld 3 against sqln 1: the block is too small
    // to describe them all, so a larger one is made and described again. The count is copied out
    // first because reset frees the block it stands in.
    if (da->sqld > da->sqln) {
      const short n = da->sqld;
      da.reset(static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(n))));
      da->version = SQLDA_VERSION1;
      da->sqln = n;
      if (isc_dsql_describe(FStatus, &stmt, SQL_DIALECT_V6, da.get())) return fail();
    }
    // Both vectors get their full size before the loop, so the addresses stored in the column
    // descriptors stay valid through every fetch.
    std::vector<std::vector<char>> buffers(size_t(da->sqld));
    std::vector<short> nulls(size_t(da->sqld));
    for (int i = 0; i < da->sqld; ++i) {
      XSQLVAR& v = da->sqlvar[i];
      // A VARYING value has a two-byte length in front of its sqllen characters: for sqllen 40 it
      // fills up to 42 bytes of a buffer of 43.
      buffers[size_t(i)].resize(size_t(v.sqllen) + sizeof(short) + 1);
      v.sqldata = buffers[size_t(i)].data();
      v.sqlind = &nulls[size_t(i)];
      // The low bit marks a column as nullable and makes the server fill sqlind, even for columns
      // declared NOT NULL. SQL_VARYING, 448, becomes 449; Value masks the bit off again.
      v.sqltype |= 1;
    }
    if (isc_dsql_execute(FStatus, &FTr, &stmt, SQL_DIALECT_V6, nullptr)) return fail();
    ISC_STATUS fetched;
    // Fetch returns 0 for a row and 100 after the last one; anything else is an error, sorted out
    // after the loop.
    while ((fetched = isc_dsql_fetch(FStatus, &stmt, SQL_DIALECT_V6, da.get())) == 0) {
      std::vector<std::optional<std::string>> row;
      // SQL null becomes an absent value, which keeps it apart from an empty string.
      for (int i = 0; i < da->sqld; ++i)
        row.push_back(nulls[size_t(i)] ? std::nullopt : std::optional<std::string>(Value(da->sqlvar[i])));
      out.Rows.push_back(std::move(row));
      // Tested after the row is added, so a result of exactly kRowLimit rows passes and the next
      // row stops the fetch.
      if (out.Rows.size() > corpus::kRowLimit) {
        out.Error = corpus::kTooManyRows;
        break;
      }
    }
    // When the row limit ended the loop, fetched is still 0; without the test of Error that case
    // would be reported as a failed fetch and lose its own message.
    if (out.Error.empty() && fetched != 100) return fail();
    isc_dsql_free_statement(FStatus, &stmt, DSQL_drop);
    return out;
  }

 private:
  // The type and scale go in front of the raw bytes, so equal bytes of different types do not
  // compare equal. A NUMERIC(9,2) of 12.50 is sent as the long integer 1250 with scale -2 and
  // gives "496/-2:" and four bytes.
  std::string Value(const XSQLVAR& v) {
    const int type = v.sqltype & ~1;
    std::string out = std::to_string(type) + "/" + std::to_string(v.sqlscale) + ":";
    const char* d = v.sqldata;
    // Only the characters the length counts are taken; the rest of the buffer may still hold a
    // longer value from an earlier row.
    if (type == SQL_VARYING) return out + std::string(d + sizeof(short), size_t(*reinterpret_cast<const short*>(d)));
    if (type != SQL_BLOB) return out + std::string(d, size_t(v.sqllen));
    isc_blob_handle blob = 0;
    // The column holds only an identifier of the blob, which says nothing about its text, so the
    // contents are read and compared instead.
    ISC_QUAD id = *reinterpret_cast<const ISC_QUAD*>(d);
    if (isc_open_blob2(FStatus, &FDb, &FTr, &blob, &id, 0, nullptr)) return out + "(blob not read)";
    char buf[4096];
    unsigned short got = 0;
    // The code isc_segment means the buffer was filled before the segment ended, and reading goes
    // on: a segment of 5000 bytes arrives as 4096 and then 904. The end of the blob gives another
    // code and stops the loop.
    while (isc_get_segment(FStatus, &blob, &got, sizeof buf, buf) == 0 || FStatus[1] == isc_segment)
      out.append(buf, got);
    isc_close_blob(FStatus, &blob);
    return out;
  }

  // Shared by all calls of the object, so each failure must be turned into text before the next
  // call.
  ISC_STATUS_ARRAY FStatus{};
  // Zero means not open: the ISC calls expect it before they fill a handle, and the destructor
  // tests for it.
  isc_db_handle FDb = 0;
  isc_tr_handle FTr = 0;
};

// Runs isql-fb on a script; its output goes to log.
int RunIsql(const std::string& script, const std::string& log) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in the order they were added: error output is pointed at standard output only
  // after that has become the log, so both land in one file.
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  // With -b isql-fb stops at the first error and exits with a nonzero code, which is how a broken
  // script is noticed; -q leaves out the banner.
  const char* argv[] = {"isql-fb", "-q", "-b", "-i", script.c_str(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "isql-fb", &fa, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawnp returns its error number directly. The caller sees -1 both for a program that did
  // not start and for one ended by a signal, otherwise its exit code.
  if (rc != 0) return -1;
  int status = 0;
  // The script must have finished before anyone attaches to the database it creates.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// SetUp runs before each test, so each works on a fresh employee database in a folder of its own.
class FBCorpus : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SERVICE("firebird");
    TV_REQUIRE_PACKAGE_FOLDER(kExamples + std::string("/stat"), "firebird3.0-examples");
    TV_REQUIRE_PACKAGE_FOLDER(kNotes, "firebird3.0-doc");
    auto s = *testenv::Service("firebird");
    // Set before isql-fb starts and before the test attaches, since the Firebird client library
    // reads both from the environment. Env is a member, so the settings last through the test
    // body.
    Env.Set("FIREBIRD_LOCK", s["TV_FB_LOCK"]);
    Env.Set("ISC_USER", "SYSDBA");
    // The examples' employee database, made by their own script in a folder of the test's:
    // the script's line that creates the database names that folder.
    const std::string dir = testenv::MakeTempDir("fbcorpus");
    Database = dir + "/employee.fdb";
    std::string script = corpus::ReadPackageFile(std::string(kExamples) + "/employee.sql.gz");
    const std::string create = "create database 'employee.fdb';";
    const size_t at = script.find(create);
    // The statement is searched for by its exact text. Without a match, replace would be called
    // with npos and throw, so the test stops here with a clear message.
    ASSERT_NE(at, std::string::npos) << "employee.sql.gz creates no database";
    script.replace(at, create.size(), "create database '" + Database + "' user 'SYSDBA';");
    // The temporary stream is closed at the end of this statement, so the whole script is on disk
    // when isql-fb opens it.
    std::ofstream(dir + "/employee.sql") << script << "\ncommit;\n";
    ASSERT_EQ(RunIsql(dir + "/employee.sql", dir + "/employee.log"), 0)
        << corpus::ReadPackageFile(dir + "/employee.log");
  }
  testenv::EnvOverride Env;
  std::string Database;
};

// The notes, then the examples, each folder's files in sorted path order; from each file
// every statement the server accepts.
TEST_F(FBCorpus, StatementsOfTheNotesAndExamplesPrintWithTheirMeaning) {
  TFbCorpusServer server(Database);
  // The version is fixed at 2.5 because the known refusals above are listed for that grammar.
  TzqDialectTestContext<TzqFirebirdSyntaxProvider> d(
      [](TzqFirebirdSyntaxProvider& p) { p.SetServerVersion(svFirebird2_5); });
  corpus::TSplitRules rules;
  rules.BlankLineEnds = true;
  size_t accepted = 0;
  for (const auto& [package, folder] :
       {std::pair<const char*, const char*>{"firebird3.0-doc", kNotes}, {"firebird3.0-examples", kExamples}}) {
    // One run per package keeps the counts printed below apart, while accepted adds them up for
    // the final check.
    corpus::TCorpusRun run(d.Ctx, corpus::TCorpusRule{package, 1000, 1000}, kKnownRefusals);
    for (const std::string& f : corpus::PackageFiles(
             folder, [](const std::string&) { return true; }, true)) {
      const std::string text = corpus::ReadPackageFile(f);
      if (text.find('\0') != std::string::npos) continue;  // not a text
      run.RunFile(server, f, corpus::StatementsOfText(text, {"select", "with"}, rules));
    }
    std::cout << package << ": " << run.Counts << "\n";
    accepted += run.Counts.Accepted;
  }
  // The two packages hold about forty-five that the server runs here.
  EXPECT_GE(accepted, 40u) << "the reader found fewer statements in the packages than they hold";
}

// The nesting the server takes: the dialect reads it, and the print returns the same rows.
TEST_F(FBCorpus, NestingTheServerTakesPrintsWithItsMeaning) {
  TFbCorpusServer server(Database);
  TzqDialectTestContext<TzqFirebirdSyntaxProvider> d;
  corpus::TCorpusRun run(d.Ctx, corpus::TCorpusRule{"nesting", 10, 10});
  run.RunFile(server, "deep", corpus::DeepStatements("rdb$database", "rdb$relation_id"));
  // Guards against an empty success: had the server turned the statements down, nothing would have
  // been compared. No known refusals are passed to this run, so none is excused.
  EXPECT_EQ(run.Counts.Accepted, 4u) << run.Counts;
  EXPECT_EQ(run.Counts.Refused, 0u) << run.Counts;
}

}  // namespace
