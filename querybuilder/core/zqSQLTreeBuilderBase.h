#pragma once
// The tree-building rules of the SQL-92 grammar family, one per production, each reading
// its production instance's decisions, tokens and children in recording order (a
// TzqCstReader over the replay of the chosen reading).
//
// Parser is a generated parser class: its production numbers (P::kProd_x), and per
// production P::Rule::x with the grammar file that gave the rule (kGrammar) and the labels
// of its alternatives. Dialect derives from this class (CRTP) and may replace any rule: every
// rule calls the others through D(). A rule that reads a production's structure asserts,
// with TZQ_BUILDS, that the rule comes from the grammar it was written for, so that a
// dialect that redefines a production in its grammar but not here fails to build. Groups
// whose alternatives are all labelled are built through the generated dispatch
// (P::Dispatch_x), which calls D().x_<label>(reader): a label without a handler fails to build.
// The rules of the clauses dialects extend read their optional parts through hooks (x_head,
// x_tail, ...), so that a dialect whose grammar adds a part to such a production writes the
// hook of that part, names the production in ReadsWithFamilyRule, and keeps the rest.
// One builder per parse, in the parse's thread.
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "zqAST.h"
#include "zqASTUtils.h"
#include "zqBaseParser.h"
#include "zqBaseSQLContext.h"

// Inside a rule of a tree builder: the production's rule must come from that grammar file.
#define TZQ_BUILDS(production, grammar)                                                                              \
  static_assert(P::Rule::production::kGrammar == std::string_view(grammar), "the dialect grammar gives " #production \
                                                                            " a rule of its own: give it a tree-"    \
                                                                            "building rule of its own too")

// Inside a family rule that reads its production through hooks: the production's rule comes
// from that grammar file, or the dialect says (Dialect::ReadsWithFamilyRule) that the rule its
// grammar gives is read by the family's rule with the dialect's hooks for its own parts.
#define TZQ_BUILDS_WITH_HOOKS(production, grammar)                                                             \
  static_assert(                                                                                               \
      P::Rule::production::kGrammar == std::string_view(grammar) || Dialect::ReadsWithFamilyRule(#production), \
      "the dialect grammar gives " #production                                                                 \
      " a rule of its own: give it a tree-building rule of its own, or hooks for its own parts "               \
      "and name it in ReadsWithFamilyRule")

// At the head of a clause family built over Base: the root's names (a dependent base gives
// them no unqualified use) and its constructor.
#define TZQ_CLAUSE_FAMILY(Base) \
 protected:                     \
  template <class T>            \
  using U = std::unique_ptr<T>; \
  using typename Base::Dialect; \
  using typename Base::P;       \
  using typename Base::R;       \
  using Base::C;                \
  using Base::D;                \
  using Base::FP;               \
                                \
 public:                        \
  using Base::Base

// True when name is one of names (for a dialect's ReadsWithFamilyRule).
constexpr bool zqOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (n == name) return true;
  return false;
}

// The spelling of a keyword among fixed spellings: the one equal to text without regard
// to case, else text with a capital first letter and after each "_".
std::string zqKeywordSpelling(std::string_view text, const char* const* spellings, size_t count);

// The root of the tree builder: the parser and context of the parse, the dialect (CRTP) and
// the helpers of every clause family. The rules are in the clause families built over it
// (zqSQLTreeBuilderNames.h, ...Select.h, ...From.h, ...Expressions.h, ...Types.h), which
// TzqSQLTreeBuilder (zqSQLTreeBuilder.h) puts together. Lives for one build; one thread.
template <class Parser, class TDialect>
class TzqTreeBuilderBase {
 protected:
  template <class T>
  using U = std::unique_ptr<T>;
  using R = TzqCstReader;
  using P = Parser;
  using Dialect = TDialect;

 public:
  explicit TzqTreeBuilderBase(Parser& p) : FP(p), C(p.SQLContext) {}

  // item { "," item } into list.
  template <class TList, class F>
  void CommaList(R& r, TList& list, int production, F item) {
    list.Add(item(r.Child(production)));
    while (r.Decision()) {
      r.Token();
      list.Add(item(r.Child(production)));
    }
  }
  auto ValueExpression() {
    return [this](int c) { return D().value_expression(c); };
  }

  // True for the productions a dialect's grammar overrides that the family's rules still
  // read, with the dialect's hooks for its own parts (see TZQ_BUILDS_WITH_HOOKS).
  static constexpr bool ReadsWithFamilyRule(std::string_view) { return false; }

 protected:
  // Unquotes a single-quoted text: the outer quotes go, doubled quotes become one.
  static std::string UnquoteString(const std::string& t) { return UnquoteIdentifier(t, "'", "'"); }
  U<TastTokenIdentifier> Quoted(R& r, const char* open, const char* close) {
    return TastTokenIdentifier::CreateAsWritten(C, UnquoteIdentifier(std::string(r.Token().Text), open, close), true);
  }
  Dialect& D() { return static_cast<Dialect&>(*this); }

  Parser& FP;
  TzqBaseSQLContext* C;
};
