/*
 * Binds a parsed tree in one walk. EnterNode gives each node a scope, GetChildren puts the
 * children into the order that binding needs, and LeaveNode binds a node once its children are
 * done, so a comparison finds its column already bound. Scopes normally share the two lists of
 * their parent, which is how a FROM source becomes visible to nodes walked later; a marked scope
 * cuts the lists back when it ends. Searches run from the back of the lists, so the entry added
 * last wins.
 */
#include "zqQueryFixup.h"

#include <algorithm>

#include "TextUtils.h"
#include "zqASTUtils.h"
#include "zqMetadataContainer.h"

// --- scope ---

TzqPrepareAndFixupParam::TzqPrepareAndFixupParam(TzqPrepareAndFixupParam* parent, TastNodeBase* node)
    : Parent(parent), Node(node) {
  // A child borrows the lists by bare pointer, so what one node adds is seen by nodes walked after
  // it. The scope that owns the lists must outlive its borrowers.
  if (parent) {
    FWithItems = parent->FWithItems;
    FSources = parent->FSources;
  } else {
    NewLists();
  }
}

TzqPrepareAndFixupParam::~TzqPrepareAndFixupParam() {
  if (Marked) RestoreCounts();
}

void TzqPrepareAndFixupParam::NewLists() {
  FOwnWith = std::make_unique<TzqWithItems>();
  FOwnSources = std::make_unique<TzqFromSources>();
  FWithItems = FOwnWith.get();
  FSources = FOwnSources.get();
  OwnsLists = true;
}

// Remembers the sizes so that the destructor can undo later additions: with 2 sources here and 5
// at the end, the last 3 are cut off.
void TzqPrepareAndFixupParam::Mark() {
  Marked = true;
  FWithCount = FWithItems->size();
  FSourceCount = FSources->size();
}

void TzqPrepareAndFixupParam::RestoreCounts() {
  if (FWithItems->size() > FWithCount) FWithItems->resize(FWithCount);
  if (FSources->size() > FSourceCount) FSources->resize(FSourceCount);
}

void TzqPrepareAndFixupParam::AddWithItems(const TzqWithItems& items) {
  FWithItems->reserve(FWithItems->size() + items.size());
  FWithItems->insert(FWithItems->end(), items.begin(), items.end());
}

void TzqPrepareAndFixupParam::AddSources(const TzqFromSources& sources) {
  FSources->reserve(FSources->size() + sources.size());
  FSources->insert(FSources->end(), sources.begin(), sources.end());
}

// --- name helpers ---

