#pragma once
// The metadata model: database objects (tables, views, procedures, synonyms) with their
// fields, foreign-key relations and procedure parameters, as the metadata container owns
// them. Every class batches and forwards its changes (a field's change reaches its list,
// its object and the container). Names are syntax-tree names in the owner's SQL context
// and compare under that context's rules. Fields load on first demand through the
// context's catalogue dialect. One thread at a time, the one that owns the container.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DataSet.h"
#include "zqAST.h"
#include "zqASTStats.h"
#include "zqSQLContext.h"

struct _xmlDoc;
struct _xmlNode;
using TzqXMLDocument = _xmlDoc*;
using TzqXMLElement = _xmlNode*;

class TzqMetadataContainer;
class TzqMetadataObjectHashBucket;

enum class TParamType : uint8_t { ptUnknown = 0, ptInput, ptOutput, ptInputOutput, ptResult };
enum TzqCardinality : uint8_t { crNone = 0, crOne = 1, crMany = 2 };

// Base of every catalogue item: its owner (which frees it), its context and its XML form.
// One thread at a time, as its container.
class TzqMetadataBase : public TzqUpdatablePersistent {
 public:
  TzqMetadataBase(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) : TzqUpdatablePersistent(owner), FContext(ctx) {}
  std::string ClassName() const override { return "TzqMetadataBase"; }
  TzqSQLContext* SQLContext() const { return FContext; }
  int Tag = 0;

  // A new unattached element with the tag, filled with this object.
  virtual TzqXMLElement SaveToXML(TzqXMLDocument doc, const std::string& tag);
  // A new instance of this run-time class (the virtual constructor).
  virtual std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const = 0;
  // Raises EConvertError for a source of another family.
  virtual void Assign(const TzqMetadataBase& source);
  // A new instance of source's class in newOwner and ctx, assigned from source.
  static std::unique_ptr<TzqMetadataBase> CloneInto(const TzqMetadataBase& source, TzqUpdatablePersistent* newOwner,
                                                    TzqSQLContext* ctx);

 private:
  TzqSQLContext* FContext;
};

class TzqMetadataCollectionBase;

// A catalogue item that lives in a collection (a field, a relation, a parameter).
class TzqMetadataCollectionItemBase : public TzqMetadataBase {
 public:
  TzqMetadataCollectionItemBase(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) : TzqMetadataBase(owner, ctx) {}
  TzqMetadataCollectionBase* Collection() const;
  virtual void LoadFromXML(TzqXMLElement /*element*/) {}
};

// An owning list of items of one class, in insertion order.
class TzqMetadataCollectionBase : public TzqMetadataBase {
 public:
  using TItemFactory = std::function<std::unique_ptr<TzqMetadataCollectionItemBase>(TzqMetadataCollectionBase*)>;
  TzqMetadataCollectionBase(TzqUpdatablePersistent* owner, TzqSQLContext* ctx, TItemFactory factory)
      : TzqMetadataBase(owner, ctx), FFactory(std::move(factory)) {}
  virtual std::string GetItemTagName() const { return "item"; }

  TzqMetadataCollectionItemBase* AddItem();
  void Clear();
  void Delete(int index);
  void Remove(TzqMetadataCollectionItemBase* item);
  void Move(int from, int to);
  void Sort(
      const std::function<bool(const TzqMetadataCollectionItemBase*, const TzqMetadataCollectionItemBase*)>& less);
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TzqMetadataCollectionItemBase* GetItem(int index) const;
  int IndexOf(const TzqMetadataCollectionItemBase* item) const;
  void SetCapacity(int n) { FItems.reserve(n > 0 ? n : 0); }
  void Assign(const TzqMetadataBase& source) override;
  TzqXMLElement SaveToXML(TzqXMLDocument doc, const std::string& tag) override;
  virtual void LoadFromXML(TzqXMLElement element);

 protected:
  std::vector<std::unique_ptr<TzqMetadataCollectionItemBase>> FItems;

 private:
  TItemFactory FFactory;
};

