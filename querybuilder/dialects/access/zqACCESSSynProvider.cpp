/*
 * Supplies the Access side of parsing, printing and probing. The provider enters itself in the
 * provider list during static initialisation; an instance then makes scanners and parsers and
 * hands the parsers the code of its stored Jet version. Its constructor ties an extender to the
 * SELECT block class, and that extender prints the block with TOP and INTO in their places. The
 * list, name and operator methods are plain lookups that leave the provider unchanged.
 */
#include "zqACCESSSynProvider.h"

#include "ACCESSPars.h"
#include "ACCESSScan.h"
#include "Exception.h"
#include "TextUtils.h"
#include "zqLoadMetadataHelpers.h"
#include "zqServerWords.h"

TAST_CLASS_IMPL(TAccessSubQuerySelectExpressionExtender, TastExtender)

namespace {
const bool kRegistered = [] {
  TzqSyntaxProvidersList::Instance().Add("TzqMSAccessSyntaxProvider", [](void* owner) {
    return std::unique_ptr<TzqBaseSyntaxProvider>(new TzqMSAccessSyntaxProvider(owner));
  });
  return true;
}();
}  // namespace

// --- The SELECT block's extender ---

TAccessSubQuerySelectExpressionExtender::TAccessSubQuerySelectExpressionExtender(TastContext* ctx) : TastExtender(ctx) {
  FTopPartIdx = AddField(&StaticClass());
  FIntoTargetIdx = AddField(&StaticClass());
}

void TAccessSubQuerySelectExpressionExtender::BuildSQL(TastNode* node, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  auto* block = dynamic_cast<TSQLSubQuerySelectExpression*>(node);
  if (!block) {
    TastExtender::BuildSQL(node, b, f);
    return;
  }
  // The indent opened here covers the mode, TOP and the item list. It is closed before Into, which
  // opens its own.
  b.WriteKeyword("Select");
  b.IncIndent(f.IndentInPart());
  block->BuildSelectModeSQL(b, f);
  if (TSQLSubQueryTopRows* top = TopPart()) {
    b.RequestSpace(3);
    // TOP reads the shortest count that leaves a select list ("Top 1 + 1 From t" is Top 1
    // with the item +1), so a count that is an operation prints in brackets.
    TSQLExpressionItem* count = top->RowCount();
    if (count && count->Is<TSQLExpressionOperatorBinary>()) {
      b.WriteKeyword("Top");
      b.RequestSpace(3);
      b.WriteSymbol("(");
      count->BuildSQL(b, f);
      b.WriteSymbol(")");
      // The top part's own BuildSQL is bypassed in this branch, so Percent has to be written here:
      // a count of 1 + 1 gives Top (1 + 1) Percent.
      if (top->Is<TSQLSubQueryTopPercent>()) {
        b.RequestSpace(3);
        b.WriteKeyword("Percent");
      }
    } else {
      top->BuildSQL(b, f);
    }
  }
  if (f.NewLineAfterPartKeywords()) b.NewLine();
  TSQLSubQueryTopRows* top = TopPart();
  // Percent already stands between the count and the first item. Without it an item such as +1
  // could be read as part of the count, so the flag tells the block when that danger exists.
  block->BuildSelectItemsSQL(b, f, top && !top->Is<TSQLSubQueryTopPercent>() && FirstItemWouldJoinABareCount(block));
  b.DecIndent();
  if (IntoTarget()) {
    b.NewLineOrSpace(f.MainPartsFromNewLine(), 0);
    b.WriteKeyword("Into");
    b.IncIndent(f.IndentInPart());
    b.NewLineOrSpace(f.NewLineAfterPartKeywords(), 1);
    IntoTarget()->BuildSQL(b, f);
    b.DecIndent();
  }
  block->BuildFromSQL(b, f);
  block->BuildWhereSQL(b, f);
  block->BuildGroupBySQL(b, f);
  block->BuildHavingSQL(b, f);
  block->BuildOrderBySQL(b, f);
}

// The cast gives null both for a block without an extender and for one with another class's
// extender, so both end in the exception and callers get a reference they need not test.
TAccessSubQuerySelectExpressionExtender& AccessExtender(TSQLSubQuerySelectExpression& block) {
  if (auto* e = dynamic_cast<TAccessSubQuerySelectExpressionExtender*>(block.Extender())) return *e;
  throw Exception(Format("%s has no Access extender: it was made under another dialect", block.ClassName()));
}

// --- The provider ---

