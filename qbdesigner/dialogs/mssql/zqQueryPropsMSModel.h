#pragma once
// What the SQL Server "Query Properties" dialog edits, without widgets: the select mode, TOP
// with PERCENT and WITH TIES, SELECT ... INTO and GROUP BY ALL / WITH CUBE / WITH ROLLUP of
// one union member. Each control of the dialog is a state here (checked, enabled, text)
// under the control's name; the click handlers set the enabled states as the dialog's
// controls do. Loading reads the member's SELECT block, its GROUP BY list and the provider;
// Validate refuses a TOP value that is no expression; Save writes everything back. UI
// thread only.
#include <string>

#include "zqQBControlState.h"

class TzqUnionSubQuery;
class TzqSQLContext;
class TzqMSSQLSyntaxProvider;
class TSQLSubQuerySelectExpression;

class TzqQueryPropsMSModel {
 public:
  // Reads the member's SQL Server parts; raises Exception when the context's provider is not
  // the SQL Server one or the member has no SELECT block.
  TzqQueryPropsMSModel(TzqUnionSubQuery& member, TzqSQLContext& context);

  // "SELECT": exactly one of the three is checked.
  TzqControlState rbNone{true, true, ""}, rbDistinct, rbAll;
  // TOP: the value is any expression text.
  TzqControlState cbTop, eTop{false, true, "0"}, cbTopPercent, cbTopWithTies;
  // GROUP BY: ALL, and the item of "(none)", "WITH CUBE", "WITH ROLLUP".
  TzqControlState cbGroupByAll;
  int GroupByWithIndex = 0;
  static constexpr const char* kGroupByWithItems[] = {"(none)", "WITH CUBE", "WITH ROLLUP"};
  // INTO, shown only while the provider allows INTO.
  bool IntoShown = true;
  TzqControlState cbInto, eInto;

  // The click handlers.
  void cbTopClick();
  void cbIntoClick();
  // A select mode chosen (the other two are cleared): 0 default, 1 DISTINCT, 2 ALL.
  void SelectMode(int mode);

  // With TOP checked, its value must parse as an expression of the dialect; raises the
  // parser's error otherwise. Nothing is changed.
  void Validate() const;
  // Validates, then writes every part into the SELECT block and its GROUP BY list. An INTO
  // name that does not parse, even inside brackets, leaves no INTO target.
  void Save();

 private:
  void Load();
  TzqUnionSubQuery& FMember;
  TzqSQLContext& FContext;
  TSQLSubQuerySelectExpression& FBlock;
  TzqMSSQLSyntaxProvider& FProvider;
};