// A column of a catalogue object: its name, type, size, keys, nullability and descriptions.
class TzqMetadataField : public TzqMetadataCollectionItemBase {
 public:
  TzqMetadataField(TzqUpdatablePersistent* owner, TzqSQLContext* ctx);
  ~TzqMetadataField() override;
  std::string ClassName() const override { return "TzqMetadataField"; }
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataField>(owner, ctx);
  }

  TSQLQualifiedName& Name() const { return *FName; }
  void SetName(const TSQLQualifiedName* name);
  std::string GetNameStr() const;
  std::string GetNameStrNotQuoted() const;
  // Parses the text as a name; raises "Invalid object name" when it does not parse.
  void SetNameStr(const std::string& text);
  void SetNameFromToken(const TastToken& token);
  void SetNameFromNode(const TSQLAliasObjectAlias* alias);
  const std::string& Expression() const { return FExpression; }
  TSQLExpressionItem* ExpressionAST() const { return FExpressionAST.get(); }
  // Parses a non-empty text as an expression (parse errors propagate, the old one stays).
  void SetExpression(const std::string& text);
  bool IsVirtualCalculatedField() const { return FExpressionAST != nullptr; }

  const std::string& AltName() const { return FAltName; }
  void SetAltName(const std::string& v) { SetValue(FAltName, v); }
  const std::string& ShortDescription() const { return FShortDescription; }
  void SetShortDescription(const std::string& v) { SetValue(FShortDescription, v); }
  const std::string& LongDescription() const { return FLongDescription; }
  void SetLongDescription(const std::string& v) { SetValue(FLongDescription, v); }
  const std::string& FieldTypeName() const { return FFieldTypeName; }
  void SetFieldTypeName(const std::string& v) { SetValue(FFieldTypeName, v); }
  TFieldType FieldType() const { return FFieldType; }
  void SetFieldType(TFieldType v) { SetValue(FFieldType, v); }
  int Size() const { return FSize; }
  void SetSize(int v) { SetValue(FSize, v); }
  int Precision() const { return FPrecision; }
  void SetPrecision(int v) { SetValue(FPrecision, v); }
  int Scale() const { return FScale; }
  void SetScale(int v) { SetValue(FScale, v); }
  bool PrimaryKey() const { return FPrimaryKey; }
  void SetPrimaryKey(bool v) { SetValue(FPrimaryKey, v); }
  bool Nullable() const { return FNullable; }
  void SetNullable(bool v) { SetValue(FNullable, v); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool v) { SetValue(FReadOnly, v); }

  TzqStatsObjects& UsedObjects() const { return *FUsedObjects; }
  TzqStatsColumns& UsedColumns() const { return *FUsedColumns; }

  void Assign(const TzqMetadataBase& source) override;
  // From a dataset field or a field definition.
  void AssignField(const TField& field);
  void AssignFieldDef(const TFieldDef& def);
  TzqXMLElement SaveToXML(TzqXMLDocument doc, const std::string& tag) override;
  void LoadFromXML(TzqXMLElement element) override;

 private:
  template <class T>
  void SetValue(T& slot, const T& v) {
    if (slot == v) return;
    slot = v;
    SignalChange();
  }
  void SetOnePartName(const std::string& text);
  std::unique_ptr<TSQLQualifiedName> FName;
  std::string FAltName, FExpression, FShortDescription, FLongDescription, FFieldTypeName;
  std::unique_ptr<TSQLExpressionItem> FExpressionAST;
  TFieldType FFieldType = TFieldType::ftUnknown;
  int FSize = 0, FPrecision = 0, FScale = 0;
  bool FPrimaryKey = false, FNullable = true, FReadOnly = false;
  std::unique_ptr<TzqStatsObjects> FUsedObjects;
  std::unique_ptr<TzqStatsColumns> FUsedColumns;
};

// The fields of a catalogue object, loaded from the server on first use when not given.
class TzqMetadataFieldsList : public TzqMetadataCollectionBase {
 public:
  TzqMetadataFieldsList(TzqUpdatablePersistent* owner, TzqSQLContext* ctx);
  std::string ClassName() const override { return "TzqMetadataFieldsList"; }
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataFieldsList>(owner, ctx);
  }
  std::string GetItemTagName() const override { return "field"; }
  bool Loaded = false;

  TzqMetadataField* Add();
  TzqMetadataField* AddField(const TSQLQualifiedName& name, TFieldType type, int size, bool nullable, bool readOnly,
                             const std::string& shortDescription, const std::string& longDescription,
                             const std::string& altName);
  // Raises "Invalid object name" for a text that is not a name.
  TzqMetadataField* AddFieldByText(const std::string& text);
  TzqMetadataField* AddFieldByToken(const TastToken& token);
  TzqMetadataField* AddFromFieldDef(const TFieldDef& def);
  int IndexOfName(const std::string& text) const;
  int IndexOfQualifiedName(const TSQLQualifiedName& name) const;
  TzqMetadataField* GetField(int index) const { return static_cast<TzqMetadataField*>(GetItem(index)); }
  void Assign(const TzqMetadataBase& source) override;
};