TzqMSAccessSyntaxProvider::TzqMSAccessSyntaxProvider(void* owner) : TzqBaseSyntaxProvider(owner) {
  RegisterExtender(&TSQLSubQuerySelectExpression::StaticClass(),
                   &TAccessSubQuerySelectExpressionExtender::StaticClass());
}

void TzqMSAccessSyntaxProvider::Assign(const TzqBaseSyntaxProvider& source) {
  TzqBaseSyntaxProvider::Assign(source);
  if (auto* s = dynamic_cast<const TzqMSAccessSyntaxProvider*>(&source)) {
    SetServerVersion(s->ServerVersion());
    LoadQueriesWithParameters = s->LoadQueriesWithParameters;
    LoadLinkedTables = s->LoadLinkedTables;
  }
}

void TzqMSAccessSyntaxProvider::SetServerVersion(TzqQBServerVersionMSAccess version) {
  FServerVersion = version;
  SignalChange();
}

void TzqMSAccessSyntaxProvider::SetServerVersionText(const std::string& version) {
  // Outer spaces are dropped for the comparison, but the exception quotes the text as it was
  // given. The stored version stays as it was when the text is refused.
  const std::string v = Trim(version);
  if (SameText(v, "svMSJET3") || v == "3")
    SetServerVersion(svMSJET3);
  else if (SameText(v, "svMSJET4") || v == "4")
    SetServerVersion(svMSJET4);
  else
    throw Exception(Format("\"%s\" is not an Access server version (svMSJET3 or 3, svMSJET4 or 4)", version));
}

void TzqMSAccessSyntaxProvider::GetCountFunctionNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
  list.AddName("Count", false);
}

void TzqMSAccessSyntaxProvider::GetAggregateNamesWithoutDistinct(TSQLQualifiedNamesList& list) const {
  list.Clear();
  for (const char* n : {"Count", "Avg", "Max", "Min", "Sum"}) list.AddName(n, false);
}

void TzqMSAccessSyntaxProvider::GetAggregateNames(TSQLQualifiedNamesList& list) const {
  list.Clear();
}

void TzqMSAccessSyntaxProvider::GetComparisonOperators(TStringList& list) const {
  list.Clear();
  for (const char* op : {"=", "<>", ">", ">=", "<", "<="}) list.Add(op);
}

// The comparisons of the grammar: no "!=", "!<" or "!>".
void TzqMSAccessSyntaxProvider::GetCriterionOperators(TStringList& list) const {
  GetComparisonOperators(list);
}

bool TzqMSAccessSyntaxProvider::IsValidIdentifier(const std::string& text) const {
  // Server words are refused before brackets and underscores are looked at. An empty text passes
  // the second test, as it holds no underscore.
  if (zqIsServerWord(TzqServerWords::swAccess, text)) return false;
  return (!text.empty() && text[0] == '[') || text.find('_') == std::string::npos;
}

bool TzqMSAccessSyntaxProvider::ReadsAsServerValue(const std::string& word) const {
  return zqIsServerValue(TzqServerWords::swAccess, word);
}

int TzqMSAccessSyntaxProvider::OperatorLevel(const std::string& op) const {
  if (op == "&") return 1;
  if (op == "\\" || op == "^" || SameText(op, "mod")) return 2;
  return 0;
}

std::string TzqMSAccessSyntaxProvider::GetEmptyResultSQL(const std::string& columns, const std::string& name) const {
  return "select top 1 " + (columns.empty() ? std::string("*") : columns) + " from " + name + " a where 0<>0";
}

int TzqMSAccessSyntaxProvider::IsSupportConnectedServer(TzqSQLContext& ctx) {
  // 3 means the probe could not tell; 0, 1 and 2 are returned as they are. The qualified call
  // reaches the base version instead of this override again.
  const int r = MSAccessIsSupportConnectedServer(ctx.MetadataProvider());
  return r == 3 ? TzqCatalogueDialect::IsSupportConnectedServer(ctx) : r;
}

std::unique_ptr<TzqBaseScanner> TzqMSAccessSyntaxProvider::NewScanner() const {
  return std::make_unique<ACCESSScanner>();
}

std::unique_ptr<TzqBaseParser> TzqMSAccessSyntaxProvider::NewParser(TzqBaseScanner* scanner,
                                                                    TzqBaseSQLContext* context) const {
  return std::make_unique<ACCESSParser>(scanner, context);
}

void TzqMSAccessSyntaxProvider::SetupParser(TzqBaseParser& parser) const {
  TzqBaseSyntaxProvider::SetupParser(parser);
  // The enumerators have the values 0 and 1, so the Jet number is chosen here and not cast.
  parser.ServerVersion = FServerVersion == svMSJET3 ? 3 : 4;
}
