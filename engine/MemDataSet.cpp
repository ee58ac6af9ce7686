#include "MemDataSet.h"

#include "Exception.h"

void TMemDataSet::AddColumn(const std::string& name, TFieldType type, int size) {
  if (!FRows.empty()) throw Exception("TMemDataSet: column " + name + " added after rows");
  TFieldDef d;
  d.Name = name;
  d.DataType = type;
  d.Size = size;
  AddField(d);
}

void TMemDataSet::AppendRow(std::vector<Variant> row) {
  if (int(row.size()) != FieldCount()) throw Exception("TMemDataSet: a row does not match the columns");
  FRows.push_back(std::move(row));
}

void TMemDataSet::Open() {
  FActive = true;
  First();
}

void TMemDataSet::First() {
  FPos = 0;
  Load();
}

void TMemDataSet::Next() {
  if (FPos < FRows.size()) ++FPos;
  Load();
}

void TMemDataSet::Load() {
  for (int i = 0; i < FieldCount(); ++i)
    Fields(i).SetValue(FPos < FRows.size() ? FRows[FPos][size_t(i)] : Variant::Null());
}
