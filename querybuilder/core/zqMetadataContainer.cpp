/*
 * Keeps a set of owned metadata objects and resolves SQL names to them through a hash of
 * upper-cased names. Adding and clearing both run through NotifyObject, which updates the hash
 * first and then calls the listeners. Buckets hold plain pointers and each object points back to
 * its buckets, so both sides must change together, and an object has to leave the hash before it
 * is freed. Lookups pick a bucket by the object's own name and then compare names, since unrelated
 * names can share a bucket.
 */
#include "zqMetadataContainer.h"

#include <algorithm>

#include "Exception.h"
#include "TextUtils.h"
#include "zqBaseSyntaxProvider.h"

// --- Hash ---

void TzqMetadataObjectHashBucket::Remove(TzqMetadataObject* o) {
  // Drops one entry only: an object whose name and alternate name fall in the same slot is listed
  // there twice, and the other entry must stay.
  auto it = std::find(FItems.begin(), FItems.end(), o);
  if (it != FItems.end()) FItems.erase(it);
}

TzqMetadataObjectHash::TzqMetadataObjectHash(uint32_t bucketCount)
    : FBucketCount(bucketCount ? bucketCount : 1), FBuckets(FBucketCount) {}

// Upper-casing first makes names that differ only in case hash alike; each UTF-16 unit is then
// XORed into the value rotated left by two bits. "ab" becomes "AB": 0x41, then 0x104 ^ 0x42 =
// 0x146, so slot 326 of 1024.
uint32_t TzqMetadataObjectHash::HashText(std::string_view text) {
  uint32_t h = 0;
  for (char16_t unit : Utf8ToUtf16(Utf8Upper(text))) h = ((h << 2) | (h >> 30)) ^ uint32_t(unit);
  return h;
}

TzqMetadataObjectHashBucket& TzqMetadataObjectHash::GetBucket(uint32_t hash) {
  const uint32_t slot = hash % FBucketCount;
  // The bucket keeps the hash that first reached its slot; 326 and 1350 both land in slot 326 of
  // 1024. Failed lookups create buckets too.
  if (!FBuckets[slot]) FBuckets[slot] = std::make_unique<TzqMetadataObjectHashBucket>(hash);
  return *FBuckets[slot];
}

TzqMetadataObjectHashBucket& TzqMetadataObjectHash::BucketOfIdentifier(const TastTokenIdentifier& id) {
  if (id.IsEmpty()) return GetBucket(FBucketCount - 1);
  return GetBucket(HashText(id.Text()));
}

TzqMetadataObjectHashBucket& TzqMetadataObjectHash::BucketOfName(const TSQLQualifiedName& name) {
  // Part(0) has to be the object's own name, because AddName files objects under that. Names
  // without a usable first part share the last slot with empty identifiers.
  if (name.PartCount() == 0) return GetBucket(FBucketCount - 1);
  auto* tok = dynamic_cast<TastToken*>(name.Part(0));
  if (!tok || tok->IsEmpty()) return GetBucket(FBucketCount - 1);
  return GetBucket(HashText(tok->Text()));
}

namespace {
// An object is indexed only once its container lists it. The test is a linear scan through
// IndexOf, so its cost grows with the catalogue.
bool InContainer(const TzqMetadataObject& o) {
  return o.Container() && o.Container()->IndexOf(&o) >= 0;
}
bool OfKind(const TzqMetadataObject& o, TzqObjectKind kind) {
  return kind == TzqObjectKind::Object || o.Kind() == kind;
}
}  // namespace

void TzqMetadataObjectHash::AddName(TzqMetadataObject& o) {
  if (!InContainer(o)) return;
  TzqMetadataObjectHashBucket& b = BucketOfIdentifier(o.Name());
  b.Add(&o);
  // Remembered so that RemoveName finds the entry even after a rename has changed the hash. A
  // second AddName without a removal would leave a duplicate entry.
  o.NameBucket = &b;
}

void TzqMetadataObjectHash::AddAltName(TzqMetadataObject& o) {
  if (o.AltName().empty() || !InContainer(o)) return;
  TzqMetadataObjectHashBucket& b = GetBucket(HashText(o.AltName()));
  b.Add(&o);
  o.AltNameBucket = &b;
}

void TzqMetadataObjectHash::RemoveName(TzqMetadataObject& o) {
  if (!o.NameBucket) return;
  o.NameBucket->Remove(&o);
  o.NameBucket = nullptr;
}

void TzqMetadataObjectHash::RemoveAltName(TzqMetadataObject& o) {
  if (!o.AltNameBucket) return;
  o.AltNameBucket->Remove(&o);
  o.AltNameBucket = nullptr;
}

void TzqMetadataObjectHash::Clear() {
  for (auto& b : FBuckets)
    if (b) {
      // Reads every listed object to reset its back pointer, so the objects must still be alive
      // here.
      for (int i = 0; i < b->GetCount(); ++i) {
        TzqMetadataObject* o = b->GetItem(i);
        if (o->NameBucket == b.get()) o->NameBucket = nullptr;
        if (o->AltNameBucket == b.get()) o->AltNameBucket = nullptr;
      }
      b->Clear();
    }
}

