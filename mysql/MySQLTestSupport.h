#pragma once
// Test fixture of the MySQL model tests: the MariaDB server of the test fixture and a fresh,
// empty database on it for each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "MySQLMeta.h"
#include "TestEnv.h"

template <class TDatabase>
class TMySQLServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto m = testenv::MariaDb();
    if (!m) {
      if (testenv::RequireAll()) FAIL() << "service mariadb is not running";
      GTEST_SKIP() << "service mariadb is not running: test skipped (run through ctest)";
    }
    M = *m;
  }
  // Drops and creates the database, then connects a model to it.
  std::unique_ptr<TDatabase> Open(const std::string& name) {
    auto db = std::make_unique<TDatabase>();
    db->SetHost(M.Host);
    db->SetPort(std::to_string(M.Port));
    db->SetLogin(M.User);
    db->SetPassword(M.Password);
    EXPECT_TRUE(db->Connect());
    db->ExecSQL("DROP DATABASE IF EXISTS " + QuoteMyName(name, db.get()));
    db->ExecSQL("CREATE DATABASE " + QuoteMyName(name, db.get()));
    db->Disconnect();
    db->SetName(name);
    EXPECT_TRUE(db->Connect());
    return db;
  }
  testenv::MariaDbSettings M;
};
