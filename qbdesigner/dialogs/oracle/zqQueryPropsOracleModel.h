#pragma once
// What the Oracle query properties dialog edits, without widgets: the select mode of one
// SELECT block (a union member of the query model): default, DISTINCT, ALL or UNIQUE. It reads
// the block when made; Save gives the block a new mode node of the chosen kind (or none) in
// place, never replacing the block. UI thread only, as the query model.
#include <cstdint>

class TSQLSubQuerySelectExpression;
class TastContext;

class TzqQueryPropsOracleModel {
 public:
  // The choices, as the dialog's radio buttons list them top to bottom.
  enum TSelectType : uint8_t { stDefault, stDistinct, stAll, stUnique };

  // The block's mode: a mode of any other class (DISTINCTROW, say) reads as the default.
  explicit TzqQueryPropsOracleModel(TSQLSubQuerySelectExpression& block);
  TSelectType SelectType = stDefault;
  // Frees the block's mode and gives it a new one of the chosen kind, made in ctx; the
  // default leaves the block without a mode.
  void Save(TastContext* ctx);

  // The designed heights of the dialog's two panels, whose sum is its client height.
  static constexpr int kSelectTypeHeight = 125;
  static constexpr int kButtonsHeight = 34;
  static constexpr int ClientHeight() { return kSelectTypeHeight + kButtonsHeight; }

 private:
  TSQLSubQuerySelectExpression& FBlock;
};