// An owning list of names (relation key and child fields, custom aggregate functions).
class TzqMetadataQualifiedNamesList : public TzqMetadataBase {
 public:
  TzqMetadataQualifiedNamesList(TzqUpdatablePersistent* owner, TzqSQLContext* ctx);
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataQualifiedNamesList>(owner, ctx);
  }
  int Add(const TSQLQualifiedName& name);
  int AddIdentifier(const TastTokenIdentifier& id);
  int IndexOf(const TSQLQualifiedName& name) const { return FList->IndexOf(name); }
  int GetCount() const { return FList->Count(); }
  TSQLQualifiedName* GetItem(int index) const { return FList->GetItem(index); }
  void Clear();
  void Assign(const TzqMetadataBase& source) override;
  TzqXMLElement SaveToXMLItems(TzqXMLDocument doc, const std::string& tag, const std::string& itemTag);
  void LoadFromXML(TzqXMLElement element, const std::string& itemTag);

 private:
  std::unique_ptr<TSQLQualifiedNamesList> FList;
};

// A foreign key between two catalogue objects: the referenced object and the column pairs.
class TzqMetadataRelation : public TzqMetadataCollectionItemBase {
 public:
  TzqMetadataRelation(TzqUpdatablePersistent* owner, TzqSQLContext* ctx);
  std::string ClassName() const override { return "TzqMetadataRelation"; }
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataRelation>(owner, ctx);
  }
  bool IsForeignKey = false;
  TzqMetadataQualifiedNamesList& KeyFields() const { return *FKeyFields; }
  TzqMetadataQualifiedNamesList& ChildFields() const { return *FChildFields; }
  TzqCardinality KeyCardinality() const { return FKeyCardinality; }
  void SetKeyCardinality(TzqCardinality v);
  TzqCardinality ChildCardinality() const { return FChildCardinality; }
  void SetChildCardinality(TzqCardinality v);
  TSQLQualifiedName& ChildDatabase() const { return *FChildDatabase; }
  TastTokenIdentifier& ChildSchema() const { return *FChildSchema; }
  TastTokenIdentifier& ChildName() const { return *FChildName; }
  TSQLQualifiedName& ChildFullName() const { return *FChildFullName; }
  void SetChildDatabase(const TSQLQualifiedName* name);
  void SetChildSchema(const TastTokenIdentifier* id);
  void SetChildName(const TastTokenIdentifier* id);
  void RebuildChildFullName();
  void Assign(const TzqMetadataBase& source) override;
  TzqXMLElement SaveToXML(TzqXMLDocument doc, const std::string& tag) override;
  void LoadFromXML(TzqXMLElement element) override;

 private:
  std::unique_ptr<TzqMetadataQualifiedNamesList> FKeyFields, FChildFields;
  TzqCardinality FKeyCardinality = crOne, FChildCardinality = crMany;
  std::unique_ptr<TSQLQualifiedName> FChildDatabase, FChildFullName;
  std::unique_ptr<TastTokenIdentifier> FChildSchema, FChildName;
};

// The relations of a catalogue object.
class TzqMetadataRelationsList : public TzqMetadataCollectionBase {
 public:
  TzqMetadataRelationsList(TzqUpdatablePersistent* owner, TzqSQLContext* ctx);
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataRelationsList>(owner, ctx);
  }
  std::string GetItemTagName() const override { return "relation"; }
  TzqMetadataRelation* Add() { return static_cast<TzqMetadataRelation*>(AddItem()); }
  TzqMetadataRelation* GetRelation(int index) const { return static_cast<TzqMetadataRelation*>(GetItem(index)); }
  int IndexOfRelation(const TzqMetadataQualifiedNamesList& keyFields, const TSQLQualifiedName& childDatabase,
                      const TastTokenIdentifier& childSchema, const TastTokenIdentifier& childName,
                      const TzqMetadataQualifiedNamesList& childFields) const;
};

// A parameter of a procedure or function: name, type, direction.
class TzqMetadataParameter : public TzqMetadataCollectionItemBase {
 public:
  TzqMetadataParameter(TzqUpdatablePersistent* owner, TzqSQLContext* ctx);
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataParameter>(owner, ctx);
  }
  TastTokenIdentifier& Name() const { return *FName; }
  std::string AltName, ShortDescription, LongDescription;
  TFieldType FieldType = TFieldType::ftUnknown;
  int Size = 0, Precision = 0, Scale = 0;
  TParamType ParamType = TParamType::ptUnknown;
  void Assign(const TzqMetadataBase& source) override;
  TzqXMLElement SaveToXML(TzqXMLDocument doc, const std::string& tag) override;
  void LoadFromXML(TzqXMLElement element) override;

 private:
  std::unique_ptr<TastTokenIdentifier> FName;
};

