/*
 * Prints the FROM part of a query and finds the columns that each of its sources offers. A source
 * prints its text through BuildSourceSQL and then its alias; the group that holds it adds the
 * commas, join words and On conditions between members. LoadFields fills the source's own field
 * list from a WITH item, a metadata object, the first block of a sub-query or, failing these, the
 * server's description of an empty result. Metadata objects belong to the context's container and
 * are only pointed to, so they are reached through GetMetadataObject, which checks that they are
 * still there.
 */
#include "zqASTFrom.h"

#include "Exception.h"
#include "zqBaseSyntaxProvider.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqSQLContext.h"

// The second name in each pair is the base class. A group is itself a source, so groups can nest,
// and the FROM clause is a group that differs in how it prints.
TAST_CLASS_IMPL(TSQLFromSource, TastNode)
TAST_CLASS_IMPL(TSQLFromObject, TSQLFromSource)
TAST_CLASS_IMPL(TSQLFromQuery, TSQLFromSource)
TAST_CLASS_IMPL(TSQLFromFunction, TSQLFromSource)
TAST_CLASS_IMPL(TSQLFromBuiltInFunction, TSQLFromFunction)
TAST_CLASS_IMPL(TSQLFromGroup, TSQLFromSource)
TAST_CLASS_IMPL(TSQLFromClause, TSQLFromGroup)
TAST_CLASS_IMPL(TSQLJoinKind, TastNode)
TAST_CLASS_IMPL(TSQLJoinKindCross, TSQLJoinKind)
TAST_CLASS_IMPL(TSQLJoinKindInner, TSQLJoinKind)
TAST_CLASS_IMPL(TSQLJoinKindOuter, TSQLJoinKind)
TAST_CLASS_IMPL(TSQLJoinKindLeft, TSQLJoinKindOuter)
TAST_CLASS_IMPL(TSQLJoinKindRight, TSQLJoinKindOuter)
TAST_CLASS_IMPL(TSQLJoinKindFull, TSQLJoinKindOuter)
TAST_CLASS_IMPL(TSQLAliasObjectAlias, TastNode)

TAST_CHILD_DEFINE(TSQLFromSource, TSQLJoinKind, JoinKind)
TAST_CHILD_DEFINE(TSQLFromSource, TSQLAliasObjectAlias, Alias)

namespace {

void BuildCommaList(TastNodeWithList* list, TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildCommaSeparatedSQL(list, b, f);
}

// Gives null for a node without a context, so callers test the result before they ask the dialect
// anything.
TastDialect* DialectOf(const TastNodeBase* n) {
  return n->SQLContext() ? n->SQLContext()->GetSyntaxProvider() : nullptr;
}

// The alternate name of the source's metadata object when the builder prints alternate
// names and there is one; else empty.
std::string AltNameOf(const TSQLFromSource& s, const TSQLBuilder& b) {
  if (!b.UseAltNames()) return std::string();
  TzqMetadataObject* o = s.GetMetadataObject();
  return o ? o->AltName() : std::string();
}

// An alternate name as an identifier: quoted by the builder's setting, the closing quote
// doubled so that the name cannot end its quotes early.
void WriteAltName(const TastNodeBase& n, const std::string& name, TSQLBuilder& b) {
  TastContext* ctx = n.SQLContext();
  TastDialect* d = DialectOf(&n);
  // The test of d comes first because it also guards ctx: a dialect is only found through a
  // context. A name that reads as a number is quoted whatever the setting, one that is not valid
  // bare only under icIfNeed, and without a dialect the name is written as it is.
  bool quote = d && (b.QuoteIdentifiers() == icAll || b.BareNameReadsAsNumber(name) ||
                     (b.QuoteIdentifiers() == icIfNeed && !ctx->IsValidUnquotedIdentifier(name)));
  b.WriteIdentifier(quote ? QuoteIdentifierText(name, d->GetQuoteBegin(), d->GetQuoteEnd()) : name);
}

}  // namespace

// --- TSQLFromSource ---

