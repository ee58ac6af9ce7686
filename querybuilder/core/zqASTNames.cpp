/*
 * Holds dotted SQL names with their parts in reverse order, and prints, compares, copies, rebinds
 * and saves them. An unbound name prints its own parts and then its link, while a bound one takes
 * the qualifier and link from its FROM source at print time. Printing runs from DoBuildSQL into
 * the virtual BuildPartsSQL and BuildLinkSQL. The binding is a plain pointer that the name does
 * not own, so Unbind, SourceRemoved and RemapReferences keep it in step with the tree. UpdateStats
 * follows the same pointer to record the used objects and columns. Name lists search in item
 * order, with an optional index that adding, sorting and clearing drop.
 */
#include "zqASTNames.h"

#include <libxml/tree.h>

#include <algorithm>
#include <string_view>

#include "Exception.h"
#include "TextUtils.h"
#include "zqASTExpressions.h"
#include "zqASTFrom.h"
#include "zqASTStats.h"
#include "zqMetadata.h"
#include "zqQueryFixup.h"
#include "zqSQLContext.h"

TAST_CLASS_IMPL(TSQLQualifiedName, TastTokenList)
TAST_CLASS_IMPL(TSQLDatabaseObject, TSQLQualifiedName)
TAST_CLASS_IMPL(TSQLObjectColumn, TSQLQualifiedName)
TAST_CLASS_IMPL(TSQLIdentifiersCollection, TastNodeWithCollection)

// --- TSQLQualifiedName ---

TSQLQualifiedName::TSQLQualifiedName(TastContext* ctx) : TastTokenList(ctx) {
  FDatabaseLinkIdx = AddField(&StaticClass());
}

void TSQLQualifiedName::AppendIdentifier(std::string_view text, bool caseSensitive) {
  // Index 0 is the last part, so a new last part shifts the others up: "tbl" added to "db.sch"
  // gives the items tbl, sch, db.
  Insert(0, NewNode<TastTokenIdentifier>(SQLContext(), text, caseSensitive));
}

void TSQLQualifiedName::AppendPart(std::unique_ptr<TastNode> token) {
  Insert(0, std::move(token));
}
void TSQLQualifiedName::PrependPart(std::unique_ptr<TastNode> token) {
  // The end of the storage is the outermost place, so several parts must be passed from the inner
  // to the outer: sch, then db, turns "tbl" into "db.sch.tbl".
  Add(std::move(token));
}

void TSQLQualifiedName::AppendParsedIdentifier(const std::string& text) {
  Insert(0, TastTokenIdentifier::CreateParsed(SQLContext(), text));
}

void TSQLQualifiedName::AppendName(const TSQLQualifiedName& other) {
  // The outermost part of other goes in first, so that its item 0 is inserted last and ends at
  // index 0. Other's database link is not taken over.
  for (int i = other.PartCount() - 1; i >= 0; --i) Insert(0, other.Part(i)->Clone(SQLContext()));
}

std::unique_ptr<TastNode> TSQLQualifiedName::ExtractLastPart() {
  // The caller becomes the owner of the token; an empty name gives null.
  if (PartCount() == 0) return nullptr;
  return ExtractAt(0);
}

void TSQLQualifiedName::DeleteFirstPart() {
  // The first written part has the highest index, so the indexes of the remaining parts do not
  // change.
  if (PartCount() > 0) Delete(PartCount() - 1);
}

void TSQLQualifiedName::Clear() {
  TastTokenList::Clear();
  // The link is a child field and not a list item, so it is cleared separately.
  SetDatabaseLink(nullptr);
}

bool TSQLQualifiedName::StartsWith(const TSQLQualifiedName& other) const {
  int n = PartCount(), m = other.PartCount();
  if (n < m) return false;
  // Both names are walked from their outermost parts. For "db.sch.tbl" and "db.sch" this compares
  // Part(2) with Part(1), then Part(1) with Part(0). An empty other is a prefix of every name, and
  // links play no part.
  for (int k = 0; k < m; ++k)
    if (SQLContext()->CompareNameTokens(*Part(n - 1 - k), *other.Part(m - 1 - k)) != 0) return false;
  return true;
}

std::string TSQLQualifiedName::GetSQL() {
  return BuildSQLText(this, SQLContext()->SQLBuilder());
}
std::string TSQLQualifiedName::GetRealNameSQL() {
  return BuildSQLText(this, SQLContext()->SQLBuilderRealNames());
}
std::string TSQLQualifiedName::GetUnquotedSQL() {
  return BuildSQLText(this, SQLContext()->SQLBuilderUnquoted());
}

