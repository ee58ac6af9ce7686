#pragma once
// The SQL printer of the syntax tree. Nodes call the writers and ask for separators by
// kind (0 strongest .. 4); the builder decides how separators, line breaks, indentation
// and keyword case come out. TSQLBuilder breaks lines (CR LF) and indents;
// TSQLBuilderFast prints everything on one line. The format classes carry the layout
// options of one query level; each tells its owner (and so the builder and the builder's
// owner) of every change. A builder and its formats belong to one thread; a build is
// not re-entrant on the same builder.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zqStackLimit.h"
#include "zqUpdatablePersistent.h"

enum TzqKeywordFormat : uint8_t { zkfFirstUpper, zkfUpperCase, zkfLowerCase };
enum TzqIdentQuotation : uint8_t { icNone, icIfNeed, icAll };
enum TzqObjectPrefixSkipping : uint8_t { opsSkipAll, opsSkipDatabase, opsSkipNone };
enum TzqSkipKeywordMode : uint8_t { skDontCare, skSkipIfPossible, skPrintAlways };
enum TSQLBuilderConditionFormatNL : uint8_t { nlNone, nlTopmostOr, nlTopmostLogical, nlAllLogical };

// How a list of items prints: a line break after each or not.
class TSQLBuilderItemsListFormat : public TzqUpdatablePersistent {
 public:
  explicit TSQLBuilderItemsListFormat(TzqUpdatablePersistent* owner = nullptr) : TzqUpdatablePersistent(owner) {}
  std::string ClassName() const override { return "TSQLBuilderItemsListFormat"; }
  void Assign(const TPersistent& source) override;

  bool NewLineAfterItem() const { return FNewLineAfterItem; }
  void SetNewLineAfterItem(bool v);

 private:
  bool FNewLineAfterItem = false;
};

// How conditions print: where AND and OR break lines.
class TSQLBuilderConditionFormat : public TzqUpdatablePersistent {
 public:
  explicit TSQLBuilderConditionFormat(TzqUpdatablePersistent* owner = nullptr) : TzqUpdatablePersistent(owner) {}
  std::string ClassName() const override { return "TSQLBuilderConditionFormat"; }
  void Assign(const TPersistent& source) override;

  TSQLBuilderConditionFormatNL NewLineAfter() const { return FNewLineAfter; }
  void SetNewLineAfter(TSQLBuilderConditionFormatNL v);
  int IndentNestedConditions() const { return FIndentNestedConditions; }
  void SetIndentNestedConditions(int v);

 private:
  TSQLBuilderConditionFormatNL FNewLineAfter = nlTopmostOr;
  int FIndentNestedConditions = 2;
};

// How FROM prints: line breaks after each source and each join.
class TSQLBuilderFromClauseFormat : public TzqUpdatablePersistent {
 public:
  explicit TSQLBuilderFromClauseFormat(TzqUpdatablePersistent* owner = nullptr);
  std::string ClassName() const override { return "TSQLBuilderFromClauseFormat"; }
  // Copies the two flags; the join condition format keeps its settings.
  void Assign(const TPersistent& source) override;

  bool NewLineAfterDatasource() const { return FNewLineAfterDatasource; }
  void SetNewLineAfterDatasource(bool v);
  bool NewLineAfterJoin() const { return FNewLineAfterJoin; }
  void SetNewLineAfterJoin(bool v);
  TSQLBuilderConditionFormat& JoinConditionFormat() const { return *FJoinConditionFormat; }
  void SetJoinConditionFormat(const TSQLBuilderConditionFormat& v) { FJoinConditionFormat->Assign(v); }

 private:
  bool FNewLineAfterDatasource = false;
  bool FNewLineAfterJoin = true;
  std::unique_ptr<TSQLBuilderConditionFormat> FJoinConditionFormat;
};

// The layout of a SELECT: formats of its clauses and lists, indents.
class TSQLBuilderSelectFormat : public TzqUpdatablePersistent {
 public:
  explicit TSQLBuilderSelectFormat(TzqUpdatablePersistent* owner = nullptr);
  std::string ClassName() const override { return "TSQLBuilderSelectFormat"; }
  void Assign(const TPersistent& source) override;

