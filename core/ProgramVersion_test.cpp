/*
 * Checks the version text for full, short, empty and non-numeric versions, then the part parser
 * and the build date by themselves.
 */
#include "ProgramVersion.h"

#include <gtest/gtest.h>

namespace {

struct TVersionCase {
  const char* Version;
  const char* Text;
};

TEST(ProgramVersion, FormatsMajorMinorAndBuildNumber) {
  // Missing parts and non-numeric ones both count as 0, so "7" gives 7.0 with build 7000.
  const TVersionCase cases[] = {
      {"2.5", "2.5  (build 2500 from 2026-01-31)"},    {"1.2.0.1", "1.2  (build 1201 from 2026-01-31)"},
      {"0.1.0.0", "0.1  (build 100 from 2026-01-31)"}, {"3.4.5.6", "3.4  (build 3456 from 2026-01-31)"},
      {"", "0.0  (build 0 from 2026-01-31)"},          {"beta.x", "0.0  (build 0 from 2026-01-31)"},
      {"7", "7.0  (build 7000 from 2026-01-31)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatProgramVersionText(c.Version, "2026-01-31"), c.Text) << c.Version;
}

TEST(ProgramVersion, VersionPartsAreTakenOffTheFront) {
  std::string text = "10.x2.3";
  EXPECT_EQ(GetVersionPart(text), 10);
  EXPECT_EQ(text, "x2.3");
  // "x2" is no number, yet it is taken off, so the next call reaches 3.
  EXPECT_EQ(GetVersionPart(text), 0);
  EXPECT_EQ(GetVersionPart(text), 3);
  EXPECT_EQ(text, "");
  EXPECT_EQ(GetVersionPart(text), 0);
}

TEST(ProgramVersion, BuildDateIsAnIsoDate) {
  const std::string date = ProgramBuildDate();
  ASSERT_EQ(date.size(), 10u);
  EXPECT_EQ(date[4], '-');
  EXPECT_EQ(date[7], '-');
  // Comparing as strings orders the years correctly because both have four digits.
  EXPECT_GE(date.substr(0, 4), "2024");
  EXPECT_NE(date.substr(5, 2), "00");
}

}  // namespace