// The parameters of a procedure.
class TzqMetadataParametersList : public TzqMetadataCollectionBase {
 public:
  TzqMetadataParametersList(TzqUpdatablePersistent* owner, TzqSQLContext* ctx);
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataParametersList>(owner, ctx);
  }
  std::string GetItemTagName() const override { return "parameters"; }
  bool Loaded = false;
  TzqMetadataParameter* Add();
  TzqMetadataParameter* GetParameter(int index) const { return static_cast<TzqMetadataParameter*>(GetItem(index)); }
  void Assign(const TzqMetadataBase& source) override;
};

enum class TzqObjectKind { Object, Table, View, Procedure, Synonym };

// A catalogue object (table, view, procedure, synonym) with its fields, relations and
// parameters; owned by its container.
class TzqMetadataObject : public TzqMetadataBase {
 public:
  // The owner must be a container or null.
  TzqMetadataObject(TzqUpdatablePersistent* owner, TzqSQLContext* ctx);
  ~TzqMetadataObject() override;
  std::string ClassName() const override { return "TzqMetadataObject"; }
  virtual TzqObjectKind Kind() const { return TzqObjectKind::Object; }

  TzqMetadataContainer* Container() const { return FContainer; }
  TastTokenIdentifier& DbLink() const { return *FDbLink; }
  TSQLQualifiedName& Database() const { return *FDatabase; }
  TastTokenIdentifier& Schema() const { return *FSchema; }
  TastTokenIdentifier& Name() const { return *FName; }
  TSQLQualifiedName& FullName() const { return *FFullName; }
  void SetDbLink(const TastTokenIdentifier* id);
  void SetDatabase(const TSQLQualifiedName* name);
  void SetSchema(const TastTokenIdentifier* id);
  void SetName(const TastTokenIdentifier* id);
  void RebuildFullName();

  const std::string& AltName() const { return FAltName; }
  void SetAltName(const std::string& text);
  const std::string& Expression() const { return FExpression; }
  TSQLFromSource* ExpressionTree() const { return FExpressionTree.get(); }
  void SetExpression(const std::string& text);
  bool System = false;
  bool Visible = true;
  std::string ShortDescription, LongDescription;

  std::string GetNameStr() const;
  std::string GetObjectName() const { return std::string(FName->Text()); }
  std::unique_ptr<TSQLQualifiedName> BuildQualifiedName(bool withDatabase, bool withSchema,
                                                        TzqObjectPrefixSkipping prefixSkipping, bool withName) const;
  std::string GetQualifiedNameText(bool withDatabase, bool withSchema, TSQLBuilder& builder, bool withName) const;
  bool MatchesName(const TSQLQualifiedName& name) const;
  bool MatchesParts(const TastTokenIdentifier& name, const TastTokenIdentifier* schema,
                    const TSQLQualifiedName* database) const;

  virtual TzqMetadataFieldsList& GetFields();
  virtual void SetFields(const TzqMetadataFieldsList& list);
  virtual TzqMetadataRelationsList& GetRelations();
  virtual void SetRelations(const TzqMetadataRelationsList& list);
  TzqMetadataFieldsList& OwnFields() const { return *FFields; }
  TzqMetadataRelationsList& OwnRelations() const { return *FRelations; }
  virtual std::string GetXMLTagName() const { return "object"; }
  virtual void LoadFromXML(TzqXMLElement element);
  // The kind's load through the SQL context's catalogue dialect.
  virtual void LoadFields();
  void EnsureFieldsLoaded();
  // Empty for a procedure whose parameters are not loaded.
  virtual std::string GetEmptyResultSQL(const std::string& columns);

  void Assign(const TzqMetadataBase& source) override;
  TzqXMLElement SaveToXML(TzqXMLDocument doc, const std::string& tag) override;
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataObject>(owner, ctx);
  }

  // Hash links kept by the container.
  TzqMetadataObjectHashBucket* NameBucket = nullptr;
  TzqMetadataObjectHashBucket* AltNameBucket = nullptr;

 protected:
  void SaveFieldsAndRelations(TzqXMLDocument doc, TzqXMLElement element);

 private:
  TzqMetadataContainer* FContainer;
  std::unique_ptr<TastTokenIdentifier> FDbLink, FSchema, FName;
  std::unique_ptr<TSQLQualifiedName> FDatabase, FFullName;
  std::string FAltName, FExpression;
  std::unique_ptr<TSQLFromSource> FExpressionTree;
  std::unique_ptr<TzqMetadataFieldsList> FFields;
  std::unique_ptr<TzqMetadataRelationsList> FRelations;
};

