#pragma once
// What the tests of the migration pages share (test files only): a scratch home, the
// MariaDB test server with a fresh database per test, the wizard driven as a user drives
// it (clicks on Next, the page's own controls), and the rows of the target.
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <atomic>

#include "AccessConnectFm.h"
#include "ConnectTestSupport.h"
#include "MyDBConnectFm.h"
#include "MySQLTables.h"
#include "MySQLTestSupport.h"
#include "WizardF.h"
#include "WizardHeader.h"

namespace pagestest {

using guitest::Click;
using guitest::ClickButton;
using guitest::TScriptedDialogs;

inline std::string S(const QString& q) {
  return q.toStdString();
}

inline std::string PageOf(const TfmBaseWizard& form) {
  return form.Model().ActivePage()->Name();
}

// nwind.mdb of the shared test data (empty when the folder is missing).
inline std::string Northwind() {
  return testenv::SharedFile("access/nwind.mdb");
}

class PagesTest : public wizardtest::ScratchHome {
 protected:
  void SetUp() override {
    ScratchHome::SetUp();
    auto m = testenv::MariaDb();
    if (!m) {
      if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
      GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
    }
    M = *m;
    static std::atomic<int> counter{0};
    Database = "tv_wizpages_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    Server = mytest::FreshTestDatabase(Database);
  }
  void TearDown() override {
    if (Server) {
      try {
        Server->Connection().ExecSQL("DROP DATABASE IF EXISTS " + Database);
      } catch (const std::exception&) {
        // A test database left behind does no harm: each run names its own.
      }
    }
    ScratchHome::TearDown();
  }

  std::unique_ptr<TfmMyWizard> Open() {
    auto form = TfmMyWizard::Create();
    form->resize(900, 640);
    form->show();
    QApplication::processEvents();
    return form;
  }
  void Next(TfmMyWizard& form) {
    form.UpdateActions();
    Click(form, "&Next >");
    QApplication::processEvents();
  }
  // The destination frame filled with the test server and the test's database.
  void TypeServer(TfmMyWizard& form, const std::string& database) {
    TMyDBConnectFrame& frame = *form.MyDBConnectFrame;
    connecttest::TypeInto(frame.cbHost, QString::fromStdString(M.Host));
    connecttest::TypeInto(frame.edPort, QString::number(M.Port));
    connecttest::TypeInto(frame.edLogin, QString::fromStdString(M.User));
    connecttest::TypeInto(frame.edPassword, QString::fromStdString(M.Password));
    connecttest::TypeInto(frame.edDatabase, QString::fromStdString(database));
  }
  std::vector<std::string> Rows(const std::string& sql) { return mytest::Rows(*Server, sql); }
  std::string One(const std::string& sql) {
    const std::vector<std::string> rows = Rows(sql);
    return rows.empty() ? std::string("<no row>") : rows.front();
  }

  testenv::MariaDbSettings M;
  std::string Database;
  std::unique_ptr<TMyDatabase> Server;
};

}  // namespace pagestest
