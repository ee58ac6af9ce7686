/*
 * Turns a project into the script that creates its MySQL database. BuildProjectDatabaseScript
 * reads the source catalogue, selects the wanted objects, converts them into the target model,
 * puts the project's names on them and has the engine write the statements. ProjectTables resolves
 * the project's table list for these steps, so they agree on tables and order. The order of the
 * steps matters: selection uses the ids of fields and indexes read before it, and renaming finds
 * each converted object through the source id it carries. ReadDestinationServerVersion stands
 * apart and only asks the destination server for its version.
 */
#include "MyProjectScript.h"

#include <unordered_map>
#include <vector>

#include "BaseEngine.h"
#include "CoreMeta.h"
#include "CoreMetaConvertor.h"
#include "LogFunx.h"
#include "MyProfileClasses.h"
#include "MySQLDBConvertor.h"
#include "MySQLMeta.h"
#include "MySQLServer.h"
#include "MySQLTables.h"
#include "ProfileClasses.h"
#include "SourceDatabases.h"
#include "StringList.h"
#include "TextUtils.h"

const char* const kDefaultScriptServerVersion = "5.7.0";

namespace {

// The source tables the project copies, in the project's order (every table when it lists
// none), each with the first entry of the project's table list that names it.
struct TProjectTable {
  // Both pointers are borrowed, from the source and from the project's list, and hold only while
  // neither is changed. Import is null when the project lists no tables.
  TCoreTable* Table;
  const TImportTable* Import;
};

// Needs the source's table names to be read already. A table listed twice comes back twice, both
// times with its first entry: for the list a, b, a the result has three elements, and the first
// and third both point to entry 0.
std::vector<TProjectTable> ProjectTables(TCoreDatabase& source, const TProjectInfo& project) {
  std::vector<TProjectTable> tables;
  const TImportTableList& list = project.ImportTableList();
  if (list.Count() == 0) {
    for (int i = 0; i < source.Tables().Count(); ++i) tables.push_back({source.Tables()[i], nullptr});
    return tables;
  }
  const TCoreTableIndex index(source);
  std::unordered_map<const TCoreTable*, const TImportTable*> first;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string& name = list.GetItem(i)->SourceTable;
    TCoreTable* table = index.Find(name);
    if (!table)
      throw Exception("The source database " + source.GetName() + " has no table '" + name +
                      "' that the project copies");
    // Keyed by the table found and not by the listed name, since two spellings can lead to one
    // table, such as with and without its schema. emplace keeps the entry that came first.
    first.emplace(table, list.GetItem(i));
    tables.push_back({table, nullptr});
  }
  for (TProjectTable& t : tables) t.Import = first[t.Table];
  return tables;
}

}  // namespace

void ReadProjectCatalog(TCoreDatabase& source, const TProjectInfo& project) {
  const TSourceConnectionInfo& info = project.SourceDatabase();
  // The names come first because ProjectTables looks the project's tables up among them.
  source.Tables().RefreshNames();
  for (const TProjectTable& t : ProjectTables(source, project)) {
    TCoreTable* table = t.Table;
    table->Fields().Refresh();
    // The primary key is one of the indexes, so the list is read when either kind is wanted;
    // SelectProjectObjects then leaves out the kind the project skips.
    if (!info.SkipIndices || !info.SkipKeys) table->Indexes().Refresh();
    if (source.SupportsForeignKeys() && !info.SkipForeingKeys) table->ForeignKeys().Refresh();
  }
  source.RemoveDuplicateIndexes();
}

void SelectProjectObjects(TCoreDBConvertor& convertor, TCoreDatabase& source, const TProjectInfo& project) {
  const TSourceConnectionInfo& info = project.SourceDatabase();
  // The convertor may still hold the selection of an earlier run, whose objects would otherwise be
  // converted too.
  convertor.ClearSelection();
  for (const TProjectTable& t : ProjectTables(source, project)) {
    TCoreTable* table = t.Table;
    convertor.SetObjectSelected(true, table->Id);
    const TImportTable* it = t.Import;
    // No mapping at all means every field. A mapping whose entries all lack a source field is
    // different: it selects no field, and BuildProjectDatabaseScript then refuses the table.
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
      // SkipKeys governs the primary index and SkipIndices the others, so either can be left out
      // without the other.
      if (index->Primary ? !info.SkipKeys : !info.SkipIndices) convertor.SetObjectSelected(true, index->Id);
    }
    if (!info.SkipForeingKeys)
      for (int k = 0; k < table->ForeignKeys().Count(); ++k)
        convertor.SetObjectSelected(true, table->ForeignKeys()[k]->Id);
  }
}

