// The transfer records: the exact XML of a task, an activity and a history record, a task
// read back from text with missing elements, and list texts.
#include "InterprocTask.h"

#include <gtest/gtest.h>

#include <cmath>

#include "XMLWriter.h"

namespace {

// A bad text marks the test as failed but does not stop it; the caller goes on with whatever v
// holds.
TDateTime D(const char* text) {
  TDateTime v = 0;
  if (!TryISOToDateTime(text, v)) ADD_FAILURE() << "bad date in test: " << text;
  return v;
}

}  // namespace

TEST(TransferRecords, TaskXml) {
  TSchedulerTask s;
  // A fixed moment instead of Now() makes the document reproducible. 14:25:30 is 51930 of 86400
  // seconds, hence the fraction .6010416667 below, and the default FinishDate 45394 lies 30 days
  // after the start.
  s.SetDefaults(D("2024-03-13 14:25:30"));
  s.Name = "Nightly <copy> & check";
  s.RepeatPeriod = TSchedulerTaskRepeatPeriod::rpWeek;
  // Written as a sum of bits: Monday 1, Wednesday 4 and Sunday 64 give the 69 below.
  s.WeekDays = {TSchedulerTaskWeekDay::wdMonday, TSchedulerTaskWeekDay::wdWednesday, TSchedulerTaskWeekDay::wdSunday};
  s.FinishByDate = true;
  s.NextRunDate = D("2024-03-14 14:25:30");  // not part of the record
  TTaskAction a;
  a.ToolID = 1;
  // The umlaut must come out as plain UTF-8, whereas the name's <, > and & are escaped.
  a.ProjectFile = "/home/anna/Projekte/Bücher.xml";
  TInterprocTask record(s, a);
  // The whole text is compared, so a renamed, moved or added property fails here. Such a change
  // would also affect records already stored or exchanged.
  EXPECT_EQ(StorageToXml(record),
            "<?xml version=\"1.0\" standalone =\"yes\"?>\r\n"
            "<Root>\r\n"
            "  <Action>\r\n"
            "    <ToolID>1</ToolID>\r\n"
            "    <ProjectFile>/home/anna/Projekte/Bücher.xml</ProjectFile>\r\n"
            "    <LogFile></LogFile>\r\n"
            "    <AppParams></AppParams>\r\n"
            "  </Action>\r\n"
            "  <Schedule>\r\n"
            "    <Name>Nightly &lt;copy&gt; &amp; check</Name>\r\n"
            "    <TaskType>ttRecurring</TaskType>\r\n"
            "    <StartDate>45364</StartDate>\r\n"
            "    <RepeatPeriod>rpWeek</RepeatPeriod>\r\n"
            "    <RepeatInterval>1</RepeatInterval>\r\n"
            "    <ExecuteTime>45364.6010416667</ExecuteTime>\r\n"
            "    <FinishByDate>True</FinishByDate>\r\n"
            "    <FinishDate>45394</FinishDate>\r\n"
            "    <Disabled>False</Disabled>\r\n"
            "    <RunOnceDate>45364.6010416667</RunOnceDate>\r\n"
            "    <WeekDays>69</WeekDays>\r\n"
            "    <StartAtMinute>0</StartAtMinute>\r\n"
            "    <StartAtSecond>0</StartAtSecond>\r\n"
            "  </Schedule>\r\n"
            "</Root>\r\n");

  // The way back is checked on the parts a document carries; the run state is not among them, so
  // the new task counts as not started.
  auto task = TaskFromXml(StorageToXml(record));
  ASSERT_TRUE(task);
  EXPECT_EQ(task->Name(), s.Name);
  EXPECT_EQ(task->Action.ProjectFile, a.ProjectFile);
  EXPECT_EQ(task->Schedule->WeekDays, s.WeekDays);
  EXPECT_TRUE(task->Schedule->FinishByDate);
  EXPECT_FALSE(task->Activity.Started);
  EXPECT_EQ(TaskFromXml(""), nullptr);
  // A document that breaks off raises even without strict, which governs only single values.
  EXPECT_THROW(TaskFromXml("<Root><Schedule><Name>x</Name>"), EXMLReaderException);
}

