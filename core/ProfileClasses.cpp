#include "ProfileClasses.h"

#include "Exception.h"
#include "TextUtils.h"
#include "XXCodec.h"

namespace {

const std::vector<std::string> kImportModes = {"dimInsertNew", "dimInsertUpdate", "dimInsertAll", "dimUpdate"};
const std::vector<std::string> kIsolationLevels = {"tilDefault", "tilUncommited", "tilReadCommitted",
                                                   "tilRepeatableRead", "tilSerializable"};
const char* const kImportModeCaptions[] = {"Insert New", "Insert or Update", "Insert All", "Update Existing"};
const char* const kConnectionTypes[] = {"ODBC", "OLEDB", "MSAccess", "ODBCFileDSN"};
const std::string kPasswordMarker = "ciphertext1_";

[[noreturn]] void RefuseAssign(const TPersistent& source, const TPersistent& target) {
  throw Exception("Cannot assign a " + source.ClassName() + " to a " + target.ClassName());
}

template <class T>
const T& SourceAs(const TPersistent& source, const TPersistent& target) {
  auto* s = dynamic_cast<const T*>(&source);
  if (!s) RefuseAssign(source, target);
  return *s;
}

}  // namespace

// ---- TSourceConnectionInfo ----

const TPropTable* TSourceConnectionInfo::Published() const {
  using T = TSourceConnectionInfo;
  static const TPropTable t(nullptr, {
                                         Prop::String<T>("ConnectionType", &T::ConnectionType),
                                         Prop::String<T>("DBName", &T::DBName),
                                         Prop::Integer<T>("ConnectTimeout", &T::ConnectTimeout),
                                         Prop::Integer<T>("CommandTimeout", &T::CommandTimeout),
                                         Prop::Boolean<T>("SpecAuth", &T::SpecAuth),
                                         Prop::String<T>("AccessUser", &T::AccessUser),
                                         Prop::String<T>("AccessPwd", &T::AccessPwd),
                                         Prop::Boolean<T>("CustomExtract", &T::CustomExtract),
                                         Prop::Boolean<T>("UseSchemaMask", &T::UseSchemaMask),
                                         Prop::Boolean<T>("UseTableMask", &T::UseTableMask),
                                         Prop::String<T>("SchemaMask", &T::SchemaMask),
                                         Prop::String<T>("TableMask", &T::TableMask),
                                         Prop::Boolean<T>("SkipIndices", &T::SkipIndices),
                                         Prop::Boolean<T>("SkipKeys", &T::SkipKeys),
                                         Prop::Boolean<T>("SkipForeingKeys", &T::SkipForeingKeys),
                                     });
  return &t;
}

void TSourceConnectionInfo::Assign(const TPersistent& source) {
  const auto& s = SourceAs<TSourceConnectionInfo>(source, *this);
  if (&s != this) TSourceConnectionInfo::operator=(s);
}

TSourceConnectionKind TSourceConnectionInfo::GetConnectionKind() const {
  if (SameText(ConnectionType, "ODBC")) return TSourceConnectionKind::sckODBC;
  if (SameText(ConnectionType, "ODBCFileDSN")) return TSourceConnectionKind::sckODBCFileDSN;
  if (SameText(ConnectionType, "MSAccess")) return TSourceConnectionKind::sckMSAccess;
  return TSourceConnectionKind::sckOLEDB;
}

void TSourceConnectionInfo::SetConnectionKind(int kind) {
  if (kind >= 0 && kind <= 3) ConnectionType = kConnectionTypes[kind];
}

// ---- TDestConnectionInfo, TDestSQLScriptInfo ----

const TPropTable& TDestConnectionInfo::Props() {
  using T = TDestConnectionInfo;
  static const TPropTable t(nullptr, {
                                         Prop::String<T>("Host", &T::Host),
                                         Prop::String<T>("Port", &T::Port),
                                         Prop::String<T>("Login", &T::Login),
                                         Prop::String<T>("Password", &T::Password),
                                         Prop::String<T>("DBName", &T::DBName),
                                     });
  return t;
}

const TPropTable* TDestConnectionInfo::Published() const {
  return &Props();
}

