/*
 * Loads CLR assemblies with their files and scripts their creation, change and removal. Setters
 * mark numbered aspects, 1 for files, 2 for permission and 3 for visibility, with 0 for the
 * comment, and GetAlterSQL turns the marked ones into clauses. FLoadedFiles holds the file list as
 * the server has it, FFiles the edited one, and the difference gives the DROP FILE and ADD FILE
 * parts. Each load must therefore set both lists, and so must the acceptance of applied changes
 * bring them together.
 */
#include "MSAssemblies.h"

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSItemText.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

// Names are compared without regard to case, so a file whose name changed only in case is neither
// dropped nor added.
bool HasFile(const std::vector<TMSAssemblyFile>& files, const std::string& name) {
  for (const auto& f : files)
    if (SameText(f.Name, name)) return true;
  return false;
}

// "    N'a',\r\n    N'b'": one file a line.
std::string FileList(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names) {
    if (!s.empty()) s += ",\r\n";
    s += "    " + NQuoted(n);
  }
  return s;
}

}  // namespace

std::string AssemblyPermissionText(TMSAssemblyPermission permission) {
  switch (permission) {
    case TMSAssemblyPermission::msapSafe:
      return "SAFE";
    case TMSAssemblyPermission::msapExternalAccess:
      return "EXTERNAL_ACCESS";
    case TMSAssemblyPermission::msapUnsafe:
      return "UNSAFE";
  }
  return {};
}

// The vectors are compared in order, so a mere reordering marks the files as changed, yet
// GetAlterSQL then finds nothing to drop or add.
void TMSAssembly::SetFiles(const std::vector<TMSAssemblyFile>& files) {
  if (files == FFiles) return;
  FFiles = files;
  SetChanged(1);
}

void TMSAssembly::SetPermission(TMSAssemblyPermission value) {
  if (value == FPermission) return;
  FPermission = value;
  SetChanged(2);
}

void TMSAssembly::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  SetChanged(3);
}

std::string TMSAssembly::GetCreateSQL() const {
  const std::string name = BracketName(GetName());
  std::string from;
  for (const auto& f : FFiles) from += "\r\n  " + NQuoted(f.Name) + ",";
  // Each file was written with a comma behind it, and the last one has to go before WITH.
  if (!from.empty()) from.pop_back();
  from += "\r\nWITH PERMISSION_SET = " + AssemblyPermissionText(FPermission);
  const std::string owner = GetPrincipal().empty() ? "" : "\r\n  AUTHORIZATION " + BracketName(GetPrincipal());
  std::string text = "CREATE ASSEMBLY " + name + owner + "\r\nFROM " + from + "\r\nGO";
  // CREATE ASSEMBLY has no visibility option and makes the assembly visible, so a hidden one needs
  // a second statement.
  if (!FVisible) AppendStatement(text, "ALTER ASSEMBLY " + name + "\r\nWITH VISIBILITY = OFF\r\nGO");
  if (!Trim(GetComment()).empty()) AppendStatement(text, GetCommentSQL(GetName(), true));
  return text;
}

std::string TMSAssembly::GetDropSQL(const std::string& name) const {
  return "DROP ASSEMBLY " + BracketName(name.empty() ? GetName() : name) + "\r\nGO";
}

std::string TMSAssembly::GetExtPropArgs(const std::string& name) const {
  return ExtPropArgs("ASSEMBLY", name);
}