// A task sent by a client with a value that cannot be read is refused, naming the element;
// read as before (stored records), the value keeps its default.
TEST(TransferRecords, UnreadableValuesAreRefusedOnlyWhenStrict) {
  TSchedulerTask s;
  s.SetDefaults(D("2024-03-13 14:25:30"));
  // Deliberately not the default rpDay, so that a value falling back to its default can be told
  // from one that was read.
  s.RepeatPeriod = TSchedulerTaskRepeatPeriod::rpMonth;
  TTaskAction a;
  TInterprocTask record(s, a);
  const std::string xml = StorageToXml(record);
  // Each pair names an element and the text put into it. The empty ToolID shows that an element
  // present without text is refused, unlike a missing one, and that the check reaches the action
  // as well as the timetable.
  const std::pair<const char*, const char*> cases[] = {
      {"StartDate", "abc"},   {"RepeatPeriod", "rpYear"}, {"RepeatInterval", "2x"},
      {"FinishByDate", "ja"}, {"WeekDays", "Monday"},     {"ToolID", ""},
  };
  for (const auto& [element, text] : cases) {
    SCOPED_TRACE(element);
    const std::string open = std::string("<") + element + ">";
    // Points just behind the opening tag; the next '<' begins the closing tag. Only the text
    // between them is replaced, so <RepeatInterval>1</RepeatInterval> becomes
    // <RepeatInterval>2x</RepeatInterval>.
    const size_t from = xml.find(open) + open.size();
    const std::string bad = xml.substr(0, from) + text + xml.substr(xml.find('<', from));
    try {
      TaskFromXml(bad, true);
      ADD_FAILURE() << "accepted";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), std::string("The task's ") + element + " cannot be read: \"" + text + "\"");
    }
    // The same damaged document is accepted without strict. Only the damaged element loses its
    // value: RepeatPeriod is rpDay in its own case and stays rpMonth in the others.
    auto task = TaskFromXml(bad);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->Schedule->RepeatPeriod, element == std::string("RepeatPeriod")
                                                ? TSchedulerTaskRepeatPeriod::rpDay
                                                : TSchedulerTaskRepeatPeriod::rpMonth);
  }
  // The undamaged document passes the strict reading, so the refusals above come from the replaced
  // texts alone.
  EXPECT_EQ(TaskFromXml(xml, true)->Schedule->RepeatPeriod, TSchedulerTaskRepeatPeriod::rpMonth);
}

TEST(TransferRecords, TaskWithMissingElementsGetsTheDefaults) {
  // Taken before the load, because the record's constructor reads the clock: its default dates
  // cannot be earlier than this.
  const TDateTime before = Now();
  auto task = TaskFromXml(
      "<?xml version=\"1.0\" standalone =\"yes\"?>\r\n<Root>\r\n  <Action>\r\n    <ToolID>4</ToolID>\r\n"
      "  </Action>\r\n  <Schedule>\r\n    <Name>short</Name>\r\n    <RepeatPeriod>rpHour</RepeatPeriod>\r\n"
      "  </Schedule>\r\n</Root>\r\n");
  ASSERT_TRUE(task);
  const TSchedulerTask& s = *task->Schedule;
  EXPECT_EQ(s.Name, "short");
  EXPECT_EQ(s.RepeatPeriod, TSchedulerTaskRepeatPeriod::rpHour);
  EXPECT_EQ(s.TaskType, TSchedulerTaskType::ttRecurring);
  EXPECT_EQ(s.RepeatInterval, 1);
  // The default set is Monday alone and not empty, although the document has no WeekDays element.
  EXPECT_EQ(s.WeekDays, TSchedulerTaskWeekDays{TSchedulerTaskWeekDay::wdMonday});
  EXPECT_GE(s.RunOnceDate, before) << "the defaults of a new timetable, taken from now";
  EXPECT_EQ(task->Action.ToolID, 4);
  EXPECT_EQ(task->Action.ProjectFile, "");
}

