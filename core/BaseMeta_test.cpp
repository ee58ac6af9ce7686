/*
 * Exercises the metadata object model from the bottom up: change lists first, then single objects,
 * collections, refresh timing, the repository and last the process-wide register. Small subclasses
 * stand in for the server, with a vector of names as its contents and counters that show how many
 * reads took place. Tests typically fill a collection through Refresh, change or look up items,
 * then compare the change records or the read count. Change kinds appear as plain numbers, and
 * what each does is pinned by the table of list cases. The timing tests share a replaceable clock,
 * which their fixture installs and removes again.
 */
#include "BaseMeta.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "BaseMetaTestModel.h"
#include "TestEnv.h"

using namespace metatest;

namespace {

// Flattens the list to (kind, text) pairs, so that one comparison covers the contents, the length
// and the order of the records.
std::vector<std::pair<int, std::string>> Records(const TModifyList& list) {
  std::vector<std::pair<int, std::string>> out;
  for (int i = 0; i < list.Count(); ++i) out.emplace_back(list[i]->Kind, list[i]->Text);
  return out;
}

using Recs = std::vector<std::pair<int, std::string>>;

// --- Change list rules --------------------------------------------------------------------

struct ListCase {
  const char* name;
  Recs adds;      // in order
  Recs expected;  // list afterwards
};

// Each case gets a fresh list and is compared as a whole, so a record that was wrongly kept fails
// as surely as a missing one. Traced for "drop empties the list first": {4, "t"} and {3, "s"} are
// stored, then {2, "t"} clears both and stays alone. With an empty text the drop still clears the
// list but is not stored itself.
TEST(MetaModifyList, AcceptsAndRefusesRecordsByTheRules) {
  const ListCase cases[] = {
      {"altered twice keeps one", {{4, "a"}, {4, "a"}}, {{4, "a"}}},
      {"renames keep each old name", {{3, "A"}, {3, "B"}}, {{3, "A"}, {3, "B"}}},
      {"created blocks later changes", {{1, "t"}, {3, "t"}, {4, "t"}, {10, "def"}}, {{1, "t"}}},
      {"created accepts statements and comments",
       {{1, "t"}, {5, "DROP x"}, {12, ""}},
       {{1, "t"}, {5, "DROP x"}, {12, ""}}},
      {"drop empties the list first", {{4, "t"}, {3, "s"}, {2, "t"}}, {{2, "t"}}},
      {"drop of a new object leaves one record", {{1, "t"}, {2, "t"}}, {{2, "t"}}},
      {"drop without a name leaves nothing", {{4, "t"}, {2, ""}}, {}},
      {"refreshed, applied, cancelled empty it", {{4, "t"}, {6, "t"}, {4, "u"}, {7, "u"}, {4, "v"}, {8, "v"}}, {}},
      {"kinds 0 and 9 are never stored", {{0, "t"}, {9, "t"}}, {}},
      {"empty text refused except created and comment", {{4, ""}, {3, ""}, {13, ""}, {12, ""}}, {{12, ""}}},
      {"only the first definition stays", {{10, "v1"}, {10, "v2"}}, {{10, "v1"}}},
      {"created with an empty name", {{1, ""}}, {{1, ""}}},
  };
  for (const auto& c : cases) {
    TModifyList list;
    for (const auto& [kind, text] : c.adds) list.Add(static_cast<uint8_t>(kind), text);
    EXPECT_EQ(Records(list), c.expected) << c.name;
  }
}

// --- Object life cycle ---------------------------------------------------------------------

// A plain named object in a collection of its own (no database, no server).
class TPlainObject : public TMetaObject {
 public:
  // Counts the object's own reads, which lets a test tell a real read from one that was skipped.
  int Refreshes = 0;
  void DoRefresh() override {
    ++Refreshes;
    TMetaObject::DoRefresh();
  }
};

// ServerNames plays the server: a read throws the items away and builds new ones from it, so items
// have to be fetched again after Refresh. CaseSensitive and Schemas are plain fields, which lets a
// test change the lookup rules while the items stay.
class TPlainCollection : public TMetaCollection {
 public:
  explicit TPlainCollection(TPersistent* owner = nullptr)
      : TMetaCollection(owner, TMetaItemClass::Of<TPlainObject>()) {}
  std::vector<std::string> ServerNames;
  bool CaseSensitive = true;
  bool Schemas = false;
  bool IsCaseSensitive() const override { return CaseSensitive; }
  bool UsesSchemas() const override { return Schemas; }
  int Reads = 0;
  void DoRefresh() override {
    ++Reads;
    Clear();
    for (const auto& n : ServerNames) Add()->SetName(n);
  }
};

// The created record holds the name at the time of Add, which is empty, and the later SetName
// neither updates it nor adds a rename.
TEST(MetaObject, NewObjectRecordsCreatedAndLoadedObjectNothing) {
  TPlainCollection coll;
  TMetaObject* fresh = coll.Add();
  EXPECT_EQ(Records(fresh->ChangeList()), (Recs{{1, ""}}));
  fresh->SetName("B");  // a new object keeps only its created record
  EXPECT_EQ(Records(fresh->ChangeList()), (Recs{{1, ""}}));
  coll.DeleteItem(0, true);

  // The read goes through the same Add and SetName as the new object above, yet its items must
  // come out without records, since they describe what the server already has.
  coll.ServerNames = {"a", "b"};
  coll.Refresh();
  ASSERT_EQ(coll.Count(), 2);
  for (int i = 0; i < coll.Count(); ++i) EXPECT_FALSE(coll.GetItem(i)->GetModified()) << i;
  EXPECT_FALSE(coll.GetModified());
  EXPECT_NE(coll.GetItem(0)->RefreshTick, 0u);
}

// A rename record holds the name that was left, not the one taken: A to B to C gives "A", "B". The
// oldest record is therefore the name the server still knows, which is what GetOldName returns and
// a cancel goes back to. SetName trims the blanks around "C" before storing it.
TEST(MetaObject, RenamesRecordOldNamesAndCancelRestoresTheFirst) {
  TPlainCollection coll;
  coll.ServerNames = {"A"};
  coll.Refresh();
  auto* obj = static_cast<TPlainObject*>(coll.GetItem(0));
  obj->SetName("B");
  obj->SetName("  C ");
  EXPECT_EQ(obj->Name(), "C");
  EXPECT_EQ(Records(obj->ChangeList()), (Recs{{3, "A"}, {3, "B"}}));
  EXPECT_EQ(obj->GetOldName(), "A");
  obj->CancelChanges();
  EXPECT_EQ(obj->Name(), "A");
  EXPECT_EQ(obj->ChangeList().Count(), 0);
  // The collection's read fills items without calling their DoRefresh, so this single read comes
  // from the cancel.
  EXPECT_EQ(obj->Refreshes, 1);
  EXPECT_EQ(obj->LastChangeKind(), mk::Cancelled);
}

// A kind that marks the parts it changed beside its change list: setting it unmodified or
// applying clears the marks with the list, so that a later change is all that is pending.
TEST(MetaObject, UnmodifiedAndAppliedClearTheChangeMarksWithTheList) {
  class TMarked : public TPlainObject {
   public:
    unsigned Marks = 0;
    // Sets one bit per part, so Mark(1) gives 1 << 1 = 2 and Mark(0) gives 1. The altered record
    // is added along with the bit, which is why the two have to be cleared together.
    void Mark(unsigned part) {
      Marks |= 1u << part;
      AddModification(mk::Altered);
    }
    // The hook through which the base class clears state kept outside the change list. Without it
    // the Mark(0) below would find bit 1 still set and end at 3 instead of 1.
    void ResetChangeFlags() override { Marks = 0; }
  };
  TMetaCollection coll(nullptr, TMetaItemClass::Of<TMarked>());
  auto* obj = static_cast<TMarked*>(coll.Add());
  // Takes away the created record first; while that stands, the list accepts neither the rename
  // nor the altered record that follow.
  obj->SetModified(false);
  obj->SetName("t");
  obj->Mark(1);
  obj->SetModified(true);
  EXPECT_EQ(obj->Marks, 2u) << "True changes nothing";
  // Called on the collection, not on the object: the reset has to reach the items and their marks.
  coll.SetModified(false);
  EXPECT_FALSE(obj->GetModified());
  EXPECT_EQ(obj->Marks, 0u);
  obj->Mark(0);
  EXPECT_EQ(obj->Marks, 1u);
  obj->ApplyChanges();
  EXPECT_FALSE(obj->GetModified());
  EXPECT_EQ(obj->Marks, 0u);
}

// A new object has no server state to go back to, so the cancel just empties the list, unlike the
// cancel of a loaded object, which reads once.
TEST(MetaObject, CancelOfANewObjectDoesNotRead) {
  TPlainCollection coll;
  auto* obj = static_cast<TPlainObject*>(coll.Add());
  obj->CancelChanges();
  EXPECT_EQ(obj->Refreshes, 0);
  EXPECT_EQ(obj->ChangeList().Count(), 0);
}

// Refresh lets the exception through to the caller but takes the loading flag back on the way. The
// tick stays 0, so the failed read does not pass for a successful one.
TEST(MetaObject, FailedRefreshKeepsTickAndClearsFlag) {
  class TFailing : public TMetaObject {
   public:
    void DoRefresh() override { throw Exception("read failed"); }
  } obj;
  EXPECT_THROW(obj.Refresh(), Exception);
  EXPECT_EQ(obj.RefreshTick, 0u);
  EXPECT_FALSE(obj.IsLoading());
}

// --- Collections: lookups, merge, sort ----------------------------------------------------

TEST(MetaCollection, FindItemPrefersTheExactNameElseTheLastMatch) {
  TPlainCollection coll;
  coll.CaseSensitive = false;
  coll.ServerNames = {"abc", "ABC"};
  coll.Refresh();
  EXPECT_EQ(coll.Find("ABC"), coll.GetItem(1));
  EXPECT_EQ(coll.Find("abc"), coll.GetItem(0));
  EXPECT_EQ(coll.Find("Abc"), coll.GetItem(1));
  EXPECT_EQ(coll.Find("x"), nullptr);
  EXPECT_EQ(coll.IndexOfName("x"), -1);
  // Case folding has to cover letters outside ASCII too.
  coll.Add()->SetName("Über");
  EXPECT_EQ(coll.Find("üBER"), coll.GetItem(2));
  coll.CaseSensitive = true;
  EXPECT_EQ(coll.Find("Abc"), nullptr);
  EXPECT_EQ(coll.Find("über"), nullptr);
  // The last argument asks for a case-blind search even though the collection is case-sensitive at
  // this point.
  EXPECT_EQ(coll.FindItem("Abc", "", true), coll.GetItem(1));
}

// A dot can belong to the schema or to the name, so a split that finds nothing is followed by the
// next one. A bare "t" finds the item in schema dbo, but "x.t" must not fall back to the bare name
// once a schema was given, and "dbo." with its empty name finds nothing.
TEST(MetaCollection, FindByNameSplitsQualifiedNames) {
  TPlainCollection coll;
  coll.Schemas = true;
  auto add = [&](const std::string& schema, const std::string& name) {
    TMetaObject* o = coll.Add();
    o->SetName(name);
    o->SetSchema(schema);
  };
  add("a.b", "c");
  add("", "f(a.b)");
  add("dbo", "t");
  struct Case {
    const char* text;
    int index;
  } cases[] = {
      {"a.b.c", 0},   // schema 'a' name 'b.c' fails, then schema 'a.b' name 'c'
      {"f(a.b)", 1},  // separator after "(": a name without schema
      {"dbo.t", 2},  {"t", 2}, {"x.t", -1}, {"dbo.", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(coll.IndexOfQualifiedName(c.text), c.index) << c.text;
  EXPECT_EQ(coll.GetItem(0)->GetQualifiedName(false), "a.b.c");
}

// An item that is still on the server has to survive as the same object, because others may hold a
// pointer to it. In the second read index 1 should be "e" but holds "b"; "e" is found further on
// and ends at index 1, unmodified.
TEST(MetaCollection, MergeItemAtDeletesItemsGoneFromTheServer) {
  class TNamesCollection : public TMetaItemsCollection {
   public:
    TNamesCollection() : TMetaItemsCollection(nullptr, TMetaItemClass::Of<TMetaItem>()) {}
    std::vector<std::string> Names;
    // Merges in server order, one index after the other; whatever then remains beyond the last
    // name is cut off from the end.
    void DoRefreshNames() override {
      for (size_t i = 0; i < Names.size(); ++i) MergeItemAt(static_cast<int>(i), Names[i], "");
      while (Count() > static_cast<int>(Names.size())) Delete(Count() - 1);
    }
  } coll;
  coll.Names = {"a", "b", "c", "d", "e"};
  coll.RefreshNames();
  TMetaItem* e = coll.GetItem(4);
  coll.Names = {"a", "e"};  // b, c, d dropped on the server: e is three places after index 1
  coll.RefreshNames();
  ASSERT_EQ(coll.Count(), 2);
  EXPECT_EQ(coll.GetItem(1), e);
  EXPECT_FALSE(e->GetModified());
  // Reading the names alone sets its own flag and must not make the collection count as fully
  // read.
  EXPECT_TRUE(coll.IsNamesRefreshed());
  EXPECT_FALSE(coll.IsRefreshed());
}

// "b" at index 3 goes between "a" and "c". The test goes on with the returned pointer, which is
// the item at its new place.
TEST(MetaCollection, SortItemMovesAnItemToItsPlace) {
  TPlainCollection coll;
  for (const char* n : {"a", "c", "d", "b"}) coll.Add()->SetName(n);
  TMetaNamedItem* moved = coll.SortItem(coll.GetItem(3));
  std::vector<std::string> names;
  for (int i = 0; i < coll.Count(); ++i) names.push_back(coll.GetItem(i)->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(moved, coll.GetItem(1));
  // The items were added as new and so carried a created record; the sorted one ends with an empty
  // list.
  EXPECT_EQ(coll.GetItem(1)->ChangeList().Count(), 0);
  // An item already before its follower stays.
  EXPECT_EQ(coll.SortItem(coll.GetItem(0)), coll.GetItem(0));
}

// --- Refresh and expiry --------------------------------------------------------------------

class MetaTicks : public ::testing::Test {
 protected:
  // Expiry is tested by setting Now instead of waiting. The lambda holds a pointer to this
  // fixture, so TearDown has to remove it before the fixture is gone.
  void SetUp() override {
    SetMetaTickSource([this] { return Now; });
  }
  void TearDown() override { SetMetaTickSource(nullptr); }
  uint32_t Now = 1000;
};

// The steps build on each other, since each read moves the reference tick. After the read at 5000,
// 5900 is 900 ms later and keeps the data, while 5901 reads. From 5901, going back to 3901 (2000
// ms) is tolerated and 3900 is not. In the last step the unsigned difference from 0xFFFFFF00 to
// 100 is just 356 ms, yet a read is due: a far smaller tick counts as expired by itself.
TEST_F(MetaTicks, CollectionsExpireAfterTheIntervalAndOnAWrap) {
  TPlainCollection coll;
  coll.ServerNames = {"x"};
  Now = 5000;
  coll.RefreshIfExpired();
  EXPECT_EQ(coll.Reads, 1);
  struct Step {
    const char* name;
    uint32_t now;
    int reads;
  } steps[] = {
      {"within the interval", 5900, 1},
      {"past the interval", 5901, 2},
      {"2000 ms backwards keeps the data", 3901, 2},
      {"2001 ms backwards reads again", 3900, 3},
      {"far ahead", 0xFFFFFF00u, 4},
      {"counter wrapped: far smaller tick", 100, 5},
  };
  for (const auto& s : steps) {
    Now = s.now;
    coll.RefreshIfExpired();
    EXPECT_EQ(coll.Reads, s.reads) << s.name;
  }
  // Clearing the flag makes RefreshIfNeeded read whatever the clock says; the second call finds
  // the flag set again and does nothing.
  coll.SetRefreshed(false);
  coll.RefreshIfNeeded();
  EXPECT_EQ(coll.Reads, 6);
  coll.RefreshIfNeeded();
  EXPECT_EQ(coll.Reads, 6);
}

// An unread object reads at once. At 1800 its data is 800 ms old and is kept. The wrap from
// 0xFFFFFFF0 to 5 is 21 ms in unsigned arithmetic but must still cause a read.
TEST_F(MetaTicks, ObjectsExpireAgainstTheirOwnTick) {
  TPlainObject obj;
  obj.RefreshIfExpired();
  EXPECT_EQ(obj.Refreshes, 1);
  Now = 1800;
  obj.RefreshIfExpired();
  EXPECT_EQ(obj.Refreshes, 1);
  Now = 0xFFFFFFF0u;  // far ahead
  obj.RefreshIfExpired();
  EXPECT_EQ(obj.Refreshes, 2);
  Now = 5;  // the counter wrapped
  obj.RefreshIfExpired();
  EXPECT_EQ(obj.Refreshes, 3);
}

// The handler stops at row 1, so two rows arrive and the third is never added. Such a partial list
// must not pass for a complete one, and RefreshIfNeeded therefore reads again, this time all three
// rows.
TEST(MetaCollection, StoppedReadCountsAsNotRefreshed) {
  class TRows : public TPlainCollection {
   public:
    void DoRefresh() override {
      Clear();
      DoRefreshBegin(3);
      for (int i = 0; i < 3; ++i) {
        TMetaObject* o = Add();
        o->SetName("r" + std::to_string(i));
        // The item is added and named before the handler sees it, so the row at which the read
        // stops stays in the list.
        if (DoRefreshItem(o, i)) break;
      }
      // Reached after a break as well, so that a stopped read is also closed.
      DoRefreshEnd();
    }
  } coll;
  int seen = 0;
  coll.OnRefreshItem = [&](TCollectionItem*, int row, bool& stop) {
    ++seen;
    stop = row == 1;
  };
  coll.Refresh();
  EXPECT_EQ(seen, 2);
  EXPECT_TRUE(coll.RefreshStopped);
  EXPECT_FALSE(coll.IsRefreshed());
  coll.OnRefreshItem = nullptr;
  coll.RefreshIfNeeded();
  EXPECT_EQ(coll.Count(), 3);
  EXPECT_TRUE(coll.IsRefreshed());
}

// --- Repository ----------------------------------------------------------------------------

TEST(MetaRepository, AddedDatabasesAreNotNewAndRefreshesAreReported) {
  // Declared before the repository and so destroyed after it, because the database keeps a pointer
  // to it.
  Catalogue server = SampleCatalogue();
  TTestRepository repo;
  std::vector<std::pair<bool, bool>> events;
  repo.OnCollectionRefreshed = [&](TRefreshableMetaCollection*, bool first, bool names) {
    events.emplace_back(first, names);
  };
  auto* db = static_cast<TTestDatabase*>(repo.AddDatabase());
  EXPECT_FALSE(repo.AddingDatabase());
  EXPECT_EQ(db->ChangeList().Count(), 0);
  EXPECT_EQ(db->GetRepository(), &repo);
  db->Server = &server;
  db->Tables().Refresh();
  db->Tables().Refresh();
  // Checks a minimum and not an exact count, since other collections may report too. The first
  // read of a collection reports first = true, the repeated one false.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.back(), std::make_pair(false, false));
  EXPECT_TRUE(std::find(events.begin(), events.end(), std::make_pair(true, false)) != events.end());
  // A table's columns belong to the same repository.
  EXPECT_EQ(db->Tables().GetItem(0)->Fields().GetItem(0)->GetRepository(), &repo);
}

// Without a handler the answer is the database's own flag; a handler gets that flag by reference
// and can change it or leave it. In both handler cases AskedNotToRefreshOnConnect ends equal to
// the returned answer.
TEST(MetaRepository, AskRefreshOnConnect) {
  TTestRepository repo;
  TMetaDatabase* db = repo.AddDatabase();
  EXPECT_TRUE(repo.AskRefreshOnConnect(db));  // no event: the flag as it is
  repo.OnAskRefreshOnConnect = [](TMetaDatabase*, bool& refresh) { refresh = false; };
  EXPECT_FALSE(repo.AskRefreshOnConnect(db));
  EXPECT_FALSE(db->AskedNotToRefreshOnConnect);
  // Puts the flag at a known true, so that the empty handler passes on a definite value.
  db->RefreshOnConnect = true;
  repo.OnAskRefreshOnConnect = [](TMetaDatabase*, bool&) {};
  EXPECT_TRUE(repo.AskRefreshOnConnect(db));
  EXPECT_TRUE(db->AskedNotToRefreshOnConnect);
}

TEST(MetaRepository, SavesAndLoadsItsPublishedDatabasesInTheRegistryStore) {
  class TStoredRepository : public TMetaRepository {
   public:
    // Save and Load work through the published properties, so the databases have to be listed here
    // to be stored. The table is static because it is returned by address.
    const TPropTable* Published() const override {
      static const TPropTable table(nullptr, {Prop::Object<TStoredRepository>("Databases", [](TStoredRepository& r) {
                                      return static_cast<TPersistent*>(&r.Databases());
                                    })});
      return &table;
    }
    std::unique_ptr<TMetaDatabases> CreateDatabases() override {
      return std::make_unique<TManagerDatabases>(this, TMetaItemClass::Of<TManagerDatabase>());
    }
  };
  const std::string config = testenv::MakeTempDir("repo-config");
  // Has to come before Save and Load: it moves the registry store into the scratch folder, away
  // from the user's own.
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  TStoredRepository saved;
  saved.SetKeyPath("Software\\Test\\Repository");
  // One database differs from the default and one does not, which shows after loading that both
  // the values and their order survived.
  saved.AddDatabase()->RefreshOnConnect = false;
  saved.AddDatabase();
  ASSERT_TRUE(saved.Save()) << saved.LastError;
  TStoredRepository loaded;
  loaded.SetKeyPath(saved.KeyPath());
  ASSERT_TRUE(loaded.Load()) << loaded.LastError;
  ASSERT_EQ(loaded.Databases().Count(), 2);
  EXPECT_FALSE(loaded.Databases().GetItem(0)->RefreshOnConnect);
  EXPECT_TRUE(loaded.Databases().GetItem(1)->RefreshOnConnect);
}

// --- Singleton register ----------------------------------------------------------------------

TEST(SingletonRegister, OneInstanceUnderConcurrentUse) {
  constexpr int kThreads = 16, kRounds = 2000;
  std::atomic<int> inside{0}, overlap{0}, made{0};
  std::atomic<TSingletonRegister*> first{nullptr};
  std::atomic<int> distinct{0};
  auto work = [&] {
    for (int i = 0; i < kRounds; ++i) {
      TSingletonRegister* r = TSingletonRegister::Create();
      TSingletonRegister* expected = nullptr;
      // The first thread stores its pointer. For the others the exchange fails and loads the
      // stored pointer into expected, which must equal their own.
      if (!first.compare_exchange_strong(expected, r) && expected != r) ++distinct;
      if (inside.fetch_add(1) != 0) ++overlap;
      if (!r->Find<int>("counter")) {
        r->Add("counter", std::make_unique<int>(0));
        ++made;
      }
      // A plain int on purpose: it is protected by the register's lock alone, so a gap in the
      // locking would show as a total below 16 * 2000 = 32000.
      ++*r->Find<int>("counter");
      inside.fetch_sub(1);
      // Every other round gives the lock away and takes it back while still holding its use, so
      // the register must survive others entering in between.
      if (i % 2) {
        r->Unlock();
        r->Lock();
      }
      r->Free();
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  EXPECT_EQ(overlap.load(), 0);
  EXPECT_EQ(distinct.load(), 0);
  EXPECT_EQ(made.load(), 1);
  TSingletonRegister* r = TSingletonRegister::Create();
  EXPECT_EQ(*r->Find<int>("counter"), kThreads * kRounds);
  EXPECT_EQ(r->UseCount(), 2);  // the unit's own use and this one
  EXPECT_TRUE(r->Remove("counter"));
  EXPECT_FALSE(r->Remove("counter"));
  // Nested use on one thread does not deadlock.
  TSingletonRegister* again = TSingletonRegister::Create();
  EXPECT_EQ(again, r);
  // Each Create needs its own Free, also when nested on one thread.
  again->Free();
  r->Free();
}

TEST(UnknownBase, NoReferenceCounting) {
  TUnknownBase u;
  // Starts non-null so that the clearing by the failed query can be seen.
  void* obj = &u;
  // The object lives on the stack, so its lifetime is its scope: _AddRef and _Release return fixed
  // values, and the 0 from _Release must not destroy it.
  EXPECT_EQ(u.QueryInterface("{IID}", &obj), kE_NOINTERFACE);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(u._AddRef(), 1);
  EXPECT_EQ(u._Release(), 0);
}

}  // namespace
