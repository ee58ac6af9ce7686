// The product catalogue and the execution wrappers: the catalogue's entries, the
// identifiers that choose a wrapper, products that are not installed, and a run through
// the real libTarvosk_com.so (loaded by name, as the service loads it) that fails without
// any server.
#include "AppComExecWrappers.h"

#include <gtest/gtest.h>

#include <future>
#include <typeinfo>

#include "MyAppConsts.h"
#include "SchedulerAppConsts.h"
#include "TaskThread.h"
#include "TestEnv.h"

namespace {

// What the thread's completion callback delivers, kept together so that a test can look at the
// result, the message and the collected product lines after the run.
struct TRunOutcome {
  TTaskResult Result;
  std::string Msg, Log;
};

// One run of a task thread with the service's factory, as the engine starts it.
TRunOutcome RunOnThread(int32_t toolId, const std::string& project, const std::string& log) {
  // Declared before the thread, so it is destroyed after it: the callback refers to this promise.
  std::promise<TRunOutcome> done;
  TTaskThread thread(toolId, project, log, &TAppComExecWrapperClassFactory::CreateWrapper,
                     [&](const TTaskThread&, TTaskResult r, const std::string& msg, const std::string& output) {
                       // The promise takes one value; a second completion call would make
                       // set_value throw std::future_error.
                       done.set_value({r, msg, output});
                     });
  thread.Start();
  // Blocks until the callback has delivered, so the tests read a finished outcome and need no
  // waiting of their own. A run that never reports would hang here.
  return done.get_future().get();
}

}  // namespace

TEST(ProductCatalogue, EntriesInOrder) {
  RegisterServiceProducts();
  RegisterServiceProducts();  // adds nothing
  struct Entry {
    int code;
    const char* shortName;
    const char* title;
    const char* productName;
    const char* target;
    bool schedulable;
  };
  // The rows stand in registration order and are compared by index. Code 40 occurs twice, at
  // indexes 4 and 6, so a code alone does not identify an entry.
  const Entry expected[] = {
      {1, "Tarvosk", "Tarvosk", "Tarvosk", "MySQL", true},
      {2, "Selvane", "Selvane", "Selvane", "SQL Server", true},
      {3, "Task Scheduler", "Corvane Task Scheduler", "Corvane Task Scheduler", "", false},
      {4, "Brevik", "Brevik", "Brevik", "", true},
      {40, "Brevik for SQL Server", "Brevik for SQL Server", "Brevik", "SQL Server", false},
      {100, "Brevik for Oracle", "Brevik for Oracle", "Brevik", "Oracle", false},
      {40, "Brevik for MySQL", "Brevik for MySQL", "Brevik", "MySQL", false},
  };
  // ASSERT rather than EXPECT, since the loop dereferences Items(i) for seven indexes. The count
  // also shows that the second registration added no duplicates.
  ASSERT_EQ(TAppEnumerator::Count(), 7);
  for (int i = 0; i < 7; ++i) {
    const TBaseAppConsts& c = *TAppEnumerator::Items(i);
    const Entry& e = expected[i];
    SCOPED_TRACE(e.shortName);
    EXPECT_EQ(c.GetProductCode(), e.code);
    EXPECT_EQ(c.GetShortProductName(), e.shortName);
    EXPECT_EQ(c.GetProductTitle(), e.title);
    EXPECT_EQ(c.GetProductName(), e.productName);
    EXPECT_EQ(c.GetTargetDBMSName(), e.target);
    EXPECT_EQ(c.IsSchedulable(), e.schedulable);
  }
  EXPECT_EQ(FindProductByCode(40), &TMsExportAppConsts::Instance()) << "the first of the two";
  EXPECT_EQ(FindProductByCode(1000), nullptr);
  // Titles are found for entries that cannot be scheduled too, such as code 3; an unknown code
  // gives an empty text, not an exception.
  EXPECT_EQ(GetProductTitleByCode(3), "Corvane Task Scheduler");
  EXPECT_EQ(GetProductTitleByCode(305), "");

  const TSchedulerAppConsts& scheduler = TSchedulerAppConsts::Instance();
  EXPECT_EQ(scheduler.GetServiceName(), "CorvaneScheduler");
  EXPECT_EQ(scheduler.GetUniqueMutexName(), "CorvaneTaskSchedulerUniqueMutex");
  EXPECT_EQ(scheduler.GetRegistryKey(), "\\Software\\Orlanek\\Task Scheduler");
  EXPECT_THROW(scheduler.GetConsoleAppFileName(), Exception);
  // Both paths are quoted, which keeps the blank in "a b.xml" from splitting the argument.
  EXPECT_EQ(TUniExportAppConsts::Instance().BuildConsoleCommandLine("/p/a b.xml", true, "/l/x.log", true),
            "\"/p/a b.xml\" -log=\"/l/x.log\" /O");
}