void TDestConnectionInfo::Assign(const TPersistent& source) {
  const auto& s = SourceAs<TDestConnectionInfo>(source, *this);
  if (&s != this) TDestConnectionInfo::operator=(s);
}

const TPropTable& TDestSQLScriptInfo::Props() {
  using T = TDestSQLScriptInfo;
  static const TPropTable t(nullptr, {
                                         Prop::String<T>("FileName", &T::FileName),
                                         Prop::Boolean<T>("AddCreateDatabase", &T::AddCreateDatabase),
                                         Prop::Boolean<T>("AddUseDatabase", &T::AddUseDatabase),
                                         Prop::String<T>("DatabaseName", &T::DatabaseName),
                                     });
  return t;
}

const TPropTable* TDestSQLScriptInfo::Published() const {
  return &Props();
}

void TDestSQLScriptInfo::Assign(const TPersistent& source) {
  const auto& s = SourceAs<TDestSQLScriptInfo>(source, *this);
  if (&s != this) TDestSQLScriptInfo::operator=(s);
}

// ---- fields and tables ----

const TPropTable* TImportField::Published() const {
  using T = TImportField;
  static const TPropTable t(nullptr, {
                                         Prop::String<T>("SourceField", &T::SourceField),
                                         Prop::String<T>("DestField", &T::DestField),
                                         Prop::Boolean<T>("KeyField", &T::KeyField),
                                     });
  return &t;
}

void TImportField::Assign(const TPersistent& source) {
  const auto& s = SourceAs<TImportField>(source, *this);
  SourceField = s.SourceField;
  DestField = s.DestField;
  KeyField = s.KeyField;
  NoSourceNeeded = s.NoSourceNeeded;
}

void TImportFieldList::Assign(const TPersistent& source) {
  TCollection::Assign(SourceAs<TImportFieldList>(source, *this));
}

int TImportFieldList::IndexOfDestField(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->DestField == name) return i;
  return -1;
}

const TPropTable* TImportTable::Published() const {
  using T = TImportTable;
  static const TPropTable t(nullptr, {
                                         Prop::Boolean<T>("Imported", &T::Imported),
                                         Prop::String<T>("SourceTable", &T::SourceTable),
                                         Prop::String<T>("DestTable", &T::DestTable),
                                         Prop::Enum<T>("DataImportMode", kImportModes, &T::DataImportMode),
                                         Prop::Boolean<T>("UpdateByPrimaryKey", &T::UpdateByPrimaryKey),
                                         Prop::String<T>("SourceWhereFilter", &T::SourceWhereFilter),
                                         Prop::Object<T>("Fields", &T::Fields),
                                     });
  return &t;
}

void TImportTable::Assign(const TPersistent& source) {
  const auto& s = SourceAs<TImportTable>(source, *this);
  if (&s == this) return;
  Imported = s.Imported;
  SourceTable = s.SourceTable;
  DestTable = s.DestTable;
  DataImportMode = s.DataImportMode;
  UpdateByPrimaryKey = s.UpdateByPrimaryKey;
  SourceWhereFilter = s.SourceWhereFilter;
  Fields.Assign(s.Fields);
  AutoIncrementField = s.AutoIncrementField;
}

void TImportTableList::Assign(const TPersistent& source) {
  const auto& s = SourceAs<TImportTableList>(source, *this);
  if (&s == this) return;
  TablesApplied = s.TablesApplied;
  TCollection::Assign(s);
}

TImportTable* TImportTableList::FindByDestTable(const std::string& name) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->DestTable == name) return Items(i);
  return nullptr;
}

// ---- scripts ----

const TPropTable* TUserDBScripts::Published() const {
  using T = TUserDBScripts;
  static const TPropTable t(nullptr, {
                                         Prop::Object<T>("BeforeImport", &T::BeforeImport),
                                         Prop::Boolean<T>("AbortOnError", &T::AbortOnError),
                                         Prop::Object<T>("AfterImport", &T::AfterImport),
                                     });
  return &t;
}

void TUserDBScripts::Assign(const TPersistent& source) {
  const auto& s = SourceAs<TUserDBScripts>(source, *this);
  if (&s == this) return;
  BeforeImport.Assign(s.BeforeImport);
  AbortOnError = s.AbortOnError;
  AfterImport.Assign(s.AfterImport);
}