namespace {
TastContext* Ctx(const TastNodeBase& n) {
  return n.SQLContext();
}

// The parts in reading order: the link first when there is one, then the outermost part.
std::vector<TastNode*> ReadingParts(const TSQLQualifiedName& n) {
  std::vector<TastNode*> out;
  if (n.DatabaseLink()) out.push_back(n.DatabaseLink());
  // Part 0 is the innermost name: db.dbo.t holds t, dbo, db and comes out as db, dbo, t.
  for (int i = n.PartCount() - 1; i >= 0; --i) out.push_back(n.Part(i));
  return out;
}

bool SameToken(TastContext* ctx, const TastNode* a, const TastNode* b) {
  return ctx->CompareNameTokens(*a, *b) == 0;
}

// Whether prefix (object parts) is a proper prefix of head followed by the column parts.
bool IsProperPrefix(TastContext* ctx, const std::vector<TastNode*>& prefix, const std::vector<TastNode*>& whole) {
  // Equal length is refused, because one part must be left over for the column: t leads t.a, but
  // not t alone.
  if (prefix.size() >= whole.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (!SameToken(ctx, prefix[i], whole[i])) return false;
  return true;
}

TastTokenIdentifier* SoleIdentifier(const TSQLQualifiedName* n) {
  if (!n || n->PartCount() != 1) return nullptr;
  return dynamic_cast<TastTokenIdentifier*>(n->Part(0));
}

TastTokenIdentifier* AliasName(const TSQLFromSource* s) {
  return s->Alias() ? s->Alias()->AliasName() : nullptr;
}

std::string AltNameOf(const TSQLFromSource* s) {
  TzqMetadataObject* o = s->GetMetadataObject();
  return o ? o->AltName() : std::string();
}

TzqMetadataContainer* ContainerOf(TastContext* ctx) {
  auto* c = dynamic_cast<TzqSQLContext*>(ctx);
  return c ? c->MetadataContainer() : nullptr;
}

TastTokenIdentifier* TextIdentifier(TastNode* n) {
  return dynamic_cast<TastTokenIdentifier*>(n);
}
}  // namespace

// Makes two separate passes, so a match by qualified name wins even when an earlier field has the
// same word as its alternate name. Within a pass the first match wins.
int FindFieldIndex(const TSQLQualifiedName& column, const TzqMetadataFieldsList& fields) {
  TastContext* ctx = column.SQLContext();
  for (int i = 0; i < fields.GetCount(); ++i)
    if (ctx->SameQualifiedNames(&fields.GetField(i)->Name(), &column)) return i;
  if (column.PartCount() == 1) {
    auto* tok = dynamic_cast<TastToken*>(column.Part(0));
    const std::string upper = tok ? Utf8Upper(tok->Text()) : "";
    for (int i = 0; tok && i < fields.GetCount(); ++i) {
      const std::string& alt = fields.GetField(i)->AltName();
      if (!alt.empty() && Utf8Upper(alt) == upper) return i;
    }
  }
  return -1;
}

int GetObjectQualifierLength(const TSQLQualifiedName& column, const TSQLQualifiedName& object) {
  TastContext* ctx = column.SQLContext();
  const std::vector<TastNode*> col = ReadingParts(column), obj = ReadingParts(object);
  if (col.size() < 2) return -1;
  if (IsProperPrefix(ctx, obj, col)) return int(obj.size());
  const TSQLQualifiedName* db = ctx->GetDefaultDatabase();
  std::vector<TastNode*> d = db ? ReadingParts(*db) : std::vector<TastNode*>{};
  std::vector<TastNode*> whole = d;
  whole.insert(whole.end(), col.begin(), col.end());
  if (IsProperPrefix(ctx, obj, whole)) return int(obj.size()) - int(d.size());
  if (const TSQLIdentifiersCollection* schemas = ctx->GetDefaultSchemas()) {
    for (int i = 0; i < schemas->GetCount(); ++i) {
      std::vector<TastNode*> w = d;
      w.push_back(schemas->GetItem(i));
      w.insert(w.end(), col.begin(), col.end());
      if (IsProperPrefix(ctx, obj, w)) return int(obj.size()) - int(d.size()) - 1;
    }
  }
  return -1;
}

// --- fixups ---

namespace {
using Scope = TzqPrepareAndFixupParam;

// Column aliases rename the fields by position, so LoadFields must run first. With fields a, b and
// aliases x, y, z, a becomes x, b becomes y, and z is added.
void LoadSourceFields(TSQLFromSource* s) {
  s->LoadFields();
  TastNodeWithList* aliases = nullptr;
  if (auto* q = dynamic_cast<TSQLFromQuery*>(s)) aliases = q->ColumnAliases();
  if (auto* l = dynamic_cast<TSQLFromNodesList*>(s)) aliases = l->ColumnAliases();
  if (!aliases) return;
  TzqMetadataFieldsList& fields = s->Fields();
  int index = 0;
  for (int i = 0; i < aliases->GetCount(); ++i) {
    auto* tok = dynamic_cast<TastToken*>(aliases->GetItem(i));
    if (!tok) continue;  // separators between the names
    TzqMetadataField* f = index < fields.GetCount() ? fields.GetField(index) : fields.Add();
    if (tok->Is<TastTokenIdentifier>())
      f->SetNameFromToken(*tok);
    else
      f->SetNameStr(std::string(tok->Text()));
    ++index;
  }
}

// Resolves the name in a fixed order: a common table expression in scope, then an object by
// alternate name, then an object by its own name. The old binding is dropped first, so it does not
// stay when nothing matches.
void BindFromObject(TSQLFromObject* f, Scope& scope) {
  TastContext* ctx = Ctx(*f);
  f->WithItem = nullptr;
  // A source that already has an object with an alternate name gets that name back. The lookup
  // below can then find the object by alternate name again and put in its full name.
  if (TzqMetadataObject* o = f->GetMetadataObject()) {
    if (!o->AltName().empty()) {
      auto name = NewNode<TSQLDatabaseObject>(ctx);
      name->AppendIdentifier(o->AltName(), false);
      f->SetObjectName(std::move(name));
    }
    f->SetMetadataObject(nullptr);
  }
  TSQLDatabaseObject* name = f->ObjectName();
  if (TastTokenIdentifier* id = SoleIdentifier(name)) {
    for (auto it = scope.WithItems().rbegin(); it != scope.WithItems().rend(); ++it)
      if ((*it)->Name() && ctx->CompareIdentifiers(*(*it)->Name(), *id) == 0) {
        f->WithItem = *it;
        break;
      }
  }
  TzqMetadataContainer* container = ContainerOf(ctx);
  if (!f->WithItem && container && name) {
    TzqMetadataObject* o = nullptr;
    if (TastTokenIdentifier* id = SoleIdentifier(name)) {
      o = container->FindObjectByAltName(std::string(id->Text()));
      if (o) {
        auto full = NewNode<TSQLDatabaseObject>(ctx);
        full->Assign(&o->FullName());
        f->SetObjectName(std::move(full));
        name = f->ObjectName();
      }
    }
    if (!o) o = container->FindObject(*name);
    f->SetMetadataObject(o);
  }
  LoadSourceFields(f);
  // The name node may have been replaced above, after the walk had passed the old one, so the
  // current node is bound here.
  if (f->ObjectName()) f->ObjectName()->BoundSource = f;
}

// Binds a name that stands for a source, such as tab in tab.*, and also the name inside a FROM
// source. A source is added on entry, before its name is walked, so that name finds its own source
// at the back of the list.
void BindObjectName(TSQLDatabaseObject* n, Scope& scope) {
  TastContext* ctx = Ctx(*n);
  n->BoundSource = nullptr;
  TastTokenIdentifier* id = SoleIdentifier(n);
  for (auto it = scope.Sources().rbegin(); it != scope.Sources().rend(); ++it) {
    TSQLFromSource* s = *it;
    TastTokenIdentifier* alias = AliasName(s);
    bool match = false;
    if (s->Alias() && alias && !alias->IsEmpty())
      match = id && ctx->CompareIdentifiers(*id, *alias) == 0;
    else if (!s->Alias() && id && !AltNameOf(s).empty())
      match = Utf8Upper(AltNameOf(s)) == Utf8Upper(id->Text());
    // The comparison by node identity lets the name inside an aliased source find that source,
    // although its alias is another word.
    if (!match) {
      if (auto* o = dynamic_cast<TSQLFromObject*>(s))
        match = o->ObjectName() == n || (o->ObjectName() && ctx->SameQualifiedNames(o->ObjectName(), n));
      else if (auto* fn = dynamic_cast<TSQLFromFunction*>(s))
        match = fn->FunctionName() == n || (fn->FunctionName() && ctx->SameQualifiedNames(fn->FunctionName(), n));
    }
    if (!match) continue;
    n->BoundSource = s;
    const bool ownName = (dynamic_cast<TSQLFromObject*>(s) && static_cast<TSQLFromObject*>(s)->ObjectName() == n) ||
                         (dynamic_cast<TSQLFromFunction*>(s) && static_cast<TSQLFromFunction*>(s)->FunctionName() == n);
    // A reference is emptied, since BoundSource now tells which source is meant; the name inside
    // the FROM source keeps its parts.
    if (!ownName) {
      while (n->PartCount() > 0) n->DeleteFirstPart();
    }
    return;
  }
}

void BindColumn(TSQLObjectColumn* c, Scope& scope) {
  TastContext* ctx = Ctx(*c);
  c->BoundSource = nullptr;
  // A bare word the server reads as its own value (CURRENT_USER, LOCALTIME) is no column,
  // whatever columns the sources have.
  if (c->PartCount() == 1 && !c->DatabaseLink())
    if (auto* id = TextIdentifier(c->Part(0)); id && id->WrittenAsServerValue()) return;
  TSQLFromSource* bound = nullptr;
  // The latest source is asked first, so a subquery's own sources come before the outer ones, and
  // with t1, t2 in FROM a bare column that both have goes to t2.
  for (auto it = scope.Sources().rbegin(); it != scope.Sources().rend() && !bound; ++it) {
    TSQLFromSource* s = *it;
    const bool qualified = c->PartCount() > 1;
    TastTokenIdentifier* outer = qualified ? TextIdentifier(c->Part(c->PartCount() - 1)) : nullptr;
    TastTokenIdentifier* alias = AliasName(s);
    if (qualified && s->Alias()) {
      if (outer && alias && ctx->CompareIdentifiers(*outer, *alias) == 0) {
        c->DeleteFirstPart();
        bound = s;
        break;
      }
    } else if (qualified && !s->Alias() && outer && !AltNameOf(s).empty() &&
               Utf8Upper(AltNameOf(s)) == Utf8Upper(outer->Text())) {
      c->DeleteFirstPart();
      bound = s;
      break;
    }
    auto* object = dynamic_cast<TSQLFromObject*>(s);
    if (qualified && object && !s->Alias() && object->ObjectName()) {
      const int n = GetObjectQualifierLength(*c, *object->ObjectName());
      if (n >= 0) {
        // n counts the database link as one part, but the link is removed by its own call, so one
        // part fewer is deleted. For a linked t.a with n = 2, the link goes and only t is deleted.
        int drop = n;
        if (c->DatabaseLink()) {
          c->SetDatabaseLink(nullptr);
          --drop;
        }
        for (int i = 0; i < drop; ++i) c->DeleteFirstPart();
        bound = s;
        break;
      }
    }
    if (FindFieldIndex(*c, s->Fields()) >= 0) bound = s;
  }
  if (!bound) return;
  c->BoundSource = bound;
  // A matching qualifier binds the column even when the source has no such field; i is then -1 and
  // the column keeps its own spelling.
  const int i = FindFieldIndex(*c, bound->Fields());
  if (i >= 0) {
    TzqMetadataField* f = bound->Fields().GetField(i);
    // The column takes the field's spelling but keeps how the user wrote each part that is
    // the same word: bare in any letter case (it matched by the dialect's rules), quoted
    // exactly (quotes on another spelling would name another column). A field found by its
    // alternate name is another word.
    std::vector<std::pair<std::string, TzqNameWriting>> written;
    // Must be collected before Clear removes the parts. Entry p belongs to Part(p), counted from
    // the innermost name.
    for (int p = 0; p < c->PartCount(); ++p) {
      auto* id = dynamic_cast<TastTokenIdentifier*>(c->Part(p));
      written.emplace_back(id ? std::string(id->Text()) : std::string(), id ? id->Writing() : TzqNameWriting::nwMade);
    }
    c->Clear();
    for (int p = f->Name().PartCount() - 1; p >= 0; --p) c->PrependPart(f->Name().Part(p)->Clone(ctx));
    for (int p = 0; p < c->PartCount() && p < static_cast<int>(written.size()); ++p) {
      auto* id = dynamic_cast<TastTokenIdentifier*>(c->Part(p));
      const auto& [text, writing] = written[p];
      if (id && ((writing == TzqNameWriting::nwQuoted && id->Text() == text) ||
                 (writing == TzqNameWriting::nwBare && Utf8Upper(id->Text()) == Utf8Upper(text))))
        id->SetWriting(writing);
    }
    c->SetMetadataField(f);
  }
}

TSQLObjectColumn* ColumnOfExpression(TSQLExpressionItem* e) {
  auto* col = dynamic_cast<TSQLExpressionColumn*>(SkipBrackets(e));
  return col ? col->Column() : nullptr;
}

void CopySourceFields(TzqMetadataFieldsList& target, TSQLFromSource* s) {
  if (auto* g = dynamic_cast<TSQLFromGroup*>(s)) {
    for (int i = 0; i < g->GetCount(); ++i) CopySourceFields(target, g->GetItem(i));
    return;
  }
  for (int i = 0; i < s->Fields().GetCount(); ++i) {
    TzqMetadataField* f = s->Fields().GetField(i);
    if (f->IsVirtualCalculatedField()) continue;
    target.Add()->Assign(*f);
  }
}

// Runs once the block's columns are bound. An expression that is no plain column gives a field
// only through its alias: a + 1 adds nothing, a + 1 as s adds s. The result can therefore be
// shorter than the select list.
void BuildResultFields(TSQLSubQuerySelectExpression* b) {
  TzqMetadataFieldsList& result = b->ResultFields();
  result.Clear();
  TSQLSelectItems* items = b->SelectItems();
  if (!items) return;
  for (int i = 0; i < items->GetCount(); ++i) {
    TastNode* item = items->GetItem(i);
    if (auto* e = dynamic_cast<TSQLSelectItemExpression*>(item)) {
      TastNode* aliasToken = e->Alias() ? e->Alias()->AliasName() : nullptr;
      if (TSQLObjectColumn* col = ColumnOfExpression(e->Expression())) {
        TzqMetadataField* f = result.Add();
        int idx = col->BoundSource ? col->BoundSource->Fields().IndexOfQualifiedName(*col) : -1;
        if (idx >= 0) {
          f->Assign(*col->BoundSource->Fields().GetField(idx));
        } else {
          f->SetName(col);
          f->SetFieldType(TFieldType::ftUnknown);
          f->SetNullable(true);
          f->SetReadOnly(false);
        }
        // The copy may bring along the expression of a calculated field. Outside the block the
        // result is a finished value, so the expression is dropped.
        f->SetExpression("");
        if (auto* tok = dynamic_cast<TastToken*>(aliasToken)) f->SetNameFromToken(*tok);
      } else if (auto* tok = dynamic_cast<TastToken*>(aliasToken)) {
        result.AddFieldByToken(*tok);
      }
    } else if (auto* all = dynamic_cast<TSQLSelectItemAllTableColumns*>(item)) {
      if (b->FromClause() && all->SourceName() && all->SourceName()->BoundSource)
        CopySourceFields(result, all->SourceName()->BoundSource);
    } else if (dynamic_cast<TSQLSelectItemAllColumns*>(item)) {
      if (b->FromClause()) CopySourceFields(result, b->FromClause());
    }
  }
}

// The first block names the columns of the whole statement, as in a SQL union. A first member that
// is itself a group is entered in turn; an empty group gives null.
TSQLSubQuerySelectExpression* FirstSelectBlock(TSQLSubQueryExpressions* group) {
  while (group && group->GetMemberCount() > 0) {
    TSQLSubQueryExpression* m = group->GetMember(0);
    if (auto* block = dynamic_cast<TSQLSubQuerySelectExpression*>(m)) return block;
    group = dynamic_cast<TSQLSubQueryExpressions*>(m);
  }
  return nullptr;
}

// Takes the fields of the first block and renames them by position from the column list. For c(x,
// y) over select a, a becomes x and y is added.
void BuildWithItemFields(TSQLWithClauseItem* w) {
  TzqMetadataFieldsList& fields = w->Fields();
  fields.Clear();
  if (TSQLSubQuerySelectExpression* block = FirstSelectBlock(w->Statement())) fields.Assign(block->ResultFields());
  if (TastNodeWithList* cols = w->Columns()) {
    int index = 0;
    for (int i = 0; i < cols->GetCount(); ++i) {
      auto* tok = dynamic_cast<TastToken*>(cols->GetItem(i));
      if (!tok || !tok->Is<TastTokenIdentifier>()) continue;
      TzqMetadataField* f = index < fields.GetCount() ? fields.GetField(index) : fields.Add();
      f->SetNameFromToken(*tok);
      ++index;
    }
  }
}

std::string Printed(TastNode* n) {
  auto* ctx = n->SQLContext();
  return TastNode::BuildSQLText(n, ctx->SQLBuilderRealNames());
}

void DescribeParameter(TSQLExpressionParameter* p, std::string_view op, TSQLObjectColumn* c) {
  p->CompareOperator = op;
  TSQLFromSource* s = c->BoundSource;
  auto lastPartText = [&]() { return c->PartCount() > 0 ? Printed(c->Part(0)) : std::string(); };
  if (!s) {
    p->BoundColumnName = lastPartText();
    return;
  }
  if (AliasName(s))
    p->BoundSourceName = Printed(AliasName(s));
  else if (auto* o = dynamic_cast<TSQLFromObject*>(s); o && o->ObjectName())
    p->BoundSourceName = Printed(o->ObjectName());
  else if (auto* f = dynamic_cast<TSQLFromFunction*>(s); f && f->FunctionName())
    p->BoundSourceName = Printed(f->FunctionName());
  else
    p->BoundSourceName.clear();
  p->BoundObject = s->GetMetadataObject();
  p->BoundField = c->MetadataField();
  const int i = s->Fields().IndexOfQualifiedName(*c);
  if (i >= 0) {
    TzqMetadataField* f = s->Fields().GetField(i);
    p->DataType = uint8_t(f->FieldType());
    p->BoundColumnName = Printed(&f->Name());
  } else {
    p->BoundColumnName = lastPartText();
  }
}

struct TPair {
  TSQLExpressionParameter* Param = nullptr;
  TSQLObjectColumn* Column = nullptr;
};

TSQLExpressionParameter* ParamOf(TSQLExpressionItem* e) {
  return dynamic_cast<TSQLExpressionParameter*>(SkipBrackets(e));
}

// Turns the operator round for a parameter on the left, so that :p > a is recorded as < from the
// side of a. An operator not listed here gives an empty string.
std::string Mirrored(std::string_view op) {
  if (op == "=" || op == "<>" || op == "!=") return std::string(op);
  if (op == ">") return "<";
  if (op == "<") return ">";
  if (op == ">=") return "<=";
  if (op == "<=") return ">=";
  return "";
}

// A column on the left is preferred; the right side is tried only when the left is none. In a + :p
// = 1 neither side is a plain column, so :p stays undescribed.
void DescribeComparison(TSQLExpressionOperatorBinary* b) {
  if (!b->IsCondition()) return;
  TSQLExpressionItem* left = b->Expression();
  TSQLExpressionItem* right = b->RightOperand();
  if (TSQLObjectColumn* c = ColumnOfExpression(left)) {
    if (TSQLExpressionParameter* p = ParamOf(right)) DescribeParameter(p, b->OperatorText(), c);
  } else if (TSQLObjectColumn* c2 = ColumnOfExpression(right)) {
    if (TSQLExpressionParameter* p = ParamOf(left)) DescribeParameter(p, Mirrored(b->OperatorText()), c2);
  }
}

// Splits the range into two comparisons. a not between :lo and :hi holds when a < :lo or a > :hi,
// hence the other operators.
void DescribeBetween(TSQLExpressionBetween* b) {
  TSQLObjectColumn* c = ColumnOfExpression(b->Expression());
  if (!c) return;
  if (TSQLExpressionParameter* p = ParamOf(b->LowerBound())) DescribeParameter(p, b->Negated ? "<" : ">=", c);
  if (TSQLExpressionParameter* p = ParamOf(b->UpperBound())) DescribeParameter(p, b->Negated ? ">" : "<=", c);
}

void DescribeLike(TSQLExpressionLikeTemplate* l) {
  TSQLObjectColumn* c = ColumnOfExpression(l->Expression());
  if (!c) return;
  if (TSQLExpressionParameter* p = ParamOf(l->Pattern()))
    DescribeParameter(p, l->Negated ? "Not " + l->LikeKeyword : l->LikeKeyword, c);
}

void DescribeIn(TSQLExpressionInSet* in) {
  TSQLObjectColumn* c = ColumnOfExpression(in->Expression());
  if (!c || !in->Values()) return;
  for (int i = 0; i < in->Values()->GetCount(); ++i)
    if (TSQLExpressionParameter* p = ParamOf(dynamic_cast<TSQLExpressionItem*>(in->Values()->GetItem(i))))
      DescribeParameter(p, in->Negated ? "Not In" : "In", c);
}

void MoveToFront(TastNodeList& list, TastNodeBase* n) {
  auto it = std::find(list.begin(), list.end(), n);
  if (!n || it == list.end()) return;
  list.erase(it);
  list.insert(list.begin(), n);
}
void MoveToEnd(TastNodeList& list, TastNodeBase* n) {
  auto it = std::find(list.begin(), list.end(), n);
  if (!n || it == list.end()) return;
  list.erase(it);
  list.push_back(n);
}
}  // namespace

// The root scope has no parent and so owns its lists. The caller's entries are copied in as
// pointers, ahead of what the walk adds, so names inside the tree hide them. The nodes behind them
// must live until the walk ends.
void TzqPrepareAndFixupVisitor::Run(TastNodeBase* node, const TzqWithItems& withItems, const TzqFromSources& sources) {
  Scope root(nullptr, node);
  root.AddWithItems(withItems);
  root.AddSources(sources);
  Visit(node, &root);
}

std::unique_ptr<TastVisitParam> TzqPrepareAndFixupVisitor::EnterNode(TastNodeBase* node, TastNodeBase* parent,
                                                                     TastVisitParam* parentParam) {
  auto scope = std::make_unique<Scope>(static_cast<Scope*>(parentParam), node);
  if (auto* st = dynamic_cast<TSQLSubSelectStatement*>(node)) {
    // A query in FROM is closed off and does not see the sources beside it. Another subquery, as
    // in exists, shares the outer list and can refer to outer columns, while its own sources are
    // cut off at its end.
    auto* q = dynamic_cast<TSQLFromQuery*>(parent);
    if (q && q->Statement() == st)
      scope->NewLists();
    else
      scope->Mark();
  } else if (dynamic_cast<TSQLSubQuerySelectExpression*>(node)) {
    scope->Mark();
  } else if (auto* s = dynamic_cast<TSQLFromSource*>(node); s && !dynamic_cast<TSQLFromGroup*>(node)) {
    // Added on entry, so that the name below can find it; its fields are loaded only on leaving. A
    // group is skipped, since its members are added themselves.
    scope->AddSource(s);
  }
  return scope;
}

void TzqPrepareAndFixupVisitor::GetChildren(TastNodeBase* node, TastVisitParam*, TastNodeBase*, TastVisitParam*,
                                            TastNodeList& list) {
  node->GetChildren(list);
  if (auto* st = dynamic_cast<TSQLSubSelectStatement*>(node)) {
    // The WITH clause goes before the members, so its items are in scope when their FROM sources
    // are bound.
    MoveToFront(list, st->WithClause());
    MoveToFront(list, st->OrderBy());
  } else if (auto* b = dynamic_cast<TSQLSubQuerySelectExpression*>(node)) {
    // FROM goes first, because the columns in the other clauses are looked up in its sources.
    MoveToFront(list, b->FromClause());
    MoveToEnd(list, b->OrderBy());
  } else if (auto* w = dynamic_cast<TSQLWithClause*>(node)) {
    // Runs backwards, because each move goes to the very front: moving 3, 2, 1 leaves 1, 2, 3. The
    // written order matters, as an item can refer to those before it.
    for (int i = w->GetCount() - 1; i >= 0; --i) MoveToFront(list, w->GetItem(i));
  } else if (auto* g = dynamic_cast<TSQLFromGroup*>(node)) {
    for (int i = g->GetCount() - 1; i >= 0; --i) MoveToFront(list, g->GetItem(i));
  }
}

void TzqPrepareAndFixupVisitor::LeaveNode(TastNodeBase* node, TastVisitParam* nodeParam, TastNodeBase*,
                                          TastVisitParam*) {
  Scope& scope = *static_cast<Scope*>(nodeParam);
  // A group is a FROM source too and would otherwise reach LoadSourceFields.
  if (dynamic_cast<TSQLSubSelectStatement*>(node) || dynamic_cast<TSQLFromGroup*>(node)) return;
  if (auto* b = dynamic_cast<TSQLSubQuerySelectExpression*>(node)) {
    BuildResultFields(b);
  } else if (auto* w = dynamic_cast<TSQLWithClauseItem*>(node)) {
    BuildWithItemFields(w);
    // Added only after its body is walked, so the body does not find the item itself, while later
    // items and the statement do.
    scope.AddWithItem(w);
  } else if (auto* f = dynamic_cast<TSQLFromObject*>(node)) {
    BindFromObject(f, scope);
  } else if (auto* s = dynamic_cast<TSQLFromSource*>(node)) {
    LoadSourceFields(s);
  } else if (auto* c = dynamic_cast<TSQLObjectColumn*>(node)) {
    BindColumn(c, scope);
  } else if (auto* n = dynamic_cast<TSQLDatabaseObject*>(node)) {
    BindObjectName(n, scope);
  } else if (auto* bin = dynamic_cast<TSQLExpressionOperatorBinary*>(node)) {
    DescribeComparison(bin);
  } else if (auto* bt = dynamic_cast<TSQLExpressionBetween*>(node)) {
    DescribeBetween(bt);
  } else if (auto* l = dynamic_cast<TSQLExpressionLikeTemplate*>(node)) {
    DescribeLike(l);
  } else if (auto* in = dynamic_cast<TSQLExpressionInSet*>(node)) {
    DescribeIn(in);
  }
}

void PrepareAndFixup(TastNodeBase* node, const TzqWithItems& withItems, const TzqFromSources& sources) {
  TzqPrepareAndFixupVisitor v;
  v.Run(node, withItems, sources);
}