std::string TSQLQualifiedName::GetPartsSQL() {
  TSQLBuilder& b = SQLContext()->SQLBuilder();
  {
    TSQLBuildScope scope(b);
    // This call is not virtual, so even a bound name gives just its own stored parts, without the
    // source's qualifier or a link.
    BuildPartsOnlySQL(b, b.MainQueryFormat());
  }
  return b.Text();
}

void TSQLQualifiedName::BuildPartsOnlySQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  for (int i = PartCount() - 1; i >= 0; --i) {
    // The dot goes before each part except the outermost, so a name of one part gets none.
    if (i < PartCount() - 1) b.WriteSymbol(".");
    Part(i)->BuildSQL(b, f);
  }
}

void TSQLQualifiedName::BuildPartsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // Derived names override this step to change how the parts print; BuildPartsOnlySQL stays the
  // plain form they can fall back on.
  BuildPartsOnlySQL(b, f);
}

void TSQLQualifiedName::BuildLinkSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!DatabaseLink()) return;
  b.WriteSymbol("@");
  DatabaseLink()->BuildSQL(b, f);
}

void TSQLQualifiedName::BuildFullSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildPartsSQL(b, f);
  BuildLinkSQL(b, f);
}

void TSQLQualifiedName::GetNameParts(TastNodeList& list) const {
  if (DatabaseLink()) list.push_back(DatabaseLink());
  for (int i = PartCount() - 1; i >= 0; --i) list.push_back(Part(i));
}

void TSQLQualifiedName::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  BuildFullSQL(b, f);
}

// --- Bound names ---

