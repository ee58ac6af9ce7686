/*
 * Keeps a model of a database catalogue in memory: objects with their fields, foreign keys and
 * parameters, and synonyms that point to other objects. Names are held as syntax nodes; a setter
 * changes one part, rebuilds the full name from the parts and signals the change, and an object in
 * a container is also re-indexed there. Lists own their items and create them through a factory
 * given to the base class. Fields are read on demand by EnsureFieldsLoaded, from a parsed query or
 * from the server's catalogue, and the list's Loaded flag prevents a second read. Assign copies
 * deeply, cloning nodes into the target's own SQL context.
 */
#include "zqMetadata.h"

#include "Exception.h"
#include "TextUtils.h"
#include "zqBaseSyntaxProvider.h"
#include "zqMetadataContainer.h"
#include "zqQBLocalizer.h"
#include "zqQueryFixup.h"

std::string zqMsgNoSyntaxProvider() {
  return GetQBLocalizer().GetString("zqQBNoSyntaxProvider", "Syntax provider is not specified");
}
std::string zqMsgNoMetadataProvider() {
  return GetQBLocalizer().GetString("zqQBNoMetadataProvider", "Metadata provider is not specified");
}
std::string zqMsgBadObjectName() {
  return GetQBLocalizer().GetString("zqQBBadObjectName", "Invalid object name");
}

namespace {
std::unique_ptr<TastTokenIdentifier> NewId(TastContext* ctx) {
  return NewNode<TastTokenIdentifier>(ctx);
}
std::unique_ptr<TSQLQualifiedName> NewName(TastContext* ctx) {
  return NewNode<TSQLQualifiedName>(ctx);
}

// A null source clears the target, which lets the setters take null for "no such part". Passing a
// target to itself changes nothing.
void CopyId(TastTokenIdentifier& target, const TastTokenIdentifier* source) {
  if (source == &target) return;
  if (source)
    target.Assign(source);
  else
    target.Clear();
}
void CopyName(TSQLQualifiedName& target, const TSQLQualifiedName* source) {
  if (source == &target) return;
  if (source)
    target.Assign(source);
  else
    target.Clear();
}
// Without a context or a syntax provider the answer is false. Any setting other than
// icsNonSensitive counts as case-sensitive.
bool IsCaseSensitiveDialect(TzqSQLContext* ctx) {
  auto* p = ctx ? ctx->SyntaxProvider() : nullptr;
  return p && p->GetIdentCaseSens() != icsNonSensitive;
}
}  // namespace

// --- TzqMetadataBase ---

void TzqMetadataBase::Assign(const TzqMetadataBase& source) {
  if (&source == this) return;
  // Tag is the only value copied at this level; owner and SQL context stay those of the target.
  // The derived classes call this for the common part of their own Assign.
  Tag = source.Tag;
}

// NewInstance is asked of the source, so the copy gets the source's class without the caller
// knowing it. The new owner and context are set before Assign, which clones nodes into that
// context.
std::unique_ptr<TzqMetadataBase> TzqMetadataBase::CloneInto(const TzqMetadataBase& source,
                                                            TzqUpdatablePersistent* newOwner, TzqSQLContext* ctx) {
  auto copy = source.NewInstance(newOwner, ctx);
  copy->Assign(source);
  return copy;
}

TzqMetadataCollectionBase* TzqMetadataCollectionItemBase::Collection() const {
  // Null when the item stands alone or its owner is not a collection.
  return dynamic_cast<TzqMetadataCollectionBase*>(Owner());
}

// --- TzqMetadataCollectionBase ---

TzqMetadataCollectionItemBase* TzqMetadataCollectionBase::AddItem() {
  // The factory receives this list and makes it the owner of the new item. The signal comes after
  // the insertion, so a listener already finds the item in the list.
  FItems.push_back(FFactory(this));
  SignalChange();
  return FItems.back().get();
}

void TzqMetadataCollectionBase::Clear() {
  // Clearing an empty list is no change and sends no signal.
  if (FItems.empty()) return;
  FItems.clear();
  SignalChange();
}

TzqMetadataCollectionItemBase* TzqMetadataCollectionBase::GetItem(int index) const {
  if (index < 0 || index >= GetCount()) RaiseListIndexError(index);
  return FItems[index].get();
}

void TzqMetadataCollectionBase::Delete(int index) {
  // Called for its range check alone: erasing at an index outside the vector would be undefined
  // behaviour, whereas GetItem raises an error first.
  GetItem(index);
  FItems.erase(FItems.begin() + index);
  SignalChange();
}

void TzqMetadataCollectionBase::Remove(TzqMetadataCollectionItemBase* item) {
  // An item that is not in the list, null included, gives -1 and is ignored.
  const int i = IndexOf(item);
  if (i >= 0) Delete(i);
}

void TzqMetadataCollectionBase::Move(int from, int to) {
  // Both indexes are checked before anything is moved, so a bad one leaves the list as it was.
  GetItem(from);
  GetItem(to);
  auto item = std::move(FItems[from]);
  FItems.erase(FItems.begin() + from);
  // After the erase, "to" counts in the shortened list, which is why the item ends up exactly at
  // that index: moving 0 to 2 in A, B, C leaves B, C, inserts at 2 and gives B, C, A.
  FItems.insert(FItems.begin() + to, std::move(item));
  SignalChange();
}

