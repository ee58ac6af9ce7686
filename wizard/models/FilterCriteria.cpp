/*
 * Turns a parsed filter condition into a tree of lists and items, writes such a tree back as
 * condition text, and edits it. Reading starts in AddConditionToCriteria, which picks a case by
 * the kind of parse node and recurses, through AddChain for AND and OR chains. Writing starts in
 * CriteriaFilterText and recurses through ListText and ItemText. Both directions share
 * TFilterFields, which recognises field names on the way in and quotes them on the way out, so
 * both need the same names and quote characters. The model's editing methods hand out raw pointers
 * into a tree that the model owns.
 */
#include "FilterCriteria.h"

#include "CoreMeta.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "zqAST.h"

std::string FilterOperatorText(TFilterOperator op) {
  switch (op) {
    case TFilterOperator::foEqual:
      return "=";
    case TFilterOperator::foNotEqual:
      return "<>";
    case TFilterOperator::foLess:
      return "<";
    case TFilterOperator::foLessOrEqual:
      return "<=";
    case TFilterOperator::foGreater:
      return ">";
    case TFilterOperator::foGreaterOrEqual:
      return ">=";
    case TFilterOperator::foLike:
      return "LIKE";
  }
  return "=";
}

// With the field on the right the comparison is turned round: "5 > Price" has text ">" and
// fieldOnLeft false, which gives foLess, so the item reads Price < 5. The tests match upper-case
// LIKE only, so the caller must convert the text first.
TFilterOperator FilterOperatorKind(const std::string& text, bool fieldOnLeft) {
  using O = TFilterOperator;
  if (text == "=") return O::foEqual;
  if (text == "<>") return O::foNotEqual;
  if (text == "LIKE") return O::foLike;
  if (text == ">") return fieldOnLeft ? O::foGreater : O::foLess;
  if (text == ">=") return fieldOnLeft ? O::foGreaterOrEqual : O::foLessOrEqual;
  if (text == "<") return fieldOnLeft ? O::foLess : O::foGreater;
  if (text == "<=") return fieldOnLeft ? O::foLessOrEqual : O::foGreaterOrEqual;
  return O::foEqual;
}

std::unique_ptr<TFilterCriteriaNode> TFilterCriteriaNode::MakeList(TFilterBoolOperator op) {
  auto node = std::make_unique<TFilterCriteriaNode>();
  node->IsList = true;
  node->BoolOperator = op;
  return node;
}

// DisplayValue starts as a copy of Value. Only Value goes into the condition text and into SameAs,
// so a later change to DisplayValue alone alters neither.
std::unique_ptr<TFilterCriteriaNode> TFilterCriteriaNode::MakeItem(const std::string& field, TFilterOperator op,
                                                                   const std::string& value) {
  auto node = std::make_unique<TFilterCriteriaNode>();
  node->Field = field;
  node->Operator = op;
  node->Value = value;
  node->DisplayValue = value;
  return node;
}

// The list takes ownership. The returned pointer stays good while further children are added,
// because the vector moves the unique_ptrs and not the nodes; it ends when the node is removed or
// its tree is replaced.
TFilterCriteriaNode* TFilterCriteriaNode::Add(std::unique_ptr<TFilterCriteriaNode> child) {
  Children.push_back(std::move(child));
  return Children.back().get();
}

// Children are compared pairwise by position, so the same conditions in another order count as
// different.
bool TFilterCriteriaNode::SameAs(const TFilterCriteriaNode& other) const {
  if (IsList != other.IsList) return false;
  if (!IsList) return Field == other.Field && Operator == other.Operator && Value == other.Value;
  if (BoolOperator != other.BoolOperator || Children.size() != other.Children.size()) return false;
  for (size_t i = 0; i < Children.size(); ++i)
    if (!Children[i]->SameAs(*other.Children[i])) return false;
  return true;
}