namespace {

// True when name is the source's own object or function name.
bool IsOwnName(const TSQLFromSource* source, const TastNodeBase* name) {
  // Compared by address, not by text: a "source.*" qualifier may read the same as the object's
  // name and still be another node.
  if (auto* o = dynamic_cast<const TSQLFromObject*>(source)) return o->ObjectName() == name;
  if (auto* fn = dynamic_cast<const TSQLFromFunction*>(source)) return fn->FunctionName() == name;
  return false;
}

// Gives the name the qualifier parts of its source as new outer parts.
void TakeSourceQualifier(TSQLQualifiedName& name, TSQLFromSource* source) {
  // An alias hides the object's name, so with "db.t a" the column c becomes "a.c" and not
  // "db.t.c".
  if (source->Alias() && source->Alias()->AliasName()) {
    name.PrependPart(source->Alias()->AliasName()->Clone(name.SQLContext()));
  } else if (auto* o = dynamic_cast<TSQLFromObject*>(source)) {
    if (TSQLDatabaseObject* on = o->ObjectName()) {
      // Parts go from the inner to the outer because each PrependPart lands outside the previous
      // one: c becomes "t.c", then "db.t.c".
      for (int i = 0; i < on->PartCount(); ++i) name.PrependPart(on->Part(i)->Clone(name.SQLContext()));
      // Without an alias the object's link comes along with its parts, and replaces whatever link
      // the name had, also when the object has none.
      name.SetDatabaseLink(on->DatabaseLink() ? on->DatabaseLink()->CloneAs<TastToken>(name.SQLContext()) : nullptr);
    }
  }
}

void AddUnique(TastNodeList& list, TastNodeBase* n) {
  if (n && std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
}

template <class T>
void Remap(T*& ref, const std::unordered_map<const TastNodeBase*, TastNodeBase*>& map) {
  // A reference whose target is not in the map stays as it is, for example a column in a copied
  // part of the tree that is bound to a source outside that part. The cast relies on the map
  // pairing a node with one of the same type.
  if (!ref) return;
  auto it = map.find(ref);
  if (it != map.end()) ref = static_cast<T*>(it->second);
}

}  // namespace

void AddSourceQualifierParts(TSQLFromSource* source, TastNodeList& list) {
  if (!source) return;
  if (source->Alias() && source->Alias()->AliasName()) {
    // The list receives pointers to the source's own tokens, not copies, so they are valid only as
    // long as the source keeps them.
    list.push_back(source->Alias()->AliasName());
  } else if (auto* o = dynamic_cast<TSQLFromObject*>(source)) {
    if (TSQLDatabaseObject* on = o->ObjectName())
      for (int i = on->PartCount() - 1; i >= 0; --i) list.push_back(on->Part(i));
  }
}

namespace {

// The object entry of a bound source: its object or function name and its alias.
int AddSourceObject(TastNodeBase& node, TSQLFromSource* source) {
  TSQLAliasObjectAlias* alias = source->Alias();
  if (auto* o = dynamic_cast<TSQLFromObject*>(source)) {
    // A source that names a WITH item counts the objects used inside that item, not the item's
    // name. The result is 0 while the item has no recorded objects.
    if (o->WithItem) {
      return o->WithItem->UsedObjects() ? node.EnsureUsedObjects().Merge(*o->WithItem->UsedObjects()) : 0;
    }
    // With a known metadata object its full name is recorded instead of the name as written, which
    // is the fallback below.
    if (TzqMetadataObject* mo = o->GetMetadataObject())
      return node.EnsureUsedObjects().AddObject(mo, &mo->FullName(), alias);
    return node.EnsureUsedObjects().AddObject(nullptr, o->ObjectName(), alias);
  }
  if (auto* fn = dynamic_cast<TSQLFromFunction*>(source))
    return node.EnsureUsedObjects().AddObject(nullptr, fn->FunctionName(), alias);
  // Sources of other kinds have no object name of their own to record.
  return 0;
}

const TSQLQualifiedName* SourceName(TSQLFromSource* source) {
  if (auto* o = dynamic_cast<TSQLFromObject*>(source)) return o->ObjectName();
  if (auto* fn = dynamic_cast<TSQLFromFunction*>(source)) return fn->FunctionName();
  return nullptr;
}

}  // namespace

// --- TSQLDatabaseObject ---

int TSQLDatabaseObject::UpdateStats() {
  int n = TSQLQualifiedName::UpdateStats();
  if (BoundSource) n += AddSourceObject(*this, BoundSource);
  return n;
}

void TSQLDatabaseObject::DoAssign(const TastNodeBase* source) {
  TSQLQualifiedName::DoAssign(source);
  // The copy stays bound to the same source as the original. When the source is copied too,
  // RemapReferences moves the pointer to the new one. Assigning from a name of another class
  // leaves the binding alone.
  if (auto* s = dynamic_cast<const TSQLDatabaseObject*>(source)) BoundSource = s->BoundSource;
}

void TSQLDatabaseObject::RemapReferences(const std::unordered_map<const TastNodeBase*, TastNodeBase*>& map) {
  Remap(BoundSource, map);
}

void TSQLDatabaseObject::Unbind() {
  // The source's own name already holds its parts. Without this test an unaliased object's name
  // would be extended with copies of its own parts while the loop counts them, and the loop would
  // not end. The qualifier must be taken before the pointer is cleared.
  if (BoundSource && !IsOwnName(BoundSource, this)) TakeSourceQualifier(*this, BoundSource);
  BoundSource = nullptr;
}

void TSQLDatabaseObject::SourceRemoved(TastNodeBase* source) {
  // Only the pointer is dropped here; unlike Unbind, no qualifier is copied into the name.
  if (BoundSource == source) BoundSource = nullptr;
}

void TSQLDatabaseObject::GetBoundSources(TastNodeList& list) {
  AddUnique(list, BoundSource);
}

void TSQLDatabaseObject::GetNameParts(TastNodeList& list) const {
  if (BoundSource && !IsOwnName(BoundSource, this)) {
    size_t before = list.size();
    AddSourceQualifierParts(BoundSource, list);
    // A source with neither alias nor object name adds nothing, and then the name's own parts are
    // listed instead. When the source does give parts, they replace the name's own.
    if (list.size() != before) return;
  }
  TSQLQualifiedName::GetNameParts(list);
}

void TSQLDatabaseObject::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (BoundSource) {
    // The name's own parts are not printed while it is bound, so a new alias on the source shows
    // at once.
    BoundSource->BuildQualifierSQL(b, f);
    BoundSource->BuildLinkSQL(b, f);
  } else {
    BuildFullSQL(b, f);
  }
}

void TSQLDatabaseObject::BuildPartsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (BoundSource)
    BoundSource->BuildQualifierSQL(b, f);
  else
    BuildObjectNameSQL(b, f);
}

