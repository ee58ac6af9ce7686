#pragma once
// What every schema convertor shares, whatever the target product: the conversion options,
// the selection of source objects (item ids), the data type map with its lookup, the
// naming rules that make source names valid and unique for the target, and the translation
// of source column defaults. A target derives from TCoreDBConvertor and supplies the
// conversion, its default type map, its literal texts and its naming rules.
//
// Convertors are made with TCoreDBConvertor::Create<T>() so that the virtual factories run
// after construction. The wizard owns one for as long as it runs; one thread at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

#include "Collection.h"
#include "CoreMeta.h"
#include "Persistent.h"
#include "StringList.h"

class TCoreDatabase;
class TCoreField;
class TMetaDatabase;

// The options of one conversion; the wizard sets them from its controls.
class TCoreDBConvertorOptions : public TPersistent {
 public:
  uint8_t NameRules = 0;  // 0 ANSI SQL-92 (18 characters), 1 ANSI SQL-99 (128, case-sensitive)
  uint8_t NamesCase = 0;  // 0 unchanged, 1 lower case, 2 upper case
  bool UseTargetNameRules = true;
  bool ConvertDefaults = true;
  bool KeepNotNull = true;
  bool ConvertNames = false;

  std::string ClassName() const override { return "TCoreDBConvertorOptions"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;
};

// Size and Precision codes of a rule besides a plain number.
namespace FieldMapSize {
constexpr int32_t FromSource = -2;   // the source column's size or scale
constexpr int32_t TypeDefault = -3;  // the target type's default
}  // namespace FieldMapSize

// One rule of the data type map.
class TCoreFieldMap : public TCollectionItem {
 public:
  std::string SourceTypeName;  // empty: the rule matches by SourceFieldType
  TSQLFieldType SourceFieldType = TSQLFieldType::sqlftUnknown;
  int32_t Size = 0;
  int32_t Precision = 0;
  bool Enabled = true;
  bool MaxSize = false;

  std::string ClassName() const override { return "TCoreFieldMap"; }
  const TPropTable* Published() const override;
  void Assign(const TPersistent& source) override;
};

using TCoreFieldMapClass = std::function<std::unique_ptr<TCoreFieldMap>()>;

// The data type map: rules of one item class, in lookup order.
class TCoreFieldMaps : public TCollection {
 public:
  explicit TCoreFieldMaps(TCoreFieldMapClass itemClass = [] { return std::make_unique<TCoreFieldMap>(); });
  std::string ClassName() const override { return "TCoreFieldMaps"; }

  TCoreFieldMap* Add() { return static_cast<TCoreFieldMap*>(AddNew()); }
  TCoreFieldMap* GetItem(int index) const { return static_cast<TCoreFieldMap*>(TCollection::GetItem(index)); }
  // Over the enabled rules: the first whose SourceTypeName equals typeText (letter case
  // ignored), else the first for fieldType, else the first catch-all (sqlftUnknown); -1.
  int IndexOfMap(const std::string& typeText, TSQLFieldType fieldType) const;

 protected:
  std::unique_ptr<TCollectionItem> CreateItem() const override { return FItemClass(); }

 private:
  TCoreFieldMapClass FItemClass;
};

// Literal kinds of GetLiteralText.
namespace LiteralKind {
constexpr int True = 1, False = 2, Null = 3, CurrentDateTime = 4, MSSQLCurrentTimestamp = 5, CurrentUser = 6;
// The empty text as a default: a target whose empty default text means "none" names it.
constexpr int EmptyText = 7;
// Today's date without a time of day (CURRENT_DATE, Access's Date()).
constexpr int CurrentDate = 8;
}  // namespace LiteralKind

class TCoreDBConvertor : public TPersistent {
 public:
  // Makes a convertor of class T and runs its factories and Initialize.
  template <class T, class... A>
  static std::unique_ptr<T> Create(A&&... args) {
    auto convertor = std::make_unique<T>(std::forward<A>(args)...);
    convertor->Construct();
    return convertor;
  }
  ~TCoreDBConvertor() override;
  TCoreDBConvertor(const TCoreDBConvertor&) = delete;
  TCoreDBConvertor& operator=(const TCoreDBConvertor&) = delete;
  std::string ClassName() const override { return "TCoreDBConvertor"; }

  TCoreDBConvertorOptions& Options() const { return *FOptions; }
  TCoreFieldMaps& FieldMaps() const { return *FFieldMaps; }
  TCoreDatabase* Source() const { return FSource; }
  TMetaDatabase* Target() const { return FTarget; }

  // Empties the name registers and runs DoConvert; Source and Target are set only meanwhile.
  void Convert(TCoreDatabase& source, TMetaDatabase& target);

  void SetObjectSelected(bool selected, TCoreItemId id);
  bool IsObjectSelected(TCoreItemId id) const;
  void ClearSelection() { FSelection.clear(); }

  // forItem: a field, index or key name (the field rules), else a table name.
  std::string MakeValidName(const std::string& name, const std::string& defaultWord, bool forItem) const;
  std::string GetUniqueTableName(const std::string& name, const std::string& defaultWord);
  std::string GetUniqueTableItemName(const std::string& itemName, const std::string& tableName, bool reset,
                                     const std::string& defaultWord);
  // The source default as the target's default text; empty when it is dropped. A quoted
  // constant is the text it holds, whatever characters it has (the empty one as the
  // target's EmptyText literal); an unquoted text is dropped when it looks like an
  // expression (an operator, a bracket, a line break).
  std::string ConvertDefaultValue(const TCoreField& field) const;
  // The default text cleaned of source quoting (first half of ConvertDefaultValue); quoted,
  // when given, tells whether it was one quoted constant, expression whether it was a quoted
  // constant with more after it than a cast ('a' || 'b').
  std::string CleanDefault(const TCoreField& field, bool* quoted = nullptr, bool* expression = nullptr) const;

  virtual std::unique_ptr<TCoreDBConvertorOptions> CreateOptions();
  virtual std::unique_ptr<TCoreFieldMaps> CreateFieldMaps();
  virtual void Initialize() {}
  virtual void DoConvert(TCoreDatabase& source, TMetaDatabase& target);
  virtual std::string GetLiteralText(int literalKind) const = 0;
  virtual TServerKind GetTargetServerKind() const = 0;
  virtual bool IsCaseSensitive() const;
  virtual bool IsValidTableNameChar(char32_t c) const;
  virtual int GetMaxTableNameLength() const;
  virtual bool IsValidFieldNameChar(char32_t c) const;
  virtual int GetMaxFieldNameLength() const;
  virtual bool IsValidFirstNameChar(char32_t c) const;
  virtual bool IsReservedWord(const std::string& word) const;

 protected:
  TCoreDBConvertor();
  // Runs the factories and Initialize; called once by Create.
  void Construct();

 private:
  TServerKind SourceServerKind(const TCoreField& field) const;

  std::unique_ptr<TCoreDBConvertorOptions> FOptions;
  std::unordered_set<TCoreItemId> FSelection;
  std::unique_ptr<TCoreFieldMaps> FFieldMaps;
  // The names given so far, by NameKey: a lookup and an addition cost the same however
  // many there are.
  std::string NameKey(const std::string& name) const;
  bool FNamesCaseSensitive = false;
  std::unordered_set<std::string> FTableNames;
  std::unordered_set<std::string> FItemNames;
  TMetaDatabase* FTarget = nullptr;
  TCoreDatabase* FSource = nullptr;
};