TzqMetadataObject* TSQLFromSource::GetMetadataObject() const {
  // MetadataObject is a pointer this node does not own, and the object may have left the container
  // since it was set. It is returned only while the container of this node's context lists it;
  // otherwise, and without a context or container, the source counts as having no object. Use this
  // method and not the field when the object is to be read.
  if (!MetadataObject) return nullptr;
  auto* ctx = TastContext::AsSQLContext(SQLContext());
  TzqMetadataContainer* container = ctx ? ctx->MetadataContainer() : nullptr;
  return container && container->IndexOf(MetadataObject) >= 0 ? MetadataObject : nullptr;
}

TSQLFromSource::~TSQLFromSource() = default;

TSQLFromSource::TSQLFromSource(TastContext* ctx) : TastNode(ctx) {
  // The base constructor runs before that of a subclass, so these three slots come first in each
  // source and a slot such as the object name of TSQLFromObject follows them.
  FJoinKindIdx = AddField(&StaticClass());
  FJoinConditionIdx = AddField(&StaticClass());
  FAliasIdx = AddField(&StaticClass());
}

void TSQLFromSource::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLFromSource*>(source)) {
    // Takes the checked pointer, so an object that has left the container is not handed on. The
    // copy checks it again against the container of its own context.
    MetadataObject = s->GetMetadataObject();
    SetFields(s->Fields());
  }
}

TzqMetadataFieldsList& TSQLFromSource::Fields() const {
  // The list is made on first use, even from this const method, so callers get a reference that is
  // never null. A source not loaded yet simply has a new, empty list.
  if (!FFields) FFields = std::make_unique<TzqMetadataFieldsList>(nullptr, TastContext::AsSQLContext(SQLContext()));
  return *FFields;
}

void TSQLFromSource::SetFields(const TzqMetadataFieldsList& fields) {
  // Giving a source its own list back does nothing. The address is compared before Fields() is
  // called, since that call may create the list.
  if (&fields != FFields.get()) Fields().Assign(fields);
}

namespace {

// A missing context or container counts as offline too. Callers that get false therefore know that
// both exist, which is what lets them cast SQLContext() to TzqSQLContext.
bool WorksOffline(const TastNodeBase& n) {
  auto* ctx = TastContext::AsSQLContext(n.SQLContext());
  return !ctx || !ctx->MetadataContainer() || ctx->MetadataContainer()->WorkOffline();
}

// The statistics of fields the server told without a metadata object: each field is a
// column of the source's own name.
void AddUnboundEntries(TzqMetadataFieldsList& fields, const TSQLQualifiedName* sourceName) {
  for (int i = 0; i < fields.GetCount(); ++i) {
    TzqMetadataField* f = fields.GetField(i);
    f->UsedObjects().AddObject(nullptr, sourceName, nullptr);
    f->UsedColumns().AddColumn(nullptr, sourceName, &f->Name(), nullptr);
  }
}

// Fields become a copy of the object's, each with the object and column entries.
void CopyObjectFields(TzqMetadataFieldsList& fields, TzqMetadataObject& o) {
  fields.Assign(o.GetFields());
  // Assign has put the copies in the order of the originals, so one index serves both lists. The
  // column entry is given the object's own field and its name, not the copy.
  for (int i = 0; i < fields.GetCount() && i < o.GetFields().GetCount(); ++i) {
    TzqMetadataField* f = fields.GetField(i);
    TzqMetadataField* of = o.GetFields().GetField(i);
    f->UsedObjects().AddObject(&o, &o.FullName(), nullptr);
    f->UsedColumns().AddColumn(&o, &o.FullName(), &of->Name(), of);
  }
}

}  // namespace

// Without a metadata object only the server knows the columns: it is asked for the empty
// result of the source as written.
void TSQLFromSource::LoadFields() {
  // Cleared before the offline test, so working offline leaves an empty list and not the columns
  // of an earlier load.
  Fields().Clear();
  if (WorksOffline(*this)) return;
  auto* ctx = static_cast<TzqSQLContext*>(SQLContext());
  // The text goes to the server, so it is printed with the builder for real names; an alternate
  // name would mean nothing there. A source that prints as nothing is not asked about.
  const std::string text = GetSourceSQL(ctx->SQLBuilderRealNames());
  if (text.empty()) return;
  TzqBaseSyntaxProvider* p = ctx->SyntaxProvider();
  // TSQLFromObject catches this along with the errors of the server call and ends up with no
  // columns.
  if (!p) throw Exception(zqMsgNoSyntaxProvider());
  ctx->LoadQueryFields(p->GetEmptyResultSQL("", text), Fields());
}

