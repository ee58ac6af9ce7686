#pragma once
// Dotted names of the syntax tree: TSQLQualifiedName (parts stored last part first, item 0
// is the object or column name itself), object names and column names that can be bound to
// the FROM source they refer to (bound names print through their source), lists of names
// and collections of identifiers. Same thread rules as every tree.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "zqASTNode.h"

class TSQLFromSource;
class TzqMetadataField;

// A dotted name (database.schema.object, or a column's parts) with an optional database link;
// its parts are identifier tokens it owns. Compared through the context's case rules.
class TSQLQualifiedName : public TastTokenList {
  TAST_CLASS_DECL(TSQLQualifiedName)
  TAST_CHILD(TastToken, DatabaseLink)
 public:
  explicit TSQLQualifiedName(TastContext* ctx);

  // Parts: item 0 is the last part, the highest index the outermost qualifier. One part is
  // held in the node itself, up to three in the list's first block.
  TastNode* Part(int index) const { return GetItem(index); }
  int PartCount() const { return GetCount(); }
  // New last part with exactly this text and flag.
  void AppendIdentifier(std::string_view text, bool caseSensitive);
  void AppendPart(std::unique_ptr<TastNode> token);   // new last part
  void PrependPart(std::unique_ptr<TastNode> token);  // new outermost part
  // The text parsed as an identifier (retried between the dialect's quotes); raises
  // EConvertError when it does not parse.
  void AppendParsedIdentifier(const std::string& text);
  // Clones of other's parts follow this name's parts ("db.sch" + "tbl" = "db.sch.tbl").
  void AppendName(const TSQLQualifiedName& other);
  std::unique_ptr<TastNode> ExtractLastPart();
  void DeleteFirstPart();
  // Removes all parts and the database link.
  void Clear();
  bool StartsWith(const TSQLQualifiedName& other) const;

  std::string GetSQL();
  std::string GetRealNameSQL();
  std::string GetUnquotedSQL();
  std::string GetPartsSQL();

  void BuildPartsOnlySQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  virtual void BuildPartsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  virtual void BuildLinkSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  virtual void BuildFullSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  // The link when set, then the parts from the outermost to item 0.
  virtual void GetNameParts(TastNodeList& list) const;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  std::unique_ptr<TSQLQualifiedName> Clone(TastContext* ctx = nullptr) const { return CloneAs<TSQLQualifiedName>(ctx); }
  // A new element named tag (not linked) with one element per part, item 0 first.
  _xmlNode* SaveToXML(_xmlDoc* doc, const std::string& tag, const std::string& partTag) const;
  // Clears the name, then reads one identifier per child element named partTag. An element
  // that fails to load is left out, and once the others have loaded an Exception names each
  // one that failed (its number and the reason).
  void LoadFromXML(_xmlNode* element, const std::string& partTag);
};

// Name of a database object or function in FROM, or the qualifier of "source.*".
class TSQLDatabaseObject : public TSQLQualifiedName {
  TAST_CLASS_DECL(TSQLDatabaseObject)
 public:
  using TSQLQualifiedName::TSQLQualifiedName;
  TSQLFromSource* BoundSource = nullptr;  // not owned

  void DoAssign(const TastNodeBase* source) override;
  void Unbind() override;
  void SourceRemoved(TastNodeBase* source) override;
  void GetBoundSources(TastNodeList& list) override;
  void RemapReferences(const std::unordered_map<const TastNodeBase*, TastNodeBase*>& map) override;
  int UpdateStats() override;
  void GetNameParts(TastNodeList& list) const override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  void BuildPartsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  // The name with the database and schema prefixes skipped by the builder's setting.
  void BuildObjectNameSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
  std::unique_ptr<TSQLDatabaseObject> Clone(TastContext* ctx = nullptr) const {
    return CloneAs<TSQLDatabaseObject>(ctx);
  }
};

// A column reference.
class TSQLObjectColumn : public TSQLQualifiedName {
  TAST_CLASS_DECL(TSQLObjectColumn)
 public:
  explicit TSQLObjectColumn(TastContext* ctx);
  ~TSQLObjectColumn() override;
  // The flag first, so that it fills the room after the list's own data (see FItems).
  bool OuterJoinMark = false;             // "(+)" after the column
  TSQLFromSource* BoundSource = nullptr;  // not owned
  // The column's own copy of the metadata field it is bound to, or null (in the node's side
  // record: most columns of a parsed tree have none).
  TzqMetadataField* MetadataField() const;
  // Null frees the copy; otherwise the field is copied into it.
  void SetMetadataField(const TzqMetadataField* field);
  // A bound column with a field whose alternate name is shown prints that name.
  void BuildPartsSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;

