/*
 * Applies the print settings and turns the writer calls into SQL text. Setters of plain values
 * share one helper that signals only a real change, and each Assign copies through setters inside
 * an update scope, so that listeners are told once. A print starts with BeginBuild, after which
 * each writer runs BeginToken, a virtual DoWrite hook and EndToken. Separators are only requested,
 * and come out in front of the next token. Blanks and line breaks are themselves tokens sent
 * through WriteSymbol, so a pending flag has to be cleared before the blank it stands for is
 * written.
 */
#include "zqSQLBuilder.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "Exception.h"
#include "TextUtils.h"
#include "zqBaseScanner.h"

namespace {

// Setting the value already held stays silent, so assigning equal settings, or an object to
// itself, raises no change. The field is stored before the signal because a listener may read it
// at once.
template <class T, class V>
void SetValue(TzqUpdatablePersistent& obj, T& field, V v) {
  if (field == v) return;
  field = v;
  obj.SignalChange();
}

// Does not return, so an Assign may use the cast result right after its null check. It is called
// before the update scope opens, and a refused source therefore leaves the target as it was.
[[noreturn]] void CannotAssign(const TPersistent& source, const char* target) {
  throw EConvertError(Format("Cannot assign a %s to a %s", source.ClassName(), target));
}

}  // namespace

// --- TSQLBuilderItemsListFormat ---

void TSQLBuilderItemsListFormat::Assign(const TPersistent& source) {
  auto* s = dynamic_cast<const TSQLBuilderItemsListFormat*>(&source);
  if (!s) CannotAssign(source, "TSQLBuilderItemsListFormat");
  TzqUpdateScope scope(*this);
  SetNewLineAfterItem(s->NewLineAfterItem());
}

void TSQLBuilderItemsListFormat::SetNewLineAfterItem(bool v) {
  SetValue(*this, FNewLineAfterItem, v);
}

// --- TSQLBuilderConditionFormat ---

void TSQLBuilderConditionFormat::Assign(const TPersistent& source) {
  auto* s = dynamic_cast<const TSQLBuilderConditionFormat*>(&source);
  if (!s) CannotAssign(source, "TSQLBuilderConditionFormat");
  TzqUpdateScope scope(*this);
  SetNewLineAfter(s->NewLineAfter());
  SetIndentNestedConditions(s->IndentNestedConditions());
}

void TSQLBuilderConditionFormat::SetNewLineAfter(TSQLBuilderConditionFormatNL v) {
  SetValue(*this, FNewLineAfter, v);
}
void TSQLBuilderConditionFormat::SetIndentNestedConditions(int v) {
  SetValue(*this, FIndentNestedConditions, v);
}

// --- TSQLBuilderFromClauseFormat ---

TSQLBuilderFromClauseFormat::TSQLBuilderFromClauseFormat(TzqUpdatablePersistent* owner)
    : TzqUpdatablePersistent(owner), FJoinConditionFormat(std::make_unique<TSQLBuilderConditionFormat>(this)) {}

void TSQLBuilderFromClauseFormat::Assign(const TPersistent& source) {
  auto* s = dynamic_cast<const TSQLBuilderFromClauseFormat*>(&source);
  if (!s) CannotAssign(source, "TSQLBuilderFromClauseFormat");
  TzqUpdateScope scope(*this);
  SetNewLineAfterDatasource(s->NewLineAfterDatasource());
  SetNewLineAfterJoin(s->NewLineAfterJoin());
}

void TSQLBuilderFromClauseFormat::SetNewLineAfterDatasource(bool v) {
  SetValue(*this, FNewLineAfterDatasource, v);
}
void TSQLBuilderFromClauseFormat::SetNewLineAfterJoin(bool v) {
  SetValue(*this, FNewLineAfterJoin, v);
}

// --- TSQLBuilderSelectFormat ---

TSQLBuilderSelectFormat::TSQLBuilderSelectFormat(TzqUpdatablePersistent* owner)
    : TzqUpdatablePersistent(owner),
      FSelectListFormat(std::make_unique<TSQLBuilderItemsListFormat>(this)),
      FFromClauseFormat(std::make_unique<TSQLBuilderFromClauseFormat>(this)),
      FWhereFormat(std::make_unique<TSQLBuilderConditionFormat>(this)),
      FGroupByFormat(std::make_unique<TSQLBuilderItemsListFormat>(this)),
      FHavingFormat(std::make_unique<TSQLBuilderConditionFormat>(this)),
      FOrderByFormat(std::make_unique<TSQLBuilderItemsListFormat>(this)) {}

