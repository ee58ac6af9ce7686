/*
 * Converts between a block's mode node and the three dialog choices. Reading tests the node's
 * class, with no node giving Default; writing replaces the node, so a block set to Default reads
 * back as Default.
 */
#include "zqQBSelectMode.h"

#include "zqAST.h"

TzqSelectMode ReadSelectMode(TSQLSubQuerySelectExpression& block) {
  TSQLSubQuerySelectMode* mode = block.SelectMode();
  if (mode && mode->Is<TSQLSubQuerySelectModeAll>()) return TzqSelectMode::All;
  if (mode && mode->Is<TSQLSubQuerySelectModeDistinct>()) return TzqSelectMode::Distinct;
  return TzqSelectMode::Default;
}

void WriteSelectMode(TSQLSubQuerySelectExpression& block, TzqSelectMode mode, TastContext* ctx) {
  switch (mode) {
    case TzqSelectMode::Distinct:
      block.SetSelectMode(NewNode<TSQLSubQuerySelectModeDistinct>(ctx));
      break;
    case TzqSelectMode::All:
      block.SetSelectMode(NewNode<TSQLSubQuerySelectModeAll>(ctx));
      break;
    case TzqSelectMode::Default:
      block.SetSelectMode(nullptr);
      break;
  }
}
