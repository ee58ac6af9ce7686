#pragma once
// TDetailedLog: the file that records a finished migration run for later review: the
// project that was run, the source catalogue, the database script, the run's log and the
// start of the failed-SQL log, closed by the MD5 digest of every byte before it. Written
// only, never read back. No password reaches the file: the password properties are left
// out and every other text has its password values masked. The caller owns the objects it
// hands in. One thread at a time.
#include <string>

#include "XMLStorage.h"

class TCoreDatabase;
class TProjectInfo;
class TStringList;

class TDetailedLog : public TXMLStorage {
 public:
  TDetailedLog();
  std::string ClassName() const override { return "TDetailedLog"; }
  const TPropTable* Published() const override;

  std::string ProductName;
  TProjectInfo* Project = nullptr;
  TCoreDatabase* SourceDatabase = nullptr;
  const TStringList* SQLScript = nullptr;    // none: no script block
  const TStringList* TransferLog = nullptr;  // none: no run-log block
  std::string SQLErrorsLogFile;              // empty: no failed-SQL block

  // Set by BeforeSave.
  const std::string& Description() const { return FDescription; }
  const std::string& ProductVersion() const { return FProductVersion; }
  const std::string& Date() const { return FDate; }

  // The XML document, the comment blocks, then CR LF and the digest.
  void SaveToStream(TStream& stream) override;

  // The largest part of a block and of the failed-SQL log that is written.
  static constexpr int64_t BlockLimit = 10000;
  // "<!-- " title, the lines (each after CR LF) until their total passes 9999 bytes with
  // more lines to come, then the truncation text; "-->".
  static void WriteCommentBlock(TStream& stream, const TStringList& lines, const std::string& title);
  static std::string TruncationText();

 protected:
  void BeforeSave() override;
  // Masks the password values of every text before it is written.
  void WriteString(const std::string& name, const std::string& value) override;

 private:
  void WriteSQLErrorsLog(TStream& stream);
  std::string FDescription, FProductVersion, FDate;
};
