#pragma once
// For the tests of the table objects: tables, columns and indexes made by hand in a
// database on a recorded connection, in the state of objects read from the catalogue
// (nothing pending), so that a test records only the change it makes.
#include <string>

#include "MSSQLTestSupport.h"
#include "MSTables.h"

namespace mstest {

inline TMSTables& Tables(TMSDatabase& db) {
  return dynamic_cast<TMSTables&>(db.Collection(TMSCollectionKind::Tables));
}

// Nothing pending on the object, as after a read (which also stamps its refresh tick).
inline void Settle(TMSBaseObject& object) {
  object.SetModified(false);
  object.ResetChangeFlags();
  object.RefreshTick = 1;
}

inline bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

inline TMSTable& AddTable(TMSDatabase& db, const std::string& schema, const std::string& name) {
  TMSTable* t = Tables(db).Add();
  t->SetName(name);
  t->SetSchema(schema);
  Settle(*t);
  Tables(db).SetModified(false);
  return *t;
}

inline TMSField& AddField(TMSTable& table, const std::string& name, TMSFieldType type, int size = 0,
                          bool notNull = false) {
  TMSField* f = table.Fields().Add();
  f->SetName(name);
  f->SetFieldType(type);
  f->SetSize(size);
  f->SetIsNotNull(notNull);
  f->SetDefaultWithValues(false);
  Settle(*f);
  table.Fields().SetModified(false);
  return *f;
}

// An index on the columns (a name ending in " DESC" is descending), with row and page
// locks allowed as the server's default.
inline TMSIndex& AddIndex(TMSTable& table, const std::string& name, std::initializer_list<std::string> columns) {
  TMSIndex* index = table.Indices().Add();
  index->SetName(name);
  index->SetOptions(IndexOption(TMSIndexOption::msiopRowLock) | IndexOption(TMSIndexOption::msiopPageLock));
  for (const std::string& c : columns) {
    TMSIndexPart* part = index->Parts().Add();
    const bool desc = c.size() > 5 && c.compare(c.size() - 5, 5, " DESC") == 0;
    part->SetFieldName(desc ? c.substr(0, c.size() - 5) : c);
    if (desc) part->SetOrder(TMSIndexOrder::msioDescending);
  }
  Settle(*index);
  table.Indices().SetModified(false);
  return *index;
}

}  // namespace mstest