void TSQLDatabaseObject::BuildObjectNameSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  TastContext* ctx = SQLContext();
  TastDialect* d = ctx ? ctx->GetSyntaxProvider() : nullptr;
  int n = PartCount();
  bool S = d && d->SupportsSchemas(), D = d && d->SupportsDatabases();
  // Prefixes are examined only when the name has a part for each level the dialect supports. With
  // schemas and databases "sch.t" is therefore printed as it stands, and "db.sch.t" goes on.
  if (!d || !ctx->HasMetadataContainer() || !((S && D && n >= 3) || (D && !S && n >= 2) || (S && !D && n >= 2))) {
    BuildPartsOnlySQL(b, f);
    return;
  }
  // Item 0 is the object, item 1 the schema when schemas count, the rest the database part.
  int dbFrom = S ? 2 : 1;
  bool dbSkipped = false;
  if (n <= dbFrom) {
    // This is reached only for a two-part name in a dialect with schemas and no databases. No
    // database was written, so the schema may still be skipped.
    dbSkipped = !D;
  } else {
    auto db = NewNode<TSQLQualifiedName>(ctx);
    // All parts from dbFrom outwards form the database name: with schemas, "srv.db.sch.t" has the
    // items t, sch, db, srv, and items 2 and 3 give "srv.db".
    for (int i = dbFrom; i < n; ++i) db->PrependPart(Part(i)->Clone(ctx));
    const TSQLQualifiedName* def = ctx->GetDefaultDatabase();
    // The database is left out only if skipping is on and it equals a default database that is
    // known and not empty.
    bool print = b.ObjectPrefixSkipping() == opsSkipNone || !def || def->PartCount() == 0 ||
                 !ctx->SameQualifiedNames(def, db.get());
    if (print) {
      db->BuildPartsOnlySQL(b, f);
      b.WriteSymbol(".");
    } else {
      dbSkipped = true;
    }
  }
  if (S) {
    TastNode* schema = Part(1);
    bool skip = false;
    // The schema may go only when no database was printed, or "db.sch.t" would shrink to "db.t"
    // and db would stand in the schema's place. With db and sch as defaults, opsSkipAll gives "t",
    // and a setting that skips only the database gives "sch.t".
    if (b.ObjectPrefixSkipping() == opsSkipAll && dbSkipped) {
      const TSQLIdentifiersCollection* schemas = ctx->GetDefaultSchemas();
      auto* id = dynamic_cast<TastTokenIdentifier*>(schema);
      skip = schemas && schemas->GetCount() > 0 && id && schemas->ContainsIdentifier(*id);
    }
    if (!skip) {
      schema->BuildSQL(b, f);
      b.WriteSymbol(".");
    }
  }
  Part(0)->BuildSQL(b, f);
}

// --- TSQLObjectColumn ---

namespace {
// A bound column's copy of its catalogue field, the column's side record.
struct TColumnField : TastNodeBase::TSideRecord {
  std::unique_ptr<TzqMetadataField> Field;
};
}  // namespace

TSQLObjectColumn::TSQLObjectColumn(TastContext* ctx) : TSQLQualifiedName(ctx) {}
TSQLObjectColumn::~TSQLObjectColumn() {
  SetSideRecord(nullptr);  // the field copy goes with the column, as its own member would
}

TzqMetadataField* TSQLObjectColumn::MetadataField() const {
  // The cast is unchecked and relies on SetMetadataField being what fills this column's side
  // record.
  auto* r = static_cast<TColumnField*>(SideRecord());
  return r ? r->Field.get() : nullptr;
}

void TSQLObjectColumn::SetMetadataField(const TzqMetadataField* field) {
  if (!field) {
    SetSideRecord(nullptr);
    return;
  }
  // Handing the column its own copy back is a no-op, so the copy is never assigned to itself.
  if (field == MetadataField()) return;
  auto* r = static_cast<TColumnField*>(SideRecord());
  if (!r) {
    auto made = std::make_unique<TColumnField>();
    made->Field = std::make_unique<TzqMetadataField>(nullptr, field->SQLContext());
    // The raw pointer is taken before the move empties made; the record itself does not move, so r
    // stays valid.
    r = made.get();
    SetSideRecord(std::move(made));
  }
  r->Field->Assign(*field);
}

void TSQLObjectColumn::DoAssign(const TastNodeBase* source) {
  TSQLQualifiedName::DoAssign(source);
  if (auto* s = dynamic_cast<const TSQLObjectColumn*>(source)) {
    BoundSource = s->BoundSource;
    OuterJoinMark = s->OuterJoinMark;
    // The copy gets a field of its own, or loses the one it had when the source column has none;
    // the bound source is shared.
    SetMetadataField(s->MetadataField());
  }
}

