#pragma once
#include <memory>
#include <string>

#include "DataSet.h"
#include "MdbAccess.h"

// A read-only dataset over one SELECT on an Access file:
//   SELECT * | COUNT(*) | col [AS alias], ... FROM table [WHERE condition]
// with [..] or `..` quoted names, qualified with "." or "!" ("..." and '...' are text). The condition supports
// comparisons, AND, OR, NOT, parentheses, IS [NOT] NULL, [NOT] LIKE, [NOT] BETWEEN, [NOT] IN (...), + - * /, and
// number, text, #date#, TRUE/FALSE and NULL literals. Anything else raises EAccessError.
// The file must outlive the query. One thread at a time.
class TMdbQuery : public TDataSet {
 public:
  explicit TMdbQuery(const TMdbFile& file);
  ~TMdbQuery() override;
  std::string Sql;
  void Open() override;
  void Close() override;
  bool Active() const override { return FActive; }
  void First() override;
  void Next() override;
  bool Eof() const override { return FEof; }

  struct Plan;

 private:
  void Advance();
  // Raises EAccessError when a value the row filter reads is damaged in the row just read.
  void CheckFilterValues() const;
  const TMdbFile& FFile;
  std::unique_ptr<Plan> FPlan;
  std::unique_ptr<TMdbTableCursor> FCursor;
  bool FActive = false;
  bool FEof = true;
  bool FCountDone = false;
};