std::string TMSAssembly::GetAlterSQL(const std::string& name) const {
  std::string files;
  // With a and b loaded and b and c now set, a is dropped and c is added. With only c set, every
  // loaded file is gone, and DROP FILE ALL replaces the list.
  if (AspectChanged(1)) {
    std::vector<std::string> removed, added;
    for (const auto& f : FLoadedFiles)
      if (!HasFile(FFiles, f.Name)) removed.push_back(f.Name);
    for (const auto& f : FFiles)
      if (!HasFile(FLoadedFiles, f.Name)) added.push_back(f.Name);
    if (!removed.empty()) {
      if (removed.size() == FLoadedFiles.size())
        files += "  DROP FILE ALL\r\n";
      else
        files += "  DROP FILE \r\n" + FileList(removed) + "\r\n";
    }
    if (!added.empty()) files += "  ADD FILE FROM \r\n" + FileList(added) + "\r\n";
    // Cuts the final line break, two characters, because the statement adds its own before GO.
    if (!files.empty()) files.resize(files.size() - 2);
  }
  std::vector<std::string> options;
  if (AspectChanged(2)) options.push_back("PERMISSION_SET = " + AssemblyPermissionText(FPermission));
  if (AspectChanged(3)) options.push_back(FVisible ? "VISIBILITY = ON" : "VISIBILITY = OFF");
  // UNCHECKED DATA only accompanies another change; alone it would produce an ALTER that alters
  // nothing.
  if (UnCheckData && (!options.empty() || !files.empty())) options.push_back("UNCHECKED DATA");
  std::string body;
  // A single option stays on the line of WITH, while several get one line each, joined by commas.
  if (options.size() == 1) {
    body = "  WITH " + options[0];
  } else if (!options.empty()) {
    body = "  WITH\r\n";
    for (size_t i = 0; i < options.size(); ++i) body += (i ? ",\r\n    " : "    ") + options[i];
  }
  // The grammar of ALTER ASSEMBLY wants the WITH options ahead of DROP FILE and ADD FILE.
  if (!files.empty()) body += (body.empty() ? "" : "\r\n") + files;
  std::string text;
  if (!body.empty()) text = "ALTER ASSEMBLY " + BracketName(name) + "\r\n" + body + "\r\nGO";
  // The comment is an extended property with its own statement, so a change of the comment alone
  // yields no ALTER ASSEMBLY.
  if (AspectChanged(0)) AppendStatement(text, GetCommentSQL(name, false));
  return text;
}

void TMSAssembly::SetName(const std::string& value) {
  // A name may still be set while it is empty, during loading, or as long as the assembly is newly
  // created and not yet on the server. Setting the same name again, blanks around it aside, is
  // accepted too.
  if (!Name().empty() && Trim(value) != Name() && !IsLoading() && !ChangeList().HasKind(mk::Created))
    throw Exception("The assembly " + Name() + " cannot be renamed: SQL Server has no statement for it");
  TMSBaseItem::SetName(value);
}

// Stays empty to match SetName, which refuses to rename an existing assembly.
std::string TMSAssembly::GetRenameSQL(const std::string&) const {
  return {};
}

void TMSAssembly::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  TMSBaseItem::GetDependencies(usedBy, uses);
  if (!HasDependencies()) return;
  // Finds the objects bound to the assembly through sys.assembly_modules, such as CLR procedures
  // and aggregates, and adds them to what the base class found.
  RunDependencyQuery(
      "SELECT o.name, o.type, u.name AS usrname, '' AS colname, CAST(1 AS bit) AS onobj FROM sys.assemblies a INNER "
      "JOIN sys.assembly_modules am ON a.assembly_id = am.assembly_id INNER JOIN sys.objects o ON o.object_id = "
      "am.object_id INNER JOIN sys.schemas u ON o.schema_id = u.schema_id WHERE a.name = " +
      NQuoted(GetName()));
}

void TMSAssembly::LoadFromDataSet(TDataSet& row, bool) {
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  LoadComment(RowText(row, "cmt"));
  // The catalogue counts permission sets from 1 and the enum from 0, so 1 to 3 become 0 to 2.
  // Anything else, such as a 0 that turns into -1, falls back to msapSafe.
  const int64_t set = RowInt(row, "permission_set") - 1;
  FPermission = set >= 0 && set <= 2 ? static_cast<TMSAssemblyPermission>(set) : TMSAssemblyPermission::msapSafe;
  const TField* created = row.FindField("create_date");
  FCreated = created && !created->IsNull() ? created->AsDateTime() : TDateTime(0);
  FVisible = RowBool(row, "is_visible");
  FClrName = RowText(row, "clr_name");
  SetPrincipal(RowText(row, "principal"));
  FFiles.clear();
  // In a bulk load DoRefresh fetches the files of all assemblies with one query. A single reload
  // has to ask for its own.
  if (!IsBulkLoading()) {
    auto* coll = dynamic_cast<TMSAssemblies*>(GetCollection());
    if (TMSDatabase* db = Database(); db && coll)
      db->RunQuery(coll->GetFilesSQL(GetName()), [this](TDataSet& f) {
        FFiles.push_back({RowText(f, "name"), static_cast<int>(RowInt(f, "file_id"))});
      });
  }
  FLoadedFiles = FFiles;
}

