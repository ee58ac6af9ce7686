/*
 * Builds the ALTER DATABASE text for file groups and files, and the file lists that a CREATE
 * DATABASE statement takes. Loading fills the fields directly from catalogue rows, while the
 * setters record a numbered change aspect that the ALTER text later tests. A file knows its group
 * by name only, so the group collection finds its files by asking the database's file collection
 * for that name. Log files carry an empty group name, which is also how their list is fetched.
 */
#include "MSStorage.h"

#include "DataSet.h"
#include "MSItemText.h"
#include "MSSQLMeta.h"
#include "TextUtils.h"

namespace {

// Bit masks tested against the status column; a group status of 24 (8 + 16) is both read-only and
// default.
constexpr int32_t kGroupReadOnly = 8, kGroupDefault = 16;
constexpr int32_t kFileLog = 64, kFilePercentGrowth = 1048576;

// "ALTER DATABASE [db]\r\nclause\r\nGO" for the database the item belongs to.
std::string DatabaseStatement(const TMSBaseObject& item, const std::string& clause) {
  // The statement names the database, so an item outside one cannot be scripted, and the create,
  // drop, alter and rename texts raise here. Each clause gets an ALTER DATABASE and a GO of its
  // own.
  TMSDatabase* db = item.Database();
  if (!db) throw Exception("The storage object " + item.GetName() + " belongs to no SQL Server database");
  return "ALTER DATABASE " + BracketName(db->GetName()) + "\r\n" + clause + "\r\nGO";
}

std::string GrowthText(int growth, bool percent) {
  // A growth of 10 gives "10 %" as a percentage but "80 KB" as pages; zero is written as "0" in
  // both cases.
  if (percent && growth != 0) return std::to_string(growth) + " %";
  return MSFileSizeText(growth);
}

}  // namespace

std::string MSFileSizeText(int64_t pages) {
  if (pages == 0) return "0";
  // 128 pages of 8 KB make one megabyte: 256 pages give "2 MB", 100 pages give "800 KB".
  if (pages % 128 == 0) return std::to_string(pages / 128) + " MB";
  return std::to_string(pages * 8) + " KB";
}

// ---------------------------------------------------------------------------------------
// File groups

const TPropTable* TMSFileGroup::Published() const {
  using G = TMSFileGroup;
  // Built once and shared by all groups, on top of the base class's table. Writes go through the
  // setters, so a value set by property name is recorded as a change too.
  static const TPropTable table(
      TMSItemWOTran::Published(),
      {
          Prop::Boolean<G>(
              "IsDefault", [](const G& g) { return g.IsDefault(); }, [](G& g, bool v) { g.SetIsDefault(v); }),
          Prop::Boolean<G>(
              "IsReadOnly", [](const G& g) { return g.IsReadOnly(); }, [](G& g, bool v) { g.SetIsReadOnly(v); }),
      });
  return &table;
}

void TMSFileGroup::SetIsDefault(bool value) {
  if (value == FIsDefault) return;
  FIsDefault = value;
  SetChanged(1);
}

void TMSFileGroup::SetIsReadOnly(bool value) {
  if (value == FIsReadOnly) return;
  FIsReadOnly = value;
  SetChanged(2);
}

void TMSFileGroup::LoadFromDataSet(TDataSet& row, bool) {
  // The fields are assigned without the setters, because values just read from the server are not
  // changes to script.
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  const int64_t status = RowInt(row, "status");
  FIsDefault = (status & kGroupDefault) != 0;
  FIsReadOnly = (status & kGroupReadOnly) != 0;
}

std::string TMSFileGroup::GetCreateSQL() const {
  const std::string name = BracketName(GetName());
  // The group has to exist before MODIFY FILEGROUP can name it, so ADD comes first.
  std::string text = DatabaseStatement(*this, "ADD FILEGROUP " + name);
  if (FIsDefault) AppendStatement(text, DatabaseStatement(*this, "MODIFY FILEGROUP " + name + " DEFAULT"));
  if (FIsReadOnly) AppendStatement(text, DatabaseStatement(*this, "MODIFY FILEGROUP " + name + " READONLY"));
  return text;
}

std::string TMSFileGroup::GetDropSQL(const std::string& name) const {
  return DatabaseStatement(*this, "REMOVE FILEGROUP " + BracketName(name.empty() ? GetName() : name));
}

std::string TMSFileGroup::GetAlterSQL(const std::string& name) const {
  // The name passed in is the one to address in the statement, which may differ from the current
  // name; an empty one means the current name. With no aspect changed the result stays empty.
  const std::string group = BracketName(name.empty() ? GetName() : name);
  std::string text;
  if (AspectChanged(1) && FIsDefault) text = DatabaseStatement(*this, "MODIFY FILEGROUP " + group + " DEFAULT");
  if (AspectChanged(2))
    AppendStatement(text,
                    DatabaseStatement(*this, "MODIFY FILEGROUP " + group + (FIsReadOnly ? " READONLY" : " READWRITE")));
  return text;
}

