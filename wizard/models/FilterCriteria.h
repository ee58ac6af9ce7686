#pragma once
// The row filter as a tree of conditions: lists joined by AND, OR or NOT (AND) holding
// items (a field, an operator and a value, or a condition the designer cannot split, kept
// as its text) and further lists. It reads the condition of a parsed "select * from where
// <filter>" of the query builder and writes it back as the text of one condition, which
// reads back into the same tree. TFilterCriteriaModel holds one tree with the table's fields
// and the rules of editing it, which TFilterControl shows. Widget-free; one thread.
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

class TSQLBuilder;
class TSQLExpressionItem;

enum class TFilterOperator { foEqual, foNotEqual, foLess, foLessOrEqual, foGreater, foGreaterOrEqual, foLike };
enum class TFilterBoolOperator { fboAnd, fboOr, fboNotAnd };

// The operator's text in a condition ("=", "<>", "<", "<=", ">", ">=", "LIKE").
std::string FilterOperatorText(TFilterOperator op);
// The operator kind of an operator text, with the field on the left or (mirrored) on the
// right; any other text is equal.
TFilterOperator FilterOperatorKind(const std::string& text, bool fieldOnLeft);

class TFilterCriteriaNode {
 public:
  bool IsList = false;
  // A list.
  TFilterBoolOperator BoolOperator = TFilterBoolOperator::fboAnd;
  std::vector<std::unique_ptr<TFilterCriteriaNode>> Children;
  // An item: the field (empty: Value is a whole condition), operator, value and its text.
  std::string Field;
  TFilterOperator Operator = TFilterOperator::foEqual;
  std::string Value;
  std::string DisplayValue;

  static std::unique_ptr<TFilterCriteriaNode> MakeList(TFilterBoolOperator op);
  static std::unique_ptr<TFilterCriteriaNode> MakeItem(const std::string& field, TFilterOperator op,
                                                       const std::string& value);
  TFilterCriteriaNode* Add(std::unique_ptr<TFilterCriteriaNode> child);
  // Lists and items compared by their contents.
  bool SameAs(const TFilterCriteriaNode& other) const;
};

// The names of the filter items (the table's fields) and how a field is written in the
// condition: as it stands when it is a plain name, else quoted for the source.
struct TFilterFields {
  std::vector<std::string> Names;
  char OpenQuote = '"', CloseQuote = '"';
  // Plain names that must be quoted all the same (a key word of the dialect, a name whose
  // letter case the server would change).
  std::set<std::string> Quoted;
  // The field the text names (exactly, or once its quotes are removed); empty when none.
  std::string FindField(const std::string& text) const;
  std::string WriteField(const std::string& name) const;
};

// The criteria as one condition ("" for an empty root).
std::string CriteriaFilterText(const TFilterCriteriaNode& root, const TFilterFields& fields);

// Raised when the designer cannot show a condition as criteria.
class EFilterDesignError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Adds a parsed condition to the list: brackets, AND and OR chains, NOT and comparisons
// become lists and items; any other condition an item holding its printed text. A
// comparison between two expressions neither of which is a field raises EFilterDesignError.
void AddConditionToCriteria(TSQLExpressionItem* node, TFilterCriteriaNode& list, bool topLevel,
                            const TFilterFields& fields, TSQLBuilder& printer);

// One criteria tree over the table's fields and the rules of editing it: where a new
// condition or group goes, what a removal leaves, what each row enables, and which
// condition on a field still lacks its value.
class TFilterCriteriaModel {
 public:
  TFilterCriteriaModel();
  ~TFilterCriteriaModel();

  // The filter items (the table's fields) and how the condition writes them.
  void SetFields(const TFilterFields& fields) { FFields = fields; }
  const TFilterFields& Fields() const { return FFields; }
  TFilterCriteriaNode& Root() { return *FRoot; }
  const TFilterCriteriaNode& Root() const { return *FRoot; }
  // An empty root list (AND); the nodes held so far are gone.
  void Clear();
  std::string FilterText() const { return CriteriaFilterText(*FRoot, FFields); }

  // The list that holds node (null for the root and for nodes not in the tree).
  TFilterCriteriaNode* ParentOf(const TFilterCriteriaNode* node);
  // Where a new row goes: the focused list, the list of the focused item, else the root.
  TFilterCriteriaNode* ListFor(TFilterCriteriaNode* focused);
  // A new condition (the first field, equal, empty value).
  TFilterCriteriaNode* AddCondition(TFilterCriteriaNode* focused);
  TFilterCriteriaNode* AddGroup(TFilterCriteriaNode* focused, TFilterBoolOperator op);
  // Removes the row and answers its list; the root stays (null: nothing removed).
  TFilterCriteriaNode* Remove(TFilterCriteriaNode* node);
  // Remove has something to remove; an item's operator applies to a field only.
  bool CanRemove() const { return !FRoot->Children.empty(); }
  static bool OperatorEnabled(const TFilterCriteriaNode& item) { return !item.Field.empty(); }
  // The choices of a list's word and of an item's operator, in the order of their enums.
  static std::vector<std::string> BoolOperatorWords();
  static std::vector<std::string> OperatorTexts();
  // The first condition on a field whose value is empty or blank; null when none.
  const TFilterCriteriaNode* FirstWithoutValue() const;

 private:
  std::unique_ptr<TFilterCriteriaNode> FRoot;
  TFilterFields FFields;
};
