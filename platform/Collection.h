#pragma once
// TCollection owns its items (TCollectionItem descendants); the storage adds items
// through the virtual AddNew and walks them by index. TOwnedCollection<T> gives typed access.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Persistent.h"

class TCollection;

class TCollectionItem : public TPersistent {
 public:
  virtual ~TCollectionItem() = default;
  std::string ClassName() const override { return "TCollectionItem"; }
  TCollection* Collection() const { return FCollection; }
  int Index() const;
  int ID() const { return FID; }

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
 public:
  TCollection() = default;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  ~TCollection() override = default;
  std::string ClassName() const override { return "TCollection"; }

  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* GetItem(int i) const;
  // Makes a new item of the collection's item class and appends it.
  TCollectionItem* AddNew();
  TCollectionItem* Insert(int index);
  void Delete(int i);
  void Clear();
  // Moves an item to a new index.
  void Move(int from, int to);
  int IndexOf(const TCollectionItem* item) const;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }
  // Copies the items: clears, then adds one item per source item and assigns it.
  void Assign(const TPersistent& source) override;

  std::function<void()> OnChange;

 protected:
  virtual std::unique_ptr<TCollectionItem> CreateItem() const = 0;
  virtual void Changed();

 private:
  TCollectionItem* Adopt(std::unique_ptr<TCollectionItem> item, int index);
  std::vector<std::unique_ptr<TCollectionItem>> FItems;
  int FUpdateCount = 0;
  int FNextID = 0;
};

template <class T>
class TOwnedCollection : public TCollection {
 public:
  T* Items(int i) const { return static_cast<T*>(GetItem(i)); }
  T* operator[](int i) const { return Items(i); }
  T* Add() { return static_cast<T*>(AddNew()); }
  T* InsertItem(int index) { return static_cast<T*>(Insert(index)); }

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override { return std::make_unique<T>(); }
};
