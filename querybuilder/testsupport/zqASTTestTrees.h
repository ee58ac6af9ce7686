/*
 * Builds syntax trees in code, without a parser, so that tests can check printing and compare
 * trees. The short functions in tt each make one node, take ownership of the nodes passed to them
 * and return the new owner, so calls nest the way the tree does. TTestDialect answers the
 * dialect's questions from public fields that a test sets. Meaning turns a tree into a string that
 * ignores redundant brackets, and PrecedenceCases pairs trees with the exact text they must print
 * as.
 */
#pragma once
// Small builders of syntax trees for the tests of this folder, and a dialect whose rules
// the tests set directly.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "TextUtils.h"
#include "zqAST.h"
#include "zqASTUtils.h"

// Each override reads its field at the time of the call, so a test can change a rule between two
// prints with the same dialect object.
class TTestDialect : public TastDialect {
 public:
  std::string QuoteBegin = "\"", QuoteEnd = "\"";
  bool Schemas = true, Databases = true, InnerRequired = true, OuterRequired = false;
  bool FunctionBrackets = true, AsForExpressionAlias = false, AsForObjectAlias = false;
  std::vector<std::string> Builtins;
  std::vector<std::string> ServerValues;  // words the "server" reads bare as its own values

  // The case rule is kept in the inherited field, not in one of the public fields above.
  void SetCaseSens(TzqIdentCaseSensitivity cs) { FIdentCaseSens = cs; }
  std::string GetQuoteBegin() const override { return QuoteBegin; }
  std::string GetQuoteEnd() const override { return QuoteEnd; }
  bool SupportsSchemas() const override { return Schemas; }
  bool SupportsDatabases() const override { return Databases; }
  bool RequiresInnerKeyword() const override { return InnerRequired; }
  bool RequiresOuterKeyword() const override { return OuterRequired; }
  bool RequiresFunctionBrackets() const override { return FunctionBrackets; }
  bool RequiresAsForExpressionAlias() const override { return AsForExpressionAlias; }
  bool RequiresAsForObjectAlias() const override { return AsForObjectAlias; }
  bool ReadsAsServerValue(const std::string& word) const override {
    for (auto& v : ServerValues)
      if (SameText(v, word)) return true;
    return false;
  }
  void GetBuiltinFunctionNames(TSQLQualifiedNamesList& list) const override {
    // Cleared first, so the list ends up with the names in Builtins alone, whatever the caller had
    // in it.
    list.Clear();
    for (auto& n : Builtins) list.AddBuiltinName(n);
  }
};