void TzqMetadataCollectionBase::Sort(
    const std::function<bool(const TzqMetadataCollectionItemBase*, const TzqMetadataCollectionItemBase*)>& less) {
  TzqUpdateScope update(*this);
  // The stable sort keeps items that compare equal in their previous order. The function passed in
  // has to be a strict ordering, false for two equal items.
  std::stable_sort(FItems.begin(), FItems.end(), [&](const auto& a, const auto& b) { return less(a.get(), b.get()); });
  SignalChange();
}

int TzqMetadataCollectionBase::IndexOf(const TzqMetadataCollectionItemBase* item) const {
  for (int i = 0; i < GetCount(); ++i)
    if (FItems[i].get() == item) return i;
  return -1;
}

void TzqMetadataCollectionBase::Assign(const TzqMetadataBase& source) {
  if (&source == this) return;
  auto* src = dynamic_cast<const TzqMetadataCollectionBase*>(&source);
  // Thrown before the target is touched, so a source of the wrong type does not cost the list its
  // items.
  if (!src) throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + ClassName());
  TzqUpdateScope update(*this);
  TzqMetadataBase::Assign(source);
  FItems.clear();
  FItems.reserve(src->FItems.size());
  for (const auto& item : src->FItems) {
    auto copy = CloneInto(*item, this, SQLContext());
    // The cast relies on an item's NewInstance returning an item again. Room was reserved above,
    // so emplace_back does not allocate and the released pointer cannot be lost on the way into
    // the list.
    FItems.emplace_back(static_cast<TzqMetadataCollectionItemBase*>(copy.release()));
  }
  SignalChange();
}

// --- TzqMetadataField ---

TzqMetadataField::TzqMetadataField(TzqUpdatablePersistent* owner, TzqSQLContext* ctx)
    : TzqMetadataCollectionItemBase(owner, ctx),
      FName(NewName(ctx)),
      FUsedObjects(std::make_unique<TzqStatsObjects>(ctx)),
      FUsedColumns(std::make_unique<TzqStatsColumns>(ctx)) {}

TzqMetadataField::~TzqMetadataField() = default;

void TzqMetadataField::SetName(const TSQLQualifiedName* name) {
  // Clearing or overwriting the node with itself is avoided here; a null name, in contrast, clears
  // it.
  if (name == FName.get()) return;
  CopyName(*FName, name);
  SignalChange();
}

std::string TzqMetadataField::GetNameStr() const {
  return TastNode::BuildSQLText(FName.get(), SQLContext()->SQLBuilder());
}

std::string TzqMetadataField::GetNameStrNotQuoted() const {
  return TastNode::BuildSQLText(FName.get(), SQLContext()->SQLBuilderUnquoted());
}

void TzqMetadataField::SetNameStr(const std::string& text) {
  // The comparison is made with the quoted text as the builder prints it, so setting what
  // GetNameStr returned costs no parsing and sends no signal.
  if (text == GetNameStr()) return;
  if (text.empty()) {
    FName->Clear();
  } else {
    // A text that is no name raises the parser's error: which token, where.
    std::unique_ptr<TSQLQualifiedName> parsed =
        SQLContext()->ParseQualifiedNameAutoQuoteOrRaise(text, zqMsgBadObjectName() + ": " + text);
    // Reached only after a successful parse; when the parser raises its error, the old name is
    // still in place.
    FName->Assign(parsed.get());
  }
  SignalChange();
}

void TzqMetadataField::SetNameFromToken(const TastToken& token) {
  FName->Clear();
  FName->AppendPart(token.Clone(SQLContext()));
  SignalChange();
}

void TzqMetadataField::SetNameFromNode(const TSQLAliasObjectAlias* alias) {
  FName->Clear();
  // A missing alias, or one without a name, leaves the field with an empty name.
  TastTokenIdentifier* token = alias ? alias->AliasName() : nullptr;
  if (token) SetNameFromToken(*token);
}

void TzqMetadataField::SetExpression(const std::string& text) {
  if (text == FExpression) return;
  if (text.empty()) {
    FExpressionAST.reset();
    FExpression.clear();
    return;
  }
  // The parsing comes before both assignments. If it throws, the old text and the old tree remain
  // and still belong together. An empty text drops both without parsing.
  auto ast = SQLContext()->ParseExpression(text);
  FExpressionAST = std::move(ast);
  FExpression = text;
}

// The text is taken as one identifier and not parsed, so a column called "order.id" stays a single
// part. No signal is sent here; AssignField and AssignFieldDef send it once all values are set.
void TzqMetadataField::SetOnePartName(const std::string& text) {
  FName->Clear();
  FName->AppendIdentifier(text, IsCaseSensitiveDialect(SQLContext()));
}

void TzqMetadataField::Assign(const TzqMetadataBase& source) {
  if (&source == this) return;
  TzqUpdateScope update(*this);
  TzqMetadataBase::Assign(source);
  auto* src = dynamic_cast<const TzqMetadataField*>(&source);
  // From a source that is no field, just the common part is taken.
  if (!src) return;
  FUsedObjects->Assign(*src->FUsedObjects);
  FUsedColumns->Assign(*src->FUsedColumns);
  FName->Assign(src->FName.get());
  FFieldTypeName = src->FFieldTypeName;
  FFieldType = src->FFieldType;
  FSize = src->FSize;
  FPrecision = src->FPrecision;
  FScale = src->FScale;
  FPrimaryKey = src->FPrimaryKey;
  FNullable = src->FNullable;
  FReadOnly = src->FReadOnly;
  FShortDescription = src->FShortDescription;
  FLongDescription = src->FLongDescription;
  FAltName = src->FAltName;
  FExpression = src->FExpression;
  // The tree is cloned because each field owns its own; without an expression the old tree is
  // dropped.
  FExpressionAST = src->FExpressionAST ? src->FExpressionAST->Clone(SQLContext()) : nullptr;
  SignalChange();
}

