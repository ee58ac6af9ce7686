#pragma once
// The fixture of a dialect's tests against its real server (a private server the CTest
// fixtures start): a connection with the test's schema set up, the dialect's context, and the
// server's answer to a statement. Include it only in a test program that links the ODBC
// provider (querybuilder_odbc). One test, one thread.
#include <gtest/gtest.h>

#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "OdbcTestSupport.h"
#include "zqDialectTestFixture.h"

template <class TProvider>
class TzqDialectServerTest : public ::testing::Test, public TzqDialectTestContext<TProvider> {
 protected:
  // Connects with connStr and runs the setup statements; after TV_REQUIRE_SERVICE, in SetUp,
  // under ASSERT_NO_FATAL_FAILURE.
  void Connect(const std::optional<std::string>& connStr, std::initializer_list<const char*> setup) {
    ASSERT_TRUE(connStr);
    Conn = std::make_unique<odbctest::Conn>(*connStr);
    for (const char* sql : setup) Conn->Exec(sql);
  }
  // The server's error, or "" when it runs the statement.
  std::string Run(const std::string& sql) {
    try {
      Conn->Exec(sql);
      return "";
    } catch (const std::exception& e) {
      return e.what();
    }
  }
  // A statement as the dialect prints it.
  std::string Printed(const std::string& text) { return this->Print(this->Parse(text).get()); }

  std::unique_ptr<odbctest::Conn> Conn;
};