// A table of the catalogue.
class TzqMetadataTable : public TzqMetadataObject {
 public:
  using TzqMetadataObject::TzqMetadataObject;
  std::string ClassName() const override { return "TzqMetadataTable"; }
  TzqObjectKind Kind() const override { return TzqObjectKind::Table; }
  std::string GetXMLTagName() const override { return "table"; }
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataTable>(owner, ctx);
  }
};

// A view of the catalogue.
class TzqMetadataView : public TzqMetadataObject {
 public:
  using TzqMetadataObject::TzqMetadataObject;
  std::string ClassName() const override { return "TzqMetadataView"; }
  TzqObjectKind Kind() const override { return TzqObjectKind::View; }
  std::string GetXMLTagName() const override { return "view"; }
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataView>(owner, ctx);
  }
};

// A procedure or table function of the catalogue, with its parameters and result fields.
class TzqMetadataProcedure : public TzqMetadataObject {
 public:
  TzqMetadataProcedure(TzqUpdatablePersistent* owner, TzqSQLContext* ctx);
  std::string ClassName() const override { return "TzqMetadataProcedure"; }
  TzqObjectKind Kind() const override { return TzqObjectKind::Procedure; }
  std::string GetXMLTagName() const override { return "procedure"; }
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataProcedure>(owner, ctx);
  }
  TzqMetadataParametersList& Parameters() const { return *FParameters; }
  void SetParameters(const TzqMetadataParametersList& list) { FParameters->Assign(list); }
  std::string GetEmptyResultSQL(const std::string& columns) override;
  void Assign(const TzqMetadataBase& source) override;

 private:
  std::unique_ptr<TzqMetadataParametersList> FParameters;
};

// A synonym: it names another object, whose fields it reads.
class TzqMetadataSynonym : public TzqMetadataObject {
 public:
  TzqMetadataSynonym(TzqUpdatablePersistent* owner, TzqSQLContext* ctx);
  std::string ClassName() const override { return "TzqMetadataSynonym"; }
  TzqObjectKind Kind() const override { return TzqObjectKind::Synonym; }
  std::string GetXMLTagName() const override { return "synonym"; }
  std::unique_ptr<TzqMetadataBase> NewInstance(TzqUpdatablePersistent* owner, TzqSQLContext* ctx) const override {
    return std::make_unique<TzqMetadataSynonym>(owner, ctx);
  }
  TSQLQualifiedName& RefDatabase() const { return *FRefDatabase; }
  TastTokenIdentifier& RefSchema() const { return *FRefSchema; }
  TastTokenIdentifier& RefName() const { return *FRefName; }
  TSQLQualifiedName& RefShortName() const { return *FRefShortName; }
  TSQLQualifiedName& RefFullName() const { return *FRefFullName; }
  void SetRefDatabase(const TSQLQualifiedName* name);
  void SetRefSchema(const TastTokenIdentifier* id);
  void SetRefName(const TastTokenIdentifier* id);
  void RebuildRefNames();
  // Looked up anew at every call; null when RefName is empty or nothing matches.
  TzqMetadataObject* GetReferencedObject() const;

  TzqMetadataFieldsList& GetFields() override;
  void SetFields(const TzqMetadataFieldsList& list) override;
  TzqMetadataRelationsList& GetRelations() override;
  void SetRelations(const TzqMetadataRelationsList& list) override;
  void LoadFields() override;
  void LoadFromXML(TzqXMLElement element) override;
  TzqXMLElement SaveToXML(TzqXMLDocument doc, const std::string& tag) override;
  void Assign(const TzqMetadataBase& source) override;

 private:
  std::unique_ptr<TSQLQualifiedName> FRefDatabase, FRefShortName, FRefFullName;
  std::unique_ptr<TastTokenIdentifier> FRefSchema, FRefName;
};

// A new object of the kind, owned by the caller until it is added to a container.
std::unique_ptr<TzqMetadataObject> NewMetadataObject(TzqObjectKind kind, TzqMetadataContainer* container,
                                                     TzqSQLContext* ctx);

// Localized message texts of the metadata side.
std::string zqMsgNoSyntaxProvider();
std::string zqMsgNoMetadataProvider();
std::string zqMsgBadObjectName();