// The server now has the edited files, so the next ALTER is worked out from them.
void TMSAssembly::AcceptApplied() {
  TMSBaseItem::AcceptApplied();
  FLoadedFiles = FFiles;
}

void TMSAssembly::Assign(const TPersistent& source) {
  TMSBaseItem::Assign(source);
  if (auto* src = dynamic_cast<const TMSAssembly*>(&source)) {
    FFiles = src->FFiles;
    // The loaded list is copied along, so that the copy scripts the same file changes as its
    // source.
    FLoadedFiles = src->FLoadedFiles;
    FVisible = src->FVisible;
    UnCheckData = src->UnCheckData;
    FPermission = src->FPermission;
    FCreated = src->FCreated;
    FClrName = src->FClrName;
  }
}

TMSAssemblies::TMSAssemblies(TMSDatabase* database)
    : TMSBaseObjCollection(database, TMetaItemClass::Of<TMSAssembly>()) {}

std::string TMSAssemblies::GetRefreshSQL(const std::string& name, const std::string&) const {
  const int v = ServerVersion();
  if (!IsSQL2005OrLater(v)) return {};
  // Both joins are outer ones, so an assembly without a matching principal or without a comment is
  // still listed. Class 5 marks the extended properties of assemblies.
  std::string sql =
      "SELECT a.assembly_id AS id, a.name, a.permission_set, a.is_visible, a.clr_name, a.create_date, "
      "pr.name AS principal, " +
      CommentValueText(v) +
      " AS cmt FROM sys.assemblies a LEFT OUTER JOIN sys.database_principals pr ON pr.principal_id = "
      "a.principal_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = a.assembly_id AND "
      "p.class = 5 AND p.name = 'MS_Description'";
  return sql + (name.empty() ? " ORDER BY a.name" : " WHERE a.name = " + NQuoted(name));
}

std::string TMSAssemblies::GetFilesSQL(const std::string& name) const {
  std::string sql =
      "SELECT f.file_id, f.name, a.name AS assembly FROM sys.assembly_files f INNER JOIN sys.assemblies a ON "
      "a.assembly_id = f.assembly_id ";
  return sql +
         (name.empty() ? "ORDER BY a.name, f.file_id" : "WHERE a.name = " + NQuoted(name) + " ORDER BY f.file_id");
}

// The base class must create the items first, since the file rows are handed out to them by
// assembly name.
void TMSAssemblies::DoRefresh() {
  TMSBaseObjCollection::DoRefresh();
  if (Count() == 0) return;
  int hint = 0;
  Database()->RunQuery(GetFilesSQL(""), [&](TDataSet& row) {
    // Rows come sorted by assembly name, so the index of the last match is a good place to start
    // the next search. A row whose assembly is not in the list is skipped.
    const int i = IndexOfMetaItemNear(*this, RowText(row, "assembly"), "", hint);
    if (i < 0) return;
    hint = i;
    // Written straight into FFiles, because SetFiles would mark the assembly as changed.
    GetItem(i)->FFiles.push_back({RowText(row, "name"), static_cast<int>(RowInt(row, "file_id"))});
  });
  // LoadFromDataSet copied the lists while they were still empty, so the copy is repeated now that
  // the files are in. Otherwise each file would look newly added.
  for (int i = 0; i < Count(); ++i) GetItem(i)->FLoadedFiles = GetItem(i)->FFiles;
  SetModified(false);
}