  int IndentGlobal() const { return FIndentGlobal; }
  void SetIndentGlobal(int v);
  bool MainPartsFromNewLine() const { return FMainPartsFromNewLine; }
  void SetMainPartsFromNewLine(bool v);
  int IndentInPart() const { return FIndentInPart; }
  void SetIndentInPart(int v);
  bool NewLineAfterPartKeywords() const { return FNewLineAfterPartKeywords; }
  void SetNewLineAfterPartKeywords(bool v);

  TSQLBuilderItemsListFormat& SelectListFormat() const { return *FSelectListFormat; }
  TSQLBuilderFromClauseFormat& FromClauseFormat() const { return *FFromClauseFormat; }
  TSQLBuilderConditionFormat& WhereFormat() const { return *FWhereFormat; }
  TSQLBuilderItemsListFormat& GroupByFormat() const { return *FGroupByFormat; }
  TSQLBuilderConditionFormat& HavingFormat() const { return *FHavingFormat; }
  TSQLBuilderItemsListFormat& OrderByFormat() const { return *FOrderByFormat; }
  void SetSelectListFormat(const TSQLBuilderItemsListFormat& v) { FSelectListFormat->Assign(v); }
  void SetFromClauseFormat(const TSQLBuilderFromClauseFormat& v) { FFromClauseFormat->Assign(v); }
  void SetWhereFormat(const TSQLBuilderConditionFormat& v) { FWhereFormat->Assign(v); }
  void SetGroupByFormat(const TSQLBuilderItemsListFormat& v) { FGroupByFormat->Assign(v); }
  void SetHavingFormat(const TSQLBuilderConditionFormat& v) { FHavingFormat->Assign(v); }
  void SetOrderByFormat(const TSQLBuilderItemsListFormat& v) { FOrderByFormat->Assign(v); }

 private:
  int FIndentGlobal = 0;
  bool FMainPartsFromNewLine = true;
  int FIndentInPart = 2;
  bool FNewLineAfterPartKeywords = false;
  std::unique_ptr<TSQLBuilderItemsListFormat> FSelectListFormat;
  std::unique_ptr<TSQLBuilderFromClauseFormat> FFromClauseFormat;
  std::unique_ptr<TSQLBuilderConditionFormat> FWhereFormat;
  std::unique_ptr<TSQLBuilderItemsListFormat> FGroupByFormat;
  std::unique_ptr<TSQLBuilderConditionFormat> FHavingFormat;
  std::unique_ptr<TSQLBuilderItemsListFormat> FOrderByFormat;
};

// Prints trees into SQL text: keyword case, quoting, blanks and line breaks, keeping apart
// tokens that would join. Owned by its context or caller; one thread at a time.
class TSQLBuilder : public TzqUpdatablePersistent {
 public:
  explicit TSQLBuilder(TzqUpdatablePersistent* owner = nullptr);
  ~TSQLBuilder() override;
  std::string ClassName() const override { return "TSQLBuilder"; }
  // Copies twelve settings; the link and alias keyword modes keep the target's values.
  void Assign(const TPersistent& source) override;