const TPropTable* TUserScripts::Published() const {
  using T = TUserScripts;
  static const TPropTable t(nullptr, {
                                         Prop::Object<T>("SourceDB", &T::SourceDB),
                                         Prop::Object<T>("DestDB", &T::DestDB),
                                     });
  return &t;
}

void TUserScripts::Assign(const TPersistent& source) {
  const auto& s = SourceAs<TUserScripts>(source, *this);
  if (&s == this) return;
  SourceDB.Assign(s.SourceDB);
  DestDB.Assign(s.DestDB);
}

// ---- data options ----

const TPropTable& TImportDataOptions::Props() {
  using T = TImportDataOptions;
  static const TPropTable t(nullptr,
                            {
                                Prop::Boolean<T>("SourceDBUseTransaction", &T::SourceDBUseTransaction),
                                Prop::Enum<T>("SourceDBIsolationLevel", kIsolationLevels, &T::SourceDBIsolationLevel),
                                Prop::String<T>("SourceDBCharset", &T::SourceDBCharset),
                                Prop::Boolean<T>("RaiseErrorOnInvalidChars", &T::RaiseErrorOnInvalidChars),
                                Prop::Boolean<T>("SourceDBForwardCursor", &T::SourceDBForwardCursor),
                                Prop::Integer<T>("RecordsInBlock", &T::RecordsInBlock),
                                Prop::Boolean<T>("CommitBlock", &T::CommitBlock),
                                Prop::Integer<T>("CommitBlockCount", &T::CommitBlockCount),
                                Prop::Boolean<T>("TrimTrailingSpaces", &T::TrimTrailingSpaces),
                                Prop::Boolean<T>("ExtractPicturesFromOleObjects", &T::ExtractPicturesFromOleObjects),
                                Prop::Boolean<T>("UseSQLLogFile", &T::UseSQLLogFile),
                                Prop::Boolean<T>("SQLLogFailedOnly", &T::SQLLogFailedOnly),
                                Prop::String<T>("SQLLogFileName", &T::SQLLogFileName),
                                Prop::Boolean<T>("CommentBlocks", &T::CommentBlocks),
                                Prop::Boolean<T>("RollbackOnError", &T::RollbackOnError),
                            });
  return t;
}

const TPropTable* TImportDataOptions::Published() const {
  return &Props();
}

void TImportDataOptions::Assign(const TPersistent& source) {
  const auto& s = SourceAs<TImportDataOptions>(source, *this);
  if (&s != this) TImportDataOptions::operator=(s);
}

// ---- TProjectInfo ----

TProjectInfo::TProjectInfo()
    : FDatabaseScript(std::make_unique<TStringList>()), FSourceDatabase(std::make_unique<TSourceConnectionInfo>()) {
  CreateRecords();
  OnSaveString = [this](TPersistent& obj, const std::string& name, std::string& value) {
    EncodeStoredValue(obj, name, value);
  };
  OnLoadString = [this](TPersistent& obj, const std::string& name, std::string& value) {
    DecodeStoredValue(obj, name, value);
  };
}

TProjectInfo::~TProjectInfo() = default;

void TProjectInfo::CreateRecords() {
  FDestinationDatabase = CreateDestinationInfo();
  FDestSQLScript = CreateDestSQLScriptInfo();
  if (!FImportTableList) FImportTableList = std::make_unique<TImportTableList>();
  if (!FUserScripts) FUserScripts = std::make_unique<TUserScripts>();
  FDataOptions = CreateDataOptions();
}

std::unique_ptr<TDestConnectionInfo> TProjectInfo::CreateDestinationInfo() {
  return std::make_unique<TDestConnectionInfo>();
}

std::unique_ptr<TImportDataOptions> TProjectInfo::CreateDataOptions() {
  return std::make_unique<TImportDataOptions>();
}

std::unique_ptr<TDestSQLScriptInfo> TProjectInfo::CreateDestSQLScriptInfo() {
  return std::make_unique<TDestSQLScriptInfo>();
}