namespace tt {

using E = std::unique_ptr<TSQLExpressionItem>;

// A column reference from dotted plain parts ("t.id").
inline std::unique_ptr<TSQLObjectColumn> ColName(TastContext* c, const std::string& dotted) {
  auto n = NewNode<TSQLObjectColumn>(c);
  // "t.id" gives two identifiers, t and id. Each dot splits, so a part that itself contains a dot
  // cannot be built here.
  for (auto& p : SplitString(dotted, '.')) n->AppendIdentifier(p, false);
  return n;
}

inline E Col(TastContext* c, const std::string& dotted) {
  auto e = NewNode<TSQLExpressionColumn>(c);
  e->SetColumn(ColName(c, dotted));
  return e;
}

// The number is passed as text, so a test decides its exact spelling.
inline E Num(TastContext* c, const std::string& n) {
  auto e = NewNode<TSQLExpressionConstant>(c);
  e->AddNumber(n);
  return e;
}

// s carries its own quotes: the text '%' is passed as "'%'".
inline E Str(TastContext* c, const std::string& s) {
  auto e = NewNode<TSQLExpressionConstant>(c);
  e->AddString(s);
  return e;
}

// For constants that are words, such as True, which must print without quotes.
inline E Kw(TastContext* c, const std::string& k) {
  auto e = NewNode<TSQLExpressionConstant>(c);
  e->AddKeyword(k);
  return e;
}

// Both operands are moved into the node, the left one on construction and the right one after it;
// the caller's pointers are null afterwards.
inline E Bin(TastContext* c, E l, const std::string& op, E r) {
  auto e = NewNode<TSQLExpressionOperatorBinary>(c, op, std::move(l));
  e->SetRightOperand(std::move(r));
  return e;
}

// "col op number", the usual comparison of the tests.
inline E Cmp(TastContext* c, const std::string& col, const std::string& op, const std::string& n) {
  return Bin(c, Col(c, col), op, Num(c, n));
}

// An explicit brackets node. The precedence cases below do without it, because there the printer
// has to add the brackets itself.
inline E Br(TastContext* c, E x) {
  return NewNode<TSQLExpressionBrackets>(c, std::move(x));
}
inline E Not(TastContext* c, E x) {
  return NewNode<TSQLExpressionNot>(c, std::move(x));
}

// Members stay in the order given and sit side by side in one node, not nested in pairs: three
// items make one chain of three.
template <class Chain>
E ChainOf(TastContext* c, std::vector<E> items) {
  auto e = NewNode<Chain>(c);
  for (auto& i : items) e->Add(std::move(i));
  return e;
}

inline E And(TastContext* c, std::vector<E> items) {
  return ChainOf<TSQLExpressionAnd>(c, std::move(items));
}
inline E Or(TastContext* c, std::vector<E> items) {
  return ChainOf<TSQLExpressionOr>(c, std::move(items));
}

// Builds a vector from move-only values.
template <class... T>
std::vector<E> L(T&&... xs) {
  // A braced initializer list would copy its elements, which unique_ptr does not allow; pushing
  // them one by one moves them and keeps their order.
  std::vector<E> v;
  (v.push_back(std::forward<T>(xs)), ...);
  return v;
}

inline std::unique_ptr<TSQLFromObject> FromTable(TastContext* c, const std::string& dotted,
                                                 const std::string& alias = "", bool asWritten = false) {
  auto o = NewNode<TSQLFromObject>(c);
  auto name = NewNode<TSQLDatabaseObject>(c);
  for (auto& p : SplitString(dotted, '.')) name->AppendIdentifier(p, false);
  o->SetObjectName(std::move(name));
  // A plain back pointer from the name to its source. It stays valid when the returned unique_ptr
  // is moved, since the object itself does not move.
  o->ObjectName()->BoundSource = o.get();
  // An empty alias means no alias node at all, not a node with an empty name.
  if (!alias.empty()) {
    auto a = NewNode<TSQLAliasObjectAlias>(c);
    a->SetAliasName(NewNode<TastTokenIdentifier>(c, alias, false));
    a->AsWritten = asWritten;
    o->SetAlias(std::move(a));
  }
  return o;
}

inline std::unique_ptr<TSQLSelectItemExpression> Item(TastContext* c, E e, const std::string& alias = "",
                                                      bool asWritten = true) {
  auto it = NewNode<TSQLSelectItemExpression>(c);
  it->SetExpression(std::move(e));
  if (!alias.empty()) {
    auto a = NewNode<TSQLAliasExpressionAlias>(c);
    a->SetAliasName(NewNode<TastTokenIdentifier>(c, alias, false));
    // The flag defaults to true here but to false in FromTable, so pass it explicitly where a test
    // depends on it.
    a->AsWritten = asWritten;
    it->SetAlias(std::move(a));
  }
  return it;
}

// A SELECT block with the given items (expressions) and sources (a FROM clause when any).
inline std::unique_ptr<TSQLSubQuerySelectExpression> Block(TastContext* c, std::vector<E> items,
                                                           std::vector<std::unique_ptr<TSQLFromSource>> sources = {}) {
  auto b = NewNode<TSQLSubQuerySelectExpression>(c);
  auto list = NewNode<TSQLSelectItems>(c);
  // Items made here have no alias; a test that needs one builds the item with Item.
  for (auto& i : items) list->Add(Item(c, std::move(i)));
  b->SetSelectItems(std::move(list));
  // Without sources the clause stays unset, which gives a SELECT with no FROM.
  if (!sources.empty()) {
    auto from = NewNode<TSQLFromClause>(c);
    for (auto& s : sources) from->Add(std::move(s));
    b->SetFromClause(std::move(from));
  }
  return b;
}

// As a tree signature, but brackets are skipped and a list nested in a list of its own kind
// is flattened: trees that mean the same give equal results.
inline std::string MeaningOfChildren(const TastNodeBase* n, const std::string& listClass);
// Works in mutual recursion with MeaningOfChildren: this function writes one node, the other its
// children.
inline std::string Meaning(const TastNodeBase* n) {
  // The brackets are replaced by the expression inside them, so (a) and a give the same string. A
  // brackets node with no expression child is written like an ordinary node.
  if (auto* br = dynamic_cast<const TSQLExpressionBrackets*>(n)) {
    TastNodeList inner;
    br->GetChildren(inner);
    for (auto* c : inner)
      if (dynamic_cast<const TSQLExpressionItem*>(c)) return Meaning(c);
  }
  std::string s = n->ClassName();
  if (auto* t = dynamic_cast<const TastToken*>(n)) s += "'" + t->Text() + "'";
  // Without the operator's text, a + b and a - b would differ in neither class nor operands and
  // would look equal.
  if (auto* op = dynamic_cast<const TSQLOperator*>(n)) s += "'" + op->OperatorText + "'";
  s += "(";
  // The node's own class goes along so that a nested chain of the same class can be recognised
  // among the children.
  s += MeaningOfChildren(n, n->ClassName());
  return s + ")";
}
inline std::string MeaningOfChildren(const TastNodeBase* n, const std::string& listClass) {
  TastNodeList children;
  n->GetChildren(children);
  std::string s;
  for (auto* c : children) {
    // Children that are extenders and not syntax nodes carry no meaning here and are left out.
    if (dynamic_cast<const TastExtender*>(c) && !dynamic_cast<const TastNode*>(c)) continue;
    const TastNodeBase* bare = c;
    // Peels every layer, so ((a And b)) is seen as the chain inside it.
    while (auto* br = dynamic_cast<const TSQLExpressionBrackets*>(bare)) {
      TastNodeList inner;
      br->GetChildren(inner);
      const TastNodeBase* next = nullptr;
      for (auto* i : inner)
        if (dynamic_cast<const TSQLExpressionItem*>(i)) next = i;
      if (!next) break;
      bare = next;
    }
    // For a And (b And c) the inner members are written straight into the outer list, the same as
    // for a And b And c. An Or inside an And has another class and keeps its own entry.
    if (dynamic_cast<const TSQLExpressionLogicalCollection*>(bare) && bare->ClassName() == listClass)
      s += MeaningOfChildren(bare, listClass);
    else
      s += Meaning(c) + " ";
  }
  return s;
}

inline E Prefix(TastContext* c, const std::string& op, E x) {
  return NewNode<TSQLExpressionOperatorPrefix>(c, op, std::move(x));
}

// An aggregate over its arguments as the parsers build it: several arguments as one list.
inline E Agg(TastContext* c, const std::string& name, std::vector<E> args, bool distinct = false) {
  auto a = NewNode<TSQLExpressionAggregate>(c);
  auto n = NewNode<TSQLQualifiedName>(c);
  n->AppendIdentifier(name, false);
  a->SetFunctionName(std::move(n));
  a->DistinctMode = distinct ? 1 : 0;
  // One argument is set directly and several are wrapped in a list expression; with none the
  // argument stays unset.
  if (args.size() == 1) {
    a->SetArgument(std::move(args[0]));
  } else if (!args.empty()) {
    auto list = NewNode<TSQLExpressionExpressionsList>(c);
    auto items = NewNode<TSQLExpressionsList>(c);
    for (auto& x : args) items->Add(std::move(x));
    list->SetExpressions(std::move(items));
    a->SetArgument(std::move(list));
  }
  return a;
}

// Trees built in code that printing must write so that they read back as they are: operands
// that bind looser than their place in brackets, blanks between tokens that would join,
// several aggregate arguments in the aggregate's brackets. parses says whether the printed
// text is a condition every dialect reads back.
struct TPrecedenceCase {
  // The tree makes a case move-only: the vector of cases can be moved but not copied, and a test
  // may take each tree out just once.
  const char* name;
  E tree;
  const char* text;
  bool parses;
};

inline std::vector<TPrecedenceCase> PrecedenceCases(TastContext* c) {
  std::vector<TPrecedenceCase> v;
  // parses is true unless a case says otherwise; the false ones have a printed text that not every
  // dialect reads as a condition.
  auto add = [&](const char* name, E tree, const char* text, bool parses = true) {
    v.push_back({name, std::move(tree), text, parses});
  };
  // Subtraction groups to the left: with 10, 5 and 2, a - (b - c) is 7 but a - b - c is 3, so the
  // right operand needs brackets.
  add("minus_of_difference", Bin(c, Col(c, "x"), "=", Bin(c, Col(c, "a"), "-", Bin(c, Col(c, "b"), "-", Col(c, "c")))),
      "x = a - (b - c)");
  // The left-nested counterpart, which is how the plain text reads anyway, so no brackets may
  // appear.
  add("difference_of_difference",
      Bin(c, Col(c, "x"), "=", Bin(c, Bin(c, Col(c, "a"), "-", Col(c, "b")), "-", Col(c, "c"))), "x = a - b - c");
  add("product_of_sum", Bin(c, Col(c, "x"), "=", Bin(c, Col(c, "a"), "*", Bin(c, Col(c, "b"), "+", Col(c, "c")))),
      "x = a * (b + c)");
  add("sum_times", Bin(c, Col(c, "x"), "<", Bin(c, Bin(c, Col(c, "a"), "+", Col(c, "b")), "*", Col(c, "c"))),
      "x < (a + b) * c");
  // With 12, 3 and b * 2 = 6 the quotient is 2; without brackets 12 / 3 * 2 would be 8.
  add("quotient_of_product", Bin(c, Col(c, "x"), "=", Bin(c, Col(c, "a"), "/", Bin(c, Col(c, "b"), "*", Num(c, "2")))),
      "x = a / (b * 2)");
  // The value would be the same without brackets, but the text would read back as a tree nested to
  // the left.
  add("concat_of_concat", Bin(c, Col(c, "x"), "=", Bin(c, Col(c, "a"), "||", Bin(c, Col(c, "b"), "||", Str(c, "'%'")))),
      "x = a || (b || '%')");
  add("sum_compared_to_product",
      Bin(c, Bin(c, Col(c, "a"), "+", Col(c, "b")), ">=", Bin(c, Col(c, "c"), "*", Col(c, "d"))), "a + b >= c * d");
  add("unary_minus_of_sum", Bin(c, Col(c, "x"), "=", Prefix(c, "-", Bin(c, Col(c, "a"), "+", Col(c, "b")))),
      "x = -(a + b)");
  // Two minus signs in a row start an SQL comment, which would swallow the rest of the line; the
  // blank keeps them apart.
  add("unary_minus_twice", Bin(c, Col(c, "x"), "=", Prefix(c, "-", Prefix(c, "-", Col(c, "a")))), "x = - -a");
  // "~" is a character of identifiers in these scanners: "~5" would read as one name.
  add("tilde_of_number", Bin(c, Col(c, "x"), "=", Prefix(c, "~", Num(c, "5"))), "x = ~ 5");
  add("tilde_of_column", Bin(c, Col(c, "x"), "=", Prefix(c, "~", Col(c, "a"))), "x = ~ a");
  add("minus_of_tilde", Bin(c, Col(c, "x"), "=", Prefix(c, "-", Prefix(c, "~", Col(c, "a")))), "x = - ~ a");
  // A bracket cannot join the name characters before it, so no blank is needed after the tilde.
  add("tilde_of_bracketed", Bin(c, Col(c, "x"), "=", Prefix(c, "~", Bin(c, Col(c, "a"), "+", Num(c, "1")))),
      "x = ~(a + 1)");
  add("minus_of_number", Bin(c, Col(c, "x"), "=", Prefix(c, "-", Num(c, "5"))), "x = -5");
  // Several arguments of an aggregate print inside its own brackets.
  add("count_distinct_of_two", Bin(c, Agg(c, "Count", L(Col(c, "a"), Col(c, "b")), true), ">", Num(c, "1")),
      "Count(Distinct a, b) > 1");
  add("max_of_two", Bin(c, Col(c, "x"), "=", Agg(c, "Max", L(Col(c, "a"), Bin(c, Col(c, "b"), "+", Num(c, "1"))))),
      "x = Max(a, b + 1)");
  // The same comment hazard, this time between a binary minus and a unary one.
  add("minus_of_negative", Bin(c, Col(c, "x"), "=", Bin(c, Col(c, "a"), "-", Prefix(c, "-", Col(c, "b")))),
      "x = a - -b");
  // Not binds looser than a comparison, so it already covers all of a = 1 without brackets.
  add("not_over_comparison", Not(c, Cmp(c, "a", "=", "1")), "Not a = 1");
  // With Not as the left operand the brackets are needed: Not a = b would read as Not (a = b).
  add("comparison_of_not", Bin(c, Not(c, Col(c, "a")), "=", Col(c, "b")), "(Not a) = b", false);
  add("comparison_of_comparison", Bin(c, Cmp(c, "a", "=", "1"), "=", Kw(c, "True")), "(a = 1) = True", false);
  {
    auto in = NewNode<TSQLExpressionInSet>(c);
    in->SetExpression(Bin(c, Col(c, "a"), "+", Num(c, "1")));
    in->Negated = true;
    auto vals = NewNode<TSQLExpressionsList>(c);
    vals->Add(Num(c, "1"));
    vals->Add(Bin(c, Num(c, "2"), "*", Col(c, "b")));
    in->SetValues(std::move(vals));
    // Arithmetic binds tighter than In, so neither the tested expression nor the list members get
    // brackets.
    add("not_in_of_sum", std::move(in), "a + 1 Not In (1, 2 * b)");
  }
  {
    auto bt = NewNode<TSQLExpressionBetween>(c);
    bt->SetExpression(Bin(c, Col(c, "a"), "-", Col(c, "b")));
    bt->Negated = true;
    bt->SetLowerBound(Bin(c, Col(c, "c"), "*", Col(c, "d")));
    bt->SetUpperBound(Prefix(c, "-", Col(c, "e")));
    add("not_between_of_arithmetic", std::move(bt), "a - b Not Between c * d And -e");
  }
  {
    auto bt = NewNode<TSQLExpressionBetween>(c);
    bt->SetExpression(Col(c, "a"));
    // A comparison binds looser than a bound of Between allows, so it has to print in brackets.
    bt->SetLowerBound(Cmp(c, "b", "=", "1"));
    bt->SetUpperBound(Col(c, "c"));
    add("between_of_comparison", std::move(bt), "a Between (b = 1) And c", false);
  }
  {
    auto lk = NewNode<TSQLExpressionLikeTemplate>(c);
    lk->SetExpression(Col(c, "a"));
    lk->LikeKeyword = "Like";
    lk->SetPattern(Bin(c, Col(c, "b"), "||", Str(c, "'%'")));
    add("not_over_like", Not(c, std::move(lk)), "Not a Like b || '%'");
  }
  {
    // Without brackets the null test would apply to the end of the Or alone, not to the whole
    // condition.
    auto is = NewNode<TSQLExpressionIsNull>(c, Or(c, L(Cmp(c, "a", "=", "1"), Cmp(c, "b", "=", "2"))));
    is->Negated = true;
    add("is_null_of_or", std::move(is), "(a = 1 Or b = 2) Is Not Null", false);
  }
  // Without brackets Not would cover a = 1 alone, and the Or would split the And around it.
  add("and_of_not_or",
      And(c, L(Not(c, Or(c, L(Cmp(c, "a", "=", "1"), Cmp(c, "b", "=", "2")))), Cmp(c, "c", "<>", "3"))),
      "Not (a = 1 Or b = 2) And c <> 3");
  return v;
}

inline std::string Sql(TastNode* n, TSQLBuilder& b) {
  return TastNode::BuildSQLText(n, b);
}

}  // namespace tt
