/*
 * Ties the SQL-92 scanner and parser to the provider interface and adds the dialect's own names,
 * operators and word checks to what the base class gives. A factory enters the provider in the
 * global list during static initialisation; NewScanner and NewParser then make a fresh object on
 * each call, the parser working on the scanner it is handed.
 */
#include "zqSQL92SynProvider.h"

#include "SQL92Pars.h"
#include "SQL92Scan.h"
#include "TextUtils.h"
#include "zqServerWords.h"

namespace {
// Exists for its initialiser, which must run for the provider to be found in the list; the value
// itself means nothing.
const bool kRegistered = [] {
  TzqSyntaxProvidersList::Instance().Add("TzqSQL92SyntaxProvider", [](void* owner) {
    return std::unique_ptr<TzqBaseSyntaxProvider>(new TzqSQL92SyntaxProvider(owner));
  });
  return true;
}();
}  // namespace

TzqSQL92SyntaxProvider::TzqSQL92SyntaxProvider(void* owner) : TzqBaseSyntaxProvider(owner) {
  SetIdentCaseSens(icsNonSensitive);
}

void TzqSQL92SyntaxProvider::Assign(const TzqBaseSyntaxProvider& source) {
  TzqBaseSyntaxProvider::Assign(source);
  // A source of another dialect makes the cast null, and UseInformationSchema then keeps its
  // value.
  if (auto* s = dynamic_cast<const TzqSQL92SyntaxProvider*>(&source)) {
    SetIdentCaseSens(s->GetIdentCaseSens());
    UseInformationSchema = s->UseInformationSchema;
  }
}

void TzqSQL92SyntaxProvider::GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const {
  TzqBaseSyntaxProvider::GetBuiltinFunctionNames(list);
  for (const char* name :
       {"Position", "Char_Length", "Character_Length", "Octet_Length", "Bit_Length", "Extract", "SubString", "Upper",
        "Lower", "Convert", "Translate", "Trim", "Current_Time", "Current_Timestamp", "NullIf", "Coalesce"})
    list.AddBuiltinName(name);
}

void TzqSQL92SyntaxProvider::GetUnionOperators(TStringList& list) const {
  // The base's entries come first, giving Union, Union All, Except, Intersect.
  TzqBaseSyntaxProvider::GetUnionOperators(list);
  list.Add("Except");
  list.Add("Intersect");
}

// Works by exclusion: a name not listed here, such as "integer" or an unknown type, counts as
// having no length.
bool TzqSQL92SyntaxProvider::IsTypeWithoutLength(const std::string& typeName) const {
  for (const char* t :
       {"char", "character", "nchar", "national char", "national character", "varchar", "char varying",
        "character varying", "nvarchar", "national char varying", "national character varying", "binary", "varbinary"})
    if (SameText(typeName, t)) return false;
  return true;
}

std::unique_ptr<TzqBaseScanner> TzqSQL92SyntaxProvider::NewScanner() const {
  return std::make_unique<SQL92Scanner>();
}

std::unique_ptr<TzqBaseParser> TzqSQL92SyntaxProvider::NewParser(TzqBaseScanner* scanner,
                                                                 TzqBaseSQLContext* context) const {
  return std::make_unique<SQL92Parser>(scanner, context);
}

bool TzqSQL92SyntaxProvider::IsValidIdentifier(const std::string& text) const {
  return !zqIsServerWord(TzqServerWords::swSQL, text);
}

bool TzqSQL92SyntaxProvider::ReadsAsServerValue(const std::string& word) const {
  return zqIsServerValue(TzqServerWords::swSQL, word);
}