const TPropTable* TProjectInfo::Published() const {
  using T = TProjectInfo;
  static const TPropTable t(
      nullptr,
      {
          Prop::Object<T>("SourceDatabase", [](T& p) -> TPersistent* { return &p.SourceDatabase(); }),
          Prop::Object<T>("DestinationDatabase", [](T& p) -> TPersistent* { return &p.DestinationDatabase(); }),
          Prop::Object<T>("ImportTableList", [](T& p) -> TPersistent* { return &p.ImportTableList(); }),
          Prop::Object<T>("UserScripts", [](T& p) -> TPersistent* { return &p.UserScripts(); }),
          Prop::Object<T>("DataOptions", [](T& p) -> TPersistent* { return &p.DataOptions(); }),
      });
  return &t;
}

void TProjectInfo::Assign(const TPersistent& source) {
  const auto& s = SourceAs<TProjectInfo>(source, *this);
  if (&s == this) return;
  FSourceDatabase->Assign(*s.FSourceDatabase);
  FDestinationDatabase->Assign(*s.FDestinationDatabase);
  FImportTableList->Assign(*s.FImportTableList);
  FUserScripts->Assign(*s.FUserScripts);
  FDataOptions->Assign(*s.FDataOptions);
  FDestSQLScript->Assign(*s.FDestSQLScript);
  FDatabaseScript->Assign(*s.FDatabaseScript);
  ScriptMode = s.ScriptMode;
}

bool TProjectInfo::IsValid() const {
  return !FSourceDatabase->DBName.empty() && !FDestinationDatabase->DBName.empty() &&
         !FDestinationDatabase->Host.empty();
}

namespace {

bool IsPasswordName(const std::string& name) {
  return name == "AccessPwd" || name == "Password" || name == "SSHPassword";
}

}  // namespace

void TProjectInfo::EncodeStoredValue(TPersistent&, const std::string& name, std::string& value) {
  if (value.empty()) return;
  if (IsPasswordName(name))
    value = EncodePasswordValue(value);
  else if (name == "DBName")
    CodeConnectionStringPassword(value, true);
}

void TProjectInfo::DecodeStoredValue(TPersistent&, const std::string& name, std::string& value) {
  if (value.empty()) return;
  if (IsPasswordName(name))
    value = DecodePasswordValue(value);
  else if (name == "DBName")
    CodeConnectionStringPassword(value, false);
}

// ---- captions ----

std::string DataImportModeCaption(TDataImportMode mode) {
  auto i = static_cast<size_t>(mode);
  return i < std::size(kImportModeCaptions) ? kImportModeCaptions[i] : "";
}

TDataImportMode DataImportModeFromCaption(const std::string& text) {
  for (size_t i = 0; i < std::size(kImportModeCaptions); ++i)
    if (SameText(kImportModeCaptions[i], text)) return static_cast<TDataImportMode>(i);
  return TDataImportMode::dimInsertNew;
}

void GetDataImportModeCaptions(TStringList& list) {
  list.Clear();
  for (const char* c : kImportModeCaptions) list.Add(c);
}

// ---- passwords ----

std::string EncodePasswordValue(const std::string& password) {
  if (password.empty()) return "";
  return kPasswordMarker + XXEncode(password);
}

std::string DecodePasswordValue(const std::string& stored) {
  if (!StartsStr(kPasswordMarker, stored)) return stored;
  std::string_view rest = std::string_view(stored).substr(kPasswordMarker.size());
  if (rest.empty()) return "";
  std::optional<std::string> bytes = XXDecode(rest);
  return bytes ? *bytes : stored;
}

void CodeConnectionStringPassword(std::string& text, bool encode) {
  static const std::string kMarker = "Password=";
  static const std::string kJetMarker = "Jet OLEDB:Database Password=";
  size_t pos = text.find(kMarker);
  size_t len = kMarker.size();
  if (pos == std::string::npos) {
    pos = text.find(kJetMarker);
    len = kJetMarker.size();
    if (pos == std::string::npos) return;
  }
  size_t start = pos + len;
  size_t end = text.find(';', start);
  if (end == std::string::npos) end = text.size();
  if (end == start) return;
  std::string value = text.substr(start, end - start);
  text.replace(start, end - start, encode ? EncodePasswordValue(value) : DecodePasswordValue(value));
}