void TSQLBuilderSelectFormat::Assign(const TPersistent& source) {
  auto* s = dynamic_cast<const TSQLBuilderSelectFormat*>(&source);
  if (!s) CannotAssign(source, "TSQLBuilderSelectFormat");
  // The nested formats signal this object as their owner, so one scope here gathers their changes
  // and those of the plain fields into a single notification.
  TzqUpdateScope scope(*this);
  SetIndentGlobal(s->IndentGlobal());
  SetMainPartsFromNewLine(s->MainPartsFromNewLine());
  SetIndentInPart(s->IndentInPart());
  SetNewLineAfterPartKeywords(s->NewLineAfterPartKeywords());
  SetSelectListFormat(s->SelectListFormat());
  // Runs the FROM format's own Assign, so copying a whole SELECT layout does not carry over the
  // join condition format either.
  SetFromClauseFormat(s->FromClauseFormat());
  SetWhereFormat(s->WhereFormat());
  SetGroupByFormat(s->GroupByFormat());
  SetHavingFormat(s->HavingFormat());
  SetOrderByFormat(s->OrderByFormat());
}

void TSQLBuilderSelectFormat::SetIndentGlobal(int v) {
  SetValue(*this, FIndentGlobal, v);
}
void TSQLBuilderSelectFormat::SetMainPartsFromNewLine(bool v) {
  SetValue(*this, FMainPartsFromNewLine, v);
}
void TSQLBuilderSelectFormat::SetIndentInPart(int v) {
  SetValue(*this, FIndentInPart, v);
}
void TSQLBuilderSelectFormat::SetNewLineAfterPartKeywords(bool v) {
  SetValue(*this, FNewLineAfterPartKeywords, v);
}

// --- TSQLBuilder ---

TSQLBuilder::TSQLBuilder(TzqUpdatablePersistent* owner)
    : TzqUpdatablePersistent(owner),
      FMainQueryFormat(std::make_unique<TSQLBuilderSelectFormat>(this)),
      FExpressionsSubQueryFormat(std::make_unique<TSQLBuilderSelectFormat>(this)),
      FFromSubQueryFormat(std::make_unique<TSQLBuilderSelectFormat>(this)) {
  // Built silently: the defaults are no change.
  TzqUpdateScope scope(*this);
  // The formats already have this builder as their owner, so their setters signal upwards even
  // during construction; the scope holds that back.
  FExpressionsSubQueryFormat->SetMainPartsFromNewLine(false);
  FExpressionsSubQueryFormat->FromClauseFormat().SetNewLineAfterDatasource(false);
  FExpressionsSubQueryFormat->FromClauseFormat().SetNewLineAfterJoin(false);
  // Has to run while the scope is still open, since a change left pending would be reported when
  // the scope ends.
  DiscardPendingChange();
}

TSQLBuilder::~TSQLBuilder() = default;

void TSQLBuilder::Assign(const TPersistent& source) {
  // A TSQLBuilderFast passes this cast too. The line break text is not copied, so a one-line
  // target stays one-line whatever the source.
  auto* s = dynamic_cast<const TSQLBuilder*>(&source);
  // The virtual name is used so that a derived target is reported under its own class name.
  if (!s) CannotAssign(source, ClassName().c_str());
  TzqUpdateScope scope(*this);
  SetRightMargin(s->RightMargin());
  SetKeywordFormat(s->KeywordFormat());
  SetQuoteIdentifiers(s->QuoteIdentifiers());
  SetMainQueryFormat(s->MainQueryFormat());
  SetExpressionsSubQueryFormat(s->ExpressionsSubQueryFormat());
  SetFromSubQueryFormat(s->FromSubQueryFormat());
  SetObjectPrefixSkipping(s->ObjectPrefixSkipping());
  SetUseAltNames(s->UseAltNames());
  SetExpandVirtualFields(s->ExpandVirtualFields());
  SetExpandVirtualObjects(s->ExpandVirtualObjects());
  SetParenthesizeANDGroups(s->ParenthesizeANDGroups());
  SetParenthesizeSingleCriterion(s->ParenthesizeSingleCriterion());
}

