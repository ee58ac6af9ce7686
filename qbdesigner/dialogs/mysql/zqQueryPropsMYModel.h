#pragma once
// What the MySQL "Query Properties" dialog edits, without widgets: the select options, WITH
// ROLLUP, INTO OUTFILE / INTO DUMPFILE, LIMIT with OFFSET and the lock clause of one union
// member. Each control of the dialog is a state here (checked, enabled, text) under the
// control's name; the click handlers set the enabled states as the dialog's controls do.
// Loading reads the member's SELECT block, its GROUP BY list and the provider; Validate
// refuses what cannot be saved; Save writes everything back. UI thread only.
#include <string>

#include "zqQBControlState.h"

class TzqUnionSubQuery;
class TzqSQLContext;
class TzqMYSQLSyntaxProvider;
class TSQLSubQuerySelectExpression;
class TMYSQLSubQuerySelectExpressionExtender;

class TzqQueryPropsMYModel {
 public:
  // Reads the member's MySQL parts; raises Exception when the context's provider is not the
  // MySQL one or the member has no SELECT block.
  TzqQueryPropsMYModel(TzqUnionSubQuery& member, TzqSQLContext& context);

  // "General": the options and GROUP BY.
  TzqControlState cbHighPriority, cbStraightJoin, cbBigResult, cbBufferResult, cbSmallResult, cbCalcFoundRows;
  TzqControlState cbCacheOp, rbCache{true, true, ""}, rbNoCache;
  TzqControlState cbGroupByWithRollup;
  // "INTO Clause", shown only while the provider allows INTO.
  bool IntoPageShown = true;
  TzqControlState cbInto, eFileName{false, true, "filename.dat"}, rbOutFile{true, true, ""}, rbDumpFile;
  TzqControlState cbFTerminated, eFTerm{false, true, "\\t"}, cbFEnclosed, eFEnc, cbFEnclosedOpt;
  TzqControlState cbFEscaped, eFEsc{false, true, "\\\\"}, cbRStarting, eRStart, cbRTerminated,
      eRTerm{false, true, "\\n"};
  // "LIMIT & LOCK".
  TzqControlState cbLimit, eLimit{false, true, "0"}, cbOffset, eOffset{false, true, "0"};
  TzqControlState cbLock, rbLockForUpdate{true, true, ""}, rbLockInShareMode;

  // The click handlers.
  void cbCacheOpClick();
  void cbIntoClick();
  void rbOutFileClick();  // both radio buttons
  void cbFTerminatedClick();
  void cbFEnclosedClick();
  void cbFEscapedClick();
  void cbRStartingClick();
  void cbRTerminatedClick();
  void cbLimitClick();
  void cbOffsetClick();
  void cbLockClick();
  // A radio button of a pair chosen (the other one is cleared), then its handler.
  void SelectCache(bool noCache);
  void SelectDumpFile(bool dumpFile);
  void SelectShareMode(bool shareMode);

  // With LIMIT checked its count, and with OFFSET its offset, must be whole numbers from 0 to
  // 2147483647; raises EConvertError naming the text otherwise.
  void Validate() const;
  // Validates, then writes every part into the SELECT block, its GROUP BY list and the lock
  // mode. Values written into INTO are string literals: a quote in an edit is doubled, a
  // backslash escape is kept as written ("\t" stays a tab).
  void Save();

  // An edit's text as a MySQL string literal, and the text an edit shows for a literal.
  static std::string Quote(const std::string& text);
  static std::string Unquote(const std::string& literal);

 private:
  void Load();
  TzqUnionSubQuery& FMember;
  TzqSQLContext& FContext;
  TSQLSubQuerySelectExpression& FBlock;
  TzqMYSQLSyntaxProvider& FProvider;
};