void TzqMetadataField::AssignField(const TField& field) {
  TzqUpdateScope update(*this);
  SetOnePartName(field.FieldName());
  FFieldType = field.DataType();
  FSize = field.Size();
  // Databases report whether a value is required, the model stores the opposite: Required true
  // makes the field not nullable.
  FNullable = !field.Def().Required;
  FReadOnly = false;
  SignalChange();
}

// Works from a definition, so no open dataset is needed, and takes the precision as well, which
// AssignField leaves alone.
void TzqMetadataField::AssignFieldDef(const TFieldDef& def) {
  TzqUpdateScope update(*this);
  SetOnePartName(def.Name);
  FFieldType = def.DataType;
  FSize = def.Size;
  FPrecision = def.Precision;
  FNullable = !def.Required;
  FReadOnly = false;
  SignalChange();
}

// --- TzqMetadataFieldsList ---

TzqMetadataFieldsList::TzqMetadataFieldsList(TzqUpdatablePersistent* owner, TzqSQLContext* ctx)
    : TzqMetadataCollectionBase(owner, ctx, [](TzqMetadataCollectionBase* list) {
        // Because this factory makes nothing but TzqMetadataField, the static_cast in Add is
        // valid.
        return std::make_unique<TzqMetadataField>(list, list->SQLContext());
      }) {}

TzqMetadataField* TzqMetadataFieldsList::Add() {
  auto* f = static_cast<TzqMetadataField*>(AddItem());
  // One added field marks the whole list as loaded, so EnsureFieldsLoaded does not query the
  // server for a list that was filled by other means.
  Loaded = true;
  return f;
}

TzqMetadataField* TzqMetadataFieldsList::AddField(const TSQLQualifiedName& name, TFieldType type, int size,
                                                  bool nullable, bool readOnly, const std::string& shortDescription,
                                                  const std::string& longDescription, const std::string& altName) {
  TzqUpdateScope update(*this);
  TzqMetadataField* f = Add();
  // The field gets a scope of its own besides that of the list, since the setters below work on
  // the field.
  TzqUpdateScope fieldUpdate(*f);
  f->SetName(&name);
  f->SetFieldType(type);
  f->SetSize(size);
  f->SetNullable(nullable);
  f->SetReadOnly(readOnly);
  f->SetShortDescription(shortDescription);
  f->SetLongDescription(longDescription);
  f->SetAltName(altName);
  return f;
}

TzqMetadataField* TzqMetadataFieldsList::AddFieldByText(const std::string& text) {
  // Parsing comes first, so a text that is no name raises its error before an empty field is added
  // to the list.
  std::unique_ptr<TSQLQualifiedName> name =
      SQLContext()->ParseQualifiedNameAutoQuoteOrRaise(text, zqMsgBadObjectName() + ": " + text);
  // Nothing but the name is known at this point: the type is unknown, the size 0, and the field is
  // taken as nullable and writable.
  return AddField(*name, TFieldType::ftUnknown, 0, true, false, "", "", "");
}

TzqMetadataField* TzqMetadataFieldsList::AddFieldByToken(const TastToken& token) {
  // An identifier token is cloned as a single part, with no second parsing. Other tokens, such as
  // a keyword used as a column name, go through their text and the parser's automatic quoting.
  if (!token.Is<TastTokenIdentifier>()) return AddFieldByText(std::string(token.Text()));
  auto name = NewName(SQLContext());
  name->AppendPart(token.Clone(SQLContext()));
  return AddField(*name, TFieldType::ftUnknown, 0, true, false, "", "", "");
}

TzqMetadataField* TzqMetadataFieldsList::AddFromFieldDef(const TFieldDef& def) {
  TzqUpdateScope update(*this);
  TzqMetadataField* f = Add();
  f->AssignFieldDef(def);
  return f;
}

// With a syntax provider the text is parsed and compared by the rules of the dialect; without one
// a simple comparison of upper-case text has to do. In both cases the first match is returned, or
// -1.
int TzqMetadataFieldsList::IndexOfName(const std::string& text) const {
  if (SQLContext()->SyntaxProvider()) {
    std::unique_ptr<TSQLQualifiedName> name;
    try {
      name = SQLContext()->ParseObjectName(text);
    } catch (const Exception&) {
      name.reset();
    }
    // A text that cannot be parsed is looked up as an empty name, so a search does not throw for
    // bad input.
    if (!name) name = NewName(SQLContext());
    return IndexOfQualifiedName(*name);
  }
  const std::string upper = Utf8Upper(text);
  for (int i = 0; i < GetCount(); ++i) {
    const TSQLQualifiedName& n = GetField(i)->Name();
    // Without a dialect, names of several parts are not compared at all. For single parts "id"
    // finds "ID".
    if (n.PartCount() == 1) {
      auto* tok = dynamic_cast<TastToken*>(n.Part(0));
      if (tok && Utf8Upper(tok->Text()) == upper) return i;
    }
  }
  return -1;
}

int TzqMetadataFieldsList::IndexOfQualifiedName(const TSQLQualifiedName& name) const {
  for (int i = 0; i < GetCount(); ++i)
    if (SQLContext()->SameQualifiedNames(&GetField(i)->Name(), &name)) return i;
  return -1;
}