TzqMetadataObject* TzqMetadataObjectHash::FindByName(const TSQLQualifiedName& name, TzqObjectKind kind) {
  TzqMetadataObjectHashBucket& b = BucketOfName(name);
  for (int i = 0; i < b.GetCount(); ++i) {
    TzqMetadataObject* o = b.GetItem(i);
    if (OfKind(*o, kind) && o->MatchesName(name)) return o;
  }
  return nullptr;
}

TzqMetadataObject* TzqMetadataObjectHash::FindByAltName(const std::string& text, TzqObjectKind kind) {
  TzqMetadataObjectHashBucket& b = GetBucket(HashText(text));
  const std::string upper = Utf8Upper(text);
  for (int i = 0; i < b.GetCount(); ++i) {
    TzqMetadataObject* o = b.GetItem(i);
    // The bucket may also hold objects filed by name that have no alternate name; the empty check
    // keeps an empty text from matching them.
    if (OfKind(*o, kind) && !o->AltName().empty() && Utf8Upper(o->AltName()) == upper) return o;
  }
  return nullptr;
}

TzqMetadataObject* TzqMetadataObjectHash::FindByParts(const TastTokenIdentifier& name,
                                                      const TastTokenIdentifier* schema, TzqObjectKind kind,
                                                      const TSQLQualifiedName* database) {
  TzqMetadataObjectHashBucket& b = BucketOfIdentifier(name);
  for (int i = 0; i < b.GetCount(); ++i) {
    TzqMetadataObject* o = b.GetItem(i);
    if (OfKind(*o, kind) && o->MatchesParts(name, schema, database)) return o;
  }
  return nullptr;
}

// --- Container ---

TzqMetadataContainer::TzqMetadataContainer(TzqUpdatablePersistent* owner, TzqSQLContext* ctx)
    : TzqMetadataBase(owner, ctx),
      FDefaultDatabase(NewNode<TSQLQualifiedName>(ctx)),
      FDefaultSchemas(NewNode<TSQLIdentifiersCollection>(ctx)),
      FCustomAggregateFunctions(std::make_unique<TzqMetadataQualifiedNamesList>(this, ctx)) {}

TzqMetadataContainer::~TzqMetadataContainer() {
  // Holds back the change that Clear signals until it can be discarded. The per-object cleared
  // handlers still run during destruction.
  BeginUpdate();
  Clear();
  // The pending change is not delivered: the owner may be going away too.
  DiscardPendingChange();
  EndUpdate();
}

int TzqMetadataContainer::AddObject(std::unique_ptr<TzqMetadataObject> object) {
  TzqMetadataObject* o = object.get();
  // Stored before notifying, since the hash refuses an object its container does not list yet. The
  // object must not be null.
  FObjects.push_back(std::move(object));
  NotifyObject(o, TzqObjectOperation::Added);
  SignalChange();
  return GetCount() - 1;
}

void TzqMetadataContainer::Clear() {
  FLoaded = false;
  FDefaultDatabase->Clear();
  FDefaultSchemas->Clear();
  // Handlers get each object, last one first, while it is still alive and listed; the memory is
  // released only afterwards.
  for (int i = GetCount() - 1; i >= 0; --i) NotifyObject(FObjects[i].get(), TzqObjectOperation::Cleared);
  FObjects.clear();
  SignalChange();
}

int TzqMetadataContainer::IndexOf(const TzqMetadataObject* object) const {
  for (int i = 0; i < GetCount(); ++i)
    if (FObjects[i].get() == object) return i;
  return -1;
}