namespace {

// Searches depth first and in order: for ((A Union B) Union C) it enters the inner group and
// returns A. That is the block that names the columns of a union. A null group, or one without a
// select block, gives null.
TSQLSubQuerySelectExpression* FirstBlock(TSQLSubQueryExpressions* group) {
  if (!group) return nullptr;
  for (int i = 0; i < group->GetMemberCount(); ++i) {
    TSQLSubQueryExpression* m = group->GetMember(i);
    if (auto* b = dynamic_cast<TSQLSubQuerySelectExpression*>(m)) return b;
    if (auto* found = FirstBlock(dynamic_cast<TSQLSubQueryExpressions*>(m))) return found;
  }
  return nullptr;
}

}  // namespace

// Writes what stands before a column of this source: the alias name if there is one, else the
// source text. The result tells whether anything could be written; queries and functions without
// an alias return false and write nothing.
bool TSQLFromSource::BuildQualifierSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (Alias())
    Alias()->BuildNameSQL(b, f);
  else
    BuildSourceSQL(b, f);
  return true;
}

void TSQLFromSource::BuildAliasSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!Alias()) return;
  b.RequestSpace(3);
  Alias()->BuildSQL(b, f);
}

std::string TSQLFromSource::GetSourceSQL(TSQLBuilder& b) {
  {
    // The inner braces end the build scope before the text is read. Only the source is printed,
    // without its alias.
    TSQLBuildScope scope(b);
    BuildSourceSQL(b, b.MainQueryFormat());
  }
  return b.Text();
}

// Join kind and condition are left out here, although they are stored in the source. They belong
// between members, so TSQLFromGroup::BuildMembersSQL prints them.
void TSQLFromSource::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildSourceSQL(b, f);
  BuildAliasSQL(b, f);
}

// --- TSQLFromObject ---

TSQLFromObject::TSQLFromObject(TastContext* ctx) : TSQLFromSource(ctx) {
  FObjectNameIdx = AddField(&StaticClass());
}

void TSQLFromObject::DoAssign(const TastNodeBase* source) {
  TSQLFromSource::DoAssign(source);
  // The link to a WITH item is not copied. Until it is set again, LoadFields of the copy turns to
  // the metadata object or the server.
  WithItem = nullptr;
}

bool TSQLFromObject::UnbindsChild(const TastNodeBase* child) const {
  return child != ObjectName();
}

void TSQLFromObject::LoadFields() {
  // A WITH item comes first because its name hides a table of the same name in the query. Next is
  // the metadata object, and the server is asked only when neither is there.
  if (WithItem) {
    SetFields(WithItem->Fields());
    return;
  }
  if (TzqMetadataObject* o = GetMetadataObject()) {
    // Offline, the object's fields are copied as they stand, which may be none at all.
    if (!o->GetFields().Loaded && !WorksOffline(*this)) o->EnsureFieldsLoaded();
    CopyObjectFields(Fields(), *o);
    return;
  }
  // The entries are added inside the try, after the load, so a failed load skips them.
  try {
    TSQLFromSource::LoadFields();
    AddUnboundEntries(Fields(), ObjectName());
  } catch (const std::exception& e) {
    // A name the server does not know either: a source without columns.
    Fields().Clear();
    LogSwallowed("Fields of " + GetSourceSQL(static_cast<TzqSQLContext*>(SQLContext())->SQLBuilderRealNames()),
                 e.what());
  }
}

bool TSQLFromObject::BuildQualifierSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The order is alias, alternate name, real name. The real name goes out without its database
  // link, which BuildLinkSQL writes separately.
  std::string alt;
  if (Alias())
    Alias()->BuildNameSQL(b, f);
  else if (!(alt = AltNameOf(*this, b)).empty())
    WriteAltName(*this, alt, b);
  else if (ObjectName())
    ObjectName()->BuildObjectNameSQL(b, f);
  return true;
}