void TSQLObjectColumn::BuildPartsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  const TzqMetadataField* field = MetadataField();
  // The alternate name replaces all the column's parts as one identifier, so it takes a binding, a
  // part to replace, a builder that shows such names and a name that is not empty.
  if (!BoundSource || PartCount() == 0 || !field || !b.UseAltNames() || field->AltName().empty()) {
    TSQLQualifiedName::BuildPartsSQL(b, f);
    return;
  }
  const std::string& alt = field->AltName();
  TastDialect* d = SQLContext() ? SQLContext()->GetSyntaxProvider() : nullptr;
  // Quotes come from the dialect, so without one the name prints bare. A name that reads as a
  // number is quoted under every setting.
  bool quote = d && (b.QuoteIdentifiers() == icAll || b.BareNameReadsAsNumber(alt) ||
                     (b.QuoteIdentifiers() == icIfNeed && !SQLContext()->IsValidUnquotedIdentifier(alt)));
  // The closing quote is doubled so that the name cannot end its quotes early.
  b.WriteIdentifier(quote ? QuoteIdentifierText(alt, d->GetQuoteBegin(), d->GetQuoteEnd()) : alt);
}

void TSQLObjectColumn::RemapReferences(const std::unordered_map<const TastNodeBase*, TastNodeBase*>& map) {
  Remap(BoundSource, map);
}

int TSQLObjectColumn::UpdateStats() {
  int n = TSQLQualifiedName::UpdateStats();
  if (!BoundSource) return n;
  n += AddSourceObject(*this, BoundSource);
  auto name = NewNode<TSQLQualifiedName>(SQLContext());
  // Going from the outermost part to item 0 keeps the order, since AppendPart inserts at index 0.
  // The plain copy leaves out the binding and serves for both the lookup and the record below.
  for (int i = PartCount() - 1; i >= 0; --i) name->AppendPart(Part(i)->Clone(SQLContext()));
  int found = BoundSource->Fields().IndexOfQualifiedName(*name);
  if (found >= 0) {
    TzqMetadataField* f = BoundSource->Fields().GetField(found);
    // A matched field brings the objects and columns it uses itself, so the column counts what
    // lies beneath it and not just its own name.
    return n + EnsureUsedObjects().Merge(f->UsedObjects()) + EnsureUsedColumns().Merge(f->UsedColumns());
  }
  auto empty = NewNode<TSQLQualifiedName>(SQLContext());
  const TSQLQualifiedName* objectName = SourceName(BoundSource);
  // With no matching field the column is recorded by name. A source that is neither an object nor
  // a function has no name, so an empty one is passed.
  n += EnsureUsedColumns().AddColumn(nullptr, objectName ? objectName : empty.get(), name.get(), nullptr);
  return n;
}

void TSQLObjectColumn::Unbind() {
  // The qualifier becomes real parts, so a column c that was bound to a source with the alias a
  // still reads "a.c" after the binding is gone.
  if (BoundSource) TakeSourceQualifier(*this, BoundSource);
  BoundSource = nullptr;
}

void TSQLObjectColumn::SourceRemoved(TastNodeBase* source) {
  if (BoundSource == source) BoundSource = nullptr;
}

void TSQLObjectColumn::GetBoundSources(TastNodeList& list) {
  AddUnique(list, BoundSource);
}
void TSQLObjectColumn::GetColumnReferences(TastNodeList& list) {
  AddUnique(list, this);
}

void TSQLObjectColumn::GetNameParts(TastNodeList& list) const {
  // Here the source's parts come in front of the column's own, while a bound TSQLDatabaseObject
  // lists them instead of its own.
  if (BoundSource) AddSourceQualifierParts(BoundSource, list);
  TSQLQualifiedName::GetNameParts(list);
}

bool TSQLObjectColumn::IsExpandedCalculatedField(const TSQLBuilder& b) const {
  const TzqMetadataField* field = MetadataField();
  return BoundSource && b.ExpandVirtualFields() && field && field->IsVirtualCalculatedField();
}

