/*
 * Sorts four user scripts by side (source or destination) and by moment (before or after the
 * import), and supplies the tree, captions and editor settings that go with them. Two predicates
 * split a script kind into side and moment, and the accessors use them to reach the matching field
 * of Scripts. Root stands for no script: accessors that hand out a reference raise on it, while
 * the yes/no questions answer false.
 */
#include "ScriptsPageModel.h"

#include <stdexcept>
#include <utility>

#include "TextFunx.h"

namespace {

bool IsSource(TUserScriptKind kind) {
  return kind == TUserScriptKind::SourceBefore || kind == TUserScriptKind::SourceAfter;
}

bool IsBefore(TUserScriptKind kind) {
  return kind == TUserScriptKind::SourceBefore || kind == TUserScriptKind::DestBefore;
}

// Root is false in both predicates above, so without this check it would pass for DestAfter and
// edits would land in the destination's script.
void RequireScript(TUserScriptKind kind) {
  if (kind == TUserScriptKind::Root) throw std::invalid_argument("the script type row holds no script");
}

}  // namespace

TScriptsPageModel::TScriptsPageModel() : TMigrationPageModel(kScriptsPage, "Additional SQL Scripts") {
  // Shown in data-only runs only, which the migration type decides.
  TabVisible = false;
}

// The const overload makes the choice, so both agree on every kind. Casting const away is allowed
// because this overload runs on a non-const object.
TStringList& TScriptsPageModel::Lines(TUserScriptKind kind) {
  return const_cast<TStringList&>(std::as_const(*this).Lines(kind));
}

// The reference points into Scripts, so a line added through it is at once part of what the
// project stores. SourceAfter, for example, gives Scripts.SourceDB.AfterImport.
const TStringList& TScriptsPageModel::Lines(TUserScriptKind kind) const {
  RequireScript(kind);
  const TUserDBScripts& side = IsSource(kind) ? Scripts.SourceDB : Scripts.DestDB;
  return IsBefore(kind) ? side.BeforeImport : side.AfterImport;
}

bool TScriptsPageModel::HasAbortBox(TUserScriptKind kind) {
  return kind != TUserScriptKind::Root && IsBefore(kind);
}

// The flag belongs to the side, not to the script: SourceBefore and SourceAfter give the same
// reference, and setting one sets the other.
bool& TScriptsPageModel::AbortOnError(TUserScriptKind kind) {
  RequireScript(kind);
  return IsSource(kind) ? Scripts.SourceDB.AbortOnError : Scripts.DestDB.AbortOnError;
}

// Root is tested first because Lines would throw for it.
bool TScriptsPageModel::HasText(TUserScriptKind kind) const {
  return kind != TUserScriptKind::Root && StringsHasText(Lines(kind));
}

// Both sides share the two child captions, so a script row must be told apart by its Kind, not its
// text. The two database rows both carry Root and differ only in caption and place.
std::vector<TScriptsPageModel::TTreeRow> TScriptsPageModel::Tree(const std::string& server) {
  const std::string before = NamedText("sBeforeImportScript", "Before import");
  const std::string after = NamedText("sAfterImportScript", "After import");
  return {{NamedText("sSourceDatabase", "Source database"), TUserScriptKind::Root, false},
          {before, TUserScriptKind::SourceBefore, true},
          {after, TUserScriptKind::SourceAfter, true},
          {NamedTextFmt("sDestDatabaseFmt", "%s database", server), TUserScriptKind::Root, false},
          {before, TUserScriptKind::DestBefore, true},
          {after, TUserScriptKind::DestAfter, true}};
}

std::string TScriptsPageModel::EditorCaption(TUserScriptKind kind, const std::string& server) {
  switch (kind) {
    case TUserScriptKind::SourceBefore:
      return "Source database script before import:";
    case TUserScriptKind::SourceAfter:
      return "Source database script after import:";
    case TUserScriptKind::DestBefore:
      return server + " database script before import:";
    case TUserScriptKind::DestAfter:
      return server + " database script after import:";
    case TUserScriptKind::Root:
      break;
  }
  return std::string();
}

std::string TScriptsPageModel::Hint() {
  return "This step allows you to define additional SQL scripts to be executed on the Source and Target databases, "
         "BEFORE the import process starts and AFTER the import process has finished. \r\n\r\nFor example you can "
         "clear the destination tables' data before the import starts, or you can clear the source tables' data "
         "after the import will be finished.";
}

std::string TScriptsPageModel::AbortCaption() {
  return "Abort import process on script execution error";
}

// The kind carries no server version, so one dialect serves a whole product: a MySQL source gets
// sqlMySQL5 whatever its release. Access shares the SQL Server dialect.
TSQLDialect TScriptsPageModel::SourceDialect(TServerKind kind) {
  switch (kind) {
    case ServerKind::MSSQL:
    case ServerKind::Access:
      return TSQLDialect::sqlMSSQL2K;
    case ServerKind::Oracle:
      return TSQLDialect::sqlOracle;
    case ServerKind::InterBase:
      return TSQLDialect::sqlInterbase75;
    case ServerKind::MySQL:
      return TSQLDialect::sqlMySQL5;
    case ServerKind::PostgreSQL:
      return TSQLDialect::sqlPostgreSQL;
    case ServerKind::DB2:
      return TSQLDialect::sqlDB2;
    case ServerKind::Firebird:
      return TSQLDialect::sqlFirebird2;
    default:
      return TSQLDialect::sqlStandard;
  }
}

// Without a source the defaults stand: standard SQL and no table names. Otherwise the names are
// copied in the order of Tables(), so the result does not follow later changes to the source.
TScriptsPageModel::TSourceEditing TScriptsPageModel::SourceEditing(const TCoreDatabase* source) {
  TSourceEditing editing;
  if (!source) return editing;
  editing.Dialect = SourceDialect(source->ServerKind);
  for (int i = 0; i < source->Tables().Count(); ++i) editing.Tables.push_back(source->Tables()[i]->Name);
  return editing;
}