void TSQLFromObject::BuildLinkSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Writes a link only where BuildQualifierSQL wrote the real name. For t@remote without an alias
  // the qualifier is t and the link follows from here; with alias x the qualifier is x and a link
  // after it would be wrong.
  if (Alias() || !ObjectName() || !AltNameOf(*this, b).empty()) return;
  ObjectName()->BuildLinkSQL(b, f);
}

namespace {
TSQLFromSource* VirtualDefinition(const TSQLFromSource& s, const TSQLBuilder& b) {
  // Gives the tree to print in place of the object's name, or null when the builder does not
  // expand such objects or this one has no definition. The tree belongs to the metadata object and
  // must not be changed or freed through this pointer.
  if (!b.ExpandVirtualObjects()) return nullptr;
  TzqMetadataObject* o = s.GetMetadataObject();
  return o ? o->ExpressionTree() : nullptr;
}
}  // namespace

void TSQLFromObject::BuildAliasSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Expanding an object takes its name out of the text, yet columns elsewhere may still be
  // qualified by it. So a source without an alias of its own gets the object's name as one: v
  // defined as a join of a and b prints as the bracketed join followed by v.
  if (Alias() || !VirtualDefinition(*this, b)) {
    TSQLFromSource::BuildAliasSQL(b, f);
    return;
  }
  TzqMetadataObject* o = GetMetadataObject();
  // This alias lives only for this call and is never attached to the source, so printing leaves
  // the tree as it was. The object cannot be null here, since VirtualDefinition has just found
  // one.
  auto alias = NewNode<TSQLAliasObjectAlias>(SQLContext());
  if (b.UseAltNames() && !o->AltName().empty()) {
    std::unique_ptr<TastTokenIdentifier> name;
    // The name is parsed first, so quotes that are already part of it are read as quotes. Only
    // EConvertError leads to the fallback; other errors go on to the caller.
    try {
      name = TastTokenIdentifier::CreateParsed(SQLContext(), o->AltName());
    } catch (const EConvertError&) {
      // Not a name of the dialect: taken as written, so it is quoted when printed.
      name = NewNode<TastTokenIdentifier>(SQLContext(), o->AltName(), true);
    }
    alias->SetAliasName(std::move(name));
  } else {
    // The alias takes ownership of its name, so it gets a clone and the metadata object keeps the
    // original.
    alias->SetAliasName(o->Name().Clone(SQLContext()));
  }
  b.RequestSpace(3);
  alias->BuildSQL(b, f);
}

void TSQLFromObject::BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (TSQLFromSource* def = VirtualDefinition(*this, b)) {
    // Calls BuildSourceSQL and not BuildSQL, so that an alias of the definition itself is not
    // printed next to the one BuildAliasSQL writes.
    def->BuildSourceSQL(b, f);
    return;
  }
  // An alternate name replaces the whole written name, the database link included.
  std::string alt = AltNameOf(*this, b);
  if (!alt.empty()) {
    WriteAltName(*this, alt, b);
    return;
  }
  if (!ObjectName()) return;
  ObjectName()->BuildObjectNameSQL(b, f);
  ObjectName()->BuildLinkSQL(b, f);
}

// --- TSQLFromQuery ---

TSQLFromQuery::TSQLFromQuery(TastContext* ctx) : TSQLFromSource(ctx) {
  FStatementIdx = AddField(&StaticClass());
  FColumnAliasesIdx = AddField(&StaticClass());
}

void TSQLFromQuery::LoadFields() {
  // The columns are those of the first select block in the statement, so the server is not needed
  // and this works offline. Without a block the list stays empty.
  Fields().Clear();
  if (TSQLSubQuerySelectExpression* block = FirstBlock(Statement())) SetFields(block->ResultFields());
}

bool TSQLFromQuery::BuildQualifierSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!Alias()) return false;
  Alias()->BuildNameSQL(b, f);
  return true;
}

void TSQLFromQuery::BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteSymbol("(");
  // The statement is laid out with the format for sub-queries in FROM, which is why the caller's
  // format is not used here.
  if (Statement()) Statement()->BuildSQL(b, b.FromSubQueryFormat());
  b.WriteSymbol(")");
}

