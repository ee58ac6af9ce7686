#pragma once
// What the "Add new object" dialog shows and does, without widgets: the filter entries of
// the schema combo (every distinct database qualifier and database-plus-schema qualifier of
// the catalogue, fewer parts first), the objects of each of the four pages (tables, views,
// procedures, synonyms) that the metadata tree options and the filter let through, with
// their captions, and the adding of chosen objects to the active union member: tables with
// links from the catalogue's relations when the link options ask for it, procedures through
// the procedure parameters dialog. UI thread only.
#include <memory>
#include <string>
#include <vector>

class TzqQueryBuilder;
class TzqMetadataContainer;
class TzqMetadataObject;
class TzqDatasource;
class TSQLQualifiedName;

class TzqAddObjectModel {
 public:
  // The pages in their order; also the kinds of the options' page switches.
  enum TPage { pgTables, pgViews, pgProcedures, pgSynonyms, kPageCount };
  struct TEntry {
    std::string Caption;
    TzqMetadataObject* Object;
  };

  TzqAddObjectModel(TzqQueryBuilder& builder, TzqMetadataContainer& container);
  ~TzqAddObjectModel();

  // The combo's rows: "(All objects)" and one per filter entry; row 0 selects everything.
  const std::vector<std::string>& SchemaRows() const { return FRows; }
  bool SchemaComboEnabled() const { return FRows.size() >= 2 && !FRows[1].empty(); }
  int SelectedSchemaRow() const { return FSelected; }
  void SelectSchemaRow(int row);
  // The filter entry of the selected row; null for row 0 or no row.
  const TSQLQualifiedName* GetSelectedSchema() const;
  // Rebuilds the filter entries from the container, keeping the selected entry when it is
  // still there (else row 0).
  void FillSchemas();

  bool PageVisible(TPage page) const;
  // The objects of every visible page, sorted as the metadata tree sorts them.
  void FillObjectLists();
  const std::vector<TEntry>& Entries(TPage page) const { return FEntries[page]; }

  // Adds the chosen entries of the page to the active union member; the data sources made
  // (null where the application or the user refused one). Nothing without an active member.
  std::vector<TzqDatasource*> Add(TPage page, const std::vector<int>& chosen);

 private:
  bool Listed(const TzqMetadataObject& object, TPage page, const TSQLQualifiedName* schema) const;
  bool PassesFilter(const TzqMetadataObject& object, const TSQLQualifiedName& schema) const;
  std::string Caption(const TzqMetadataObject& object, const TSQLQualifiedName* schema) const;

  TzqQueryBuilder& FBuilder;
  TzqMetadataContainer& FContainer;
  std::vector<std::unique_ptr<TSQLQualifiedName>> FSchemas;
  std::vector<std::string> FRows;
  int FSelected = 0;
  std::vector<TEntry> FEntries[kPageCount];
};