bool TSQLObjectColumn::BuildCalculatedSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  // The fields being printed, innermost last: a field whose expression names itself
  // (directly or through others) prints that inner reference as its name.
  static thread_local std::vector<std::pair<const TSQLFromSource*, std::string>> expanding;
  // The field is not tested for null: DoBuildSQL calls this only after IsExpandedCalculatedField
  // has found one.
  TzqMetadataField* field = MetadataField();
  // Upper case makes the key match however the name is written, and the source in the key lets a
  // field of the same name in another source still expand.
  const std::pair<const TSQLFromSource*, std::string> key(BoundSource, Utf8Upper(field->GetNameStr()));
  // Nothing has been written yet, so DoBuildSQL can go on to print the plain name. With A defined
  // as B + 1 and B as A * 2, printing A expands B inside it, and the inner A stays a name.
  if (std::find(expanding.begin(), expanding.end(), key) != expanding.end()) return false;
  // Binding changes the tree, so it is done on a clone and the field keeps its expression
  // untouched.
  auto clone = field->ExpressionAST()->CloneAs<TSQLExpressionItem>(SQLContext());
  {
    // The source's alias is detached while the copy binds, and put back also on failure.
    struct TAliasBack {
      TSQLFromSource* Source;
      std::unique_ptr<TSQLAliasObjectAlias> Alias;
      ~TAliasBack() {
        if (Alias) Source->SetAlias(std::move(Alias));
      }
    } back{BoundSource, BoundSource->ReleaseAlias()};
    // The block ends right after this call, so the alias is back before the clone prints and its
    // bound columns ask the source for a qualifier.
    PrepareAndFixup(clone.get(), {}, {BoundSource});
  }
  // The key is added only after the binding, so a failure there leaves the stack unchanged; from
  // here on TPop removes it, also when printing throws.
  expanding.push_back(key);
  struct TPop {
    ~TPop() { expanding.pop_back(); }
  } pop;
  // The text lands inside a larger expression: without brackets, a field a + b used in x * field
  // would print as x * a + b.
  const bool brackets = !BindsAsPrimary(clone.get());
  if (brackets) b.WriteSymbol("(");
  clone->BuildSQL(b, f);
  if (brackets) b.WriteSymbol(")");
  return true;
}

void TSQLObjectColumn::DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) {
  if (!BoundSource) {
    BuildFullSQL(b, f);
  } else if (IsExpandedCalculatedField(b) && BuildCalculatedSQL(b, f)) {
    // printed as the field's expression
  } else {
    // The source reports whether it wrote a qualifier; without one no dot may come before the
    // column.
    if (BoundSource->BuildQualifierSQL(b, f)) b.WriteSymbol(".");
    BuildPartsSQL(b, f);
    // The source's link follows the column's name, not the qualifier.
    BoundSource->BuildLinkSQL(b, f);
  }
  // The mark comes after every form, an expanded expression included.
  if (OuterJoinMark) b.WriteSymbol("(+)");
}

// --- TSQLQualifiedNamesList ---

TSQLQualifiedNamesList::~TSQLQualifiedNamesList() {
  Clear();
}

int TSQLQualifiedNamesList::Add(TSQLQualifiedName* name) {
  // The index lists positions, and a new item would be missing from it. The name must not be null,
  // because the searches dereference each item.
  DropIndex();
  FItems.push_back(name);
  return Count() - 1;
}

int TSQLQualifiedNamesList::AddName(const std::string& text, bool caseSensitive) {
  auto n = NewNode<TSQLQualifiedName>(FContext);
  n->AppendIdentifier(text, caseSensitive);
  return Add(std::move(n));
}

int TSQLQualifiedNamesList::AddBuiltinName(const std::string& text) {
  auto n = NewNode<TSQLQualifiedName>(FContext);
  n->AppendPart(NewNode<TastTokenBuiltin>(FContext, text));
  return Add(std::move(n));
}

TSQLQualifiedName* TSQLQualifiedNamesList::GetItem(int index) const {
  if (index < 0 || index >= Count()) RaiseListIndexError(index);
  return FItems[index];
}

namespace {
// The text of a name of one token and no link, else null.
const TzqNodeText* SingleTokenText(const TSQLQualifiedName& n) {
  // Text alone can rule out a match only if one token is the whole name; other names go to the
  // full comparison.
  if (n.PartCount() != 1 || n.DatabaseLink()) return nullptr;
  const TastNode* part = n.Part(0);
  return part && part->Is<TastToken>() ? &static_cast<const TastToken*>(part)->Text() : nullptr;
}

bool AsciiOnly(std::string_view s) {
  for (unsigned char c : s)
    if (c & 0x80) return false;
  return true;
}

// False only where two texts are no equal names under any letter-case rule: both ASCII and
// different even with letter case ignored (the full comparison folds case and allocates).
// bAscii tells whether b is ASCII only, known once for a whole list.
bool MayBeSameName(std::string_view a, std::string_view b, bool bAscii) {
  // ASCII letters keep their length when folded, so ASCII texts of different length cannot match.
  // Other letters may not: the Kelvin sign takes three bytes and folds to the single byte k.
  if (a.size() != b.size()) return !(bAscii && AsciiOnly(a));
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = a[i], y = b[i];
    // The first byte outside ASCII ends the quick test, and the full comparison decides.
    if ((x | y) & 0x80) return true;
    if (x != y && (x | 0x20) != (y | 0x20)) return false;
    // Setting bit 0x20 also makes pairs such as [ and { equal, so differing bytes pass only if
    // they are letters.
    if (x != y && !((x | 0x20) >= 'a' && (x | 0x20) <= 'z')) return false;
  }
  return true;
}

