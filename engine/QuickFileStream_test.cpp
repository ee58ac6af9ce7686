/*
 * Checks both streams through their public calls: when writes reach the file, how reads, seeks and
 * size changes see buffered bytes, which path a failed create names, and how memory capacity
 * grows. The file tests each work in a folder from MakeTempDir.
 */
#include "QuickFileStream.h"

#include <gtest/gtest.h>

#include "QuickMemoryStream.h"
#include "TestEnv.h"

TEST(QuickFileStream, SmallWritesAreBufferedLargeOnesGoStraightThrough) {
  const std::string path = testenv::MakeTempDir("qfs") + "/out.sql";
  {
    TQuickFileStream f(path, 16, fmCreate);
    f.WriteString("0123456789");
    EXPECT_EQ(f.FileWrites(), 0);
    f.WriteString("abcdefghij");  // does not fit: pending 10 go out, then 10 directly
    EXPECT_EQ(f.FileWrites(), 2);
    // Stays in the buffer until the closing brace, where the destructor writes it for the reader
    // below.
    f.WriteString("xyz");
  }
  TFileStream r(path, fmOpenRead);
  EXPECT_EQ(r.ReadAll(), "0123456789abcdefghijxyz");
}

TEST(QuickFileStream, ReadSeekAndSizeSeeThePendingBytes) {
  const std::string path = testenv::MakeTempDir("qfs") + "/rw.bin";
  TQuickFileStream f(path, 8, fmCreate);
  f.WriteString("hello");
  EXPECT_EQ(f.Size(), 5);  // asking the size writes out pending bytes
  f.SetPosition(1);
  char buf[3];
  EXPECT_EQ(f.Read(buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "ell");
  // The buffer took in "ello" but three bytes were handed out, so the position is 4 and not 5.
  EXPECT_EQ(f.Position(), 4);
  f.WriteString("O!");
  f.SetPosition(0);
  EXPECT_EQ(f.ReadAll(), "hellO!");
  f.SetSize(2);
  f.SetPosition(0);
  EXPECT_EQ(f.ReadAll(), "he");
}

TEST(QuickFileStream, CreateInMissingFolderNamesThePath) {
  const std::string path = testenv::MakeTempDir("qfs") + "/missing/out.sql";
  try {
    TQuickFileStream f(path, 16, fmCreate);
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find("\"" + path + "\""), std::string::npos) << e.what();
  }
}

TEST(QuickMemoryStream, GrowsInStepsAndClearRestarts) {
  TQuickMemoryStream m;
  m.WriteString("abc");
  EXPECT_EQ(m.Capacity(), 8192);
  std::string big(10000, 'x');
  m.WriteString(big);
  EXPECT_EQ(m.Size(), 10003);
  // The write ends at 10003, which rounds up to two steps of 8192.
  EXPECT_EQ(m.Capacity(), 16384);
  m.Clear();
  EXPECT_EQ(m.Size(), 0);
  m.WriteString("z");
  EXPECT_EQ(m.Position(), 1);
  EXPECT_EQ(std::string(m.Memory(), 1), "z");
}
