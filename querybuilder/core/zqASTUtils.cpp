/*
 * Rewrites search conditions into a normal form, compares nodes and names, orders metadata objects
 * and prints two classes of raw node runs. In the normal form double NOTs go first, then a negated
 * AND or OR is turned into its opposite, then the members are treated the same way and lose
 * brackets that precedence makes needless. Ownership moves through unique_ptr between these steps,
 * but the bracket helpers use raw pointers, so a detached node needs an owner of its own. The
 * metadata comparers share one prefix order and differ in where the kind counts.
 */
#include "zqASTUtils.h"

#include <typeinfo>

#include "TextUtils.h"
#include "zqASTNames.h"
#include "zqMetadata.h"
#include "zqSQLContext.h"

TAST_CLASS_IMPL(TSQLExpressionNodesList, TSQLExpressionItem)
TAST_CLASS_IMPL(TSQLFromNodesList, TSQLFromSource)

TSQLExpressionNodesList::TSQLExpressionNodesList(TastContext* ctx) : TSQLExpressionItem(ctx) {
  FNodesIdx = AddField(&StaticClass());
}

void TSQLExpressionNodesList::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildChildSQL(Nodes(), b, f, false);
}

TSQLFromNodesList::TSQLFromNodesList(TastContext* ctx) : TSQLFromSource(ctx) {
  FNodesIdx = AddField(&StaticClass());
  FColumnAliasesIdx = AddField(&StaticClass());
}

void TSQLFromNodesList::BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildChildSQL(Nodes(), b, f, false);
}

void TSQLFromNodesList::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The base class prints first and the alias list follows: the source table(t) with aliases a and
  // b gives table(t)(a, b).
  TSQLFromSource::DoBuildSQL(b, f);
  if (!ColumnAliases()) return;
  b.WriteSymbol("(");
  b.IncIndent(f.IndentInPart());
  BuildCommaSeparatedSQL(ColumnAliases(), b, f);
  b.DecIndent();
  b.WriteSymbol(")");
}

// --- Brackets and names ---

bool QualifiedNameIsEmpty(const TSQLQualifiedName* name) {
  if (!name) return true;
  if (name->PartCount() > 0) return false;
  // A link without text does not make the name count as filled.
  return !name->DatabaseLink() || name->DatabaseLink()->Text().empty();
}

// Null, or a bracket node with nothing inside, gives null, since dynamic_cast passes null through
// and ends the loop.
TSQLExpressionItem* SkipBrackets(TSQLExpressionItem* e) {
  while (auto* br = dynamic_cast<TSQLExpressionBrackets*>(e)) e = br->Expression();
  return e;
}

// Only the innermost bracket node gives up its child, so the chain of ((a)) remains and prints as
// (()). Input without brackets comes back as the same pointer with nothing detached; callers must
// tell the two cases apart before they take ownership.
TSQLExpressionItem* ExtractFromBrackets(TSQLExpressionItem* e) {
  TSQLExpressionBrackets* innermost = nullptr;
  while (auto* br = dynamic_cast<TSQLExpressionBrackets*>(e)) {
    innermost = br;
    e = br->Expression();
  }
  if (innermost) innermost->ReleaseExpression().release();  // the caller owns it now
  return e;
}

TSQLExpressionOperatorBinary* UnbracketedBinaryOperator(TSQLExpressionItem* e) {
  return dynamic_cast<TSQLExpressionOperatorBinary*>(SkipBrackets(e));
}

bool SameNodeText(TastNode* a, TastNode* b) {
  if (!a && !b) return true;
  if (!a || !b) return false;
  if (a->SQLContext()) {
    // One builder prints both nodes, so differing settings in b's context cannot make equal trees
    // look different.
    TSQLBuilder& builder = a->SQLContext()->SQLBuilderRealNames();
    std::string ta = TastNode::BuildSQLText(a, builder);
    return ta == TastNode::BuildSQLText(b, builder);
  }
  TSQLBuilderFast builder;
  std::string ta = TastNode::BuildSQLText(a, builder);
  return ta == TastNode::BuildSQLText(b, builder);
}

// --- Condition normal form ---

