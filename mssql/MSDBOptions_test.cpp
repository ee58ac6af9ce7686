/*
 * Checks the option scripts and the decoding of the catalogue values against a test database of a
 * chosen server version. The scripting test runs a table of cases through load, change and GetSQL
 * and compares the whole text, line breaks included. The loading test looks at single bits, and at
 * how copies, cancelled changes and accepted changes affect the two sets.
 */
#include "MSDBOptions.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"

namespace {

using namespace mstest;

// One scripting case: the catalogue values to load, the changes made afterwards in order, the
// broker state then set, and the exact SQL expected. The rows are filled by position, so a new
// field shifts the ones after it.
struct OptionCase {
  const char* name;
  const char* version;
  int32_t status, status2, optionBits, category;
  std::vector<std::pair<int, bool>> changes;
  uint8_t broker;
  std::string want;
};

TEST(MSDBOptions, Scripts) {
  using namespace dbopt;
  // The 2005 rows include 16384 in the option bits, so the broker loads as 0 and a broker value of
  // 0 asks for nothing. The row with broker 2 differs from that and gets NEW_BROKER.
  const OptionCase cases[] = {
      {"2005: torn page detection instead of checksum, no comma",
       "9.00.1399",
       0,
       0,
       1024 | 16384,
       0,
       {{TornPageDetection, true}, {ChecksumPageVerify, false}},
       0,
       "ALTER DATABASE [Shop]\r\nSET PAGE_VERIFY TORN_PAGE_DETECTION\r\nGO"},
      {"2005: two options in one SET",
       "9.00.1399",
       0,
       0,
       16384,
       0,
       {{AutoClose, true}, {AutoShrink, true}},
       0,
       "ALTER DATABASE [Shop]\r\nSET AUTO_CLOSE ON,\r\n    AUTO_SHRINK ON\r\nGO"},
      {"2005: read committed snapshot alone first",
       "9.00.1399",
       0,
       0,
       16384,
       0,
       {{ReadCommittedSnapshot, true}, {AnsiNulls, true}},
       0,
       "ALTER DATABASE [Shop]\r\nSET READ_COMMITTED_SNAPSHOT ON\r\nGO\r\n\r\n"
       "ALTER DATABASE [Shop]\r\nSET ANSI_NULLS ON\r\nGO"},
      {"2005: pairs and broker",
       "9.00.1399",
       8 | 4096,
       0,
       16384,
       0,
       {{TruncLogOnCheckpoint, false},
        {SingleUser, false},
        {DboUseOnly, true},
        {ForcedParameterization, true},
        {DefaultToLocalCursor, true}},
       2,
       "ALTER DATABASE [Shop]\r\nSET CURSOR_DEFAULT LOCAL,\r\n    RECOVERY FULL,\r\n    RESTRICTED_USER,\r\n"
       "    PARAMETERIZATION FORCED,\r\n    NEW_BROKER\r\nGO"},
      {"2000: off first",
       "8.00.2039",
       0,
       67108864,
       0,
       0,
       {{AnsiNulls, false}, {AutoClose, true}},
       1,
       "EXEC sp_dboption N'Shop', 'ANSI nulls', 'off'\r\nGO\r\n\r\nEXEC sp_dboption N'Shop', 'autoclose', 'on'\r\nGO"},
      {"7.0: ANSI padding is not written", "7.00.623", 0, 0, 0, 0, {{AnsiPadding, true}}, 1, ""},
      {"7.0: other options are",
       "7.00.623",
       0,
       0,
       0,
       0,
       {{ReadOnly, true}},
       1,
       "EXEC sp_dboption N'Shop', 'read only', 'on'\r\nGO"},
      {"2000: publishing options through sp_dboption",
       "8.00.2039",
       0,
       0,
       0,
       2,
       {{MergePublish, false}},
       1,
       "EXEC sp_dboption N'Shop', 'merge publish', 'off'\r\nGO"},
      {"2005: publishing options are not written", "9.00.1399", 0, 0, 16384, 2, {{MergePublish, false}}, 0, ""},
      {"no change", "9.00.1399", 1, 0, 16384, 0, {}, 0, ""},
  };
  for (const auto& c : cases) {
    TTestDatabase t(c.version);
    TMSDBOptions& o = t->Options();
    // The load must come first, because it overwrites both sets and the broker state; changes made
    // before it would be lost.
    o.LoadFromCatalogue(c.status, c.status2, c.optionBits, c.category, "ONLINE");
    for (const auto& [option, on] : c.changes) o.Set(option, on);
    o.BrokerState = c.broker;
    EXPECT_EQ(o.GetSQL(), c.want) << c.name;
  }
}

TEST(MSDBOptions, Loading) {
  using namespace dbopt;
  TTestDatabase t2005("9.00.1399");
  TMSDBOptions& o = t2005->Options();
  // Bits 16 and 512 of status are set on purpose: a 2005 server must ignore them. Torn page
  // detection comes from option bit 512 instead, and the lower-case status text still gives
  // Emergency. Bit 16384 is missing, so the result is 1.
  EXPECT_EQ(o.LoadFromCatalogue(1 | 4 | 16 | 512, 65536, 512 | 32 | 1, 2, "emergency"), 1);
  for (int option : {AutoClose, SelectIntoBulkCopy, ConcatNullYieldsNull, Emergency, TornPageDetection,
                     AutoCreateStatistics, NumericRoundAbort, Subscribed, MergePublish})
    EXPECT_TRUE(o.Has(option)) << option;
  // From SQL Server 2005 on page verification and the offline state come from the option bits and Status text.
  EXPECT_FALSE(o.Has(Offline));
  EXPECT_FALSE(o.Has(PublishedDb));
  EXPECT_EQ(o.Current(), o.Loaded());

  TTestDatabase t2000("8.00.2039");
  TMSDBOptions& old = t2000->Options();
  // The same status bits 16 and 512 do count on a 2000 server.
  EXPECT_EQ(old.LoadFromCatalogue(16 | 512, 0, 16384, 1, ""), 0);
  EXPECT_TRUE(old.Has(TornPageDetection));
  EXPECT_TRUE(old.Has(Offline));
  EXPECT_TRUE(old.Has(PublishedDb));
  EXPECT_TRUE(old.Has(MergePublish));

  old.Set(AutoClose, true);
  // No database is needed here, as nothing is scripted from the copy.
  TMSDBOptions copy(nullptr);
  copy.Assign(old);
  EXPECT_TRUE(copy.Has(AutoClose));
  EXPECT_FALSE(copy.Loaded().test(AutoClose));
  // The copy holds its own sets, so cancelling the change in the source must leave AutoClose
  // current in the copy, where it is accepted next.
  old.CancelChanges();
  EXPECT_FALSE(old.Has(AutoClose));
  copy.AcceptChanges();
  EXPECT_TRUE(copy.Loaded().test(AutoClose));
}

}  // namespace