// The column names follow the alias, as in (Select ...) t(c1, c2), so the base prints source and
// alias first. The indent raised for the list has to be taken back before the closing bracket.
void TSQLFromQuery::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLFromSource::DoBuildSQL(b, f);
  if (!ColumnAliases()) return;
  b.WriteSymbol("(");
  b.IncIndent(f.IndentInPart());
  BuildCommaList(ColumnAliases(), b, f);
  b.DecIndent();
  b.WriteSymbol(")");
}

// --- TSQLFromFunction ---

TSQLFromFunction::TSQLFromFunction(TastContext* ctx) : TSQLFromSource(ctx) {
  FFunctionNameIdx = AddField(&StaticClass());
  FArgumentsIdx = AddField(&StaticClass());
}

bool TSQLFromFunction::UnbindsChild(const TastNodeBase* child) const {
  return child != FunctionName();
}

void TSQLFromFunction::LoadFields() {
  TzqMetadataObject* o = GetMetadataObject();
  if (o && !o->GetFields().Loaded && !WorksOffline(*this)) o->EnsureFieldsLoaded();
  // Asked again after EnsureFieldsLoaded, because that call may have left the object without
  // fields. The server is asked only if there is still nothing and the context is online.
  if ((!o || !o->GetFields().Loaded) && !WorksOffline(*this)) {
    // The server is asked for the empty result of a call with null for every argument. A
    // function it cannot describe (or no connection) gives a source without columns, as a
    // FROM object does; the query stays usable.
    Fields().Clear();
    const int args = Arguments() ? Arguments()->GetCount() : 0;
    std::string nulls;
    // The first null goes without a comma: three arguments give "null,null,null". The real
    // arguments are not sent; only their number matters for this call.
    for (int i = 0; i < args; ++i) nulls += i ? ",null" : "null";
    auto* ctx = static_cast<TzqSQLContext*>(SQLContext());
    // Printed outside the try because the message in the catch needs the name as well.
    const std::string name = GetFunctionNameSQL(ctx->SQLBuilderRealNames());
    try {
      TzqBaseSyntaxProvider* p = ctx->SyntaxProvider();
      if (!p) throw Exception(zqMsgNoSyntaxProvider());
      ctx->LoadQueryFields(p->GetEmptyResultSQLForProcedure("", name, nulls), Fields());
    } catch (const std::exception& e) {
      Fields().Clear();
      LogSwallowed("Fields of function " + name, e.what());
    }
    // The answer is stored in the shared metadata object, so another source with the same function
    // finds the fields loaded. For a procedure object one blank parameter per argument is added
    // too, since the call with that many nulls was accepted.
    if (o && Fields().Loaded) {
      o->SetFields(Fields());
      if (auto* proc = dynamic_cast<TzqMetadataProcedure*>(o); proc && args > 0) {
        for (int i = 0; i < args; ++i) proc->Parameters().Add();
        proc->Parameters().Loaded = true;
      }
    }
  }
  // An object that has fields, whether from before or just now, supplies copies with entries that
  // point to it. Otherwise the entries carry only the function name as written.
  if (o && o->GetFields().Loaded)
    CopyObjectFields(Fields(), *o);
  else
    AddUnboundEntries(Fields(), FunctionName());
}

bool TSQLFromFunction::BuildQualifierSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // A call has no name of its own to qualify columns by, so without an alias nothing is written.
  if (!Alias()) return false;
  Alias()->BuildNameSQL(b, f);
  return true;
}

void TSQLFromFunction::BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Name and arguments are separate steps because LoadFields needs the name alone, to which it
  // adds its own nulls.
  BuildFunctionNameSQL(b, f);
  BuildArgumentsSQL(b, f);
}

void TSQLFromFunction::BuildFunctionNameSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  std::string alt = AltNameOf(*this, b);
  if (!alt.empty()) {
    WriteAltName(*this, alt, b);
    return;
  }
  if (!FunctionName()) return;
  FunctionName()->BuildObjectNameSQL(b, f);
  FunctionName()->BuildLinkSQL(b, f);
}

void TSQLFromFunction::BuildArgumentsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // A missing list and an empty one are treated alike. The brackets are dropped only when a
  // dialect is known and does not ask for them, so f prints as f there and as f() elsewhere.
  bool none = !Arguments() || Arguments()->GetCount() == 0;
  TastDialect* d = DialectOf(this);
  // Without a dialect the base rule holds: empty brackets are required.
  if (none && d && !d->RequiresFunctionBrackets()) return;
  b.WriteSymbol("(");
  BuildCommaList(Arguments(), b, f);
  b.WriteSymbol(")");
}

