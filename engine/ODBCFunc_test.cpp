/*
 * Checks that the installer library's use count follows nested users and is back at 0 after a call
 * that throws. The count and the library name outlive a single test, so each test must leave both
 * as it found them.
 */
#include "ODBCFunc.h"

#include <gtest/gtest.h>

namespace {

struct InstallerName {
  // Saved takes the current name before the body replaces it, so the destructor can restore it
  // even when a test returns early.
  explicit InstallerName(const std::string& name) : Saved(odbcfunc::InstallerLibraryName()) {
    odbcfunc::SetInstallerLibraryName(name);
  }
  ~InstallerName() { odbcfunc::SetInstallerLibraryName(Saved); }
  std::string Saved;
};

TEST(ODBCFunc, NestedUsesLoadOnceAndFreeAfterTheLast) {
  EXPECT_EQ(odbcfunc::InstallerUseCount(), 0);
  {
    odbcfunc::TInstallerLibrary outer;
    EXPECT_EQ(odbcfunc::InstallerUseCount(), 1);
    {
      odbcfunc::TInstallerLibrary inner;
      EXPECT_EQ(odbcfunc::InstallerUseCount(), 2);
      EXPECT_NE(inner.Function("SQLCreateDataSource"), nullptr);
    }
    // The inner object gave back only its own use: 2 becomes 1 while outer lives.
    EXPECT_EQ(odbcfunc::InstallerUseCount(), 1);
  }
  EXPECT_EQ(odbcfunc::InstallerUseCount(), 0);
}

TEST(ODBCFunc, MissingFunctionIsNamedAndTheLibraryReleased) {
  // libodbc has no installer entry points: the function lookup fails.
  InstallerName name("libodbc.so.2");
  try {
    ManageDataSources(nullptr);
    FAIL() << "expected TODBCException";
  } catch (const TODBCException& e) {
    EXPECT_STREQ(e.what(), "Can't load function SQLManageDataSources");
  }
  // A use still held after the exception would show here as 1.
  EXPECT_EQ(odbcfunc::InstallerUseCount(), 0);
}

TEST(ODBCFunc, MissingLibraryIsNamed) {
  InstallerName name("libno-such-odbcinst.so");
  try {
    CreateDataSource(nullptr, "");
    FAIL() << "expected TODBCException";
  } catch (const TODBCException& e) {
    EXPECT_STREQ(e.what(), "Can't load library 'libno-such-odbcinst.so'");
  }
  // A failed load must leave no use counted either.
  EXPECT_EQ(odbcfunc::InstallerUseCount(), 0);
}

}  // namespace