namespace {

std::unique_ptr<TSQLExpressionItem> Own(TSQLExpressionItem* e) {
  return std::unique_ptr<TSQLExpressionItem>(e);
}

bool IsChain(const TSQLExpressionItem* e) {
  return e && e->Is<TSQLExpressionLogicalCollection>();
}

// The bracket-free member at index i, the bracket chain freed.
void UnbracketMember(TSQLExpressionLogicalCollection& list, int i) {
  TSQLExpressionItem* m = list.GetItem(i);
  // A member without brackets must be left alone: Own would give the list's node a second owner.
  if (!m || !m->Is<TSQLExpressionBrackets>()) return;
  TSQLExpressionItem* inner = ExtractFromBrackets(m);
  list.SetItem(i, Own(inner));  // frees the bracket chain
}

}  // namespace

std::unique_ptr<TSQLExpressionItem> SimplifyBooleanComparisons(std::unique_ptr<TSQLExpressionItem> e) {
  if (!e) return e;
  if (auto* chain = dynamic_cast<TSQLExpressionLogicalCollection*>(e.get())) {
    // Going from the end, a member that comes back null can be dropped without shifting the
    // indexes still to be visited.
    for (int i = chain->GetCount() - 1; i >= 0; --i) {
      auto m = SimplifyBooleanComparisons(chain->ExtractAt(i));
      if (m) chain->Insert(i, std::move(m));
    }
    return e;
  }
  if (auto* x = dynamic_cast<TSQLExpressionExpressionItem*>(e.get());
      x && (e->Is<TSQLExpressionNot>() || e->Is<TSQLExpressionBrackets>())) {
    x->SetExpression(SimplifyBooleanComparisons(x->ReleaseExpression()));
    return e;
  }
  if (auto* bin = dynamic_cast<TSQLExpressionOperatorBinary*>(e.get())) {
    auto* c = dynamic_cast<TSQLExpressionConstant*>(bin->RightOperand());
    // The left side must itself be a condition: (a = 1) = TRUE reduces to (a = 1), while c = TRUE
    // on a plain column stays. The right side must be a single keyword token, so the string 'TRUE'
    // does not match.
    if (bin->Expression() && bin->Expression()->IsCondition() && bin->OperatorText() == "=" && c &&
        c->GetCount() == 1) {
      auto* kw = dynamic_cast<TastTokenKeyword*>(c->GetItem(0));
      std::string word = kw ? Utf8Upper(kw->Text()) : std::string();
      if (word == "TRUE" || word == "FALSE") {
        // The operand is detached and the context read before e is freed, because both are reached
        // through e.
        auto left = bin->ReleaseExpression();
        TastContext* ctx = e->SQLContext();
        e.reset();
        if (word == "TRUE") return left;
        return NewNode<TSQLExpressionNot>(ctx, std::move(left));
      }
    }
  }
  return e;
}

// Brackets may stand around either NOT, so (NOT (NOT a = 1)) counts as well.
bool IsDoubleNot(TSQLExpressionItem* e) {
  auto* n = dynamic_cast<TSQLExpressionNot*>(SkipBrackets(e));
  return n && dynamic_cast<TSQLExpressionNot*>(SkipBrackets(n->Expression()));
}

std::unique_ptr<TSQLExpressionItem> RemoveDoubleNots(std::unique_ptr<TSQLExpressionItem> e) {
  // Each round removes one pair: four NOTs vanish in two rounds, three leave one.
  while (IsDoubleNot(e.get())) {
    auto* outer = static_cast<TSQLExpressionNot*>(SkipBrackets(e.get()));
    auto* inner = static_cast<TSQLExpressionNot*>(SkipBrackets(outer->Expression()));
    // The operand is detached first, so that the assignment below does not free it with the old
    // tree.
    auto operand = inner->ReleaseExpression();
    e = std::move(operand);  // frees the brackets and both NOTs
  }
  return e;
}

bool IsNegatedLogicalList(TSQLExpressionItem* e) {
  auto* n = dynamic_cast<TSQLExpressionNot*>(SkipBrackets(e));
  return n && IsChain(SkipBrackets(n->Expression()));
}

