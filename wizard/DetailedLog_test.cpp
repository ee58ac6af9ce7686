// The detailed log's layout: the document, the comment blocks cut after 9999 bytes, the
// failed-SQL log, the digest, and no password anywhere.
#include "DetailedLog.h"

#include <functional>

#include "Collection.h"
#include "CryptFunx.h"
#include "MyProfileClasses.h"
#include "ODBCMeta.h"
#include "Stream.h"
#include "StringList.h"
#include "TextUtils.h"
#include "WizardTestSupport.h"

namespace {

// Makes count equal lines of length 'x' characters. LinesIn counts only lines that begin with an
// 'x', so length must be at least 1 to be seen there.
TStringList Lines(int count, int length) {
  TStringList lines;
  for (int i = 0; i < count; ++i) lines.Add(std::string(static_cast<size_t>(length), 'x'));
  return lines;
}

// Runs WriteCommentBlock into a memory stream and returns what it wrote. The position goes back to
// 0 first, because ReadAll would otherwise start where writing ended.
std::string Block(const TStringList& lines) {
  TStringStream stream("");
  TDetailedLog::WriteCommentBlock(stream, lines, "T");
  stream.SetPosition(0);
  return stream.ReadAll();
}

// Counts the text lines of a block by the CR LF in front of each. The opening "<!-- T", the dots
// and the truncation text do not start with 'x', so they are not counted.
int LinesIn(const std::string& block) {
  int n = 0;
  for (size_t at = block.find("\r\nx"); at != std::string::npos; at = block.find("\r\nx", at + 1)) ++n;
  return n;
}

// Each line costs its length plus 2 for CR LF, and the line that passes the limit is still
// written. With lines of 50, 192 x 52 = 9984 is within 9999 and 193 x 52 = 10036 is not, so 193
// lines appear. With lines of 99, 99 x 101 is exactly 9999 and nothing is cut. The truncation text
// appears only when lines are left over, so passing the limit on the last line adds none.
TEST(DetailedLog, CommentBlocksStopAfterTheirFirst9999Bytes) {
  const bool truncated = true;
  struct {
    const char* Name;
    int Count, Length, Written;
    bool Truncated;
  } const cases[] = {
      {"300 lines of 50: 193 x 52 is the first total above 9999", 300, 50, 193, truncated},
      {"a total of exactly 9999 stays whole", 9999 / 101, 99, 9999 / 101, !truncated},
      {"passing 9999 on the last line stays whole", 193, 50, 193, !truncated},
  };
  for (const auto& c : cases) {
    const std::string block = Block(Lines(c.Count, c.Length));
    EXPECT_EQ(LinesIn(block), c.Written) << c.Name;
    EXPECT_EQ(block.find("Text was truncated!") != std::string::npos, c.Truncated) << c.Name;
    // rfind with position 0 can match only at the start, so this checks that the block begins with
    // its own CR LF.
    EXPECT_EQ(block.rfind("\r\n<!-- T", 0), 0u);
    EXPECT_EQ(block.substr(block.size() - 3), "-->");
  }
  EXPECT_EQ(TDetailedLog::TruncationText(), std::string(47, '.') + "\r\nText was truncated!");
}

class DetailedLogFile : public wizardtest::ScratchHome {
 protected:
  // Saves the log below the scratch home and returns the file's bytes for the tests to search.
  std::string Save(TDetailedLog& log) {
    const std::string file = Home + "/logs/detailed.xml";
    log.SaveToFile(file);
    return wizardtest::ReadFile(file);
  }
};

// Sets a different secret in each place a password can sit: inside a connection string, in
// password fields of both databases, and in a line of the run's log. A secret found in the file
// therefore tells which place let it through.
TEST_F(DetailedLogFile, TheDigestClosesTheFileAndNoPasswordReachesIt) {
  TMyProjectInfo project;
  project.SourceDatabase().ConnectionType = "OLEDB";
  project.SourceDatabase().DBName = "Provider=MSDASQL;Data Source=x;Password=src-secret;";
  project.SourceDatabase().AccessPwd = "access-secret";
  project.GetMyDestinationDatabase().Password = "dest-secret";
  project.GetMyDestinationDatabase().SSHPassword = "ssh-secret";
  TODBCDatabase source;
  source.Login = "anna";
  source.Password = "db-secret";
  TStringList runLog;
  runLog.Add("Connecting with PWD=log-secret;");
  TDetailedLog log;
  log.Indent = false;
  log.WriteEmptyValues = false;
  log.ProductName = "Tarvosk";
  // The log is given addresses, so the project, the source and the run log must live until Save
  // has returned.
  log.Project = &project;
  log.SourceDatabase = &source;
  log.TransferLog = &runLog;
  const std::string text = Save(log);
  // The tail is 34 bytes: CR LF and the 32 hex digits of the MD5. The digest covers the bytes
  // before that CR LF, so the body must be cut there before hashing.
  const std::string body = text.substr(0, text.size() - 34);
  TStringStream stream(body);
  EXPECT_EQ(text.substr(text.size() - 34), "\r\n" + GetStreamMD5(stream));
  for (const char* secret : {"src-secret", "access-secret", "dest-secret", "ssh-secret", "db-secret", "log-secret"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
  EXPECT_NE(text.find("<Login>anna</Login>"), std::string::npos);
  EXPECT_EQ(text.find("<!-- SQL Script"), std::string::npos) << "no script given";
  EXPECT_NE(text.find("<!-- Transfer data log\r\nConnecting with"), std::string::npos);

  // Nothing but the document: it, CR LF and the digest.
  TDetailedLog bare;
  const std::string only = Save(bare);
  // "</Root>" and its CR LF are 9 bytes and stand right before the 34-byte tail, so no comment
  // block may come between the root element and the digest.
  EXPECT_EQ(only.substr(only.size() - 34 - 9, 9), "</Root>\r\n") << only.substr(only.size() - 60);
}

// Puts a password, in one of the forms users write them, into every string property and
// every string list reachable through the published properties (a collection gets one
// item first). Returns how many were placed; each carries "Zq9secret" and its number.
int PlantPasswords(TPersistent& obj, int depth = 0) {
  static const char* const kForms[] = {
      "ALTER USER writer IDENTIFIED BY 'Zq9secret%d'",
      "CREATE USER 'reader'@'%%' IDENTIFIED WITH mysql_native_password BY \"Zq9secret%d\"",
      "SET PASSWORD FOR writer = PASSWORD('Zq9secret%d')",
      "SET PASSWORD = 'Zq9secret%d'",
      "Driver={MariaDB};Server=db;UID=anna;PWD={Zq9secret%d};",
      "--password=Zq9secret%d",
      // A statement is masked whole: the password on the line after its key word, behind a
      // comment or a character set introducer.
      "CREATE USER u IDENTIFIED BY\r\n  'Zq9secret%d'",
      "ALTER USER u IDENTIFIED BY /*c*/ 'Zq9secret%d'",
      "ALTER USER u IDENTIFIED BY _utf8mb4'Zq9secret%d'",
  };
  // Static, so numbers run on over every call in the process and no two planted passwords are
  // equal. The counter rises before use: the first text takes kForms[1], the ninth kForms[0].
  static int n = 0;
  const auto next = [] {
    ++n;
    return Format(kForms[n % std::size(kForms)], n);
  };
  int planted = 0;
  // Bounds the recursion, so that objects referring back to each other cannot loop forever. The
  // start object is depth 0, and depth 9 plants nothing.
  if (depth > 8) return planted;
  if (const TPropTable* table = obj.Published())
    for (const TPropInfo* p : table->All()) {
      // A string property without a setter is skipped and not counted.
      if ((p->Kind == TPropKind::String || p->Kind == TPropKind::WString) && p->SetStr) {
        p->SetStr(obj, next());
        ++planted;
      } else if (p->Kind == TPropKind::Class && p->GetObj) {
        if (TPersistent* child = p->GetObj(obj)) planted += PlantPasswords(*child, depth + 1);
      }
    }
  // Collections and string lists hold their content outside the published properties, so they are
  // filled separately. An empty collection gets an item first, else the properties of its item
  // class would never be tried.
  if (auto* coll = dynamic_cast<TCollection*>(&obj)) {
    if (coll->Count() == 0) coll->AddNew();
    for (int i = 0; i < coll->Count(); ++i) planted += PlantPasswords(*coll->GetItem(i), depth + 1);
  } else if (auto* list = dynamic_cast<TStringList*>(&obj)) {
    for (int i = 0; i < 3; ++i, ++planted) list->Add(next());
  }
  return planted;
}

TEST_F(DetailedLogFile, APasswordInAnyTextOfTheProjectOrTheRunIsMaskedEverywhere) {
  TMyProjectInfo project;
  TODBCDatabase source;
  // The count guards the test itself: if the walk reached few properties, the search for leaks
  // would pass without proving much.
  const int planted = PlantPasswords(project) + PlantPasswords(source);
  // Every script slot holds one at least, and so do the project's own script and strings.
  EXPECT_GT(project.UserScripts().DestDB.AfterImport.Count(), 0);
  EXPECT_GT(project.UserScripts().SourceDB.BeforeImport.Count(), 0);
  EXPECT_GT(planted, 30);
  TStringList script, runLog;
  PlantPasswords(script);
  PlantPasswords(runLog);
  // A statement of the script over two of its lines: the key word ends one, the password is the next.
  for (TStringList* lines : {&script, &runLog}) {
    // Masking line by line would miss this one, since neither line shows both the key word and the
    // password. The marker ends in L instead of a number, but the search for "Zq9secret" still
    // finds it.
    lines->Add("CREATE USER z IDENTIFIED BY");
    lines->Add("  'Zq9secretL';");
  }
  // Plain bytes without a byte-order mark, unlike the UTF-16LE file of the next test. The second
  // statement again splits key word and password over two lines.
  wizardtest::WriteFile(Home + "/failed.sql",
                        "insert into t values (1);\r\nCREATE USER x IDENTIFIED BY 'Zq9secretF';\r\n"
                        "CREATE USER y IDENTIFIED BY\r\n'Zq9secretG';\r\n");

  TDetailedLog log;
  log.ProductName = "Tarvosk";
  log.Project = &project;
  log.SourceDatabase = &source;
  log.SQLScript = &script;
  log.TransferLog = &runLog;
  log.SQLErrorsLogFile = Home + "/failed.sql";
  const std::string text = Save(log);
  const size_t leak = text.find("Zq9secret");
  // On failure the message shows 300 bytes around the leak. std::min keeps the start from wrapping
  // below zero when the leak lies within the first 200 bytes.
  EXPECT_EQ(leak, std::string::npos) << text.substr(leak == std::string::npos ? 0 : leak - std::min<size_t>(leak, 200),
                                                    300);
  // The statements themselves stay readable, with the password masked.
  for (const char* kept : {"<item0>", "<!-- SQL Script", "<!-- Transfer data log", "<!-- SQL errors log",
                           "IDENTIFIED BY '***'", "PASSWORD('***')", "PWD={***}"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  EXPECT_NE(text.find("<AfterImport>"), std::string::npos);
}

// The limit counts bytes of the source file, not of the UTF-8 text written to the log.
TEST_F(DetailedLogFile, TheFailedSQLLogIsCopiedUpTo10000BytesAsText) {
  // The failed-SQL log is UTF-16LE with a byte-order mark: 2 + 2 x 4999 = 10000 bytes.
  const auto write = [&](const std::string& name, size_t characters) {
    std::string bytes = "\xFF\xFE";
    // The length 2 is given because each character's high byte is NUL, where a plain C string
    // would end. The first character, U+00E4, shows that the text is converted: it must arrive as
    // the UTF-8 bytes C3 A4.
    for (size_t i = 0; i < characters; ++i) bytes += i == 0 ? std::string("\xE4\x00", 2) : std::string("a\x00", 2);
    wizardtest::WriteFile(Home + "/" + name, bytes);
    return Home + "/" + name;
  };
  struct {
    const char* Name;
    size_t Characters;
    size_t Copied;
    bool Truncated;
  } const cases[] = {{"exactly 10000 bytes", 4999, 4999, false}, {"one character more", 5000, 4999, true}};
  // 5000 characters make 2 + 2 x 5000 = 10002 bytes, so the last one is dropped and the truncation
  // text follows.
  for (const auto& c : cases) {
    TDetailedLog log;
    log.SQLErrorsLogFile = write("failed.sql", c.Characters);
    const std::string text = Save(log);
    const size_t at = text.find("\r\n<!-- SQL errors log\r\n\xC3\xA4");
    ASSERT_NE(at, std::string::npos) << c.Name;
    const size_t start = at + std::string("\r\n<!-- SQL errors log\r\n").size();
    // Skips the two bytes of the first character, then runs to the end of the 'a's. For 4999
    // characters that span holds 4998 bytes, and the 1 added below counts the first character.
    const size_t end = text.find_first_not_of('a', start + 2);
    EXPECT_EQ(end - start - 2 + 1, c.Copied) << c.Name;
    EXPECT_EQ(text.find("Text was truncated!") != std::string::npos, c.Truncated) << c.Name;
  }
  // Naming a log file that does not exist makes the save raise, while leaving the name unset, as
  // the tests above do, is accepted.
  TDetailedLog missing;
  missing.SQLErrorsLogFile = Home + "/no such file";
  EXPECT_THROW(Save(missing), Exception);
}

}  // namespace
