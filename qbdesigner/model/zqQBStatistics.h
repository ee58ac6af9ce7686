#pragma once
// The summaries the query builder gathers from the statement it generates: the parameters
// the query text uses (TzqParametersList) and the query statistics (TzqQueryStatistics):
// the database objects used and under which aliases, the columns used, and the output
// columns of the first SELECT block. Both live as long as their builder, are filled each
// time it builds its statement and are invalidated whenever the query changes. Names are
// owned copies in the builder's SQL context; metadata references are not owned. UI thread.
#include <memory>
#include <string>
#include <vector>

#include "zqAST.h"
#include "zqUpdatablePersistent.h"

class TzqQueryBuilder;
class TzqSQLContext;
class TzqMetadataObject;
class TzqMetadataField;

// One parameter occurrence, copied from a parameter node.
struct TzqParameter {
  std::string Symbol;  // "?", ":" or "@"
  std::string Name;    // empty for "?"
  uint8_t Kind = 0;
  std::string Texts[3];  // compare operator, bound column name, bound source name
  int Values[2] = {0, 0};
};

class TzqParametersList {
 public:
  explicit TzqParametersList(TzqQueryBuilder* queryBuilder) : FQueryBuilder(queryBuilder) {}
  // One parameter per parameter node below the statement, in tree order.
  void Update(TastNode* statement);
  void Invalidate();
  bool Valid() const { return FValid; }
  int GetCount() const { return static_cast<int>(FItems.size()); }
  const TzqParameter& GetItem(int index) const { return FItems.at(index); }

 private:
  TzqQueryBuilder* FQueryBuilder;
  std::vector<TzqParameter> FItems;
  bool FValid = true;
};

class TzqStatisticsBase : public TzqUpdatablePersistent {
 public:
  TzqStatisticsBase(TzqSQLContext* ctx, TzqQueryBuilder* queryBuilder) : FContext(ctx), FQueryBuilder(queryBuilder) {}
  std::string ClassName() const override { return "TzqStatisticsBase"; }
  bool Valid() const { return FValid; }
  void Invalidate();
  virtual void Clear() {}

 protected:
  TzqSQLContext* FContext;
  TzqQueryBuilder* FQueryBuilder;
  bool FValid = true;
};

struct TzqStatisticsDatabaseObject {
  std::unique_ptr<TSQLQualifiedName> Database;
  std::unique_ptr<TastTokenIdentifier> Schema;
  std::unique_ptr<TastTokenIdentifier> ObjectName;
  std::unique_ptr<TSQLQualifiedName> FullName;
  TzqMetadataObject* MetadataObject = nullptr;
  std::unique_ptr<TastIdentifiersList> Aliases;
};

struct TzqStatisticsColumn {
  std::unique_ptr<TSQLQualifiedName> ColumnName;
  std::unique_ptr<TastTokenIdentifier> Schema;
  std::unique_ptr<TastTokenIdentifier> ObjectName;
  std::unique_ptr<TSQLQualifiedName> Database;
  std::unique_ptr<TSQLQualifiedName> FullName;
  bool UsedInOutput = false;
  TzqMetadataField* MetadataField = nullptr;
  TzqMetadataObject* MetadataObject = nullptr;
};

struct TzqStatisticsOutputColumn {
  std::string Expression;
  std::string Alias;
  std::string ColumnName;
  std::string ObjectAlias;
  std::string ObjectName;
  TzqMetadataField* MetadataField = nullptr;
  TzqMetadataObject* MetadataObject = nullptr;
};

template <class T>
class TzqStatisticsList : public TzqStatisticsBase {
 public:
  using TzqStatisticsBase::TzqStatisticsBase;
  int GetCount() const { return static_cast<int>(FItems.size()); }
  const T& GetItem(int index) const { return *FItems.at(index); }
  T& Add() {
    FItems.push_back(std::make_unique<T>());
    return *FItems.back();
  }
  void Reset() { FItems.clear(); }

 protected:
  std::vector<std::unique_ptr<T>> FItems;
};

// Frees its entries on Clear.
class TzqStatisticsDatabaseObjectsList : public TzqStatisticsList<TzqStatisticsDatabaseObject> {
 public:
  using TzqStatisticsList::TzqStatisticsList;
  void Clear() override { Reset(); }
};

// Keeps its entries until the next fill.
class TzqStatisticsColumnsList : public TzqStatisticsList<TzqStatisticsColumn> {
 public:
  using TzqStatisticsList::TzqStatisticsList;
};

class TzqStatisticsOutputColumnsList : public TzqStatisticsList<TzqStatisticsOutputColumn> {
 public:
  using TzqStatisticsList::TzqStatisticsList;
};

class TzqQueryStatistics : public TzqStatisticsBase {
 public:
  TzqQueryStatistics(TzqQueryBuilder* queryBuilder, TzqSQLContext* ctx);
  std::string ClassName() const override { return "TzqQueryStatistics"; }
  // Fills the three lists from a prepared statement whose statistics were updated.
  void Update(TSQLSubSelectStatement* statement);
  void Clear() override;
  TSQLSubSelectStatement* Statement() const { return FStatement; }
  TzqStatisticsDatabaseObjectsList& UsedObjects() const { return *FUsedObjects; }
  TzqStatisticsColumnsList& UsedColumns() const { return *FUsedColumns; }
  TzqStatisticsOutputColumnsList& OutputColumns() const { return *FOutputColumns; }

 private:
  void FillObjects();
  void FillColumns();
  void FillOutputColumns();
  TSQLSubSelectStatement* FStatement = nullptr;
  std::unique_ptr<TzqStatisticsDatabaseObjectsList> FUsedObjects;
  std::unique_ptr<TzqStatisticsColumnsList> FUsedColumns;
  std::unique_ptr<TzqStatisticsOutputColumnsList> FOutputColumns;
};
