#pragma once
// TMemDataSet: a small dataset whose rows are held in memory, for schema rowsets and other
// short results made by the provider layer. Owned by its caller; one thread at a time.
#include <string>
#include <vector>

#include "DataSet.h"

class TMemDataSet : public TDataSet {
 public:
  // Adds a column; only before the first row.
  void AddColumn(const std::string& name, TFieldType type, int size = 0);
  void AppendRow(std::vector<Variant> row);  // one value per column
  int RowCount() const { return static_cast<int>(FRows.size()); }

  void Open() override;
  void Close() override { FActive = false; }
  bool Active() const override { return FActive; }
  void First() override;
  void Next() override;
  bool Eof() const override { return !FActive || FPos >= FRows.size(); }

 private:
  void Load();
  std::vector<std::vector<Variant>> FRows;
  size_t FPos = 0;
  bool FActive = false;
};
