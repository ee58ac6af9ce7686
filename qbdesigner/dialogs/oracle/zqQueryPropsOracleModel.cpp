/*
 * Translates between the class of a block's select mode node and the dialog's choice, once in each
 * direction. The model keeps a reference to the block, not a copy, so the block must outlive it.
 */
#include "zqQueryPropsOracleModel.h"

#include "zqAST.h"

TzqQueryPropsOracleModel::TzqQueryPropsOracleModel(TSQLSubQuerySelectExpression& block) : FBlock(block) {
  const TSQLSubQuerySelectMode* mode = block.SelectMode();
  // No mode node means a plain SELECT, and SelectType keeps its initial stDefault.
  if (!mode) return;
  // Exact classes: a descendant of one of them is a mode the dialog does not know.
  if (mode->ClassType() == &TSQLSubQuerySelectModeAll::StaticClass())
    SelectType = stAll;
  else if (mode->ClassType() == &TSQLSubQuerySelectModeDistinct::StaticClass())
    SelectType = stDistinct;
  else if (mode->ClassType() == &TSQLSubQuerySelectModeUnique::StaticClass())
    SelectType = stUnique;
}

void TzqQueryPropsOracleModel::Save(TastContext* ctx) {
  switch (SelectType) {
    case stDistinct:
      FBlock.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(ctx));
      break;
    case stAll:
      FBlock.SetSelectMode(NewNode<TSQLSubQuerySelectModeAll>(ctx));
      break;
    case stUnique:
      FBlock.SetSelectMode(NewNode<TSQLSubQuerySelectModeUnique>(ctx));
      break;
    default:
      // A mode that was read as the default ends here too, so saving removes it.
      FBlock.SetSelectMode(nullptr);
      break;
  }
}