  // Published settings.
  int RightMargin() const { return FRightMargin; }
  void SetRightMargin(int v);
  TzqKeywordFormat KeywordFormat() const { return FKeywordFormat; }
  void SetKeywordFormat(TzqKeywordFormat v);
  TzqIdentQuotation QuoteIdentifiers() const { return FQuoteIdentifiers; }
  void SetQuoteIdentifiers(TzqIdentQuotation v);
  TSQLBuilderSelectFormat& MainQueryFormat() const { return *FMainQueryFormat; }
  TSQLBuilderSelectFormat& ExpressionsSubQueryFormat() const { return *FExpressionsSubQueryFormat; }
  TSQLBuilderSelectFormat& FromSubQueryFormat() const { return *FFromSubQueryFormat; }
  void SetMainQueryFormat(const TSQLBuilderSelectFormat& v) { FMainQueryFormat->Assign(v); }
  void SetExpressionsSubQueryFormat(const TSQLBuilderSelectFormat& v) { FExpressionsSubQueryFormat->Assign(v); }
  void SetFromSubQueryFormat(const TSQLBuilderSelectFormat& v) { FFromSubQueryFormat->Assign(v); }
  TzqObjectPrefixSkipping ObjectPrefixSkipping() const { return FObjectPrefixSkipping; }
  void SetObjectPrefixSkipping(TzqObjectPrefixSkipping v);
  bool UseAltNames() const { return FUseAltNames; }
  void SetUseAltNames(bool v);
  bool ExpandVirtualFields() const { return FExpandVirtualFields; }
  void SetExpandVirtualFields(bool v);
  bool ExpandVirtualObjects() const { return FExpandVirtualObjects; }
  void SetExpandVirtualObjects(bool v);
  TzqSkipKeywordMode OuterKeywordInLinks() const { return FOuterKeywordInLinks; }
  void SetOuterKeywordInLinks(TzqSkipKeywordMode v);
  TzqSkipKeywordMode InnerKeywordInLinks() const { return FInnerKeywordInLinks; }
  void SetInnerKeywordInLinks(TzqSkipKeywordMode v);
  TzqSkipKeywordMode AsKeywordInExpressionAlias() const { return FAsKeywordInExpressionAlias; }
  void SetAsKeywordInExpressionAlias(TzqSkipKeywordMode v);
  TzqSkipKeywordMode AsKeywordInObjectAlias() const { return FAsKeywordInObjectAlias; }
  void SetAsKeywordInObjectAlias(TzqSkipKeywordMode v);
  bool ParenthesizeANDGroups() const { return FParenthesizeANDGroups; }
  void SetParenthesizeANDGroups(bool v);
  bool ParenthesizeSingleCriterion() const { return FParenthesizeSingleCriterion; }
  void SetParenthesizeSingleCriterion(bool v);

  // Build bracket and output.
  void BeginBuild();
  void EndBuild() { DoEndBuild(); }
  const std::string& Text() const { return FText; }
  const std::string& LineBreakText() const { return FLineBreakText; }

  // Layout.
  void RequestSpace(int kind);
  void NewLine();
  void NewLineOrSpace(bool newLine, int kind);
  // Keeps the next token apart from the last one: a blank goes between them where the next
  // token's first character would join the last one's text into another token when the
  // text is read again ("~" then "5": "~5" reads as one name, "-" then "-" as a comment).
  void KeepApartFromNext() { FKeepApart = true; }
  virtual void IncIndent(double amount) { PushIndent(amount); }
  virtual void DecIndent() { PopIndent(); }
  void EndBranch(int kind) { DoEndBranch(kind); }
  double GetCurrentIndent() const;
  // Width in indentation units: the number of UTF-16 code units.
  virtual double TextWidth(const std::string& text) const;

  // Writers.
  void WriteKeyword(std::string_view text);
  void WriteKeywordThenSpace(const std::string& text, int kind);
  void WriteBuiltin(std::string_view text);
  void WriteIdentifier(std::string_view text);
  void WriteSymbol(std::string_view text);
  void WriteNumber(std::string_view text);
  void WriteString(std::string_view text);
  // Whether a name written bare here would not read back as a name: one that begins with a
  // digit, just after a point that no bare word stands before. A scanner reads digits after
  // a point as a name only where a bare word stands before the point (MySQL reads "`t`.1a"
  // as `t`, .1 and a, and ".1a" as .1 and a), so such a name is quoted.
  bool BareNameReadsAsNumber(std::string_view name) const;

  // One node's print inside another's, for the time it lives: printing recurses over the
  // tree, and stops with "Text nested too deeply to print" where the tree is deeper than the
  // depth rule of zqStackLimit.h lets a walk go (in levels or in stack), rather than exhaust
  // the stack. A tree that a parse answers is no deeper than that rule's levels.
  class TNesting {
   public:
    explicit TNesting(TSQLBuilder& b) : FB(b) {
      if (FB.FNesting++ == 0)
        FB.FStackLimit = zq_stack::LimitFrom(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
      else if (FB.FNesting > zq_stack::kMaxNesting ||
               reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < FB.FStackLimit)
        FB.NestedTooDeeply();
    }
    ~TNesting() { --FB.FNesting; }
    TNesting(const TNesting&) = delete;
    TNesting& operator=(const TNesting&) = delete;

   private:
    TSQLBuilder& FB;
  };

