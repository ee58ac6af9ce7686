#pragma once
// What the Access "Query Properties" dialog edits, without widgets: the select mode (none,
// DISTINCT, DISTINCTROW, ALL), TOP with PERCENT and the INTO target of one union member.
// Each control is a state here (checked, enabled, text) under the control's name; the click
// handlers set the enabled states as the dialog's controls do.
//
// Saving is all or nothing: Validate parses the TOP count and the INTO target first, and Save
// changes the block only when both parse. A block that holds an INTO target while the
// provider denies INTO is refused with a message instead of losing its target. UI thread
// only.
#include <memory>
#include <string>

#include "zqQBControlState.h"

class TzqUnionSubQuery;
class TzqSQLContext;
class TzqMSAccessSyntaxProvider;
class TSQLSubQuerySelectExpression;
class TSQLExpressionItem;
class TSQLQualifiedName;

class TzqQueryPropsAcModel {
 public:
  // Reads the member's Access parts; raises Exception when the context's provider is not the
  // Access one or the member has no SELECT block.
  TzqQueryPropsAcModel(TzqUnionSubQuery& member, TzqSQLContext& context);
  ~TzqQueryPropsAcModel();

  // "SELECT": exactly one of the four is checked.
  TzqControlState rbNone{true, true, ""}, rbDistinct, rbDistinctRow, rbAll;
  // TOP: the count is any expression text.
  TzqControlState cbTop, eTop{false, true, "0"}, cbTopPercent;
  // INTO, shown only while the provider allows INTO.
  bool IntoShown = true;
  TzqControlState cbInto, eInto;

  // The panels' heights at design time; the client height is their sum, without the INTO
  // panel while it is hidden.
  static constexpr int kSelectTypeHeight = 129, kTopHeight = 64, kIntoHeight = 64, kButtonsHeight = 34;
  int ClientHeight() const;

  void cbTopClick();
  void cbIntoClick();
  // A select mode chosen, the others cleared: 0 default, 1 DISTINCT, 2 DISTINCTROW, 3 ALL.
  void SelectMode(int mode);

  // Raises, changing nothing: the parser's error for a TOP count that is no expression or an
  // INTO target that is no name even in brackets; Exception for an INTO target the provider
  // denies.
  void Validate() const;
  // Validates, then writes the select mode, TOP and INTO into the SELECT block. A TOP part of
  // the kind chosen stays the same node.
  void Save();

 private:
  struct TParsed;
  TParsed Parse() const;
  void Load();
  TzqSQLContext& FContext;
  TSQLSubQuerySelectExpression& FBlock;
  TzqMSAccessSyntaxProvider& FProvider;
};
