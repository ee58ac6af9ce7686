// The automation object inside the test process: a failure outside the run (no program
// could be made) is result 1 with its message as the last event, and the recent projects
// of a real options file as one comma text.
#include "TarvoskCOM.h"

#include <gtest/gtest.h>

#include "BaseAppConsts.h"
#include "MyAppConsts.h"
#include "MyEngine.h"
#include "TarvoskCOMProgram.h"
#include "TarvoskComClient.h"
#include "TestEnv.h"

using namespace tvcom;

namespace {

TComPtr<ITarvoskCOM> NewObject(TTarvoskCOM::TProgramFactory factory = {}) {
  return TComPtr<ITarvoskCOM>::Attach(new TTarvoskCOM(std::move(factory)));
}

// Both cases fail before Run is reached: one factory throws, the other returns null and Execute
// throws its own exception. Either way the failure must show in the result and not in the HRESULT.
TEST(TarvoskCOM, FailureOutsideTheRunIsAFailure) {
  struct TCase {
    const char* Name;
    TTarvoskCOM::TProgramFactory Factory;
    std::string Message;
  };
  const TCase cases[] = {
      {"program cannot be made",
       []() -> std::unique_ptr<TTarvoskCOMProgram> { throw Exception("The program could not be made"); },
       "The program could not be made"},
      {"no program", [] { return std::unique_ptr<TTarvoskCOMProgram>(); }, "No program was made for the run"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TComPtr<ITarvoskCOM> com = NewObject(c.Factory);
    std::vector<std::string> seen;
    TComPtr<TEventSink> sink = TEventSink::Create();
    sink->WriteMsg = [&](const std::string& m) { seen.push_back(m); };
    uint32_t cookie = 0;
    ASSERT_EQ(com->Advise(sink.Get(), &cookie), kS_OK);
    ASSERT_EQ(com->Execute("p.xml", "", false), kS_OK);
    // Starts at a value that differs from the expected code, so a call that stored nothing would
    // be noticed.
    int32_t code = -1;
    ASSERT_EQ(com->GetResultCode(&code), kS_OK);
    EXPECT_EQ(code, kResultFailure);
    ITvText* msg = nullptr;
    ASSERT_EQ(com->GetResultMsg(&msg), kS_OK);
    EXPECT_EQ(TakeText(msg), c.Message);
    // Compares the whole list, so a second event or a repeated message fails the test too.
    EXPECT_EQ(seen, std::vector<std::string>{c.Message});
    // The object is free for the next run.
    EXPECT_EQ(com->Execute("p.xml", "", false), kS_OK);
  }
}

TEST(TarvoskCOM, RecentProjectsAsOneCommaText) {
  testenv::EnvOverride env;
  const std::string home = testenv::MakeTempDir("recent");
  // Set before any options object exists, so that the test works on a folder of its own and not on
  // the user's settings.
  env.Set("HOME", home);
  env.Set("XDG_CONFIG_HOME", home + "/.config");
  // Needed here because the first TMyOptions is made before the first TTarvoskCOM, whose
  // constructor would set the constants.
  SetAppConstsClass(&TMyAppConsts::Instance());
  struct TCase {
    const char* Name;
    std::vector<std::string> Entries;
    std::string Text;
  };
  // An entry with a blank, a quote or a comma is put in quotes and its inner quotes are doubled:
  // /p/c"d.xml becomes "/p/c""d.xml", while /p/a.xml stays bare.
  const TCase cases[] = {
      {"empty list", {}, ""},
      {"plain and quoted entries",
       {"/p/a.xml", "/my projects/b.xml", "/p/c\"d.xml", "/p/e,f.xml"},
       "/p/a.xml,\"/my projects/b.xml\",\"/p/c\"\"d.xml\",\"/p/e,f.xml\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMyOptions options;
    options.RecentProjects().Clear();
    for (const std::string& e : c.Entries) options.RecentProjects().Add(e);
    // GetRecentProjects loads options of its own, so the entries reach it only through the saved
    // file.
    options.Save();
    TComPtr<ITarvoskCOM> com = NewObject();
    ITvText* list = nullptr;
    ASSERT_EQ(com->GetRecentProjects(&list), kS_OK);
    EXPECT_EQ(TakeText(list), c.Text);
  }
}

}  // namespace
