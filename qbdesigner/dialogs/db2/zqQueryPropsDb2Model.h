#pragma once
// What the DB2 query properties dialog edits, without widgets: the select mode of one
// SELECT block (default, DISTINCT or ALL) and its FETCH FIRST row count. The model reads
// the block when made; Validate refuses a count that is not a whole number of at least 1;
// Save writes mode and clause back into the block and its DB2 extender. UI thread only.
#include <string>

#include "zqQBSelectMode.h"

class TzqUnionSubQuery;
class TzqSQLContext;

class TzqQueryPropsDb2Model {
 public:
  using TSelectMode = TzqSelectMode;

  // Raises when the union member's block holds no DB2 clauses (another provider).
  TzqQueryPropsDb2Model(TzqUnionSubQuery& member, TzqSQLContext& context);
  TzqUnionSubQuery& Member() const { return FMember; }

  TSelectMode SelectMode = TSelectMode::Default;
  bool FetchFirst = false;
  // The row count as typed; a clause without a count (FETCH FIRST ROW ONLY) shows "1".
  std::string FetchFirstCount = "1";

  // Raises Exception naming the text when FETCH FIRST is on and the count is not a whole
  // number of at least 1.
  void Validate() const;
  // Validates, then writes: a new select mode node (none for Default), and the FETCH FIRST
  // clause with the count, or no clause.
  void Save();

 private:
  TzqUnionSubQuery& FMember;
  TzqSQLContext& FContext;
};