void ApplyProjectNames(TMyDatabase& target, TCoreDatabase& source, const TProjectInfo& project) {
  // The project's entry of every source table it lists, and the source's tables and fields
  // by id, each found once.
  std::unordered_map<const TCoreTable*, const TImportTable*> imports;
  // With an empty list ProjectTables gives null entries. Leaving the map empty then means that no
  // table is renamed and that the entry used below is not null.
  if (project.ImportTableList().Count() > 0)
    for (const TProjectTable& t : ProjectTables(source, project)) imports.emplace(t.Table, t.Import);
  std::unordered_map<TCoreItemId, TCoreTable*> tablesById;
  std::unordered_map<TCoreItemId, const TCoreNamedItem*> fieldsById;
  for (int i = 0; i < source.Tables().Count(); ++i) {
    TCoreTable* t = source.Tables()[i];
    tablesById.emplace(t->Id, t);
    for (int k = 0; k < t->Fields().Count(); ++k) fieldsById.emplace(t->Fields()[k]->Id, t->Fields()[k]);
  }
  TMyTables& tables = target.MyTables();
  for (int i = 0; i < tables.Count(); ++i) {
    TMyTable& table = *tables.GetItem(i);
    // A converted table or field carries the id of the source object it came from. One whose id
    // matches nothing in the source keeps its converted name.
    const auto sourceTable = tablesById.find(TCoreItemId(table.ObjectId));
    if (sourceTable == tablesById.end()) continue;
    const auto entry = imports.find(sourceTable->second);
    if (entry == imports.end()) continue;
    const TImportTable* it = entry->second;
    if (!it->DestTable.empty()) RenameMyTable(target, table, it->DestTable);
    for (int k = 0; k < table.MyFields().Count(); ++k) {
      TMyField& field = *table.MyFields().GetItem(k);
      const auto sourceField = fieldsById.find(TCoreItemId(field.ObjectId));
      if (sourceField == fieldsById.end()) continue;
      for (int m = 0; m < it->Fields.Count(); ++m) {
        const TImportField* map = it->Fields.GetItem(m);
        // The first mapping of this source field with a destination name wins: with a to nothing
        // and then a to x, the column becomes x. The break keeps a later mapping from being
        // compared after the rename.
        if (map->SourceField == sourceField->second->Name && !map->DestField.empty()) {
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
  // Whatever fails between here and the end of the block, the source is disconnected before the
  // error passes on unchanged.
  try {
    ReadProjectCatalog(*source, project);
    SelectProjectObjects(convertor, *source, project);
    target.SetName(project.DestinationDatabase().DBName);
    target.MyTables().Clear();
    convertor.Convert(*source, target);
    // Renaming comes before the column check, so the error below gives the table's destination
    // name.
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
  // The script is written from the target model alone, so the source can be closed first.
  source->Disconnect();
  engine->BuildDDLScript(target, lines, true, true, true, true, serverVersion ? serverVersion : target.ServerVersion());
}

// Failures to connect come back as text in failure with an empty result, so a caller can go on
// with a default version.
std::string ReadDestinationServerVersion(const TProjectInfo& project, std::string& failure) {
  failure.clear();
  const TDestConnectionInfo& info = project.DestinationDatabase();
  if (info.Host.empty()) {
    failure = "the project names no destination server";
    return {};
  }
  TMyDatabase probe;
  probe.SetHost(info.Host);
  probe.SetPort(info.Port);
  probe.SetLogin(info.Login);
  probe.SetPassword(info.Password);
  // The record may be a plain base one without SSH members; then the probe connects directly.
  if (const auto* my = dynamic_cast<const TMyDestConnectionInfo*>(&info); my && my->SSHEnable) {
    probe.DBConnectionType = TDBConnectionType::dbctSSH;
    probe.SSHHost = my->SSHHost;
    probe.SSHLogin = my->SSHLogin;
    probe.SSHPassword = my->SSHPassword;
    probe.SSHKeyFile = my->SSHPrivateKey;
    probe.SSHUseKeyFile = my->SSHKeyAuth;
    try {
      // An empty port keeps the probe's own default. stoi throws both for text without a leading
      // number and for a number out of range, and both end in the same message.
      if (!my->SSHPort.empty()) probe.SSHPort = std::stoi(my->SSHPort);
    } catch (const std::exception&) {
      failure = "the SSH port '" + my->SSHPort + "' is no number";
      return {};
    }
  }
  // The server only: the database may not exist before the script makes it.
  TMyHost host;
  probe.InitHost(&host);
  host.Connection().Database.clear();
  host.Connection().ConnectTimeout = 10;
  try {
    host.Connect();
    const std::string version = host.GetServerVersionText();
    host.Disconnect();
    // A server that answers but whose version text cannot be turned into a number counts as a
    // failure too.
    if (MySQLVersionToInt(version) <= 0) failure = "its version '" + version + "' is not one of MySQL's";
    return failure.empty() ? version : std::string();
  } catch (const std::exception& e) {
    // Passwords are masked before the text leaves this function, and each line break character
    // becomes a blank, so the reason fits on one line.
    failure = StringReplace(StringReplace(MaskPasswords(e.what()), "\r", " "), "\n", " ");
    return {};
  }
}
