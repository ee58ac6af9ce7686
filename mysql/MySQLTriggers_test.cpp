#include "MySQLTriggers.h"

#include <gtest/gtest.h>

#include "MySQLDatabase.h"

namespace {

TEST(MySQLEventTexts, TimesUnitsAndKinds) {
  EXPECT_EQ(QuoteEventTime(""), "");
  EXPECT_EQ(QuoteEventTime("CURRENT_TIMESTAMP + INTERVAL 1 HOUR"), "CURRENT_TIMESTAMP + INTERVAL 1 HOUR");
  EXPECT_EQ(QuoteEventTime("NOW()"), "NOW()");
  EXPECT_EQ(QuoteEventTime("2009-01-01 10:00:00"), "'2009-01-01 10:00:00'");
  EXPECT_EQ(QuoteEventTime("'2009-01-01 10:00:00'"), "'2009-01-01 10:00:00'");
  EXPECT_EQ(StrToMyIntervalUnit("minute"), 6);
  EXPECT_EQ(StrToMyIntervalUnit("fortnight"), 0);
  EXPECT_EQ(MyIntervalUnitToStr(15), "MINUTE_SECOND");
  EXPECT_EQ(StrToMyTriggerTiming("after"), TMyTriggerTiming::mytgAfter);
  EXPECT_EQ(StrToMyTriggerTiming("whenever"), TMyTriggerTiming::mytgBefore);
  EXPECT_EQ(StrToMyTriggerEvent("Delete"), TMyTriggerEvent::mytgDelete);
  EXPECT_EQ(StrToMyTriggerEvent("merge"), TMyTriggerEvent::mytgInsert);
}

class EventTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    Db.AssumeServerVersion("10.11.6-MariaDB");
    Ev = Db.Events().Add();
    Ev->SetName("e");
    Ev->SetEventType(TMyEventType::myetRecurring);
    Ev->SetIntervalValue("1");
    Ev->SetIntervalUnit(StrToMyIntervalUnit("DAY"));
    Ev->SetStarts("'2030-01-01 00:00:00'");
    Ev->SetEnabled(true);
    Ev->SetPreserve(false);
    Ev->SetComment("x");
    Ev->SetBody("CALL p()");
    Ev->ChangeList().Clear();
  }
  TMyCatalogDatabase Db;
  TMyEvent* Ev = nullptr;
};

TEST_F(EventTexts, CreateAndAlter) {
  EXPECT_EQ(Ev->GetCreateSQL(),
            "CREATE EVENT `e`\r\n  ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00'\r\n"
            "  ON COMPLETION NOT PRESERVE\r\n  ENABLE\r\n  COMMENT 'x'  DO\r\nCALL p();");
  EXPECT_EQ(Ev->GetAlterSQL(), "");

  Ev->SetName("e2");
  EXPECT_EQ(Ev->GetAlterSQL(), "ALTER EVENT `e`\r\n  RENAME TO `e2`;");
  Ev->SetEnabled(false);
  EXPECT_EQ(Ev->GetAlterSQL(),
            "ALTER EVENT `e`\r\n  ON SCHEDULE EVERY 1 DAY STARTS '2030-01-01 00:00:00'\r\n"
            "  ON COMPLETION NOT PRESERVE\r\n  RENAME TO `e2`\r\n  DISABLE\r\n  COMMENT 'x'  DO\r\nCALL p();");
  Ev->ChangeList().Clear();
  Ev->SetComment("it's");
  EXPECT_EQ(Ev->GetAlterSQL(), "ALTER EVENT `e2`\r\n  COMMENT 'it\\'s';");

  Ev->ChangeList().Clear();
  Ev->SetEventType(TMyEventType::myetOneTime);
  Ev->SetExecuteAt("2031-05-01 08:00:00");
  Ev->SetIntervalValue("2");
  Ev->SetIntervalUnit(StrToMyIntervalUnit("HOUR"));
  EXPECT_NE(Ev->GetCreateSQL().find(" AT '2031-05-01 08:00:00' + INTERVAL 2 HOUR\r\n"), std::string::npos);
}

TEST(MySQLTriggerTexts, CreateAndChangeKeepARestore) {
  TMyCatalogDatabase db;
  db.AssumeServerVersion("10.11.6-MariaDB");
  TMyTriggers triggers(&db, "orders");
  TMyTrigger* t = triggers.Add();
  t->SetName("tr");
  t->SetTiming(TMyTriggerTiming::mytgAfter);
  t->SetManipulation(TMyTriggerEvent::mytgUpdate);
  t->SetBody("SET @n = @n + 1");
  t->ChangeList().Clear();
  const std::string before = t->GetCreateSQL();
  EXPECT_EQ(before, "CREATE TRIGGER `tr` AFTER UPDATE ON `orders`\r\n  FOR EACH ROW\r\nSET @n = @n + 1;");
  EXPECT_EQ(TriggerTableName(*t), "orders");
  t->SetBody("SET @n = 0");
  EXPECT_EQ(t->GetAlterSQL(), "DROP TRIGGER `tr`;\r\n" + t->GetCreateSQL());
  EXPECT_EQ(t->GetRestoreSQL(), before + "\r\n");
}

// The table hooks: a table of a catalogue database copies another table's triggers with
// the table, passes its modified state on to them and writes them behind its CREATE TABLE.
TEST(MySQLTriggerTexts, TablesCopyTheirTriggersAndPassTheirStateOn) {
  TMyCatalogDatabase from, to;
  for (TMyCatalogDatabase* db : {&from, &to}) db->AssumeServerVersion("10.11.6-MariaDB");
  TMyTable* orders = from.MyTables().Add();
  orders->SetName("orders");
  TMyField* id = orders->MyFields().Add();
  id->SetName("id");
  id->SetFieldType(TMyFieldType::myftInteger);
  TMyTrigger* t = from.TriggersOf("orders").Add();
  t->SetName("tr");
  t->SetBody("SET @n = 1");
  ASSERT_EQ(orders->GetTriggers(), &from.TriggersOf("orders"));

  TMyTable* copy = to.MyTables().Add();
  copy->Assign(*orders);
  ASSERT_NE(copy->GetTriggers(), nullptr);
  ASSERT_EQ(copy->GetTriggers()->Count(), 1);
  EXPECT_EQ(copy->GetTriggers()->GetItem(0)->Body(), "SET @n = 1");
  EXPECT_NE(copy->GetCreateSQL().find("CREATE TRIGGER `tr` BEFORE INSERT ON `orders`"), std::string::npos)
      << copy->GetCreateSQL();
  EXPECT_TRUE(copy->GetModified());
  copy->SetModified(false);
  EXPECT_FALSE(copy->GetTriggers()->GetModified()) << "the table's state reaches its triggers";
  EXPECT_FALSE(copy->GetModified());

  // Setting the triggers replaces them and records a change of the table.
  TMyTriggers others(&to, "orders");
  others.Add()->SetName("tr2");
  copy->SetTriggers(others);
  ASSERT_EQ(copy->GetTriggers()->Count(), 1);
  EXPECT_EQ(copy->GetTriggers()->GetItem(0)->GetName(), "tr2");
  EXPECT_TRUE(copy->GetModified());
  // A table of the plain model keeps none.
  TMyDatabase plain;
  EXPECT_EQ(plain.MyTables().Add()->GetTriggers(), nullptr);
}

}  // namespace