TEST(TransferRecords, ActivityAndHistoryXml) {
  TTaskActivity a;
  a.Started = true;
  a.RunDate = D("2024-03-13 09:00:00");
  // A marker and not a real date; it has to return from the text exactly equal for comparisons
  // with it to hold, which is checked on the record read back.
  a.NextRunDate = kNeverAgain;
  a.LastRunResult = TTaskResult::trErrors;
  // The line break is written raw into the element. A standard XML parser would turn CR LF into
  // LF, so the comparison after reading shows that this reader keeps both characters.
  a.LastRunLog = "line 1\r\nline 2";
  TInterprocTaskActivity activity(a);
  // 09:00 is 9 / 24 = .375 of a day. LastRun was never set here and appears with its initial
  // value.
  EXPECT_EQ(StorageToXml(activity),
            "<?xml version=\"1.0\" standalone =\"yes\"?>\r\n<Root>\r\n  <Activity>\r\n    <Started>True</Started>\r\n"
            "    <RunDate>45364.375</RunDate>\r\n    <NextRunDate>2958465.99999</NextRunDate>\r\n"
            "    <LastRun>-657434</LastRun>\r\n    <LastRunResult>trErrors</LastRunResult>\r\n"
            "    <LastRunMsg></LastRunMsg>\r\n    <LastRunLog>line 1\r\nline 2</LastRunLog>\r\n  </Activity>\r\n"
            "</Root>\r\n");
  TInterprocTaskActivity back;
  LoadFromXml(StorageToXml(activity), back);
  EXPECT_EQ(back.Activity.LastRunLog, a.LastRunLog);
  EXPECT_EQ(back.Activity.NextRunDate, kNeverAgain);

  TTaskHistory h;
  h.ID = 12;
  h.StartTime = D("2024-03-13 09:00:00");
  // The half second gives the time a fraction that has no exact decimal form as part of a day,
  // which makes it a test of the digits written.
  h.FinishTime = D("2024-03-13 09:00:01.5");
  h.ExecResult = TTaskResult::trSuccess;
  h.ResultMsg = "4 of 4 object(s) has been copied successfully.";
  TInterprocTaskHistory history(h);
  TInterprocTaskHistory copy;
  LoadFromXml(StorageToXml(history), copy);
  EXPECT_EQ(copy.History.ID, 12);
  // The document's 15 digits keep every millisecond.
  EXPECT_EQ(std::llround(copy.History.FinishTime * 86400000.0), std::llround(h.FinishTime * 86400000.0));
  EXPECT_EQ(copy.History.ExecResult, TTaskResult::trSuccess);
  EXPECT_EQ(copy.History.ResultMsg, h.ResultMsg);
}

TEST(TransferRecords, ListTexts) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(JoinXmlRecords({}), "");
  // In a C++ literal \x takes every hex digit that follows; the escape ends here only because the
  // next record starts with '<'.
  EXPECT_EQ(JoinXmlRecords({"<a/>", "<b/>"}), "<a/>\x01\x02\x03<b/>\x01\x02\x03");
  struct Case {
    const char* name;
    std::string list;
    Texts records;
  };
  // In the last row the characters 1 and 2 are followed by '/', not 3, so the search passes over
  // them and they stay in the record's text.
  const Case cases[] = {
      {"empty", "", {}},
      {"no separator", "<a/>", {}},
      {"two records", "<a/>\x01\x02\x03<b/>\x01\x02\x03", {"<a/>", "<b/>"}},
      {"last without separator is lost", "<a/>\x01\x02\x03<b/>", {"<a/>"}},
      {"part of a separator stays in the record", "<a\x01\x02/>\x01\x02\x03", {"<a\x01\x02/>"}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitXmlRecords(c.list), c.records) << c.name;
}