void TzqMetadataFieldsList::Assign(const TzqMetadataBase& source) {
  TzqMetadataCollectionBase::Assign(source);
  // The base class copies items without calling Add, so the flag has to be carried over
  // separately. Otherwise a copied list would count as not loaded and be read again.
  if (auto* src = dynamic_cast<const TzqMetadataFieldsList*>(&source)) Loaded = src->Loaded;
}

// --- TzqMetadataQualifiedNamesList ---

TzqMetadataQualifiedNamesList::TzqMetadataQualifiedNamesList(TzqUpdatablePersistent* owner, TzqSQLContext* ctx)
    : TzqMetadataBase(owner, ctx), FList(std::make_unique<TSQLQualifiedNamesList>(ctx, true)) {}

int TzqMetadataQualifiedNamesList::Add(const TSQLQualifiedName& name) {
  // The list stores a clone, so the caller keeps its own node and may change it later without
  // effect here.
  const int i = FList->Add(name.Clone(SQLContext()));
  SignalChange();
  return i;
}

int TzqMetadataQualifiedNamesList::AddIdentifier(const TastTokenIdentifier& id) {
  auto name = NewName(SQLContext());
  name->AppendPart(id.Clone(SQLContext()));
  return Add(*name);
}

void TzqMetadataQualifiedNamesList::Clear() {
  if (FList->Count() == 0) return;
  FList->Clear();
  SignalChange();
}

void TzqMetadataQualifiedNamesList::Assign(const TzqMetadataBase& source) {
  if (&source == this) return;
  auto* src = dynamic_cast<const TzqMetadataQualifiedNamesList*>(&source);
  // A wrong source type is an error here, while the field, relation and parameter classes settle
  // for the common part.
  if (!src) throw EConvertError("Cannot assign a " + source.ClassName() + " to a names list");
  TzqUpdateScope update(*this);
  TzqMetadataBase::Assign(source);
  FList->Clear();
  for (int i = 0; i < src->GetCount(); ++i) FList->Add(src->GetItem(i)->Clone(SQLContext()));
  SignalChange();
}

// --- TzqMetadataRelation ---

TzqMetadataRelation::TzqMetadataRelation(TzqUpdatablePersistent* owner, TzqSQLContext* ctx)
    : TzqMetadataCollectionItemBase(owner, ctx),
      FKeyFields(std::make_unique<TzqMetadataQualifiedNamesList>(this, ctx)),
      FChildFields(std::make_unique<TzqMetadataQualifiedNamesList>(this, ctx)),
      FChildDatabase(NewName(ctx)),
      FChildFullName(NewName(ctx)),
      FChildSchema(NewId(ctx)),
      FChildName(NewId(ctx)) {}

void TzqMetadataRelation::SetKeyCardinality(TzqCardinality v) {
  // Setting the same value again sends no signal, so a listener is not woken for nothing.
  if (v == FKeyCardinality) return;
  FKeyCardinality = v;
  SignalChange();
}

void TzqMetadataRelation::SetChildCardinality(TzqCardinality v) {
  if (v == FChildCardinality) return;
  FChildCardinality = v;
  SignalChange();
}

void TzqMetadataRelation::SetChildDatabase(const TSQLQualifiedName* name) {
  CopyName(*FChildDatabase, name);
  RebuildChildFullName();
  SignalChange();
}

void TzqMetadataRelation::SetChildSchema(const TastTokenIdentifier* id) {
  CopyId(*FChildSchema, id);
  RebuildChildFullName();
  SignalChange();
}

void TzqMetadataRelation::SetChildName(const TastTokenIdentifier* id) {
  CopyId(*FChildName, id);
  RebuildChildFullName();
  SignalChange();
}

// The full name is derived from the three parts and must be rebuilt after a change to one of them.
// With database sales, schema dbo and name orders it is sales.dbo.orders; with an empty schema the
// part is left out, giving sales.orders. Assigning the database first also removes the previous
// content.
void TzqMetadataRelation::RebuildChildFullName() {
  FChildFullName->Assign(FChildDatabase.get());
  if (!FChildSchema->IsEmpty()) FChildFullName->AppendPart(FChildSchema->Clone(SQLContext()));
  FChildFullName->AppendPart(FChildName->Clone(SQLContext()));
}

void TzqMetadataRelation::Assign(const TzqMetadataBase& source) {
  if (&source == this) return;
  TzqUpdateScope update(*this);
  TzqMetadataBase::Assign(source);
  auto* src = dynamic_cast<const TzqMetadataRelation*>(&source);
  if (!src) return;
  IsForeignKey = src->IsForeignKey;
  FKeyFields->Assign(*src->FKeyFields);
  FKeyCardinality = src->FKeyCardinality;
  FChildSchema->Assign(src->FChildSchema.get());
  FChildName->Assign(src->FChildName.get());
  FChildDatabase->Assign(src->FChildDatabase.get());
  // The three parts above are written directly, not through their setters, so one rebuild is
  // enough, but it has to come after all of them.
  RebuildChildFullName();
  FChildFields->Assign(*src->FChildFields);
  FChildCardinality = src->FChildCardinality;
  SignalChange();
}

TzqMetadataRelationsList::TzqMetadataRelationsList(TzqUpdatablePersistent* owner, TzqSQLContext* ctx)
    : TzqMetadataCollectionBase(owner, ctx, [](TzqMetadataCollectionBase* list) {
        return std::make_unique<TzqMetadataRelation>(list, list->SQLContext());
      }) {}