std::string TSQLFromFunction::GetFunctionNameSQL(TSQLBuilder& b) {
  {
    TSQLBuildScope scope(b);
    BuildFunctionNameSQL(b, b.MainQueryFormat());
  }
  return b.Text();
}

// --- TSQLFromGroup ---

TSQLFromGroup::~TSQLFromGroup() {
  Clear();
}

int TSQLFromGroup::Add(std::unique_ptr<TSQLFromSource> source) {
  // The group owns its sources from here on, and the result is the index of the new one.
  FSources.push_back(std::move(source));
  return GetCount() - 1;
}

TSQLFromSource* TSQLFromGroup::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) RaiseListIndexError(index);
  return FSources[index].get();
}

std::unique_ptr<TSQLFromSource> TSQLFromGroup::ExtractAt(int index) {
  if (index < 0 || index >= GetCount()) RaiseListIndexError(index);
  // Ownership goes to the caller and the later members move down by one, so a loop that extracts
  // must not step past the index it has just emptied.
  auto p = std::move(FSources[index]);
  FSources.erase(FSources.begin() + index);
  return p;
}

// Looks only at direct members, not into nested groups. A source that is not found gives null and
// no error.
std::unique_ptr<TSQLFromSource> TSQLFromGroup::ExtractSource(TSQLFromSource* source) {
  for (int i = 0; i < GetCount(); ++i)
    if (FSources[i].get() == source) return ExtractAt(i);
  return nullptr;
}

void TSQLFromGroup::Clear() {
  // Each source is taken off the list before it is passed to FreeLater, last one first, so the
  // group never lists a source it has already given away.
  while (!FSources.empty()) {
    auto p = std::move(FSources.back());
    FSources.pop_back();
    FreeLater(std::move(p));
  }
}

void TSQLFromGroup::DoAssign(const TastNodeBase* source) {
  TSQLFromSource::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLFromGroup*>(source)) {
    // The old members are replaced and not added to. This happens only when the other node is a
    // group too; any other source leaves the members alone.
    Clear();
    for (auto& src : s->FSources) Add(CopyItem(src.get()));
  }
}

void TSQLFromGroup::GetChildren(TastNodeList& list) const {
  // The children held in slots, such as the alias, come first, then the members in the order of
  // the FROM list.
  TSQLFromSource::GetChildren(list);
  for (auto& s : FSources)
    if (s) list.push_back(s.get());
}

void TSQLFromGroup::ReplaceSubSelects(void* ownerData, TSQLSubSelectProxyFactory factory) {
  TSQLFromSource::ReplaceSubSelects(ownerData, factory);
}

void TSQLFromGroup::BuildSourceSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Leads to DoBuildSQL, so a group gets its brackets here as well. The group's DoBuildSQL must
  // not call BuildSourceSQL in turn, as that of TSQLFromSource does, or the two would call each
  // other without end.
  BuildSQL(b, f);
}

// A group printed as a whole (the source a bracketed FROM text parses to, a virtual object's
// definition) keeps its brackets; a FROM clause lists its members bare.
void TSQLFromGroup::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  b.WriteSymbol("(");
  BuildMembersSQL(b, f);
  b.WriteSymbol(")");
}

void TSQLFromClause::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildMembersSQL(b, f);
}