  void DoAssign(const TastNodeBase* source) override;
  void Unbind() override;
  void SourceRemoved(TastNodeBase* source) override;
  void GetBoundSources(TastNodeList& list) override;
  void GetColumnReferences(TastNodeList& list) override;
  void RemapReferences(const std::unordered_map<const TastNodeBase*, TastNodeBase*>& map) override;
  int UpdateStats() override;
  void GetNameParts(TastNodeList& list) const override;
  void DoBuildSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f) override;
  std::unique_ptr<TSQLObjectColumn> Clone(TastContext* ctx = nullptr) const { return CloneAs<TSQLObjectColumn>(ctx); }
  // True when the builder expands calculated fields and this bound column names one.
  bool IsExpandedCalculatedField(const TSQLBuilder& b) const;

 private:
  // Prints the calculated field's expression, fixed up against the bound source alone;
  // false (nothing printed) when that field is already being printed further out.
  bool BuildCalculatedSQL(TSQLBuilder& b, TSQLBuilderSelectFormat& f);
};

// Adds to list the parts a bound name takes from its source: the alias name, else the
// parts of the FROM object's name (outermost first).
void AddSourceQualifierParts(TSQLFromSource* source, TastNodeList& list);

// An owning (or not) list of names in one context.
class TSQLQualifiedNamesList {
 public:
  explicit TSQLQualifiedNamesList(TastContext* ctx, bool ownsObjects = true) : FContext(ctx), FOwns(ownsObjects) {}
  ~TSQLQualifiedNamesList();
  TSQLQualifiedNamesList(const TSQLQualifiedNamesList&) = delete;
  TSQLQualifiedNamesList& operator=(const TSQLQualifiedNamesList&) = delete;

  TastContext* Context() const { return FContext; }
  int Add(TSQLQualifiedName* name);  // owned when the list owns its objects
  int Add(std::unique_ptr<TSQLQualifiedName> name) { return Add(name.release()); }
  // A name of one identifier.
  int AddName(const std::string& text, bool caseSensitive);
  // A name of one built-in token.
  int AddBuiltinName(const std::string& text);
  int Count() const { return static_cast<int>(FItems.size()); }
  TSQLQualifiedName* GetItem(int index) const;
  int IndexOf(const TSQLQualifiedName& name) const;
  // Indexes the names of one token by their text with ASCII letter case folded, so that
  // IndexOf of such a name compares only the names it may equal (the answer stays the one
  // the full search gives). For a list whose items are not changed in place afterwards (the
  // dialect's name lists a context keeps); adding, clearing, sorting or loading drops it.
  void BuildIndex();
  void Sort();
  void Clear();
  void Assign(const TSQLQualifiedNamesList& other);
  // A new element named listTag (not linked) holding each name under nameTag, parts "item".
  _xmlNode* SaveToXML(_xmlDoc* doc, const std::string& listTag, const std::string& nameTag) const;
  // Clears, then loads one name per child element named nameTag. A name that fails to load
  // is left out, and once the others have loaded an Exception names each one that failed.
  void LoadFromXML(_xmlNode* element, const std::string& nameTag);

 private:
  void DropIndex() { FIndex.reset(); }
  TastContext* FContext;
  bool FOwns;
  std::vector<TSQLQualifiedName*> FItems;
  // The items of one ASCII token by folded text, and the others (searched for every name).
  struct TIndex {
    std::unordered_map<std::string, std::vector<int>> Folded;
    std::vector<int> Others;
  };
  std::unique_ptr<TIndex> FIndex;
};

// A collection of identifiers (lists of schema names).
class TSQLIdentifiersCollection : public TastNodeWithCollection {
  TAST_CLASS_DECL(TSQLIdentifiersCollection)
 public:
  explicit TSQLIdentifiersCollection(TastContext* ctx)
      : TastNodeWithCollection(ctx, &TastTokenIdentifier::StaticClass()) {}
  TastTokenIdentifier* GetItem(int index) const {
    return static_cast<TastTokenIdentifier*>(TastNodeWithCollection::GetItem(index));
  }
  _xmlNode* SaveToXML(_xmlDoc* doc, const std::string& tag, const std::string& itemTag) const;
  // Clears, then adds one identifier per child element named itemTag; a failing element
  // ends the load with its error (the identifiers read so far stay).
  void LoadFromXML(_xmlNode* element, const std::string& itemTag);
};