// Tries the name as written, then completes it. With default database Sales and default schemas
// dbo and hr, "orders" is tried as orders, Sales.dbo.orders and Sales.hr.orders, first hit
// winning; "hr.orders" as itself, then Sales.hr.orders. Without a dialect, schemas and databases
// count as supported.
TzqMetadataObject* TzqMetadataContainer::FindObjectOfClass(const TSQLQualifiedName& name, TzqObjectKind kind) {
  TzqSQLContext* ctx = SQLContext();
  if (name.PartCount() == 0 || !name.Part(0)->Is<TastTokenIdentifier>()) return nullptr;
  auto rest = name.Clone(ctx);
  rest->SetDatabaseLink(nullptr);
  std::unique_ptr<TastNode> objectPart = rest->ExtractLastPart();
  TastDialect* dialect = ctx->GetSyntaxProvider();
  const bool schemas = !dialect || dialect->SupportsSchemas();
  const bool databases = !dialect || dialect->SupportsDatabases();
  std::unique_ptr<TastNode> schemaPart;
  if (schemas && rest->PartCount() > 0 && rest->Part(0)->Is<TastTokenIdentifier>())
    schemaPart = rest->ExtractLastPart();
  // A lone empty part counts as no database given, so the default one can take its place.
  if (rest->PartCount() == 1) {
    auto* tok = dynamic_cast<TastToken*>(rest->Part(0));
    if (tok && tok->IsEmpty()) rest->Clear();
  }
  if (rest->PartCount() == 0 && databases && FDefaultDatabase->PartCount() > 0) rest->Assign(FDefaultDatabase.get());

  auto candidate = [&](const TastNode* schema) {
    auto c = rest->Clone(ctx);
    if (schema) c->AppendPart(schema->Clone(ctx));
    c->AppendPart(objectPart->Clone(ctx));
    return c;
  };
  if (TzqMetadataObject* o = FHash.FindByName(name, kind)) return o;
  if (!schemas) return FHash.FindByName(*candidate(nullptr), kind);
  auto* givenSchema = dynamic_cast<TastToken*>(schemaPart.get());
  if (!givenSchema || givenSchema->IsEmpty()) {
    for (int i = 0; i < FDefaultSchemas->GetCount(); ++i)
      if (TzqMetadataObject* o = FHash.FindByName(*candidate(FDefaultSchemas->GetItem(i)), kind)) return o;
    return nullptr;
  }
  return FHash.FindByName(*candidate(schemaPart.get()), kind);
}

void TzqMetadataContainer::NotifyObject(TzqMetadataObject* object, TzqObjectOperation operation) {
  if (operation == TzqObjectOperation::Added) {
    FLoaded = true;
    // Indexed before the handlers run, so they can already find the object. Reindexing removes old
    // entries first, which keeps a repeated notification from doubling them.
    FHash.ReindexName(*object);
    FHash.ReindexAltName(*object);
    if (OnObjectAdded) OnObjectAdded(this, object);
    for (auto& h : ObjectAddedEvent)
      if (h) h(this, object);
  } else {
    FHash.RemoveName(*object);
    FHash.RemoveAltName(*object);
    if (OnObjectCleared) OnObjectCleared(this, object);
    // A handler must not add or remove entries in the list being walked, as that would invalidate
    // the loop's iterators.
    for (auto& h : ObjectClearedEvent)
      if (h) h(this, object);
  }
  MarkObjectsModified();
}

void TzqMetadataContainer::RebuildHash() {
  FHash.Clear();
  for (auto& o : FObjects) FHash.AddName(*o);
  for (auto& o : FObjects) FHash.AddAltName(*o);
}

int TzqMetadataContainer::CalcUsedBuckets() const {
  int n = 0;
  // Counts slots ever touched, including by lookups; buckets emptied by Clear still count.
  for (uint32_t i = 0; i < FHash.BucketCount(); ++i) n += FHash.HasBucket(i) ? 1 : 0;
  return n;
}

void TzqMetadataContainer::SetDefaultDatabase(const TSQLQualifiedName* name) {
  if (name == FDefaultDatabase.get()) return;
  if (name)
    FDefaultDatabase->Assign(name);
  else
    FDefaultDatabase->Clear();
}

void TzqMetadataContainer::LoadAllFields() {
  TzqUpdateScope update(*this);
  // Indexing with a fresh count each pass tolerates objects being added while fields load.
  for (int i = 0; i < GetCount(); ++i) {
    TzqMetadataObject* o = FObjects[i].get();
    if (!o->GetFields().Loaded) o->EnsureFieldsLoaded();
  }
}

bool TzqMetadataContainer::IsObjectVisible(TzqMetadataObject* object) {
  bool visible = true;
  if (GetMetadataObjectVisible) GetMetadataObjectVisible(this, object, visible);
  return visible;
}

void TzqMetadataContainer::Changed() {
  TzqMetadataBase::Changed();
  // Reset after the base call, so code run from there can still read ObjectsModified.
  FObjectsModified = false;
}

void TzqMetadataContainer::Assign(const TzqMetadataBase& source) {
  if (&source == this) return;
  TzqUpdateScope update(*this);
  TzqMetadataBase::Assign(source);
  auto* src = dynamic_cast<const TzqMetadataContainer*>(&source);
  // A source of another class passes on only its base part; the objects here stay.
  if (!src) return;
  Clear();
  SetCapacity(src->GetCapacity());
  for (const auto& o : src->FObjects) {
    auto copy = CloneInto(*o, this, SQLContext());
    AddObject(std::unique_ptr<TzqMetadataObject>(static_cast<TzqMetadataObject*>(copy.release())));
  }
  SignalChange();
  RebuildHash();
  // Copied after the adds, because each AddObject sets FLoaded. The defaults also come late, since
  // Clear empties them.
  FLoaded = src->FLoaded;
  FDefaultDatabase->Assign(src->FDefaultDatabase.get());
  FDefaultSchemas->Assign(src->FDefaultSchemas.get());
  MarkObjectsModified();
  SignalChange();
}
