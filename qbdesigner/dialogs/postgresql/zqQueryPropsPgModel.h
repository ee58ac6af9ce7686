#pragma once
// What the PostgreSQL "Query Properties" dialog edits, without widgets: the select mode of
// one union member, its INTO [TEMPORARY] TABLE clause, and the LIMIT and OFFSET of the
// sub-query it belongs to (shared by all its members). Each control of the dialog is a state
// here (checked, enabled, text) under the control's name; the click handlers set the enabled
// states as the dialog's controls do. Validate refuses what cannot be saved; Save writes
// back. UI thread only.
#include <string>

#include "zqQBControlState.h"

class TzqUnionSubQuery;
class TzqSQLContext;
class TzqPGSQLSyntaxProvider;
class TSQLSubQuerySelectExpression;
class TSQLSubQueryExpressions;

class TzqQueryPropsPgModel {
 public:
  // Reads the member's PostgreSQL parts; raises Exception when the context's provider is not
  // the PostgreSQL one or the member has no SELECT block.
  TzqQueryPropsPgModel(TzqUnionSubQuery& member, TzqSQLContext& context);

  // "SELECT Type".
  TzqControlState rbNone, rbDistinct, rbAll;
  // LIMIT and OFFSET of the sub-query.
  TzqControlState cbLimit, eLimit{false, true, "0"}, cbOffset, eOffset{false, true, "0"};
  // INTO, shown only while the provider allows it.
  bool IntoPanelShown = true;
  TzqControlState checkIntoClause, checkTemporary, lblTable, editTableName;

  void cbLimitClick();
  void cbOffsetClick();
  void checkIntoClauseClick();
  // One of the three select types chosen (the others are cleared).
  void SelectType(TzqControlState TzqQueryPropsPgModel::*button);

  // With LIMIT (OFFSET) checked its text must be a whole number from 0 to 2147483647
  // (EConvertError naming the text); with INTO checked the table name must be an object
  // name ("INTO TABLE: Invalid object name"). Nothing is written.
  void Validate() const;
  // Validates, then writes the select mode, LIMIT, OFFSET and, where the INTO panel is shown,
  // the INTO clause. A hidden INTO panel leaves the block's INTO as it is.
  void Save();
  // The client height the form takes: the panels shown.
  int ClientHeight() const;

 private:
  void Load();
  TzqUnionSubQuery& FMember;
  TzqSQLContext& FContext;
  TSQLSubQuerySelectExpression& FBlock;
  TSQLSubQueryExpressions& FStatement;
};
