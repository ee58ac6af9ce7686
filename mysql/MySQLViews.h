#pragma once
// The MySQL objects defined by a statement text: their item base (TMyMetaItem,
// TMySubItem) and collection bases, the text helpers they share, the views
// (TMyView, TMyViews) and the server's collations (TMyCollation, TMyCollations).
// Items belong to their collection, collections to their database; one thread
// at a time, like the database.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "BaseMeta.h"
#include "MySQLFields.h"
#include "MySQLMeta.h"
#include "MySQLServer.h"

class TMyDatabase;

using TMyDepList = std::vector<std::unique_ptr<TMyDepInfo>>;

// Base of every MySQL object defined by a statement text.
class TMyMetaItem : public TMetaItem {
 public:
  std::string ClassName() const override { return "TMyMetaItem"; }

  const std::string& CreateDefinition() const { return FCreateDefinition; }
  virtual void SetCreateDefinition(const std::string& text) { FCreateDefinition = text; }
  const std::string& Definer() const { return FDefiner; }
  void SetDefiner(const std::string& value);

  // Re-reads CreateDefinition from the server (nothing in the base).
  virtual void RefreshCreateDefinition() {}
  virtual std::string GetDropIfExistsSQL(const std::string& name = "") const;
  // The objects this one uses and the objects that use it (nothing in the base).
  virtual void GetDependencies(TMyDepList& usedBy, TMyDepList& uses, bool refreshFirst);

  TMyDatabase* GetMyDatabase() const;
  void RefreshDefinition() { RefreshCreateDefinition(); }
  void Assign(const TPersistent& source) override;
  // Runs the change script on the database, then records the applied change.
  void ApplyChanges() override;
  std::string GetRestoreSQL() const override;
  void SetComment(const std::string& value) override;

 protected:
  std::string FCreateDefinition;
  std::string FDefiner;
};

// Base of the objects that belong to a table (triggers).
class TMySubItem : public TMyMetaItem {
 public:
  std::string ClassName() const override { return "TMySubItem"; }
};

class TMyMetaItemsCollection : public TMetaItemsCollection {
 public:
  TMyMetaItemsCollection(TPersistent* owner, TMetaItemClass itemClass)
      : TMetaItemsCollection(owner, std::move(itemClass)) {}
  std::string ClassName() const override { return "TMyMetaItemsCollection"; }
  // Kind code of the dependency records: 0 table, 1 trigger, 3 procedure, 5 function, 6 view, 8 other.
  virtual uint8_t GetObjectKind() const { return 8; }
  TMyMetaItem* GetItem(int index) const { return static_cast<TMyMetaItem*>(TCollection::GetItem(index)); }
  TMyMetaItem* FindByName(const std::string& name) const {
    return dynamic_cast<TMyMetaItem*>(TMetaItemsCollection::FindByName(name));
  }
};

class TMySubItems : public TMyMetaItemsCollection {
 public:
  using TMyMetaItemsCollection::TMyMetaItemsCollection;
  std::string ClassName() const override { return "TMySubItems"; }
};

// The collection's database when it is a TMyDatabase, else null.
TMyDatabase* GetCollectionMyDatabase(const TCollection* collection);

// EscapeMyLiteral (single quotes and backslashes doubled) comes from MySQLServer.h.
// Trailing characters of code 32 or below and trailing ";" removed.
std::string TrimStatementEnd(const std::string& text);
// The first name token after the keyword that equals oldName (back-quotes and
// letter case ignored) replaced by newName as given.
std::string ReplaceNameInDefinition(const std::string& text, const std::string& oldName, const std::string& newName,
                                    const std::string& keyword);
std::string ReplaceProcedureName(const std::string& text, const std::string& oldName, const std::string& newName);
std::string ReplaceFunctionName(const std::string& text, const std::string& oldName, const std::string& newName);
std::string ReplaceViewName(const std::string& text, const std::string& oldName, const std::string& newName);
// Back-quoted names written without their back-quotes.
std::string DequoteIdentifiers(const std::string& text);
// A one-line view definition laid out one clause and one select item per line.
std::string FormatViewSelect(const std::string& text);
// The first "qualifier." after VIEW removed.
std::string RemoveViewQualifier(const std::string& text, const std::string& qualifier);

class TMyView : public TMyMetaItem {
 public:
  TMyView();
  ~TMyView() override;
  std::string ClassName() const override { return "TMyView"; }

  std::string ViewText;  // the definition as it stands for editing
  TMyFields& Fields() { return *FFields; }
  const TMyFields& Fields() const { return *FFields; }

  void Assign(const TPersistent& source) override;
  std::string GetCreateSQL() const override;
  std::string GetAlterSQL() const override;
  void DoRefresh() override;
  void SetName(const std::string& value) override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetDropIfExistsSQL(const std::string& name = "") const override;
  void RefreshCreateDefinition() override;
  void GetDependencies(TMyDepList& usedBy, TMyDepList& uses, bool refreshFirst) override;

 private:
  std::unique_ptr<TMyFields> FFields;
};

class TMyViews : public TMyMetaItemsCollection {
 public:
  explicit TMyViews(TPersistent* owner) : TMyMetaItemsCollection(owner, TMetaItemClass::Of<TMyView>()) {}
  std::string ClassName() const override { return "TMyViews"; }
  uint8_t GetObjectKind() const override { return 6; }
  TMyView* Add() { return static_cast<TMyView*>(AddNew()); }
  TMyView* GetItem(int index) const { return static_cast<TMyView*>(TCollection::GetItem(index)); }
  TMyView* FindByName(const std::string& name) const {
    return dynamic_cast<TMyView*>(TMetaItemsCollection::FindByName(name));
  }

 protected:
  void DoRefresh() override { Read(false); }
  void DoRefreshNames() override { Read(true); }

 private:
  void Read(bool namesOnly);
};

class TMyCollation : public TMetaItem {
 public:
  std::string ClassName() const override { return "TMyCollation"; }
  // Name, Charset, DefaultForCharset, Compiled, CollationId and SortLen, read-only: they are
  // what the server reports, and a stored value is not taken back.
  const TPropTable* Published() const override;
  std::string Charset;
  bool DefaultForCharset = false;
  bool Compiled = false;
  int32_t CollationId = 0;
  int32_t SortLen = 0;
  void Assign(const TPersistent& source) override;
  void DoRefresh() override;
  // Reads one row of "show collation" (names only: just the name).
  void ReadRow(TMyQuery& query, bool namesOnly);
};

class TMyCollations : public TMetaItemsCollection {
 public:
  explicit TMyCollations(TPersistent* owner) : TMetaItemsCollection(owner, TMetaItemClass::Of<TMyCollation>()) {}
  std::string ClassName() const override { return "TMyCollations"; }
  TMyCollation* Add() { return static_cast<TMyCollation*>(AddNew()); }
  TMyCollation* GetItem(int index) const { return static_cast<TMyCollation*>(TCollection::GetItem(index)); }
  TMyCollation* FindByName(const std::string& name) const {
    return dynamic_cast<TMyCollation*>(TMetaItemsCollection::FindByName(name));
  }

  std::string GetCollationCharset(const std::string& name) const;
  void GetCharsets(TStringList& strings, const std::string& collationName = "") const;
  void GetCollations(TStringList& strings, const std::string& charset) const;
  std::string GetDefaultCollation(const std::string& charset) const;

 protected:
  void DoRefresh() override { Read(false); }
  void DoRefreshNames() override { Read(true); }

 private:
  void Read(bool namesOnly);
};