// Finds a relation with the same child table and the same fields in the same order, so that a key
// over (a, b) differs from one over (b, a). Cardinalities are not compared. Gives -1 when there is
// none.
int TzqMetadataRelationsList::IndexOfRelation(const TzqMetadataQualifiedNamesList& keyFields,
                                              const TSQLQualifiedName& childDatabase,
                                              const TastTokenIdentifier& childSchema,
                                              const TastTokenIdentifier& childName,
                                              const TzqMetadataQualifiedNamesList& childFields) const {
  TzqSQLContext* ctx = SQLContext();
  for (int i = 0; i < GetCount(); ++i) {
    TzqMetadataRelation* r = GetRelation(i);
    // Equal counts are a condition for the loops below, which read both lists with one index.
    if (r->KeyFields().GetCount() != keyFields.GetCount() || r->ChildFields().GetCount() != childFields.GetCount())
      continue;
    if (!ctx->SameIdentifiers(&r->ChildName(), &childName) || !ctx->SameIdentifiers(&r->ChildSchema(), &childSchema) ||
        !ctx->SameQualifiedNames(&r->ChildDatabase(), &childDatabase))
      continue;
    bool same = true;
    for (int k = 0; same && k < keyFields.GetCount(); ++k)
      same = ctx->SameQualifiedNames(r->KeyFields().GetItem(k), keyFields.GetItem(k));
    for (int k = 0; same && k < childFields.GetCount(); ++k)
      same = ctx->SameQualifiedNames(r->ChildFields().GetItem(k), childFields.GetItem(k));
    if (same) return i;
  }
  return -1;
}

// --- Parameters ---

TzqMetadataParameter::TzqMetadataParameter(TzqUpdatablePersistent* owner, TzqSQLContext* ctx)
    : TzqMetadataCollectionItemBase(owner, ctx), FName(NewId(ctx)) {}

void TzqMetadataParameter::Assign(const TzqMetadataBase& source) {
  if (&source == this) return;
  TzqUpdateScope update(*this);
  TzqMetadataBase::Assign(source);
  auto* src = dynamic_cast<const TzqMetadataParameter*>(&source);
  // Reached with a source of another class after the common part has been copied; the parameter's
  // own values then stay.
  if (!src) return;
  FName->Assign(src->FName.get());
  AltName = src->AltName;
  ShortDescription = src->ShortDescription;
  LongDescription = src->LongDescription;
  FieldType = src->FieldType;
  Size = src->Size;
  Precision = src->Precision;
  Scale = src->Scale;
  ParamType = src->ParamType;
  SignalChange();
}

TzqMetadataParametersList::TzqMetadataParametersList(TzqUpdatablePersistent* owner, TzqSQLContext* ctx)
    : TzqMetadataCollectionBase(owner, ctx, [](TzqMetadataCollectionBase* list) {
        return std::make_unique<TzqMetadataParameter>(list, list->SQLContext());
      }) {}

TzqMetadataParameter* TzqMetadataParametersList::Add() {
  auto* p = static_cast<TzqMetadataParameter*>(AddItem());
  // Procedures depend on this flag: GetEmptyResultSQL builds no statement until their parameter
  // list is marked as loaded.
  Loaded = true;
  return p;
}

void TzqMetadataParametersList::Assign(const TzqMetadataBase& source) {
  TzqMetadataCollectionBase::Assign(source);
  // Keeps a procedure whose parameter list is loaded but empty distinct from one whose parameters
  // are still unknown.
  if (auto* src = dynamic_cast<const TzqMetadataParametersList*>(&source)) Loaded = src->Loaded;
}

// --- TzqMetadataObject ---

namespace {
// A null owner is allowed and gives a free-standing object, which is indexed nowhere. An owner of
// another class is refused with an exception during construction.
TzqMetadataContainer* ContainerOwner(TzqUpdatablePersistent* owner) {
  if (!owner) return nullptr;
  auto* c = dynamic_cast<TzqMetadataContainer*>(owner);
  if (!c) throw EConvertError("Invalid class typecast: the owner of a metadata object must be a container");
  return c;
}
}  // namespace

TzqMetadataObject::TzqMetadataObject(TzqUpdatablePersistent* owner, TzqSQLContext* ctx)
    : TzqMetadataBase(owner, ctx),
      FContainer(ContainerOwner(owner)),
      FDbLink(NewId(ctx)),
      FSchema(NewId(ctx)),
      FName(NewId(ctx)),
      FDatabase(NewName(ctx)),
      FFullName(NewName(ctx)),
      FFields(std::make_unique<TzqMetadataFieldsList>(this, ctx)),
      FRelations(std::make_unique<TzqMetadataRelationsList>(this, ctx)) {}

TzqMetadataObject::~TzqMetadataObject() = default;

void TzqMetadataObject::SetDbLink(const TastTokenIdentifier* id) {
  CopyId(*FDbLink, id);
  RebuildFullName();
  SignalChange();
}

void TzqMetadataObject::SetDatabase(const TSQLQualifiedName* name) {
  CopyName(*FDatabase, name);
  RebuildFullName();
  SignalChange();
}

void TzqMetadataObject::SetSchema(const TastTokenIdentifier* id) {
  CopyId(*FSchema, id);
  RebuildFullName();
  SignalChange();
}

void TzqMetadataObject::SetName(const TastTokenIdentifier* id) {
  CopyId(*FName, id);
  RebuildFullName();
  SignalChange();
}