TEST(ExecWrappers, ProductIdentifiersChooseTheWrapper) {
  // typeid on the dereferenced pointer yields the dynamic class. The wrapper is a temporary that
  // ends with the statement, but type_info objects live as long as the program.
  EXPECT_EQ(typeid(*TAppComExecWrapperClassFactory::CreateWrapper(1)), typeid(TTarvoskComExecWrapper));
  EXPECT_EQ(typeid(*TAppComExecWrapperClassFactory::CreateWrapper(2)), typeid(TSelvaneComExecWrapper));
  EXPECT_EQ(typeid(*TAppComExecWrapperClassFactory::CreateWrapper(4)), typeid(TExportComExecWrapper));
  // Codes 3, 40 and 100 are in the catalogue and still get no wrapper: the factory compares with
  // the three runnable products' codes and does not ask the catalogue.
  for (int id : {0, 3, 40, 100, 305, 1000, -1}) {
    SCOPED_TRACE(id);
    try {
      TAppComExecWrapperClassFactory::CreateWrapper(id);
      ADD_FAILURE() << "a wrapper was made";
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), "Unable to start: Unknown Application!");
    }
  }
  // An abort without a run in progress does nothing.
  for (int id : {1, 2, 4}) TAppComExecWrapperClassFactory::CreateWrapper(id)->Abort();
}

TEST(ExecWrappers, ProductsThatAreNotInstalledFailTheRun) {
  struct Case {
    int toolId;
    const char* message;
  };
  // The expected text stops at the bracket because the loader's own reason follows it. The cases
  // hold only where neither library lies in the program's library folders.
  for (const Case& c :
       {Case{2, "Unable to start Selvane: its automation library libSelvane_com.so cannot be loaded ("},
        Case{4, "Unable to start Brevik: its automation library libBrevik_com.so cannot be loaded ("}}) {
    SCOPED_TRACE(c.toolId);
    const TRunOutcome r = RunOnThread(c.toolId, "/p/x.xml", "");
    EXPECT_EQ(r.Result, TTaskResult::trFailure);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(r.Msg.rfind(c.message, 0), 0u) << r.Msg;
    EXPECT_NE(r.Msg.find("cannot open shared object file"), std::string::npos) << r.Msg;
    EXPECT_NE(r.Msg.find("installed?"), std::string::npos) << r.Msg;
    // The library is loaded before the sink is made, so a failed load leaves no product message to
    // collect.
    EXPECT_EQ(r.Log, "");
  }
}

TEST(ExecWrappers, TarvoskRunOfAMissingProjectFails) {
  const std::string dir = testenv::MakeTempDir("wrapper");
  testenv::EnvOverride env;
  // The library is loaded into this process and therefore sees these variables; they have to be
  // set before the run starts.
  env.Set("HOME", dir);
  env.Set("XDG_CONFIG_HOME", dir + "/config");
  const TRunOutcome r = RunOnThread(1, dir + "/missing.xml", dir + "/run.log");
  EXPECT_EQ(r.Result, TTaskResult::trFailure) << r.Msg;
  EXPECT_NE(r.Msg.find("missing.xml"), std::string::npos) << r.Msg;
  // The product's lines, joined by CR LF, without a line break at the end.
  EXPECT_NE(r.Log.find("Tarvosk"), std::string::npos) << r.Log;
  // A break inside the text and none at its end mean that at least two lines were joined.
  EXPECT_NE(r.Log.find("\r\n"), std::string::npos) << r.Log;
  EXPECT_NE(r.Log.substr(r.Log.size() - 2), "\r\n");
}

TEST(ExecWrappers, RecentProjectsOfProductsWithoutALibraryRaiseAndUnknownCodesHaveNone) {
  // Here the exception reaches the caller directly; in a run the same failure arrives as the
  // result's message.
  for (int id : {2, 4}) {
    SCOPED_TRACE(id);
    try {
      GetProductRecentProjects(id);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("cannot be loaded"), std::string::npos) << e.what();
    }
  }
  // These codes match no product, so the answer is empty without a library being loaded.
  for (int id : {0, 3, 305, 1000}) EXPECT_EQ(GetProductRecentProjects(id), "") << id;
  // Tarvosk's library answers; without an options file its list is empty.
  const std::string dir = testenv::MakeTempDir("recent");
  testenv::EnvOverride env;
  env.Set("HOME", dir);
  env.Set("XDG_CONFIG_HOME", dir + "/config");
  // This empty text, unlike those above, comes from the product's object: a library that failed to
  // load or a refused call would raise instead.
  EXPECT_EQ(GetProductRecentProjects(1), "");
}
