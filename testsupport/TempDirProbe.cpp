// A test program for testsupport_test.sh: makes a test folder with a file in it, prints its
// path, and fails when TV_PROBE_FAIL is set.
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "TestEnv.h"

TEST(TempDirProbe, MakesFolder) {
  const std::string dir = testenv::MakeTempDir("probe");
  std::ofstream(dir + "/file") << "kept when the test failed";
  std::cout << "DIR=" << dir << std::endl;
  if (std::getenv("TV_PROBE_FAIL")) ADD_FAILURE() << "failing as asked";
}
