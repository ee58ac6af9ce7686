/*
 * Collects the table, view and routine names used in one MySQL statement by running a table-driven
 * shift-reduce parser over the tokens of TMyLexer. ParseMySQLStatement creates the result context
 * and a TParser that writes into it. Run keeps one token of lookahead, shifts or reduces as the
 * grammar tables say, and hands each reduction to RunAction, which records names through
 * AddObjectName. The first error ends the parse, and names found before it stay in the context.
 */
#include "uMyParser.h"

#include <set>
#include <string>
#include <utility>

#include "uMyLexer.h"
#include "uMyParserConsts.h"

namespace {

// The stacks grow as a statement nests; beyond this depth the parse stops
// with an error instead of exhausting memory.
constexpr size_t kMaxStackDepth = 10000;

enum TNameKind { nkName, nkQualifier };

// Serves a single statement: neither the lexer position nor FCteNames is reset between runs. The
// context is held by reference and must outlive the parser.
class TParser {
 public:
  TParser(const std::string& text, bool lowerCaseNames, TSqlParserCtx& ctx)
      : FLowerCaseNames(lowerCaseNames), FCtx(ctx), FTables(MyParserTables()) {
    FLexer.SetText(text);
  }

  void Run();

 private:
  void ReadLookahead();
  void SetError(const std::string& message);
  std::string NormalizeName(const std::string& text, int category, TNameKind kind) const;
  void AddObjectName(const std::string& name, const std::string& qualifier, int category);
  void RunAction(TMyRuleAction action, const TLexValue* value);

