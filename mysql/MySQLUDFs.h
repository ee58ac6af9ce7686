#pragma once
// MySQL user-defined functions loaded from shared libraries (TMyUDF in TMyUDFs),
// read from mysql.func. One thread at a time, like the database.
#include <cstdint>
#include <string>

#include "BaseMetaServer.h"
#include "MySQLMeta.h"

enum class TMyUDFResType : uint8_t { myrtString, myrtReal, myrtInteger };

class TMyUDF : public TMetaUDF {
 public:
  std::string ClassName() const override { return "TMyUDF"; }
  bool Aggregate() const { return FAggregate; }
  void SetAggregate(bool value);
  TMyUDFResType Returns() const { return FReturns; }
  void SetReturns(TMyUDFResType value);
  // The CREATE text right after the last read; the restore statement of a change.
  const std::string& RefreshedDDL() const { return FRefreshedDDL; }
  void SetLibName(const std::string& value) override;
  void SetName(const std::string& value) override;

  std::string GetReturnsText() const;
  void Assign(const TPersistent& source) override;
  std::string GetCreateSQL() const override;
  std::string GetDropSQL(const std::string& name = "") const override;
  std::string GetAlterSQL() const override;
  std::string GetRestoreSQL() const override;
  void ApplyChanges() override;
  void DoRefresh() override;
  void ReadRow(TMyQuery& query);

 private:
  void RecordDefinitionChange();
  bool FAggregate = false;
  TMyUDFResType FReturns = TMyUDFResType::myrtString;
  std::string FRefreshedDDL;
};

class TMyUDFs : public TMetaUDFs {
 public:
  explicit TMyUDFs(TPersistent* owner) : TMetaUDFs(owner, TMetaItemClass::Of<TMyUDF>()) {}
  std::string ClassName() const override { return "TMyUDFs"; }
  TMyUDF* GetItem(int index) const { return static_cast<TMyUDF*>(TCollection::GetItem(index)); }
  void ReadUDFs(bool namesOnly);

 protected:
  void DoRefresh() override {
    TMetaUDFs::DoRefresh();
    ReadUDFs(false);
  }
  void DoRefreshNames() override {
    TMetaUDFs::DoRefreshNames();
    ReadUDFs(true);
  }
};