// Builds database, schema and name in that order, leaving out an empty schema, and adds the
// database link last. All setters of a name part end up here, as does Assign.
void TzqMetadataObject::RebuildFullName() {
  FFullName->Clear();
  FFullName->Assign(FDatabase.get());
  if (!FSchema->IsEmpty()) FFullName->AppendPart(FSchema->Clone(SQLContext()));
  FFullName->AppendPart(FName->Clone(SQLContext()));
  if (!FDbLink->IsEmpty()) FFullName->SetDatabaseLink(FDbLink->Clone(SQLContext()));
  if (FContainer) {
    // The index has to be refreshed after the new name is complete. Without this step the
    // container's hash would not learn of the new name.
    FContainer->Hash().ReindexName(*this);
    FContainer->MarkObjectsModified();
  }
}

void TzqMetadataObject::SetAltName(const std::string& text) {
  if (text == FAltName) return;
  FAltName = text;
  if (FContainer) {
    // The alternative name is indexed separately from the full name, so changing it needs its own
    // refresh but no rebuild of the full name.
    FContainer->Hash().ReindexAltName(*this);
    FContainer->MarkObjectsModified();
  }
  SignalChange();
}

void TzqMetadataObject::SetExpression(const std::string& text) {
  if (text == FExpression) return;
  if (text.empty()) {
    FExpressionTree.reset();
  } else {
    // Parsed before the text is stored, so an error leaves the previous expression whole. While a
    // tree is set, EnsureFieldsLoaded takes the fields from this query and not from the server.
    FExpressionTree = SQLContext()->ParseFromSource(text);
  }
  FExpression = text;
}

std::string TzqMetadataObject::GetNameStr() const {
  return TastNode::BuildSQLText(FFullName.get(), SQLContext()->SQLBuilder());
}

// Prefixes are dropped according to the container's defaults. With default database sales and
// default schema dbo, sales.dbo.orders under opsSkipAll becomes orders, while under opsSkipNone it
// stays whole. An object without a container or with a database link keeps its prefixes.
std::unique_ptr<TSQLQualifiedName> TzqMetadataObject::BuildQualifiedName(bool withDatabase, bool withSchema,
                                                                         TzqObjectPrefixSkipping prefixSkipping,
                                                                         bool withName) const {
  TzqSQLContext* ctx = SQLContext();
  auto result = NewName(ctx);
  // Starts as true so that an object without a database, or a caller that does not want it, can
  // still have its schema dropped below.
  bool databaseSkipped = true;
  if (withDatabase && FDatabase->PartCount() > 0) {
    // The comparison uses the order of the enumeration: values below opsSkipNone allow the
    // database to be dropped.
    databaseSkipped = FDbLink->IsEmpty() && prefixSkipping < opsSkipNone && FContainer &&
                      ctx->SameQualifiedNames(FDatabase.get(), &FContainer->DefaultDatabase());
    if (!databaseSkipped) result->AppendName(*FDatabase);
  }
  if (withSchema && !FSchema->IsEmpty()) {
    // A schema goes only together with the database. In hr.dbo.orders, with sales as the default
    // database, dbo is kept even if it is a default schema, because hr.orders would put the object
    // name where the schema belongs.
    const bool skip = FDbLink->IsEmpty() && prefixSkipping == opsSkipAll && databaseSkipped && FContainer &&
                      FContainer->DefaultSchemas().ContainsIdentifier(*FSchema);
    if (!skip) result->AppendPart(FSchema->Clone(ctx));
  }
  if (withName) result->AppendPart(FName->Clone(ctx));
  // The link is tied to the database part: a caller that asks for a name without the database gets
  // no link either.
  if (withDatabase && !FDbLink->IsEmpty()) result->SetDatabaseLink(FDbLink->Clone(ctx));
  return result;
}

std::string TzqMetadataObject::GetQualifiedNameText(bool withDatabase, bool withSchema, TSQLBuilder& builder,
                                                    bool withName) const {
  // How far prefixes are dropped is a setting of the builder, so one object can print differently
  // for two builders.
  auto name = BuildQualifiedName(withDatabase, withSchema, builder.ObjectPrefixSkipping(), withName);
  return TastNode::BuildSQLText(name.get(), builder);
}

bool TzqMetadataObject::MatchesName(const TSQLQualifiedName& name) const {
  return SQLContext()->SameQualifiedNames(&name, FFullName.get());
}

bool TzqMetadataObject::MatchesParts(const TastTokenIdentifier& name, const TastTokenIdentifier* schema,
                                     const TSQLQualifiedName* database) const {
  TzqSQLContext* ctx = SQLContext();
  if (!ctx->SameIdentifiers(&name, FName.get())) return false;
  // A null schema does not mean "any schema": it matches only an object that has none.
  if (schema ? !ctx->SameIdentifiers(schema, FSchema.get()) : !FSchema->IsEmpty()) return false;
  return ctx->SameQualifiedNames(database, FDatabase.get());
}

TzqMetadataFieldsList& TzqMetadataObject::GetFields() {
  return *FFields;
}
void TzqMetadataObject::SetFields(const TzqMetadataFieldsList& list) {
  TzqMetadataFieldsList& own = GetFields();
  if (&list != &own) own.Assign(list);
}
TzqMetadataRelationsList& TzqMetadataObject::GetRelations() {
  return *FRelations;
}
void TzqMetadataObject::SetRelations(const TzqMetadataRelationsList& list) {
  TzqMetadataRelationsList& own = GetRelations();
  if (&list != &own) own.Assign(list);
}