// Stored and signalled only: the writers here never consult the margin, so 80 and -5 give the same
// text.
void TSQLBuilder::SetRightMargin(int v) {
  SetValue(*this, FRightMargin, v);
}
void TSQLBuilder::SetKeywordFormat(TzqKeywordFormat v) {
  SetValue(*this, FKeywordFormat, v);
}
void TSQLBuilder::SetQuoteIdentifiers(TzqIdentQuotation v) {
  SetValue(*this, FQuoteIdentifiers, v);
}
void TSQLBuilder::SetObjectPrefixSkipping(TzqObjectPrefixSkipping v) {
  SetValue(*this, FObjectPrefixSkipping, v);
}
void TSQLBuilder::SetUseAltNames(bool v) {
  SetValue(*this, FUseAltNames, v);
}
void TSQLBuilder::SetExpandVirtualFields(bool v) {
  SetValue(*this, FExpandVirtualFields, v);
}
void TSQLBuilder::SetExpandVirtualObjects(bool v) {
  SetValue(*this, FExpandVirtualObjects, v);
}
void TSQLBuilder::SetOuterKeywordInLinks(TzqSkipKeywordMode v) {
  SetValue(*this, FOuterKeywordInLinks, v);
}
void TSQLBuilder::SetInnerKeywordInLinks(TzqSkipKeywordMode v) {
  SetValue(*this, FInnerKeywordInLinks, v);
}
void TSQLBuilder::SetAsKeywordInExpressionAlias(TzqSkipKeywordMode v) {
  SetValue(*this, FAsKeywordInExpressionAlias, v);
}
void TSQLBuilder::SetAsKeywordInObjectAlias(TzqSkipKeywordMode v) {
  SetValue(*this, FAsKeywordInObjectAlias, v);
}
void TSQLBuilder::SetParenthesizeANDGroups(bool v) {
  SetValue(*this, FParenthesizeANDGroups, v);
}
void TSQLBuilder::SetParenthesizeSingleCriterion(bool v) {
  SetValue(*this, FParenthesizeSingleCriterion, v);
}

void TSQLBuilder::NestedTooDeeply() {
  // A constructor that throws gets no destructor call, so the level counted by TNesting is taken
  // back here. The count must return to 0, because only a print that starts from 0 measures a new
  // stack limit.
  --FNesting;
  throw Exception(Format("Text nested too deeply to print (more than %d levels of constructs)", zq_stack::kMaxNesting));
}

void TSQLBuilder::BeginBuild() {
  ClearText();
  FIndents.clear();
  WriteIndent();
  // A build begins as if a line break had just been written, so a leading NewLine adds nothing.
  FAtLineStart = true;
  FSpacePending = false;
  FKeepApart = false;
  FLastChar = 0;
  FBareNameLast = false;
  FPointWithoutWord = false;
  FPendingKind = 2147483647;
}

// With nothing pending the kind is overwritten, not compared, because a flushed request leaves its
// old number behind. Otherwise the smaller number wins: 3, then 1, then 2 leaves 1.
void TSQLBuilder::RequestSpace(int kind) {
  if (!FSpacePending) {
    FSpacePending = true;
    FPendingKind = kind;
  } else if (kind < FPendingKind) {
    FPendingKind = kind;
  }
}

// The indent is written together with the break, so IncIndent or DecIndent must come before the
// NewLine it is meant for. A repeated call at a line start does not re-indent that line.
void TSQLBuilder::NewLine() {
  if (!FAtLineStart) {
    // The break goes out as a token, so a blank still pending is flushed first and ends the old
    // line.
    WriteLineBreak();
    WriteIndent();
  }
  // Must follow the break, whose own EndToken has just cleared the flag.
  FAtLineStart = true;
  // Matters when no break was written: a blank requested at the line start is dropped.
  FSpacePending = false;
}

void TSQLBuilder::NewLineOrSpace(bool newLine, int kind) {
  if (newLine)
    NewLine();
  else
    RequestSpace(kind);
}

double TSQLBuilder::GetCurrentIndent() const {
  return FIndents.empty() ? 0 : FIndents.back();
}

double TSQLBuilder::TextWidth(const std::string& text) const {
  double n = 0;
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = NextUtf8(text, i);
    n += cp >= 0x10000 ? 2 : 1;
  }
  return n;
}

// Entries are totals, not steps: pushing 2 and then 3 stores 2 and 5, so one pop returns to 2
// without arithmetic.
void TSQLBuilder::PushIndent(double amount) {
  FIndents.push_back(FIndents.empty() ? amount : FIndents.back() + amount);
}

void TSQLBuilder::PopIndent() {
  if (!FIndents.empty()) FIndents.pop_back();
}

void TSQLBuilder::WriteSpace(int) {
  WriteSymbol(" ");
}
void TSQLBuilder::WriteLineBreak() {
  WriteSymbol(FLineBreakText);
}

// Appends directly to the text, so the indent is no token and leaves FLastChar and the line start
// flag alone. Fractions round up: 2.5 units of width 1 give three blanks.
void TSQLBuilder::WriteIndent() {
  double indent = GetCurrentIndent();
  // Also stops a negative total, which the conversion to size_t could not represent.
  if (indent <= 0) return;
  double unit = TextWidth(" ");
  FText.append(static_cast<size_t>(std::ceil(indent / unit)), ' ');
}