void TSQLFromGroup::BuildMembersSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TSQLBuilderFromClauseFormat& fc = f.FromClauseFormat();
  for (int i = 0; i < GetCount(); ++i) {
    TSQLFromSource* s = FSources[i].get();
    if (i > 0) {
      // The join kind is stored in the right-hand member and tells how it joins what stands before
      // it, so the kind of the first member is not printed. For a, then b with a left join and a
      // condition, then c without a kind, the result is: a Left Join b On ..., c.
      if (s->JoinKind()) {
        b.NewLineOrSpace(fc.NewLineAfterDatasource(), 1);
        s->JoinKind()->BuildSQL(b, f);
        b.NewLineOrSpace(fc.NewLineAfterJoin(), 1);
      } else {
        b.WriteSymbol(",");
        // The comma takes the place of both break points of a join, so either setting is enough to
        // start a new line after it.
        b.NewLineOrSpace(fc.NewLineAfterJoin() || fc.NewLineAfterDatasource(), 1);
      }
    }
    b.IncIndent(f.IndentInPart());
    s->BuildSQL(b, f);  // a group writes its own brackets
    b.DecIndent();
    // The condition follows the member it is stored in and is laid out with the join condition
    // format, which is set apart from the rest of the select format.
    if (s->JoinCondition()) {
      b.RequestSpace(3);
      b.WriteKeyword("On");
      b.RequestSpace(3);
      TSQLBuilderConditionFormat& cf = fc.JoinConditionFormat();
      b.IncIndent(cf.IndentNestedConditions());
      s->JoinCondition()->BuildConditionSQL(b, f, cf, 0);
      b.DecIndent();
    }
  }
}

// --- Join kinds ---

void TSQLJoinKindCross::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  b.WriteKeyword("Cross");
  b.RequestSpace(3);
  b.WriteKeyword("Join");
}

void TSQLJoinKindInner::DoAssign(const TastNodeBase* source) {
  TSQLJoinKind::DoAssign(source);
  // Whether the word was written is part of the copy, so a clone prints the same join as its
  // original.
  if (auto* s = dynamic_cast<const TSQLJoinKindInner*>(source)) InnerWritten = s->InnerWritten;
}

void TSQLJoinKindInner::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  TastDialect* d = DialectOf(this);
  TzqSkipKeywordMode mode = b.InnerKeywordInLinks();
  // A dialect that needs the word always gets it. Otherwise skPrintAlways adds it,
  // skSkipIfPossible drops it even if it was written, and any other mode keeps the query as
  // written: a plain Join stays Join.
  if ((InnerWritten && mode != skSkipIfPossible) || mode == skPrintAlways || (d && d->RequiresInnerKeyword())) {
    b.WriteKeyword("Inner");
    b.RequestSpace(3);
  }
  b.WriteKeyword("Join");
}

void TSQLJoinKindOuter::DoAssign(const TastNodeBase* source) {
  TSQLJoinKind::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLJoinKindOuter*>(source)) OuterWritten = s->OuterWritten;
}

void TSQLJoinKindOuter::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat&) {
  TastDialect* d = DialectOf(this);
  // The subclass supplies Left, Right or Full, and the rest is shared. The test below follows the
  // same rule as for Inner: a Left Join written without Outer stays so unless the mode or the
  // dialect asks for the word.
  b.WriteKeyword(SideKeyword());
  b.RequestSpace(3);
  TzqSkipKeywordMode mode = b.OuterKeywordInLinks();
  if ((OuterWritten && mode != skSkipIfPossible) || mode == skPrintAlways || (d && d->RequiresOuterKeyword())) {
    b.WriteKeyword("Outer");
    b.RequestSpace(3);
  }
  b.WriteKeyword("Join");
}

// --- TSQLAliasObjectAlias ---

TSQLAliasObjectAlias::TSQLAliasObjectAlias(TastContext* ctx) : TastNode(ctx) {
  FAliasNameIdx = AddField(&StaticClass());
}

void TSQLAliasObjectAlias::DoAssign(const TastNodeBase* source) {
  TastNode::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLAliasObjectAlias*>(source)) AsWritten = s->AsWritten;
}

// The name without As, for use before a column; DoBuildSQL builds the full form on top of it.
void TSQLAliasObjectAlias::BuildNameSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (AliasName()) AliasName()->BuildSQL(b, f);
}

void TSQLAliasObjectAlias::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TastDialect* d = DialectOf(this);
  TzqSkipKeywordMode mode = b.AsKeywordInObjectAlias();
  // What was written counts only under skDontCare. With skSkipIfPossible "As x" prints as "x",
  // unless the dialect requires the word.
  if ((d && d->RequiresAsForObjectAlias()) || mode == skPrintAlways || (mode == skDontCare && AsWritten)) {
    b.WriteKeyword("As");
    b.RequestSpace(3);
  }
  BuildNameSQL(b, f);
}