// The text with the ASCII letters in lower case.
std::string FoldAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  return r;
}
}  // namespace

void TSQLQualifiedNamesList::BuildIndex() {
  auto index = std::make_unique<TIndex>();
  // Each position goes into exactly one of the two groups, in rising order, which the merge in
  // IndexOf needs. The names Int, x.y, INT give "int" with 0 and 2, and Others with 1.
  for (int i = 0; i < Count(); ++i) {
    const TzqNodeText* item = SingleTokenText(*FItems[i]);
    if (item && AsciiOnly(*item))
      index->Folded[FoldAscii(*item)].push_back(i);
    else
      index->Others.push_back(i);
  }
  // The index is stored only when complete, so an exception on the way leaves the previous state.
  FIndex = std::move(index);
}

int TSQLQualifiedNamesList::IndexOf(const TSQLQualifiedName& name) const {
  const TzqNodeText* text = SingleTokenText(name);
  const bool textAscii = text && AsciiOnly(*text);
  // A searched name with several parts, a link or characters outside ASCII takes the full search
  // below.
  if (FIndex && textAscii) {
    // The ASCII items MayBeSameName keeps are those of the same folded text; the others are
    // looked at as the full search does. Both lists are in item order: the first equal wins.
    static const std::vector<int> kNone;
    auto it = FIndex->Folded.find(FoldAscii(*text));
    const std::vector<int>& same = it == FIndex->Folded.end() ? kNone : it->second;
    const std::vector<int>& others = FIndex->Others;
    size_t a = 0, b = 0;
    while (a < same.size() || b < others.size()) {
      int i;
      // Takes the lower position of the two lists: 0 and 2 against 1 are visited as 0, 1, 2, so
      // the result is the first match in item order.
      if (b == others.size() || (a < same.size() && same[a] < others[b])) {
        i = same[a++];
      } else {
        i = others[b++];
        const TzqNodeText* item = SingleTokenText(*FItems[i]);
        if (item && !MayBeSameName(*item, *text, textAscii)) continue;
      }
      // Equal folded text only makes a candidate; the context's case rules may still tell Int from
      // INT.
      if (FContext->CompareQualifiedNames(*FItems[i], name) == 0) return i;
    }
    return -1;
  }
  for (int i = 0; i < Count(); ++i) {
    if (text) {
      const TzqNodeText* item = SingleTokenText(*FItems[i]);
      if (item && !MayBeSameName(*item, *text, textAscii)) continue;
    }
    if (FContext->CompareQualifiedNames(*FItems[i], name) == 0) return i;
  }
  return -1;
}

void TSQLQualifiedNamesList::Sort() {
  // Sorting moves the items, so the positions in the index would point at the wrong names.
  DropIndex();
  // The stable sort keeps names that compare equal in their old order, so IndexOf still finds the
  // same one of them first.
  std::stable_sort(FItems.begin(), FItems.end(), [this](const TSQLQualifiedName* a, const TSQLQualifiedName* b) {
    return FContext->CompareQualifiedNames(*a, *b) < 0;
  });
}

void TSQLQualifiedNamesList::Clear() {
  DropIndex();
  if (FOwns)
    for (auto* n : FItems) delete n;
  FItems.clear();
}

void TSQLQualifiedNamesList::Assign(const TSQLQualifiedNamesList& other) {
  // Assigning a list to itself would otherwise clear the names it is about to copy.
  if (&other == this) return;
  // The clones would have no owner in a list that does not own its names. The test comes before
  // Clear, so the list is unchanged when this throws.
  if (!FOwns) throw Exception("TSQLQualifiedNamesList: Assign needs a list that owns its names");
  Clear();
  for (auto* n : other.FItems) Add(n->Clone(FContext));
}

// --- XML ---

namespace {

const xmlChar* X(const std::string& s) {
  // The pointer lives only as long as the string. The temporaries passed here last until the end
  // of the call, and libxml copies the text.
  return reinterpret_cast<const xmlChar*>(s.c_str());
}

bool IsElement(xmlNodePtr n, const std::string& tag) {
  // The type test comes first and passes over the text nodes that white space between elements
  // creates.
  return n->type == XML_ELEMENT_NODE && tag == reinterpret_cast<const char*>(n->name);
}

_xmlNode* SavePart(TastNode* part, xmlDocPtr doc, const std::string& tag) {
  // Identifiers write themselves. Other tokens save only their text, and since LoadFromXML creates
  // an identifier for each part, a built-in token comes back as an identifier.
  if (auto* id = dynamic_cast<TastTokenIdentifier*>(part)) return id->SaveToXML(doc, tag);
  xmlNodePtr e = xmlNewDocNode(doc, nullptr, X(tag), nullptr);
  auto* tok = dynamic_cast<TastToken*>(part);
  xmlSetProp(e, X("name"), X(tok ? std::string(tok->Text()) : std::string()));
  xmlSetProp(e, X("case_sens"), X("false"));
  return e;
}

}  // namespace

