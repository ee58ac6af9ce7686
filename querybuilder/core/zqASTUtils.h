#pragma once
// Syntax tree utilities: raw-node expression and FROM source classes, bracket helpers,
// the normal form of search conditions (used when a WHERE or HAVING tree becomes grid
// criteria), and name comparers for ordering lists. Same thread rules as every tree.
//
// The normal-form routines take over the node they are given and return the node that
// replaces it (possibly null); nodes they drop are freed by them.
#include <string_view>

#include "zqASTExpressions.h"
#include "zqASTFrom.h"

class TSQLQualifiedName;
class TzqMetadataObject;

// An expression held as a raw run of nodes.
class TSQLExpressionNodesList : public TSQLExpressionItem {
  TAST_CLASS_DECL(TSQLExpressionNodesList)
  TAST_CHILD(TastNodeWithList, Nodes)
 public:
  explicit TSQLExpressionNodesList(TastContext* ctx);
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

// A FROM source held as a raw run of nodes, with optional column aliases.
class TSQLFromNodesList : public TSQLFromSource {
  TAST_CLASS_DECL(TSQLFromNodesList)
  TAST_CHILD(TastNodeWithList, Nodes)
  TAST_CHILD(TastNodeWithList, ColumnAliases)
 public:
  explicit TSQLFromNodesList(TastContext* ctx);
  void BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
};

bool QualifiedNameIsEmpty(const TSQLQualifiedName* name);
// Follows the inner expressions of bracket nodes; changes nothing.
TSQLExpressionItem* SkipBrackets(TSQLExpressionItem* e);
// As SkipBrackets, and detaches the innermost expression from its bracket node (the caller
// then owns both the returned expression and the bracket chain it was given).
TSQLExpressionItem* ExtractFromBrackets(TSQLExpressionItem* e);
TSQLExpressionOperatorBinary* UnbracketedBinaryOperator(TSQLExpressionItem* e);
// Both absent, or both print the same text with a's context's real-name builder.
bool SameNodeText(TastNode* a, TastNode* b);
inline bool SameNodeText(const TastNode* a, const TastNode* b) {
  return SameNodeText(const_cast<TastNode*>(a), const_cast<TastNode*>(b));
}

std::unique_ptr<TSQLExpressionItem> SimplifyBooleanComparisons(std::unique_ptr<TSQLExpressionItem> e);
std::unique_ptr<TSQLExpressionItem> NormalizeCondition(std::unique_ptr<TSQLExpressionItem> cond);
std::unique_ptr<TSQLExpressionItem> UnbracketAndNormalizeCondition(std::unique_ptr<TSQLExpressionItem> cond);

bool IsDoubleNot(TSQLExpressionItem* e);
std::unique_ptr<TSQLExpressionItem> RemoveDoubleNots(std::unique_ptr<TSQLExpressionItem> e);
bool IsNegatedLogicalList(TSQLExpressionItem* e);
std::unique_ptr<TSQLExpressionItem> NegateLogicalList(std::unique_ptr<TSQLExpressionItem> e);
void NormalizeMembers(TSQLExpressionLogicalCollection& list);
void UnbracketAndMembers(TSQLExpressionLogicalCollection& list);
void UnbracketOrMembers(TSQLExpressionLogicalCollection& list);

// Comparers: negative, 0 or positive.
int CompareIdentifierTexts(std::string_view a, std::string_view b);
int CompareQualifiedNameTexts(const TSQLQualifiedName& a, const TSQLQualifiedName& b);

// Ordering of metadata objects in the builder's lists.
int MetadataObjectKindRank(const TzqMetadataObject& o);  // table 0, view 1, procedure 2, synonym 3, others 4
int CompareMetadataObjectKinds(const TzqMetadataObject& a, const TzqMetadataObject& b);
// The alternate name when the context's list builder prints alternate names and there is
// one, else the name.
std::string MetadataObjectDisplayName(const TzqMetadataObject& o);
int CompareMetadataObjectsByName(const TzqMetadataObject& a, const TzqMetadataObject& b);
int CompareMetadataObjectsByKindThenName(const TzqMetadataObject& a, const TzqMetadataObject& b);
int CompareMetadataObjectsBySchemaKindName(const TzqMetadataObject& a, const TzqMetadataObject& b);
