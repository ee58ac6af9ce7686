#pragma once
// What the InterBase and Firebird query properties dialogs edit, without widgets: the select
// mode of one SELECT block (default, DISTINCT or ALL) and its FIRST/SKIP row limit. The model
// reads the block when made; Validate refuses a FIRST or SKIP text that is neither a whole
// number nor an expression of the dialect (the parser's "Bad expression" error); Save writes
// mode and limit back into the block and its extender. UI thread only.
#include <memory>
#include <string>

#include "zqQBSelectMode.h"

class TzqUnionSubQuery;
class TzqSQLContext;
class TSQLExpressionItem;

class TzqQueryPropsIbModel {
 public:
  using TSelectMode = TzqSelectMode;

  // Raises when the union member's block holds no InterBase or Firebird clauses (another provider).
  TzqQueryPropsIbModel(TzqUnionSubQuery& member, TzqSQLContext& context);
  TzqUnionSubQuery& Member() const { return FMember; }

  TSelectMode SelectMode = TSelectMode::Default;
  bool First = false;
  std::string FirstText = "0";
  // Only taken together with First.
  bool Skip = false;
  std::string SkipText = "0";

  // Raises EzqSQLError at the farthest token of a checked text that does not parse.
  void Validate() const;
  // Validates, then writes: the select mode node (none for Default), and the FIRST/SKIP clause
  // with the parsed values, or no clause. A value that is not a plain number, parameter or
  // bracketed expression is stored in brackets, since FIRST and SKIP read nothing else.
  void Save();

 private:
  std::unique_ptr<TSQLExpressionItem> Value(const std::string& text) const;
  TzqUnionSubQuery& FMember;
  TzqSQLContext& FContext;
};