std::string TMSFileGroup::GetRenameSQL(const std::string& oldName) const {
  return DatabaseStatement(*this, "MODIFY FILEGROUP " + BracketName(oldName) + " NAME = " + BracketName(GetName()));
}

void TMSFileGroup::Assign(const TPersistent& source) {
  TMSItemWOTran::Assign(source);
  if (auto* src = dynamic_cast<const TMSFileGroup*>(&source)) {
    FIsDefault = src->FIsDefault;
    FIsReadOnly = src->FIsReadOnly;
  }
}

// ---------------------------------------------------------------------------------------
// Files

const TPropTable* TMSFile::Published() const {
  using F = TMSFile;
  static const TPropTable table(
      TMSItemWOTran::Published(),
      {
          Prop::Integer<F>(
              "Size", [](const F& f) { return f.Size(); }, [](F& f, int32_t v) { f.SetSize(v); }),
          Prop::Integer<F>(
              "MaxSize", [](const F& f) { return f.MaxSize(); }, [](F& f, int32_t v) { f.SetMaxSize(v); }),
          Prop::Integer<F>(
              "FileGrowth", [](const F& f) { return f.FileGrowth(); }, [](F& f, int32_t v) { f.SetFileGrowth(v); }),
          Prop::Boolean<F>("IsInPercent", &F::IsInPercent),
      });
  return &table;
}

void TMSFile::SetSize(int value) {
  if (value == FSize) return;
  FSize = value;
  SetChanged(1);
}

void TMSFile::SetMaxSize(int value) {
  // Every value of 0 or less means unlimited, so going from -1 to 0 is no change and the field
  // keeps its -1.
  if (value == FMaxSize || (value <= 0 && FMaxSize <= 0)) return;
  FMaxSize = value;
  SetChanged(2);
}

void TMSFile::SetFileGrowth(int value) {
  if (value == FFileGrowth || (value <= 0 && FFileGrowth <= 0)) return;
  FFileGrowth = value;
  SetChanged(3);
}

std::string TMSFile::GetFileSpec() const {
  const std::string next = ",\r\n    ";
  std::string s = "    ";
  if (!Trim(GetName()).empty()) s += "NAME = " + BracketName(GetName()) + next;
  s += "FILENAME = " + NQuoted(FFileName);
  if (FSize > 0) s += next + "SIZE = " + MSFileSizeText(FSize);
  // A file that does not grow gets no MAXSIZE. With a size of 1280 pages, a growth of 10 percent
  // and a maximum of -1, the lines read SIZE = 10 MB, MAXSIZE = UNLIMITED and FILEGROWTH = 10 %.
  if (FFileGrowth != 0) s += next + "MAXSIZE = " + (FMaxSize > 0 ? MSFileSizeText(FMaxSize) : "UNLIMITED");
  s += next + "FILEGROWTH = " + GrowthText(FFileGrowth, IsInPercent);
  return s;
}

void TMSFile::LoadFromDataSet(TDataSet& row, bool) {
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  FFileName = RowText(row, "filename");
  FFileGroup = RowText(row, "groupname");
  FSize = static_cast<int>(RowInt(row, "size"));
  FMaxSize = static_cast<int>(RowInt(row, "maxsize"));
  FFileGrowth = static_cast<int>(RowInt(row, "growth"));
  FStatus = static_cast<int32_t>(RowInt(row, "status"));
  // Both flags are derived from the status bits here; the later script methods read the flags and
  // not the status.
  IsInPercent = (FStatus & kFilePercentGrowth) != 0;
  FIsLogFile = (FStatus & kFileLog) != 0;
}

std::string TMSFile::GetCreateSQL() const {
  std::string clause = (FIsLogFile ? "ADD LOG FILE (\r\n" : "ADD FILE (\r\n") + GetFileSpec() + " )";
  // Log files belong to no file group, so a group name set on one is left out.
  if (!FIsLogFile && !FFileGroup.empty()) clause += "\r\n  TO FILEGROUP " + BracketName(FFileGroup);
  return DatabaseStatement(*this, clause);
}

std::string TMSFile::GetDropSQL(const std::string& name) const {
  return DatabaseStatement(*this, "REMOVE FILE " + BracketName(name.empty() ? GetName() : name));
}

