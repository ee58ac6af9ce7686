#include "MyProjectScript.h"

#include "BaseEngine.h"
#include "CoreMeta.h"
#include "CoreMetaConvertor.h"
#include "MySQLDBConvertor.h"
#include "MySQLMeta.h"
#include "MySQLTables.h"
#include "ProfileClasses.h"
#include "SourceDatabases.h"
#include "StringList.h"

const char* const kDefaultScriptServerVersion = "5.7.0";

namespace {

// The source tables the project copies, in the project's order; every table when it lists none.
std::vector<TCoreTable*> ProjectTables(TCoreDatabase& source, const TProjectInfo& project) {
  std::vector<TCoreTable*> tables;
  const TImportTableList& list = project.ImportTableList();
  if (list.Count() == 0) {
    for (int i = 0; i < source.Tables().Count(); ++i) tables.push_back(source.Tables()[i]);
    return tables;
  }
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& name = list.GetItem(i)->SourceTable;
    auto* table = dynamic_cast<TCoreTable*>(source.Tables().FindByText(name));
    if (!table)
      throw Exception("The source database " + source.GetName() + " has no table '" + name +
                      "' that the project copies");
    tables.push_back(table);
  }
  return tables;
}

const TImportTable* ImportTableOf(const TProjectInfo& project, TCoreDatabase& source, const TCoreTable& table) {
  const TImportTableList& list = project.ImportTableList();
  for (int i = 0; i < list.Count(); ++i)
    if (source.Tables().FindByText(list.GetItem(i)->SourceTable) == &table) return list.GetItem(i);
  return nullptr;
}

}  // namespace

void ReadProjectCatalog(TCoreDatabase& source, const TProjectInfo& project) {
  const TSourceConnectionInfo& info = project.SourceDatabase();
  source.Tables().RefreshNames();
  for (TCoreTable* table : ProjectTables(source, project)) {
    table->Fields().Refresh();
    if (!info.SkipIndices || !info.SkipKeys) table->Indexes().Refresh();
    if (source.SupportsForeignKeys() && !info.SkipForeingKeys) table->ForeignKeys().Refresh();
  }
  source.RemoveDuplicateIndexes();
}

void SelectProjectObjects(TCoreDBConvertor& convertor, TCoreDatabase& source, const TProjectInfo& project) {
  const TSourceConnectionInfo& info = project.SourceDatabase();
  convertor.ClearSelection();
  for (TCoreTable* table : ProjectTables(source, project)) {
    convertor.SetObjectSelected(true, table->Id);
    const TImportTable* it = ImportTableOf(project, source, *table);
    if (!it || it->Fields.Count() == 0) {
      for (int k = 0; k < table->Fields().Count(); ++k) convertor.SetObjectSelected(true, table->Fields()[k]->Id);
    } else {
      for (int k = 0; k < it->Fields.Count(); ++k) {
        const std::string& name = it->Fields.GetItem(k)->SourceField;
        if (name.empty()) continue;  // a destination column without a source column
        TCoreNamedItem* field = table->Fields().FindByText(name);
        if (!field)
          throw Exception("The source table " + table->Name + " has no field '" + name + "' that the project maps");
        convertor.SetObjectSelected(true, field->Id);
      }
    }
    for (int k = 0; k < table->Indexes().Count(); ++k) {
      const TCoreIndex* index = table->Indexes()[k];
      if (index->Primary ? !info.SkipKeys : !info.SkipIndices) convertor.SetObjectSelected(true, index->Id);
    }
    if (!info.SkipForeingKeys)
      for (int k = 0; k < table->ForeignKeys().Count(); ++k)
        convertor.SetObjectSelected(true, table->ForeignKeys()[k]->Id);
  }
}

void ApplyProjectNames(TMyDatabase& target, TCoreDatabase& source, const TProjectInfo& project) {
  TMyTables& tables = target.MyTables();
  for (int i = 0; i < tables.Count(); ++i) {
    TMyTable& table = *tables.GetItem(i);
    auto* sourceTable = dynamic_cast<TCoreTable*>(source.FindItemById(TCoreItemId(table.ObjectId)));
    if (!sourceTable) continue;
    const TImportTable* it = ImportTableOf(project, source, *sourceTable);
    if (!it) continue;
    if (!it->DestTable.empty()) RenameMyTable(target, table, it->DestTable);
    for (int k = 0; k < table.MyFields().Count(); ++k) {
      TMyField& field = *table.MyFields().GetItem(k);
      const TCoreNamedItem* sourceField = source.FindItemById(TCoreItemId(field.ObjectId));
      if (!sourceField) continue;
      for (int m = 0; m < it->Fields.Count(); ++m) {
        const TImportField* map = it->Fields.GetItem(m);
        if (map->SourceField == sourceField->Name && !map->DestField.empty()) {
          RenameMyColumn(target, table, field, map->DestField);
          break;
        }
      }
    }
  }
}

void BuildProjectDatabaseScript(const TProjectInfo& project, TCoreDBConvertor& convertor, TMyDatabase& target,
                                TStringList& lines, int32_t serverVersion) {
  TBaseEngine* engine = GetGlobalEngine();
  if (!engine) throw Exception("No target engine is linked into this program");
  std::unique_ptr<TCoreDatabase> source = CreateSourceDatabase(project.SourceDatabase());
  if (!source->Connect()) throw Exception("Cannot connect to the source database " + source->GetName());
  try {
    ReadProjectCatalog(*source, project);
    SelectProjectObjects(convertor, *source, project);
    target.SetName(project.DestinationDatabase().DBName);
    target.MyTables().Clear();
    convertor.Convert(*source, target);
    ApplyProjectNames(target, *source, project);
    // The server refuses a table without columns: say which one instead.
    for (int i = 0; i < target.MyTables().Count(); ++i)
      if (target.MyTables().GetItem(i)->MyFields().Count() == 0)
        throw Exception("The table " + target.MyTables().GetItem(i)->GetName() +
                        " has no column to create: the project maps none of its source columns, or its columns "
                        "could not be read");
  } catch (...) {
    source->Disconnect();
    throw;
  }
  source->Disconnect();
  engine->BuildDDLScript(target, lines, true, true, true, true, serverVersion ? serverVersion : target.ServerVersion());
}