// Applies De Morgan's rule: NOT (a AND b) becomes NOT a OR NOT b, each member being negated as it
// moves to the opposite chain. Other input is returned unchanged.
std::unique_ptr<TSQLExpressionItem> NegateLogicalList(std::unique_ptr<TSQLExpressionItem> e) {
  if (!IsNegatedLogicalList(e.get())) return e;
  auto* n = static_cast<TSQLExpressionNot*>(SkipBrackets(e.get()));
  auto* list = static_cast<TSQLExpressionLogicalCollection*>(SkipBrackets(n->Expression()));
  std::unique_ptr<TSQLExpressionLogicalCollection> other;
  if (list->Is<TSQLExpressionAnd>())
    other = NewNode<TSQLExpressionOr>(list->SQLContext());
  else
    other = NewNode<TSQLExpressionAnd>(list->SQLContext());
  other->AbsorbItems(*list, true);
  return other;  // e (brackets, the NOT and the emptied list) goes
}

// Seen through its brackets, anything but a NOT or a chain returns as it came, so (a = 1) keeps
// its brackets. Double NOTs must go first: NOT NOT NOT (a AND b) is recognized as a negated list
// only after one pair is gone.
std::unique_ptr<TSQLExpressionItem> NormalizeCondition(std::unique_ptr<TSQLExpressionItem> cond) {
  TSQLExpressionItem* bare = SkipBrackets(cond.get());
  if (!bare || !(bare->Is<TSQLExpressionNot>() || IsChain(bare))) return cond;
  cond = RemoveDoubleNots(std::move(cond));
  if (IsNegatedLogicalList(cond.get())) cond = NegateLogicalList(std::move(cond));
  // The cast looks at the node itself, so a chain that still has outer brackets passes through
  // with them.
  if (auto* list = dynamic_cast<TSQLExpressionLogicalCollection*>(cond.get())) {
    NormalizeMembers(*list);
    // Nested chains without members vanish during the step above, so the list can be empty only
    // now.
    if (list->GetCount() == 0) return nullptr;
    if (list->Is<TSQLExpressionOr>())
      UnbracketOrMembers(*list);
    else if (list->Is<TSQLExpressionAnd>())
      UnbracketAndMembers(*list);
  }
  return cond;
}

// Strips the outer brackets first, so that ((a OR b)) reaches NormalizeCondition as a bare chain.
std::unique_ptr<TSQLExpressionItem> UnbracketAndNormalizeCondition(std::unique_ptr<TSQLExpressionItem> cond) {
  TSQLExpressionItem* inner = ExtractFromBrackets(cond.get());
  if (inner != cond.get()) cond = Own(inner);  // frees the bracket chain
  return NormalizeCondition(std::move(cond));
}

void NormalizeMembers(TSQLExpressionLogicalCollection& list) {
  for (int i = list.GetCount() - 1; i >= 0; --i) {
    auto r = NormalizeCondition(list.ExtractAt(i));
    if (!r) continue;
    // Only a bare chain of the same class is spliced in; a bracketed one returns as a bracket node
    // and stays one member. Inserting last to first at one index keeps the order: for members x
    // and y, y goes in at i, then x at i pushes y to i + 1.
    if (r->ClassType() == list.ClassType()) {
      auto* inner = static_cast<TSQLExpressionLogicalCollection*>(r.get());
      for (int k = inner->GetCount() - 1; k >= 0; --k) list.Insert(i, inner->ExtractAt(k));
    } else {
      list.Insert(i, std::move(r));
    }
  }
}

void UnbracketAndMembers(TSQLExpressionLogicalCollection& list) {
  for (int i = 0; i < list.GetCount(); ++i) {
    TSQLExpressionItem* bare = SkipBrackets(list.GetItem(i));
    // AND binds tighter than OR, so a bracketed OR keeps its brackets: a AND (b OR c) without them
    // would mean (a AND b) OR c.
    if (!(bare && bare->Is<TSQLExpressionOr>())) UnbracketMember(list, i);
  }
}

void UnbracketOrMembers(TSQLExpressionLogicalCollection& list) {
  for (int i = 0; i < list.GetCount(); ++i) {
    // Directly inside an OR no member needs brackets. An AND laid bare here is handled at once, so
    // its members lose theirs too, except ORs.
    UnbracketMember(list, i);
    if (auto* a = dynamic_cast<TSQLExpressionAnd*>(list.GetItem(i))) UnbracketAndMembers(*a);
  }
}

