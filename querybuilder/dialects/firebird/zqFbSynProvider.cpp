/*
 * Adapts the InterBase provider to Firebird and enters it in the global provider list at start-up.
 * The constructor ties extender classes to the statement, sub-query and FROM group nodes. One
 * field, the server version, steers the rest: it decides whether Similar To is offered, goes to
 * the parser as a number, and signals a change when it is given a new value.
 */
#include "zqFbSynProvider.h"

#include "FBPars.h"
#include "FBScan.h"
#include "TextUtils.h"
#include "zqFbNodes.h"
#include "zqLoadMetadataHelpers.h"
#include "zqServerWords.h"

namespace {
// The initialiser runs before main for its side effect; the bool only gives it something to
// initialise. The list gets a factory, so no provider is built until one is asked for.
const bool kRegistered = [] {
  TzqSyntaxProvidersList::Instance().Add("TzqFirebirdSyntaxProvider", [](void* owner) {
    return std::unique_ptr<TzqBaseSyntaxProvider>(new TzqFirebirdSyntaxProvider(owner));
  });
  return true;
}();

// Firebird's built-in functions, spelled as they print. The grammar reads a call of each:
// those whose names are reserved words through its built-in name production.
const char* const kBuiltinFunctions[] = {
    "Abs",     "ACos",    "ASCII_Char", "ASCII_Val",  "ASin", "ATan",     "ATan2",       "Bin_And", "Bin_Or",
    "Bin_Shl", "Bin_Shr", "Bin_Xor",    "Bit_Length", "Ceil", "Ceiling",  "Char_Length", "Cos",     "CosH",
    "Cot",     "DateAdd", "DateDiff",   "Decode",     "Exp",  "Floor",    "Gen_UUID",    "Hash",    "Left",
    "Ln",      "Log",     "Log10",      "Lower",      "LPad", "MaxValue", "MinValue",    "Mod",     "Octet_Length",
    "Overlay", "Pi",      "Position",   "Power",      "Rand", "Replace",  "Reverse",     "Right",   "Round",
    "RPad",    "Sign",    "Sin",        "SinH",       "SqRt", "Tan",      "TanH",        "Trim",    "Trunc"};
}  // namespace

TzqFirebirdSyntaxProvider::TzqFirebirdSyntaxProvider(void* owner) : TzqIBBaseSyntaxProvider(owner) {
  RegisterExtender(&TSQLSelectStatement::StaticClass(), &TFirebirdSQLSelectStatementExtender::StaticClass());
  RegisterExtender(&TSQLSubQuerySelectExpression::StaticClass(),
                   &TFirebirdSQLSubQuerySelectExpressionExtender::StaticClass());
  RegisterExtender(&TSQLFromGroup::StaticClass(), &TIBSQLFromGroupExtender::StaticClass());
}

void TzqFirebirdSyntaxProvider::Assign(const TzqBaseSyntaxProvider& source) {
  TzqIBBaseSyntaxProvider::Assign(source);
  // A source of another dialect has no Firebird version, so the cast fails and the current one
  // stays. Going through SetServerVersion means that a differing version also signals the change.
  if (auto* s = dynamic_cast<const TzqFirebirdSyntaxProvider*>(&source)) SetServerVersion(s->ServerVersion());
}

void TzqFirebirdSyntaxProvider::SetServerVersion(TzqFirebirdVersion version) {
  if (version == FServerVersion) return;
  FServerVersion = version;
  SignalChange();
}

void TzqFirebirdSyntaxProvider::SetServerVersionText(const std::string& version) {
  static const struct {
    const char* Names[3];
    TzqFirebirdVersion Version;
  } kForms[] = {{{"1", "1.0", "svFirebird1"}, svFirebird1},
                {{"1.5", "svFirebird1_5", "svFirebird15"}, svFirebird1_5},
                {{"2", "2.0", "svFirebird2"}, svFirebird2},
                {{"2.5", "svFirebird2_5", "svFirebird25"}, svFirebird2_5}};
  for (const auto& form : kForms)
    for (const char* name : form.Names)
      if (SameText(version, name)) {
        SetServerVersion(form.Version);
        return;
      }
  // Reached only when no row matched, so the version set before is still in force after the
  // exception.
  throw Exception(
      Format("\"%s\" is no Firebird server version (one of 1, 1.5, 2, 2.5 or svFirebird1 to svFirebird2_5)", version));
}

int TzqFirebirdSyntaxProvider::ServerVersionCode() const {
  // Indexed by the enum value, so the codes must stand in the order of TzqFirebirdVersion:
  // svFirebird1_5 has the value 1 and gives 15. A new version needs an entry here and a row in
  // SetServerVersionText.
  static const int kCodes[] = {10, 15, 20, 25};
  return kCodes[FServerVersion];
}

void TzqFirebirdSyntaxProvider::SetupParser(TzqBaseParser& parser) const {
  TzqIBBaseSyntaxProvider::SetupParser(parser);
  // The parser gets a copy of the code, so a later change of version does not reach it unless it
  // is set up again.
  parser.ServerVersion = ServerVersionCode();
}

void TzqFirebirdSyntaxProvider::GetAggregateNames(TSQLQualifiedNamesList& list) const {
  TzqIBBaseSyntaxProvider::GetAggregateNames(list);
  list.AddName("List", false);
}

void TzqFirebirdSyntaxProvider::GetCriterionOperators(TStringList& list) const {
  TzqIBBaseSyntaxProvider::GetCriterionOperators(list);
  if (FServerVersion >= svFirebird2_5) list.Add("Similar To");
}

void TzqFirebirdSyntaxProvider::GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const {
  for (const char* n : kBuiltinFunctions) list.AddBuiltinName(n);
}

std::string TzqFirebirdSyntaxProvider::GetEmptyResultSQL(const std::string& columns, const std::string& object) const {
  // The condition is false for any row, so the query yields its columns and no data. Both texts go
  // in as they stand; empty columns become a star, giving "select first 1 * from T a where 0<>0"
  // for the object T.
  return "select first 1 " + (columns.empty() ? std::string("*") : columns) + " from " + object + " a where 0<>0";
}

int TzqFirebirdSyntaxProvider::IsSupportConnectedServer(TzqSQLContext& ctx) {
  const int answer = FirebirdIsSupportConnectedServer(ctx.MetadataProvider());
  // The helper's 3 stands for no answer of its own. The qualified call then runs
  // TzqCatalogueDialect's version directly, without being dispatched back to this override.
  return answer == 3 ? TzqCatalogueDialect::IsSupportConnectedServer(ctx) : answer;
}

std::unique_ptr<TzqBaseScanner> TzqFirebirdSyntaxProvider::NewScanner() const {
  return std::make_unique<FBScanner>();
}

std::unique_ptr<TzqBaseParser> TzqFirebirdSyntaxProvider::NewParser(TzqBaseScanner* scanner,
                                                                    TzqBaseSQLContext* context) const {
  return std::make_unique<FBParser>(scanner, context);
}

bool TzqFirebirdSyntaxProvider::IsValidIdentifier(const std::string& text) const {
  return !zqIsServerWord(TzqServerWords::swFirebird, text);
}

bool TzqFirebirdSyntaxProvider::ReadsAsServerValue(const std::string& word) const {
  return zqIsServerValue(TzqServerWords::swFirebird, word);
}
