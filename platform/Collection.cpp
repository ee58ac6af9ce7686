/*
 * Implements an ordered list that owns its items and reports changes through OnChange. Additions
 * meet in Adopt, while removal and moving edit the vector directly; each of these ends in Changed,
 * which stays silent while an update is open.
 */
#include "Collection.h"

#include "Exception.h"

int TCollectionItem::Index() const {
  return FCollection ? FCollection->IndexOf(this) : -1;
}

TCollectionItem* TCollection::GetItem(int i) const {
  if (i < 0 || i >= Count()) throw Exception("List index out of bounds (" + std::to_string(i) + ")");
  return FItems[i].get();
}

TCollectionItem* TCollection::Adopt(std::unique_ptr<TCollectionItem> item, int index) {
  // Owner and ID are set before Changed runs, so a handler sees a complete item. IDs keep rising
  // and are not reused, even after Clear; the index is checked by the callers.
  item->FCollection = this;
  item->FID = FNextID++;
  TCollectionItem* raw = item.get();
  FItems.insert(FItems.begin() + index, std::move(item));
  Changed();
  return raw;
}

TCollectionItem* TCollection::AddNew() {
  return Adopt(CreateItem(), Count());
}

TCollectionItem* TCollection::Insert(int index) {
  if (index < 0 || index > Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
  return Adopt(CreateItem(), index);
}

void TCollection::Delete(int i) {
  GetItem(i);
  FItems.erase(FItems.begin() + i);
  Changed();
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  FItems.clear();
  Changed();
}

void TCollection::Move(int from, int to) {
  GetItem(from);
  GetItem(to);
  auto item = std::move(FItems[from]);
  FItems.erase(FItems.begin() + from);
  // The target is the index after removal: moving 0 to 2 in A, B, C gives B, C, A.
  FItems.insert(FItems.begin() + to, std::move(item));
  Changed();
}

int TCollection::IndexOf(const TCollectionItem* item) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].get() == item) return i;
  return -1;
}

void TCollection::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange();
}

void TCollection::Assign(const TPersistent& source) {
  auto* src = dynamic_cast<const TCollection*>(&source);
  if (!src) {
    TPersistent::Assign(source);
    return;
  }
  // Clearing first would destroy the very items to be copied.
  if (src == this) return;
  BeginUpdate();
  try {
    Clear();
    for (int i = 0; i < src->Count(); ++i) AddNew()->Assign(*src->GetItem(i));
  } catch (...) {
    // Without this the count would stay raised after a failure and OnChange would remain silent.
    EndUpdate();
    throw;
  }
  EndUpdate();
}