std::string TMSFile::GetAlterSQL(const std::string& name) const {
  std::vector<std::string> items;
  if (AspectChanged(1)) items.push_back("SIZE = " + MSFileSizeText(FSize));
  // As in the file spec, the maximum is written only for a file that grows.
  if (AspectChanged(2) && FFileGrowth != 0)
    items.push_back("MAXSIZE = " + (FMaxSize > 0 ? MSFileSizeText(FMaxSize) : std::string("UNLIMITED")));
  if (AspectChanged(3)) items.push_back("FILEGROWTH = " + GrowthText(FFileGrowth, IsInPercent));
  const std::string file = "NAME = " + BracketName(name.empty() ? GetName() : name);
  std::string text;
  for (const std::string& item : items) {
    // The list and its count start afresh for each property, so a file with a new size and a new
    // growth gives two statements, each holding NAME and one property.
    std::string list;
    int count = 0;
    AppendWrapped(list, file, count, 2, "    ", ", ");
    AppendWrapped(list, item, count, 2, "    ", ", ");
    AppendStatement(text, DatabaseStatement(*this, "MODIFY FILE (\r\n" + list + " )"));
  }
  return text;
}

std::string TMSFile::GetRenameSQL(const std::string& oldName) const {
  return DatabaseStatement(
      *this, "MODIFY FILE (\r\nNAME = " + BracketName(oldName) + ", NEWNAME = " + BracketName(GetName()) + " )");
}

void TMSFile::Assign(const TPersistent& source) {
  TMSItemWOTran::Assign(source);
  if (auto* src = dynamic_cast<const TMSFile*>(&source)) {
    FSize = src->FSize;
    FMaxSize = src->FMaxSize;
    FFileGrowth = src->FFileGrowth;
    IsInPercent = src->IsInPercent;
    FFileName = src->FFileName;
    FFileGroup = src->FFileGroup;
    FIsLogFile = src->FIsLogFile;
    FStatus = src->FStatus;
  }
}

// ---------------------------------------------------------------------------------------
// Collections

std::string TMSFiles::GetRefreshSQL(const std::string& name, const std::string&) const {
  // The outer join keeps log files, which match no file group and come back without a group name.
  // The aliases must stay in step with the column names the file's load method reads.
  std::string sql =
      "SELECT f.fileid AS id, f.name, f.size, f.maxsize, f.growth, f.status, f.filename, g.groupname FROM sysfiles f "
      "LEFT OUTER JOIN sysfilegroups g ON f.groupid = g.groupid";
  sql += name.empty() ? " ORDER BY f.name" : " WHERE f.name = " + NQuoted(name);
  return sql + " OPTION (ROBUST PLAN)";
}

std::string TMSFiles::GetFileSpecs(const std::string& groupName) const {
  std::string text;
  for (int i = 0; i < Count(); ++i) {
    const TMSFile* f = GetItem(i);
    if (!SameText(f->FileGroup(), groupName)) continue;
    if (!text.empty()) text += ",\r\n";
    // Trimming removes the four leading blanks of the spec, so its first line follows the bracket
    // directly while the later lines keep their indent.
    text += "  ( " + Trim(f->GetFileSpec()) + " )";
  }
  return text;
}

std::string TMSFileGroups::GetRefreshSQL(const std::string& name, const std::string&) const {
  std::string sql = "SELECT g.groupid AS id, g.groupname AS name, g.status FROM sysfilegroups g";
  sql += name.empty() ? " ORDER BY g.groupid" : " WHERE g.groupname = " + NQuoted(name);
  return sql + " OPTION (ROBUST PLAN)";
}

const TMSFiles* TMSFileGroups::Files() const {
  TMSDatabase* db = Database();
  // Gives null when there is no database or its file collection is of another class; callers then
  // treat the groups as having no files.
  return db ? dynamic_cast<const TMSFiles*>(&db->Collection(TMSCollectionKind::Files)) : nullptr;
}

void TMSFileGroups::GetCreateDatabaseParts(std::string& onText, std::string& groupStatements) const {
  onText.clear();
  groupStatements.clear();
  const TMSFiles* files = Files();
  for (int i = 0; i < Count(); ++i) {
    const TMSFileGroup* g = GetItem(i);
    const std::string specs = files ? files->GetFileSpecs(g->GetName()) : std::string();
    if (!specs.empty()) {
      if (!onText.empty()) onText += ",\r\n";
      // PRIMARY is a keyword in the ON list and stands bare, while other groups need FILEGROUP and
      // a bracketed name. The order is that of the collection, which a full refresh reads by group
      // id.
      onText += (g->GetName() == "PRIMARY" ? "PRIMARY" : "FILEGROUP " + BracketName(g->GetName())) + "\r\n" + specs;
    } else {
      if (!groupStatements.empty()) groupStatements += "\r\n\r\n";
      groupStatements += DatabaseStatement(*g, "ADD FILEGROUP " + BracketName(g->GetName()));
    }
  }
}

std::string TMSFileGroups::GetLogFileSpecs() const {
  const TMSFiles* files = Files();
  return files ? files->GetFileSpecs("") : std::string();
}