  bool FLowerCaseNames;
  TSqlParserCtx& FCtx;
  const TMyParserTables& FTables;
  TMyLexer FLexer;
  // Symbol number used by the parse tables, not the lexer's token code.
  int FLookahead = 0;
  std::set<std::string> FCteNames;  // names of the WITH clauses read so far
};

// Translates the lexer's code into the tables' symbol number; a code outside the translation table
// becomes UndefinedSymbol instead of an out-of-range index. After this call the lexer's span and
// text describe the lookahead, no longer the token before it.
void TParser::ReadLookahead() {
  const int code = FLexer.NextToken();
  const auto& translate = FTables.TokenTranslate;
  if (code < 0 || code >= static_cast<int>(translate.size()))
    FLookahead = FTables.UndefinedSymbol;
  else
    FLookahead = translate[static_cast<size_t>(code)];
}

// Keeps the first message only. The marked span is that of the lookahead token, since that is the
// last one the lexer read. A non-empty ErrorText is what tells a failed parse from a good one.
void TParser::SetError(const std::string& message) {
  if (!FCtx.ErrorText.empty()) return;
  FCtx.ErrorText = message;
  FCtx.ErrorPos = static_cast<uint16_t>(FLexer.TokenStart());
  FCtx.ErrorLength = static_cast<uint16_t>(FLexer.TokenEnd() - FLexer.TokenStart());
}

// Strips enclosing double quotes or back-quotes and halves doubled ones inside: `a``b` becomes
// a`b. Routine names are lower-cased whatever the setting, while their qualifiers and the table
// names follow FLowerCaseNames.
std::string TParser::NormalizeName(const std::string& text, int category, TNameKind kind) const {
  std::string s = text;
  if (s.size() >= 2 && (s[0] == '"' || s[0] == '`')) {
    const char q = s[0];
    const std::string inner = s.substr(1, s.size() - 2);
    s.clear();
    for (size_t i = 0; i < inner.size(); ++i) {
      s += inner[i];
      if (inner[i] == q && i + 1 < inner.size() && inner[i + 1] == q) ++i;
    }
  }
  const bool routine = kind == nkName && category >= mpcFunctionOrProcedure;
  if (routine || FLowerCaseNames) s = FLexer.Charset().LowerCase(s);
  return s;
}

// Names and Qualifiers are parallel lists. Names is sorted, so an entry may land in the middle,
// and its qualifier must be inserted at that same index or all later pairs would shift. Only an
// entry equal in name, qualifier and category is dropped; db1.t and db2.t both stay.
void TParser::AddObjectName(const std::string& name, const std::string& qualifier, int category) {
  const std::string n = NormalizeName(name, category, nkName);
  const std::string q = qualifier.empty() ? std::string() : NormalizeName(qualifier, category, nkQualifier);
  for (int i = 0; i < FCtx.Names.Count(); ++i)
    if (FCtx.Names[i] == n && FCtx.Qualifiers[i] == q && FCtx.NameCategory(i) == category) return;
  const int idx = FCtx.Names.AddObject(n, reinterpret_cast<void*>(static_cast<intptr_t>(category)));
  FCtx.Qualifiers.Insert(idx, q);
}

// A rule of one symbol passes its token text up, so its name is in the value itself; longer rules
// have children instead. A missing value or child reads as an empty string.
void TParser::RunAction(TMyRuleAction action, const TLexValue* value) {
  auto child = [&](size_t i) -> std::string {
    if (!value || i >= value->Children.size() || !value->Children[i]) return {};
    return value->Children[i]->Text;
  };
  auto single = [&]() -> std::string { return value ? value->Text : std::string(); };
  switch (action) {
    case TMyRuleAction::TableName:
      // An unqualified name that matches a WITH clause read earlier is not a table. A qualified
      // one such as db.x is recorded without this test. Both sides go through the same
      // normalization, so quoting does not hide a match.
      if (!FCteNames.count(NormalizeName(single(), mpcTableOrView, nkName)))
        AddObjectName(single(), {}, mpcTableOrView);
      break;
    case TMyRuleAction::CteName:
      FCteNames.insert(NormalizeName(single(), mpcTableOrView, nkName));
      break;
    case TMyRuleAction::QualifiedTableName:
      // Child 1 is the point between qualifier and name.
      AddObjectName(child(2), child(0), mpcTableOrView);
      break;
    case TMyRuleAction::ProcedureName:
      AddObjectName(single(), {}, mpcProcedure);
      break;
    case TMyRuleAction::QualifiedProcedureName:
      AddObjectName(child(2), child(0), mpcProcedure);
      break;
    case TMyRuleAction::FunctionName:
      AddObjectName(single(), {}, mpcFunction);
      break;
    case TMyRuleAction::QualifiedFunctionName:
      AddObjectName(child(2), child(0), mpcFunction);
      break;
    case TMyRuleAction::CallName:
      // The rule covers more symbols than the name, which comes first.
      AddObjectName(child(0), {}, mpcFunctionOrProcedure);
      break;
    case TMyRuleAction::QualifiedCallName:
      AddObjectName(child(2), child(0), mpcFunctionOrProcedure);
      break;
    case TMyRuleAction::None:
    case TMyRuleAction::Accept:
      break;
  }
}

// States and values grow and shrink together: each pass pushes the state and value chosen by the
// pass before. Pushing moves the value out of pending, so pending is null when a rule of length 0
// is reduced.
void TParser::Run() {
  const auto& t = FTables;
  const int last = static_cast<int>(t.ActionTable.size()) - 1;
  std::vector<int> states;
  std::vector<std::unique_ptr<TLexValue>> values;
  ReadLookahead();
  int state = 0;
  std::unique_ptr<TLexValue> pending;
  while (true) {
    if (states.size() >= kMaxStackDepth) {
      SetError("Statement nested too deeply");
      return;
    }
    states.push_back(state);
    values.push_back(std::move(pending));
    if (!FCtx.ErrorText.empty()) return;

    int rule = 0;
    const int n = t.ActionBase[static_cast<size_t>(state)] + FLookahead;
    // Rows of many states overlap in one array, so ActionCheck must confirm that the entry belongs
    // to this lookahead. If it does not, the state's default reduction applies, and 0 there means
    // a syntax error.
    if (n >= 0 && n <= last && t.ActionCheck[static_cast<size_t>(n)] == FLookahead) {
      const int action = t.ActionTable[static_cast<size_t>(n)];
      // The final state is tested before the sign, so it is never taken for a shift. Otherwise a
      // positive action is the state to shift to, 0 is an error and a negative one is a reduction:
      // -12 means rule 12.
      if (action == t.FinalState) return;
      if (action > 0) {
        pending = std::make_unique<TLexValue>();
        // The token must be copied before ReadLookahead moves the lexer on.
        pending->StartPos = FLexer.TokenStart();
        pending->EndPos = FLexer.TokenEnd();
        pending->TokenKind = FLexer.LastToken();
        pending->Text = FLexer.TokenText();
        ReadLookahead();
        state = action;
        continue;
      }
      if (action == 0) {
        SetError("Syntax error");
        return;
      }
      rule = -action;
    } else {
      rule = t.DefaultReduction[static_cast<size_t>(state)];
      if (rule == 0) {
        SetError("Syntax error");
        return;
      }
    }

    // Reduce by the rule.
    const size_t len = static_cast<size_t>(t.RuleLength[static_cast<size_t>(rule)]);
    // Moving the single value up unchanged lets a name's text survive a chain of one-symbol rules
    // until an action needs it.
    if (len == 1) {
      pending = std::move(values.back());
    } else if (len > 1) {
      // The new value spans its parts from the smallest start to the largest end, with 0 meaning
      // no position, and has no text of its own. Null parts are added too, so a child's index
      // equals its place in the rule.
      pending = std::make_unique<TLexValue>();
      for (size_t i = values.size() - len; i < values.size(); ++i) {
        auto& v = values[i];
        if (v) {
          if (v->StartPos && (pending->StartPos == 0 || v->StartPos < pending->StartPos))
            pending->StartPos = v->StartPos;
          if (v->EndPos > pending->EndPos) pending->EndPos = v->EndPos;
        }
        pending->Children.push_back(std::move(v));
      }
    }
    const TMyRuleAction action = t.RuleAction[static_cast<size_t>(rule)];
    if (action == TMyRuleAction::Accept) return;
    RunAction(action, pending.get());
    // The right-hand side has to be popped first, because the goto depends on the state uncovered
    // beneath it.
    states.resize(states.size() - len);
    values.resize(values.size() - len);
    const int lhs = t.RuleLhs[static_cast<size_t>(rule)] - t.FirstNonterminal;
    const int top = states.back();
    const int g = t.GotoBase[static_cast<size_t>(lhs)] + top;
    // Gotos share the arrays with actions, but here the check entry holds the state on top rather
    // than a symbol.
    state = (g >= 0 && g <= last && t.ActionCheck[static_cast<size_t>(g)] == top)
                ? t.ActionTable[static_cast<size_t>(g)]
                : t.DefaultGoto[static_cast<size_t>(lhs)];
  }
}

}  // namespace

// Duplicates are accepted because one name may occur with several qualifiers or categories;
// AddObjectName filters true repeats.
TSqlParserCtx::TSqlParserCtx() {
  Names.SetSorted(true);
  Names.SetDuplicates(TDuplicates::dupAccept);
}

// Reverses the cast by which AddObjectName stores the category in the object pointer.
int TSqlParserCtx::NameCategory(int index) const {
  return static_cast<int>(reinterpret_cast<intptr_t>(Names.Objects(index)));
}

// Returns a context even when parsing fails, so callers tell the outcome from ErrorText.
std::unique_ptr<TSqlParserCtx> ParseMySQLStatement(const std::string& text, bool lowerCaseNames) {
  auto ctx = std::make_unique<TSqlParserCtx>();
  TParser parser(text, lowerCaseNames, *ctx);
  parser.Run();
  return ctx;
}
