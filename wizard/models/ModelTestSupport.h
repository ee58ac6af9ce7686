// What the wizard models' tests share: a wizard model without options or class factory,
// MySQL tables in memory, nwind.mdb opened as the source, and the page models a project
// maps to.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AccessMeta.h"
#include "BaseOptions.h"
#include "BaseWizardModel.h"
#include "MigrateClassFactory.h"
#include "MigrationProjectMapping.h"
#include "MyEngine.h"
#include "MySQLDatabase.h"
#include "MySQLFields.h"
#include "MySQLTables.h"
#include "TestEnv.h"

namespace modeltest {

class TTestWizard : public TBaseWizardModel {
 protected:
  std::unique_ptr<TBaseOptions> CreateOptions() override { return nullptr; }
  std::unique_ptr<TBaseAppClassFactory> CreateClassFactory() override { return nullptr; }
};

// A target table of integer fields.
inline TMyTable* AddTable(TMyDatabase& db, const std::string& name, const std::vector<std::string>& fields) {
  TMyTable* table = db.MyTables().Add();
  table->SetName(name);
  for (const std::string& f : fields) {
    TMyField* field = table->MyFields().Add();
    field->SetName(f);
    field->SetFieldType(TMyFieldType::myftInteger);
  }
  return table;
}

// A primary key of one field.
inline void AddPrimaryKey(TMyTable& table, const std::string& field) {
  TMyIndex* primary = table.MyIndices().Add();
  primary->SetName("PRIMARY");
  primary->Parts().Add()->SetFieldName(field);
}

// nwind.mdb connected with its table names read and, with `fields`, every table's fields.
// The caller checks the shared test data first (TV_REQUIRE_SHARED_DATA) and, after the
// call, HasFatalFailure().
inline void OpenNwind(TAccessDatabase& source, bool fields) {
  source.SetName(testenv::SharedFile("access/nwind.mdb"));
  ASSERT_TRUE(source.Connect());
  source.Tables().RefreshNames();
  if (fields)
    for (int i = 0; i < source.Tables().Count(); ++i) source.Tables()[i]->Fields().Refresh();
}

// nwind.mdb with every table's fields as the source, an empty MySQL model of a MariaDB
// server as the target, and the MySQL engine; a test adds the target tables it needs.
class TNwindToMySQLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TV_REQUIRE_SHARED_DATA();
    Engine = &InitMyEngine();
    OpenNwind(Source, true);
    if (HasFatalFailure()) return;
    Target.AssumeServerVersion("10.11.6-MariaDB");
  }
  void TearDown() override { Source.Disconnect(); }

  TBaseEngine* Engine = nullptr;
  TAccessDatabase Source;
  TMyDatabase Target;
};

// The six page models a project maps to.
struct TProjectPages {
  TConnectionTypePageModel ConnectionType;
  TExtractPageModel Extract;
  TMigrationTypePageModel MigrationType;
  TTransferTypePageModel TransferType;
  TScriptsPageModel Scripts;
  TDataOptionsPageModel DataOptions;
  TMigrationPageModels Refs() { return {ConnectionType, Extract, MigrationType, TransferType, Scripts, DataOptions}; }
};

}  // namespace modeltest