void TSQLBuilder::FlushSpace() {
  if (!FSpacePending) return;
  // Cleared first because WriteSpace comes back here through BeginToken; with the flag still set
  // the calls would never end.
  FSpacePending = false;
  WriteSpace(FPendingKind);
}

namespace {
// Characters that continue a name or number in the scanners of the dialects ("~", DEL and
// even NUL do in several), characters that continue an operator or start a comment, and a
// "." before a digit, which begins a number (". 6" is not .6).
bool IsWordChar(char c) {
  // Without the cast, bytes of UTF-8 letters could be negative where char is signed, which isalnum
  // does not accept and the 0x7e comparison would miss.
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || u >= 0x7e || c == '_' || c == '$' || c == '#' || c == '@' || c == '\0';
}
bool IsOperatorChar(char c) {
  // strchr also finds the terminating NUL, so 0 has to be excluded by hand.
  return c != 0 && std::strchr("+-*/<>=~!@#%^&|`?", c) != nullptr;
}
// Both characters must be of the same class: "~" counts as word and operator, so it joins "5" as
// well as "-", while "-" and "5" share no class and print as "-5".
bool TokensJoin(char last, char next) {
  return (IsWordChar(last) && IsWordChar(next)) || (IsOperatorChar(last) && IsOperatorChar(next)) ||
         (last == '.' && std::isdigit(static_cast<unsigned char>(next)));
}
}  // namespace

void TSQLBuilder::BeginToken(std::string_view text) {
  FlushSpace();
  if (!FKeepApart) return;
  // Cleared even if no blank is needed, so the request covers one token. A flushed blank is a
  // token too and uses the request up, which avoids a second blank.
  FKeepApart = false;
  // At the start of a build FLastChar is 0, which counts as a word character; without the line
  // start test a first name "a" would get a blank before it.
  if (!FAtLineStart && !text.empty() && TokensJoin(FLastChar, text[0])) WriteSpace(3);
}

void TSQLBuilder::EndToken(std::string_view text) {
  // Reads FBareNameLast as the previous token left it, so this must come before the reset below.
  FPointWithoutWord = text == "." && !FBareNameLast;
  FBareNameLast = false;
  if (!text.empty()) FLastChar = text.back();
  FAtLineStart = false;
}

void TSQLBuilder::WriteKeyword(std::string_view text) {
  BeginToken(text);
  switch (FKeywordFormat) {
    case zkfUpperCase:
      DoWriteKeyword(Utf8Upper(text));
      break;
    case zkfLowerCase:
      DoWriteKeyword(Utf8Lower(text));
      break;
    // The first-upper setting changes nothing: keywords print exactly as the caller spelled them.
    default:
      DoWriteKeyword(text);
      break;
  }
  EndToken(text);
}

void TSQLBuilder::WriteKeywordThenSpace(const std::string& text, int kind) {
  WriteKeyword(text);
  RequestSpace(kind);
}

void TSQLBuilder::WriteBuiltin(std::string_view text) {
  BeginToken(text);
  DoWriteBuiltin(text);
  EndToken(text);
}

void TSQLBuilder::WriteIdentifier(std::string_view text) {
  BeginToken(text);
  DoWriteIdentifier(text);
  EndToken(text);
  // A name written bare begins with a character of a word; a quoted one with its quote. A
  // point after it joins the next name to it only where its last byte allows ("t.5"; after
  // a name that ends in NUL or "~", ".5" is a number).
  FBareNameLast = !text.empty() && IsWordChar(text[0]) && zqQualifiesBeforePoint(text.back());
}

// After "`t`" and "." the name "1a" gives true; after a bare "t" and "." it gives false. A pending
// blank also gives false, since it will separate the point from the digit.
bool TSQLBuilder::BareNameReadsAsNumber(std::string_view name) const {
  return FPointWithoutWord && !FSpacePending && !name.empty() && std::isdigit(static_cast<unsigned char>(name[0]));
}

void TSQLBuilder::WriteSymbol(std::string_view text) {
  BeginToken(text);
  DoWriteSymbol(text);
  EndToken(text);
}

void TSQLBuilder::WriteNumber(std::string_view text) {
  BeginToken(text);
  DoWriteNumber(text);
  EndToken(text);
}

void TSQLBuilder::WriteString(std::string_view text) {
  BeginToken(text);
  DoWriteString(text);
  EndToken(text);
}

// --- TSQLBuilderFast ---

TSQLBuilderFast::TSQLBuilderFast(TzqUpdatablePersistent* owner) : TSQLBuilder(owner) {
  // A break still counts as a line start, so repeated NewLine calls yield one blank, though a
  // pending blank before it adds another.
  SetLineBreakText(" ");
}
