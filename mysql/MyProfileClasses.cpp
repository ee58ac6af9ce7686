/*
 * Gives a project the MySQL versions of its destination, data option and script records.
 * TMyProjectInfo makes them through its Create methods and hands them out through getters that
 * check their class. The records extend the property tables of their base classes, and their
 * Assign methods accept a record of the same class or of the base class and refuse others with an
 * exception.
 */
#include "MyProfileClasses.h"

#include "Exception.h"

namespace {

[[noreturn]] void RefuseAssign(const TPersistent& source, const TPersistent& target) {
  throw Exception("Cannot assign a " + source.ClassName() + " to a " + target.ClassName());
}

// Returns the project's own record, not a copy, so changes through the reference reach the
// project. The cast is done on a pointer, so that a wrong class gives a message naming the record
// and its actual class instead of std::bad_cast.
template <class T>
T& CheckedRecord(TPersistent& record, const char* what) {
  auto* r = dynamic_cast<T*>(&record);
  if (!r) throw Exception(std::string("Invalid class typecast: the project's ") + what + " is a " + record.ClassName());
  return *r;
}

}  // namespace

const TPropTable* TMyDestConnectionInfo::Published() const {
  using T = TMyDestConnectionInfo;
  // Built at the first call and kept until the program ends, so the returned pointer stays valid.
  // It lists only the added properties and reaches the others through the base table; a new field
  // needs its own entry here.
  static const TPropTable t(&TDestConnectionInfo::Props(), {
                                                               Prop::Boolean<T>("CompressData", &T::CompressData),
                                                               Prop::Boolean<T>("SSHEnable", &T::SSHEnable),
                                                               Prop::String<T>("SSHHost", &T::SSHHost),
                                                               Prop::String<T>("SSHPort", &T::SSHPort),
                                                               Prop::String<T>("SSHLogin", &T::SSHLogin),
                                                               Prop::String<T>("SSHPassword", &T::SSHPassword),
                                                               Prop::String<T>("SSHPrivateKey", &T::SSHPrivateKey),
                                                               Prop::Boolean<T>("SSHKeyAuth", &T::SSHKeyAuth),
                                                           });
  return &t;
}

void TMyDestConnectionInfo::Assign(const TPersistent& source) {
  if (&source == this) return;
  // The own class is tested first, because such a record is also a TDestConnectionInfo: in the
  // other order the compression and SSH fields would never be copied. From a plain base record
  // only the base fields are taken, and those fields keep their values.
  if (auto* my = dynamic_cast<const TMyDestConnectionInfo*>(&source))
    TMyDestConnectionInfo::operator=(*my);
  else if (auto* base = dynamic_cast<const TDestConnectionInfo*>(&source))
    TDestConnectionInfo::operator=(*base);
  else
    RefuseAssign(source, *this);
}

const TPropTable* TMyImportDataOptions::Published() const {
  using T = TMyImportDataOptions;
  static const TPropTable t(&TImportDataOptions::Props(),
                            {
                                Prop::Boolean<T>("DisableForeignKeyChecks", &T::DisableForeignKeyChecks),
                            });
  return &t;
}

void TMyImportDataOptions::Assign(const TPersistent& source) {
  if (&source == this) return;
  // A source of the base class leaves DisableForeignKeyChecks as it was.
  if (auto* my = dynamic_cast<const TMyImportDataOptions*>(&source))
    TMyImportDataOptions::operator=(*my);
  else if (auto* base = dynamic_cast<const TImportDataOptions*>(&source))
    TImportDataOptions::operator=(*base);
  else
    RefuseAssign(source, *this);
}

const TPropTable* TMyDestSQLScriptInfo::Published() const {
  using T = TMyDestSQLScriptInfo;
  static const TPropTable t(&TDestSQLScriptInfo::Props(), {
                                                              Prop::String<T>("FileCharset", &T::FileCharset),
                                                              Prop::String<T>("ServerVersion", &T::ServerVersion),
                                                          });
  return &t;
}

void TMyDestSQLScriptInfo::Assign(const TPersistent& source) {
  if (&source == this) return;
  // With a base class source, FileCharset and ServerVersion keep their values.
  if (auto* my = dynamic_cast<const TMyDestSQLScriptInfo*>(&source))
    TMyDestSQLScriptInfo::operator=(*my);
  else if (auto* base = dynamic_cast<const TDestSQLScriptInfo*>(&source))
    TDestSQLScriptInfo::operator=(*base);
  else
    RefuseAssign(source, *this);
}

TMyProjectInfo::TMyProjectInfo() {
  // Called in this constructor because virtual calls reach this class's Create methods only from
  // here on; during the base constructor they would still reach the base versions.
  CreateRecords();
}

bool TMyProjectInfo::IsValid() const {
  // The port is text and is only checked for being present, not for being a number.
  return TProjectInfo::IsValid() && !DestinationDatabase().Port.empty();
}

std::unique_ptr<TDestConnectionInfo> TMyProjectInfo::CreateDestinationInfo() {
  return std::make_unique<TMyDestConnectionInfo>();
}

std::unique_ptr<TImportDataOptions> TMyProjectInfo::CreateDataOptions() {
  return std::make_unique<TMyImportDataOptions>();
}

std::unique_ptr<TDestSQLScriptInfo> TMyProjectInfo::CreateDestSQLScriptInfo() {
  return std::make_unique<TMyDestSQLScriptInfo>();
}

// The method is const, but the record it returns can be changed.
TMyDestConnectionInfo& TMyProjectInfo::GetMyDestinationDatabase() const {
  return CheckedRecord<TMyDestConnectionInfo>(DestinationDatabase(), "destination");
}

TMyImportDataOptions& TMyProjectInfo::GetMyDataOptions() const {
  return CheckedRecord<TMyImportDataOptions>(DataOptions(), "data options");
}

TMyDestSQLScriptInfo& TMyProjectInfo::GetMyDestSQLScript() const {
  return CheckedRecord<TMyDestSQLScriptInfo>(DestSQLScript(), "script file settings");
}