void TzqMetadataObject::LoadFields() {
  TzqSQLContext* ctx = SQLContext();
  if (!ctx->SyntaxProvider()) throw Exception(zqMsgNoSyntaxProvider());
  // The catalogue is selected by the context, so this method stays the same for all servers.
  CatalogueOf(*ctx).LoadObjectFields(*ctx, *this);
}

// Does nothing once the list is marked as loaded. For a synonym with a known target, GetFields is
// the target's list, so the target's flag decides. An exception during loading leaves the method
// before OnObjectMetadataLoaded is called.
void TzqMetadataObject::EnsureFieldsLoaded() {
  if (GetFields().Loaded) return;
  {
    TzqUpdateScope update(*this);
    if (FContainer && FContainer->OnObjectMetadataLoading) FContainer->OnObjectMetadataLoading(FContainer, this);
    // An object defined by a query gets its fields from the prepared tree and needs no server; the
    // two providers are required only in the other branch.
    if (FExpressionTree) {
      PrepareAndFixup(FExpressionTree.get());
      SetFields(FExpressionTree->Fields());
      TzqMetadataFieldsList& fields = GetFields();
      // Runs backwards because Delete moves the later fields down by one; going forwards, the
      // field after a deleted one would be passed over.
      for (int i = fields.GetCount() - 1; i >= 0; --i)
        if (fields.GetField(i)->IsVirtualCalculatedField()) fields.Delete(i);
      // Set explicitly so that a query yielding no fields, or none left after the deletion, is not
      // evaluated again at each call.
      fields.Loaded = true;
    } else {
      TzqSQLContext* ctx = SQLContext();
      if (!ctx->SyntaxProvider()) throw Exception(zqMsgNoSyntaxProvider());
      if (!ctx->MetadataProvider()) throw Exception(zqMsgNoMetadataProvider());
      LoadFields();
    }
  }
  // Called outside the block above, when the update scope has already ended and the list is
  // complete.
  if (FContainer && FContainer->OnObjectMetadataLoaded) FContainer->OnObjectMetadataLoaded(FContainer, this);
}

std::string TzqMetadataObject::GetEmptyResultSQL(const std::string& columns) {
  TzqSQLContext* ctx = SQLContext();
  TzqBaseSyntaxProvider* p = ctx->SyntaxProvider();
  if (!p) throw Exception(zqMsgNoSyntaxProvider());
  // The statement is meant for the server, so the builder for real names is used and not the one
  // for display.
  const std::string name = TastNode::BuildSQLText(FFullName.get(), ctx->SQLBuilderRealNames());
  switch (Kind()) {
    case TzqObjectKind::Table:
      return p->GetEmptyResultSQLForTable(columns, name);
    case TzqObjectKind::View:
      return p->GetEmptyResultSQLForView(columns, name);
    case TzqObjectKind::Synonym:
      return p->GetEmptyResultSQLForSynonym(columns, name);
    // Objects of unknown kind end here. Procedures have their own version of this method, since
    // their call needs arguments.
    default:
      return p->GetEmptyResultSQL(columns, name);
  }
}

void TzqMetadataObject::Assign(const TzqMetadataBase& source) {
  if (&source == this) return;
  auto* src = dynamic_cast<const TzqMetadataObject*>(&source);
  // Checked before the scope opens, so a refused source changes nothing.
  if (!src) throw EConvertError("Cannot assign a " + source.ClassName() + " to a " + ClassName());
  TzqUpdateScope update(*this);
  TzqMetadataBase::Assign(source);
  FDbLink->Assign(src->FDbLink.get());
  FDatabase->Assign(src->FDatabase.get());
  FSchema->Assign(src->FSchema.get());
  FName->Assign(src->FName.get());
  // The four parts are written directly and the name is rebuilt once; calling the setters would
  // re-index the object in the container after each part, under half-copied names.
  RebuildFullName();
  FExpression = src->FExpression;
  FExpressionTree = src->FExpressionTree ? src->FExpressionTree->Clone(SQLContext()) : nullptr;
  System = src->System;
  Visible = src->Visible;
  // Goes through the setter, unlike the descriptions, because the container indexes the
  // alternative name.
  SetAltName(src->FAltName);
  ShortDescription = src->ShortDescription;
  LongDescription = src->LongDescription;
  // GetFields and GetRelations are not const, since a synonym answers with the lists of its
  // target. The cast serves reading only.
  auto* s = const_cast<TzqMetadataObject*>(src);
  SetFields(s->GetFields());
  SetRelations(s->GetRelations());
  SignalChange();
}

// --- Procedures and synonyms ---

TzqMetadataProcedure::TzqMetadataProcedure(TzqUpdatablePersistent* owner, TzqSQLContext* ctx)
    : TzqMetadataObject(owner, ctx), FParameters(std::make_unique<TzqMetadataParametersList>(this, ctx)) {}

std::string TzqMetadataProcedure::GetEmptyResultSQL(const std::string& columns) {
  // Without a loaded list the number of arguments is unknown, so no statement is built and the
  // result is empty.
  if (!FParameters->Loaded) return "";
  TzqSQLContext* ctx = SQLContext();
  TzqBaseSyntaxProvider* p = ctx->SyntaxProvider();
  if (!p) throw Exception(zqMsgNoSyntaxProvider());
  std::string args;
  // One null per parameter, separated by commas: three parameters give "null,null,null", none
  // gives an empty argument list.
  for (int i = 0; i < FParameters->GetCount(); ++i) args += (i ? ",null" : "null");
  return p->GetEmptyResultSQLForProcedure(columns, TastNode::BuildSQLText(&FullName(), ctx->SQLBuilderRealNames()),
                                          args);
}