  // Layout state, for tests and dialect printers.
  bool AtLineStart() const { return FAtLineStart; }
  bool SpacePending() const { return FSpacePending; }
  int PendingKind() const { return FPendingKind; }

 protected:
  virtual void PushIndent(double amount);
  virtual void PopIndent();
  virtual void ClearText() { FText.clear(); }
  virtual void DoEndBuild() {}
  virtual void WriteSpace(int kind);
  virtual void WriteLineBreak();
  virtual void DoEndBranch(int) {}
  virtual void DoWriteKeyword(std::string_view text) { AppendText(text); }
  virtual void DoWriteBuiltin(std::string_view text) { AppendText(text); }
  virtual void DoWriteIdentifier(std::string_view text) { AppendText(text); }
  virtual void DoWriteSymbol(std::string_view text) { AppendText(text); }
  virtual void DoWriteNumber(std::string_view text) { AppendText(text); }
  virtual void DoWriteString(std::string_view text) { AppendText(text); }
  void AppendText(std::string_view text) { FText += text; }
  void SetLineBreakText(std::string s) { FLineBreakText = std::move(s); }

 private:
  // Leaves the level just counted and raises the error of a tree nested too deeply.
  [[noreturn]] void NestedTooDeeply();
  void FlushSpace();
  void BeginToken(std::string_view text);
  void EndToken(std::string_view text);
  void WriteIndent();

  int FRightMargin = 80;
  TzqKeywordFormat FKeywordFormat = zkfFirstUpper;
  TzqIdentQuotation FQuoteIdentifiers = icIfNeed;
  std::unique_ptr<TSQLBuilderSelectFormat> FMainQueryFormat;
  std::unique_ptr<TSQLBuilderSelectFormat> FExpressionsSubQueryFormat;
  std::unique_ptr<TSQLBuilderSelectFormat> FFromSubQueryFormat;
  TzqObjectPrefixSkipping FObjectPrefixSkipping = opsSkipAll;
  bool FUseAltNames = true;
  bool FExpandVirtualFields = false;
  bool FExpandVirtualObjects = false;
  TzqSkipKeywordMode FOuterKeywordInLinks = skDontCare;
  TzqSkipKeywordMode FInnerKeywordInLinks = skDontCare;
  TzqSkipKeywordMode FAsKeywordInExpressionAlias = skDontCare;
  TzqSkipKeywordMode FAsKeywordInObjectAlias = skDontCare;
  bool FParenthesizeANDGroups = true;
  bool FParenthesizeSingleCriterion = false;

  std::string FText;
  std::string FLineBreakText = "\r\n";
  bool FAtLineStart = true;
  bool FSpacePending = false;
  bool FKeepApart = false;
  char FLastChar = 0;              // the last character of the last token written
  bool FBareNameLast = false;      // the last token is a name written bare
  bool FPointWithoutWord = false;  // the last token is a point that no bare name stands before
  int FPendingKind = 2147483647;
  std::vector<double> FIndents;  // cumulative indentation, top at the back
  int FNesting = 0;              // nodes being printed, one inside the other (TNesting)
  uintptr_t FStackLimit = 0;     // the lowest stack address this print may reach
};

// One-line builder: the line break is one blank and indentation is never pushed.
class TSQLBuilderFast : public TSQLBuilder {
 public:
  explicit TSQLBuilderFast(TzqUpdatablePersistent* owner = nullptr);
  std::string ClassName() const override { return "TSQLBuilderFast"; }

 protected:
  void PushIndent(double) override {}
  void PopIndent() override {}
};

// Runs BeginBuild on construction and EndBuild on destruction.
class TSQLBuildScope {
 public:
  explicit TSQLBuildScope(TSQLBuilder& b) : FB(b) { FB.BeginBuild(); }
  ~TSQLBuildScope() { FB.EndBuild(); }
  TSQLBuildScope(const TSQLBuildScope&) = delete;
  TSQLBuildScope& operator=(const TSQLBuildScope&) = delete;

 private:
  TSQLBuilder& FB;
};