// --- Comparers ---

int CompareIdentifierTexts(std::string_view a, std::string_view b) {
  int r = Utf8Upper(a).compare(Utf8Upper(b));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// A name without a link sorts before a linked one, then fewer parts before more, then the parts
// from the highest index down. So zz sorts before a.b, although its letters come later.
int CompareQualifiedNameTexts(const TSQLQualifiedName& a, const TSQLQualifiedName& b) {
  const TastToken* la = a.DatabaseLink();
  const TastToken* lb = b.DatabaseLink();
  if (!la != !lb) return la ? 1 : -1;
  if (la && lb) {
    int r = CompareIdentifierTexts(la->Text(), lb->Text());
    if (r != 0) return r;
  }
  if (a.PartCount() != b.PartCount()) return a.PartCount() < b.PartCount() ? -1 : 1;
  for (int i = a.PartCount() - 1; i >= 0; --i) {
    auto* ta = dynamic_cast<TastToken*>(a.Part(i));
    auto* tb = dynamic_cast<TastToken*>(b.Part(i));
    int r = CompareIdentifierTexts(ta ? ta->Text().View() : std::string_view(),
                                   tb ? tb->Text().View() : std::string_view());
    if (r != 0) return r;
  }
  return 0;
}

// --- Metadata object ordering ---

int MetadataObjectKindRank(const TzqMetadataObject& o) {
  switch (o.Kind()) {
    case TzqObjectKind::Table:
      return 0;
    case TzqObjectKind::View:
      return 1;
    case TzqObjectKind::Procedure:
      return 2;
    case TzqObjectKind::Synonym:
      return 3;
    default:
      return 4;
  }
}

int CompareMetadataObjectKinds(const TzqMetadataObject& a, const TzqMetadataObject& b) {
  if (typeid(a) == typeid(b)) return 0;
  return MetadataObjectKindRank(a) < MetadataObjectKindRank(b) ? -1 : 1;
}

std::string MetadataObjectDisplayName(const TzqMetadataObject& o) {
  TastContext* ctx = o.SQLContext();
  if (ctx && ctx->SQLBuilderForLists().UseAltNames() && !o.AltName().empty()) return o.AltName();
  return std::string(o.Name().Text());
}

namespace {
// Link, database and schema are compared in this order, and the first difference decides.
int CompareObjectPrefix(const TzqMetadataObject& a, const TzqMetadataObject& b, bool withSchema) {
  int r = CompareIdentifierTexts(a.DbLink().Text(), b.DbLink().Text());
  if (r == 0) r = CompareQualifiedNameTexts(a.Database(), b.Database());
  if (r == 0 && withSchema) r = CompareIdentifierTexts(a.Schema().Text(), b.Schema().Text());
  return r;
}
}  // namespace

// The prefix outranks the name, so s0.zeta sorts before s1.alpha. Names are compared as displayed,
// so switching the list builder to alternate names can change the order.
int CompareMetadataObjectsByName(const TzqMetadataObject& a, const TzqMetadataObject& b) {
  int r = CompareObjectPrefix(a, b, true);
  return r != 0 ? r : CompareIdentifierTexts(MetadataObjectDisplayName(a), MetadataObjectDisplayName(b));
}

// Kind outranks even the link and database, so a table precedes a view whatever their schemas.
int CompareMetadataObjectsByKindThenName(const TzqMetadataObject& a, const TzqMetadataObject& b) {
  int r = CompareMetadataObjectKinds(a, b);
  return r != 0 ? r : CompareMetadataObjectsByName(a, b);
}

// Kind counts only between objects with the same link, database and schema.
int CompareMetadataObjectsBySchemaKindName(const TzqMetadataObject& a, const TzqMetadataObject& b) {
  int r = CompareObjectPrefix(a, b, true);
  if (r == 0) r = CompareMetadataObjectKinds(a, b);
  return r != 0 ? r : CompareIdentifierTexts(MetadataObjectDisplayName(a), MetadataObjectDisplayName(b));
}