void TzqMetadataProcedure::Assign(const TzqMetadataBase& source) {
  TzqUpdateScope update(*this);
  TzqMetadataObject::Assign(source);
  if (auto* src = dynamic_cast<const TzqMetadataProcedure*>(&source)) FParameters->Assign(*src->FParameters);
}

TzqMetadataSynonym::TzqMetadataSynonym(TzqUpdatablePersistent* owner, TzqSQLContext* ctx)
    : TzqMetadataObject(owner, ctx),
      FRefDatabase(NewName(ctx)),
      FRefShortName(NewName(ctx)),
      FRefFullName(NewName(ctx)),
      FRefSchema(NewId(ctx)),
      FRefName(NewId(ctx)) {}

void TzqMetadataSynonym::SetRefDatabase(const TSQLQualifiedName* name) {
  CopyName(*FRefDatabase, name);
  RebuildRefNames();
  SignalChange();
}
void TzqMetadataSynonym::SetRefSchema(const TastTokenIdentifier* id) {
  CopyId(*FRefSchema, id);
  RebuildRefNames();
  SignalChange();
}
void TzqMetadataSynonym::SetRefName(const TastTokenIdentifier* id) {
  CopyId(*FRefName, id);
  RebuildRefNames();
  SignalChange();
}

// Keeps two forms of the target's name: for database sales, schema dbo and name orders the short
// one is dbo.orders and the full one sales.dbo.orders. Both have to follow each change of a part.
void TzqMetadataSynonym::RebuildRefNames() {
  FRefShortName->Clear();
  if (!FRefSchema->IsEmpty()) FRefShortName->AppendPart(FRefSchema->Clone(SQLContext()));
  FRefShortName->AppendPart(FRefName->Clone(SQLContext()));
  FRefFullName->Assign(FRefDatabase.get());
  if (!FRefSchema->IsEmpty()) FRefFullName->AppendPart(FRefSchema->Clone(SQLContext()));
  FRefFullName->AppendPart(FRefName->Clone(SQLContext()));
}

// The target is looked up at each call and not stored, so no pointer can go stale when the
// container changes. Without a name or a container the result is null.
TzqMetadataObject* TzqMetadataSynonym::GetReferencedObject() const {
  if (FRefName->IsEmpty() || !Container()) return nullptr;
  TzqMetadataObject* o = Container()->FindObjectByParts(*FRefName, FRefSchema.get(), FRefDatabase.get());
  // A synonym that finds itself counts as having no target; otherwise GetFields and GetRelations
  // would call themselves without end.
  return o == this ? nullptr : o;
}

TzqMetadataFieldsList& TzqMetadataSynonym::GetFields() {
  TzqMetadataObject* ref = GetReferencedObject();
  // With a target this is the target's own list and not a copy, so changes made through the
  // synonym change the target. The synonym's own list serves only while the target is not found.
  return ref ? ref->GetFields() : OwnFields();
}
void TzqMetadataSynonym::SetFields(const TzqMetadataFieldsList& list) {
  TzqMetadataFieldsList& target = GetFields();
  if (&list != &target) target.Assign(list);
}
TzqMetadataRelationsList& TzqMetadataSynonym::GetRelations() {
  TzqMetadataObject* ref = GetReferencedObject();
  return ref ? ref->GetRelations() : OwnRelations();
}
void TzqMetadataSynonym::SetRelations(const TzqMetadataRelationsList& list) {
  TzqMetadataRelationsList& target = GetRelations();
  if (&list != &target) target.Assign(list);
}

void TzqMetadataSynonym::LoadFields() {
  if (TzqMetadataObject* ref = GetReferencedObject()) {
    // EnsureFieldsLoaded, not LoadFields, so a target that is already loaded is not queried again,
    // and one defined by a query uses its tree.
    ref->EnsureFieldsLoaded();
    return;
  }
  TzqMetadataObject::LoadFields();
}

void TzqMetadataSynonym::Assign(const TzqMetadataBase& source) {
  TzqUpdateScope update(*this);
  TzqMetadataObject::Assign(source);
  if (auto* src = dynamic_cast<const TzqMetadataSynonym*>(&source)) {
    FRefDatabase->Assign(src->FRefDatabase.get());
    FRefSchema->Assign(src->FRefSchema.get());
    FRefName->Assign(src->FRefName.get());
    // The reference parts were assigned without their setters, so both derived names are rebuilt
    // here once.
    RebuildRefNames();
    SignalChange();
  }
}

// The container becomes the owner of the new object, though the caller still holds the pointer and
// has to add it. With a null container the object stands alone. A kind without a class of its own
// gives a plain TzqMetadataObject.
std::unique_ptr<TzqMetadataObject> NewMetadataObject(TzqObjectKind kind, TzqMetadataContainer* container,
                                                     TzqSQLContext* ctx) {
  switch (kind) {
    case TzqObjectKind::Table:
      return std::make_unique<TzqMetadataTable>(container, ctx);
    case TzqObjectKind::View:
      return std::make_unique<TzqMetadataView>(container, ctx);
    case TzqObjectKind::Procedure:
      return std::make_unique<TzqMetadataProcedure>(container, ctx);
    case TzqObjectKind::Synonym:
      return std::make_unique<TzqMetadataSynonym>(container, ctx);
    default:
      return std::make_unique<TzqMetadataObject>(container, ctx);
  }
}
