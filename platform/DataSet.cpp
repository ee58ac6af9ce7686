/*
 * Holds the shared part of a dataset: naming field types, looking fields up by name and building
 * the field list. Descendants fill that list through AddField, and its order gives both the index
 * and the default field number.
 */
#include "DataSet.h"

#include "Exception.h"
#include "TextUtils.h"

// The table is indexed by ordinal, so its order must match TFieldType exactly: 15 gives ftBlob. A
// number outside the table, such as 99, gives ftUnknown.
const char* FieldTypeName(TFieldType t) {
  static const char* names[] = {
      "ftUnknown",    "ftString",     "ftSmallint",      "ftInteger",     "ftWord",         "ftBoolean",
      "ftFloat",      "ftCurrency",   "ftBCD",           "ftDate",        "ftTime",         "ftDateTime",
      "ftBytes",      "ftVarBytes",   "ftAutoInc",       "ftBlob",        "ftMemo",         "ftGraphic",
      "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle",      "ftTypedBinary", "ftCursor",       "ftFixedChar",
      "ftWideString", "ftLargeint",   "ftADT",           "ftArray",       "ftReference",    "ftDataSet",
      "ftOraBlob",    "ftOraClob",    "ftVariant",       "ftInterface",   "ftIDispatch",    "ftGuid",
      "ftTimeStamp",  "ftFMTBcd",     "ftFixedWideChar", "ftWideMemo",    "ftOraTimeStamp", "ftOraInterval"};
  const int i = static_cast<int>(t);
  return (i >= 0 && i < int(sizeof names / sizeof *names)) ? names[i] : "ftUnknown";
}

bool IsBlobFieldType(TFieldType t) {
  return t >= TFieldType::ftBlob && t <= TFieldType::ftWideMemo;
}

void TDataSet::FieldIndexOutOfRange(int i) {
  throw Exception("Field index out of range (" + std::to_string(i) + ")");
}

// With duplicate names the first field added wins; a missing name gives nullptr, which FieldByName
// turns into an exception.
TField* TDataSet::FindField(const std::string& name) const {
  for (const auto& f : FFields)
    if (SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (!f) throw Exception("Field '" + name + "' not found");
  return *f;
}

std::vector<TFieldDef> TDataSet::FieldDefs() const {
  std::vector<TFieldDef> out;
  for (const auto& f : FFields) out.push_back(f->Def());
  return out;
}

TField& TDataSet::AddField(TFieldDef def) {
  // Zero means unnumbered: the third field added gets 3. The returned reference survives later
  // additions, because the vector moves the pointers and not the fields.
  if (def.FieldNo == 0) def.FieldNo = FieldCount() + 1;
  FFields.push_back(std::make_unique<TField>(std::move(def)));
  return *FFields.back();
}
