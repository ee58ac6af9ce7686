#pragma once
// The metadata filter of the query builder: items naming object kinds, a schema mask and
// an object mask ("%" any run, "_" one character) that include or exclude objects. It is
// turned into the LIKE condition of a catalogue query and applied to each fetched object.
// Owned by the query builder component; one thread at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TzqSQLContext;
class TzqMetadataObject;

enum TzqMetadataFilterApplyFor : uint8_t { mfTables = 0, mfViews = 1, mfProcedures = 2, mfSynonyms = 3 };
using TzqMetadataFilterApplyForSet = uint8_t;  // bit (1 << kind)
constexpr TzqMetadataFilterApplyForSet kAllMetadataKinds = 0x0F;

// One rule of the catalogue filter: schema and object masks, the kinds it applies to, and
// whether it includes or excludes.
class TzqMetadataFilterItem {
 public:
  TzqMetadataFilterApplyForSet ApplyFor = kAllMetadataKinds;
  std::string SchemaMask = "%";
  bool SchemaMaskCaseSensitive = true;
  std::string ObjectMask = "%";
  bool ObjectMaskCaseSensitive = true;
  bool Exclude = false;
  bool AppliesTo(TzqMetadataFilterApplyFor kind) const { return (ApplyFor >> kind) & 1; }
};

// Which catalogue objects are loaded and shown: include and exclude rules, owned by the
// query builder's settings.
class TzqMetadataFilter {
 public:
  explicit TzqMetadataFilter(void* owner = nullptr) : FOwner(owner) {}
  void* Owner() const { return FOwner; }
  TzqMetadataFilterItem* Add();
  void Delete(int index);
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  TzqMetadataFilterItem* GetItem(int index) const { return FItems.at(index).get(); }

 private:
  void* FOwner;
  std::vector<std::unique_ptr<TzqMetadataFilterItem>> FItems;
};

// The LIKE condition of one object kind over the two column expressions; empty when the
// filter restricts nothing for that kind. Patterns are written as SQL string literals.
std::string MetadataFilterToSQL(const TzqMetadataFilter* filter, TzqSQLContext& ctx, const std::string& schemaColumn,
                                const std::string& objectColumn, TzqMetadataFilterApplyFor kind,
                                const std::string& anyWildcard, const std::string& oneWildcard);
bool MetadataFilterAccepts(const TzqMetadataFilter* filter, TzqMetadataObject& object);
std::string MaskToLikePattern(const std::string& mask, const std::string& anyWildcard, const std::string& oneWildcard);