namespace {

// The casts to unsigned char are needed because isalpha and isalnum are undefined for negative
// char values, which bytes above 127 can be.
bool IsPlainName(const std::string& name) {
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_')) return false;
  for (const char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

}  // namespace

// The exact match goes first, so a field whose own name contains quote characters is found before
// the text is dequoted. Comparison is case-sensitive.
std::string TFilterFields::FindField(const std::string& text) const {
  for (const std::string& name : Names)
    if (name == text) return name;
  const std::string bare = DequoteText(text, OpenQuote, CloseQuote);
  if (bare != text)
    for (const std::string& name : Names)
      if (name == bare) return name;
  return {};
}

std::string TFilterFields::WriteField(const std::string& name) const {
  return IsPlainName(name) && !Quoted.count(name) ? name : QuoteText(name, OpenQuote, CloseQuote);
}

namespace {

// An empty Field marks a condition kept whole, so its Value is written alone, without an operator.
std::string ItemText(const TFilterCriteriaNode& item, const TFilterFields& fields) {
  if (item.Field.empty()) return item.Value;
  return fields.WriteField(item.Field) + " " + FilterOperatorText(item.Operator) + " " + item.Value;
}

// An AND list holding a = 1 and an OR list of b = 2 and c = 3 gives "a = 1 AND (b = 2 OR c = 3)".
// A not-and list brings its own brackets and gets no second pair from its parent.
std::string ListText(const TFilterCriteriaNode& list, const TFilterFields& fields) {
  std::vector<std::string> parts;
  for (const auto& child : list.Children) {
    std::string text = child->IsList ? ListText(*child, fields) : ItemText(*child, fields);
    // Empty groups are left out, since "()" would not be a condition.
    if (text.empty()) continue;
    // A nested list stands in brackets, so that it reads back as one member of its parent.
    if (child->IsList && child->BoolOperator != TFilterBoolOperator::fboNotAnd) text = "(" + text + ")";
    parts.push_back(text);
  }
  if (parts.empty()) return {};
  const char* word = list.BoolOperator == TFilterBoolOperator::fboOr ? " OR " : " AND ";
  std::string text = JoinStrings(parts, word);
  if (list.BoolOperator == TFilterBoolOperator::fboNotAnd) text = "NOT (" + text + ")";
  return text;
}

std::string Printed(TastNode* node, TSQLBuilder& printer) {
  return node ? Trim(TastNode::BuildSQLText(node, printer)) : std::string();
}

// A top-level chain reuses the given list and overwrites its operator; a nested chain of two or
// more members gets a list of its own. So "a = 1 OR (b = 2 AND c = 3)" makes the root an OR list
// holding one item and one AND list. Members are read with topLevel false, or an inner chain would
// overwrite the root's operator.
void AddChain(TSQLExpressionLogicalCollection& chain, TFilterBoolOperator op, TFilterCriteriaNode& list, bool topLevel,
              const TFilterFields& fields, TSQLBuilder& printer) {
  TFilterCriteriaNode* target = &list;
  if (topLevel)
    list.BoolOperator = op;
  else if (chain.GetCount() > 1)
    target = list.Add(TFilterCriteriaNode::MakeList(op));
  for (int i = 0; i < chain.GetCount(); ++i)
    AddConditionToCriteria(dynamic_cast<TSQLExpressionItem*>(chain.GetItem(i)), *target, false, fields, printer);
}

}  // namespace

std::string CriteriaFilterText(const TFilterCriteriaNode& root, const TFilterFields& fields) {
  return root.IsList ? ListText(root, fields) : ItemText(root, fields);
}

void AddConditionToCriteria(TSQLExpressionItem* node, TFilterCriteriaNode& list, bool topLevel,
                            const TFilterFields& fields, TSQLBuilder& printer) {
  // A missing operand or a member that failed its cast arrives here as null and adds nothing.
  if (!node) return;
  if (auto* brackets = dynamic_cast<TSQLExpressionBrackets*>(node)) {
    // Passing false keeps a bracketed chain as a nested list even at the top, matching the
    // brackets ListText writes round one.
    AddConditionToCriteria(brackets->Expression(), list, false, fields, printer);
  } else if (auto* orChain = dynamic_cast<TSQLExpressionOr*>(node)) {
    AddChain(*orChain, TFilterBoolOperator::fboOr, list, topLevel, fields, printer);
  } else if (auto* andChain = dynamic_cast<TSQLExpressionAnd*>(node)) {
    AddChain(*andChain, TFilterBoolOperator::fboAnd, list, topLevel, fields, printer);
  } else if (auto* negation = dynamic_cast<TSQLExpressionNot*>(node)) {
    TFilterCriteriaNode* sub = list.Add(TFilterCriteriaNode::MakeList(TFilterBoolOperator::fboNotAnd));
    // NOT (a AND b) is the not-and list of a and b, as the list writes itself.
    TSQLExpressionItem* operand = negation->Expression();
    while (auto* inner = dynamic_cast<TSQLExpressionBrackets*>(operand)) operand = inner->Expression();
    // Only an AND chain is spread into the not-and list. For NOT (a OR b) the operand becomes an
    // OR list inside it, written as "NOT ((a OR b))", which reads back the same because the
    // brackets are stripped first.
    if (auto* members = dynamic_cast<TSQLExpressionAnd*>(operand)) {
      for (int i = 0; i < members->GetCount(); ++i)
        AddConditionToCriteria(dynamic_cast<TSQLExpressionItem*>(members->GetItem(i)), *sub, false, fields, printer);
    } else {
      AddConditionToCriteria(operand, *sub, false, fields, printer);
    }
  } else if (auto* binary = dynamic_cast<TSQLExpressionOperatorBinary*>(node)) {
    const std::string left = Printed(binary->Expression(), printer);
    const std::string right = Printed(binary->RightOperand(), printer);
    const std::string op = UpperCase(binary->OperatorText());
    // The left side wins when both sides are fields: A = B becomes field A with the value text B.
    if (std::string field = fields.FindField(left); !field.empty()) {
      list.Add(TFilterCriteriaNode::MakeItem(field, FilterOperatorKind(op, true), right));
    } else if (std::string mirrored = fields.FindField(right); !mirrored.empty()) {
      list.Add(TFilterCriteriaNode::MakeItem(mirrored, FilterOperatorKind(op, false), left));
    } else {
      // Conditions added before the throw stay in the list, so a caller that catches this is left
      // with a partly filled tree.
      throw EFilterDesignError(
          NamedText("sFilterUnsupportedCondition",
                    "Designer can't visualize the filter condition.\r\nPerhaps it's too complex or is incorrect."));
    }
  } else if (auto* like = dynamic_cast<TSQLExpressionLikeTemplate*>(node);
             like && !like->Negated && !like->EscapeExpression() &&
             !fields.FindField(Printed(like->Expression(), printer)).empty()) {
    // LIKE has a node of its own: a field LIKE a pattern is the like item.
    list.Add(TFilterCriteriaNode::MakeItem(fields.FindField(Printed(like->Expression(), printer)),
                                           TFilterOperator::foLike, Printed(like->Pattern(), printer)));
  } else {
    // A negated LIKE or one with an ESCAPE expression also ends here, because an item has no place
    // for either and would lose it.
    list.Add(TFilterCriteriaNode::MakeItem("", TFilterOperator::foEqual, Printed(node, printer)));
  }
}

// ---- TFilterCriteriaModel ----

TFilterCriteriaModel::TFilterCriteriaModel() : FRoot(TFilterCriteriaNode::MakeList(TFilterBoolOperator::fboAnd)) {}
TFilterCriteriaModel::~TFilterCriteriaModel() = default;

// Pointers to earlier nodes, the old root included, are invalid afterwards. The fields are kept.
void TFilterCriteriaModel::Clear() {
  FRoot = TFilterCriteriaNode::MakeList(TFilterBoolOperator::fboAnd);
}

namespace {

// Searches depth first and compares addresses only, without reading the node it looks for.
TFilterCriteriaNode* FindParent(TFilterCriteriaNode& root, const TFilterCriteriaNode* node) {
  for (auto& child : root.Children) {
    if (child.get() == node) return &root;
    if (child->IsList)
      if (TFilterCriteriaNode* found = FindParent(*child, node)) return found;
  }
  return nullptr;
}

// Depth first in written order; items without a field are passed over, even when their text is
// empty.
const TFilterCriteriaNode* FindWithoutValue(const TFilterCriteriaNode& node) {
  if (!node.IsList) return !node.Field.empty() && Trim(node.Value).empty() ? &node : nullptr;
  for (const auto& child : node.Children)
    if (const TFilterCriteriaNode* found = FindWithoutValue(*child)) return found;
  return nullptr;
}

}  // namespace

TFilterCriteriaNode* TFilterCriteriaModel::ParentOf(const TFilterCriteriaNode* node) {
  return node ? FindParent(*FRoot, node) : nullptr;
}

TFilterCriteriaNode* TFilterCriteriaModel::ListFor(TFilterCriteriaNode* focused) {
  if (!focused) return FRoot.get();
  if (focused->IsList) return focused;
  TFilterCriteriaNode* parent = ParentOf(focused);
  return parent ? parent : FRoot.get();
}

// With no fields set, the new item has neither field nor value, and ListText skips it until it
// gets text.
TFilterCriteriaNode* TFilterCriteriaModel::AddCondition(TFilterCriteriaNode* focused) {
  return ListFor(focused)->Add(TFilterCriteriaNode::MakeItem(
      FFields.Names.empty() ? std::string() : FFields.Names.front(), TFilterOperator::foEqual, ""));
}

TFilterCriteriaNode* TFilterCriteriaModel::AddGroup(TFilterCriteriaNode* focused, TFilterBoolOperator op) {
  return ListFor(focused)->Add(TFilterCriteriaNode::MakeList(op));
}

// Removing a list destroys everything below it, so pointers into that subtree must be dropped. The
// returned parent can serve as the next focus.
TFilterCriteriaNode* TFilterCriteriaModel::Remove(TFilterCriteriaNode* node) {
  if (!node || node == FRoot.get()) return nullptr;
  TFilterCriteriaNode* parent = ParentOf(node);
  if (!parent) return nullptr;
  for (auto it = parent->Children.begin(); it != parent->Children.end(); ++it)
    if (it->get() == node) {
      parent->Children.erase(it);
      // The erase invalidates the iterator, so the loop must end here.
      break;
    }
  return parent;
}

// These are labels for choosing, with positions equal to the enum values; the condition itself has
// NOT in front of the bracketed list.
std::vector<std::string> TFilterCriteriaModel::BoolOperatorWords() {
  return {"AND", "OR", "NOT AND"};
}

std::vector<std::string> TFilterCriteriaModel::OperatorTexts() {
  std::vector<std::string> texts;
  for (TFilterOperator o :
       {TFilterOperator::foEqual, TFilterOperator::foNotEqual, TFilterOperator::foLess, TFilterOperator::foLessOrEqual,
        TFilterOperator::foGreater, TFilterOperator::foGreaterOrEqual, TFilterOperator::foLike})
    texts.push_back(FilterOperatorText(o));
  return texts;
}

const TFilterCriteriaNode* TFilterCriteriaModel::FirstWithoutValue() const {
  return FindWithoutValue(*FRoot);
}