_xmlNode* TSQLQualifiedName::SaveToXML(_xmlDoc* doc, const std::string& tag, const std::string& partTag) const {
  xmlNodePtr e = xmlNewDocNode(doc, nullptr, X(tag), nullptr);
  // Parts are written in storage order, item 0 first, so "sch.t" saves t before sch. The database
  // link is not written.
  for (int i = 0; i < PartCount(); ++i) xmlAddChild(e, SavePart(Part(i), doc, partTag));
  return e;
}

namespace {
// Collects what failed while a list of elements loads, and reports it once all that loads
// has loaded: the caller learns of every failure and keeps the rest.
class TLoadFailures {
 public:
  void Add(const std::string& what, int number, const std::string& tag, const std::string& error) {
    // Messages are joined by "; ", for example: Name part 2 (element "item") was not loaded:
    // reason.
    FText += (FText.empty() ? "" : "; ") +
             Format("%s %d (element \"%s\") was not loaded: %s", what.c_str(), number, tag.c_str(), error.c_str());
  }
  void RaiseIfAny() const {
    if (!FText.empty()) throw Exception(FText);
  }

 private:
  std::string FText;
};
}  // namespace

void TSQLQualifiedName::LoadFromXML(_xmlNode* element, const std::string& partTag) {
  Clear();
  // A null element leaves the name empty and is no error.
  if (!element) return;
  TLoadFailures failures;
  int number = 0;
  for (xmlNodePtr c = element->children; c; c = c->next) {
    if (!IsElement(c, partTag)) continue;
    // Elements that fail are counted as well, so the number in the message is the element's place
    // among those with this tag.
    ++number;
    auto id = NewNode<TastTokenIdentifier>(SQLContext());
    try {
      id->LoadFromXML(c);
    } catch (const Exception& e) {
      failures.Add("Name part", number, partTag, e.what());
      continue;
    }
    // Add keeps the order of the file, in which item 0 comes first, so the parts return to their
    // old indexes.
    Add(std::move(id));
  }
  // Raised only after the loop, so the parts that did load are already in the name.
  failures.RaiseIfAny();
}

_xmlNode* TSQLQualifiedNamesList::SaveToXML(_xmlDoc* doc, const std::string& listTag,
                                            const std::string& nameTag) const {
  xmlNodePtr e = xmlNewDocNode(doc, nullptr, X(listTag), nullptr);
  for (auto* n : FItems) xmlAddChild(e, n->SaveToXML(doc, nameTag, "item"));
  return e;
}

void TSQLQualifiedNamesList::LoadFromXML(_xmlNode* element, const std::string& nameTag) {
  Clear();
  if (!element) return;
  TLoadFailures failures;
  int number = 0;
  for (xmlNodePtr c = element->children; c; c = c->next) {
    if (!IsElement(c, nameTag)) continue;
    ++number;
    auto name = NewNode<TSQLQualifiedName>(FContext);
    try {
      // A single failed part makes this throw, and then the whole name is left out instead of
      // being kept with a part missing.
      name->LoadFromXML(c, "item");
    } catch (const Exception& e) {
      failures.Add("Name", number, nameTag, e.what());
      continue;
    }
    Add(std::move(name));
  }
  failures.RaiseIfAny();
}

_xmlNode* TSQLIdentifiersCollection::SaveToXML(_xmlDoc* doc, const std::string& tag, const std::string& itemTag) const {
  xmlNodePtr e = xmlNewDocNode(doc, nullptr, X(tag), nullptr);
  for (int i = 0; i < GetCount(); ++i) xmlAddChild(e, GetItem(i)->SaveToXML(doc, itemTag));
  return e;
}

void TSQLIdentifiersCollection::LoadFromXML(_xmlNode* element, const std::string& itemTag) {
  Clear();
  if (!element) return;
  // The cast holds because the collection is constructed with the class of TastTokenIdentifier,
  // which AddNew creates.
  for (xmlNodePtr c = element->children; c; c = c->next)
    if (IsElement(c, itemTag)) static_cast<TastTokenIdentifier*>(AddNew())->LoadFromXML(c);
}
