#include "zqQBControlOwner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Exception.h"

namespace {

// An owner that records when its change handling runs.
class TRecorder : public TzqQueryBuilderControlOwner {
 public:
  TRecorder(std::string name, TzqQueryBuilderControlOwner* parent, std::vector<std::string>& log)
      : TzqQueryBuilderControlOwner(parent, nullptr, parent), Name(std::move(name)), Log(log) {}
  ~TRecorder() override { PrepareDestroy(); }
  void DoChange() override {
    Log.push_back(Name);
    if (!FailWith.empty()) throw Exception(FailWith);
  }
  std::string Name;
  std::vector<std::string>& Log;
  std::string FailWith;  // when set, the change handler fails with this message
};

// The message of the error f fails with; empty when it does not fail.
template <class F>
std::string ErrorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(UpdateTree, ChangesRunOnceDependentsFirst) {
  std::vector<std::string> log;
  auto* root = new TRecorder("root", nullptr, log);
  auto* a = new TRecorder("a", root, log);
  auto* a1 = new TRecorder("a1", a, log);
  auto* b = new TRecorder("b", root, log);
  // Outside an update a change is handled at once, up the update parents.
  a1->Changed();
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a", "root"}));
  log.clear();
  // Nested updates on several objects of one tree: everything runs once, at the end.
  root->BeginUpdate();
  a->BeginUpdate();
  a1->Changed();
  b->Changed();
  a->Changed();
  a->EndUpdate();
  EXPECT_TRUE(log.empty());
  b->BeginUpdate();
  b->Changed();
  b->EndUpdate();
  EXPECT_TRUE(log.empty());
  root->EndUpdate();
  EXPECT_EQ(log, (std::vector<std::string>{"b", "a1", "a", "root"}));
  log.clear();
  // A dependent moved to another tree while both are locked takes its pending change along;
  // when handled it tells its own parent, which is no longer locked.
  std::vector<std::string> other;
  auto* root2 = new TRecorder("root2", nullptr, other);
  root->BeginUpdate();
  root2->BeginUpdate();
  b->Changed();
  b->SetUpdateParent(root2);
  root->EndUpdate();
  EXPECT_EQ(log, (std::vector<std::string>{"root"}));
  root2->EndUpdate();
  EXPECT_EQ(log, (std::vector<std::string>{"root", "b", "root"}));
  EXPECT_TRUE(other.empty());
  EXPECT_FALSE(root->IsUpdating());
  EXPECT_FALSE(root2->IsUpdating());
  b->SetUpdateParent(root);
  delete root2;
  // Freeing a parent frees its children; a change handler that fails still ends the update.
  delete root;
}

TEST(UpdateTree, AFailingChangeHandlerEndsTheUpdate) {
  struct TFailing : TzqQueryBuilderControlOwner {
    TFailing() : TzqQueryBuilderControlOwner(nullptr, nullptr, nullptr) {}
    void DoChange() override {
      ++Runs;
      throw Exception("no");
    }
    int Runs = 0;
  } f;
  EXPECT_THROW(f.Changed(), Exception);
  EXPECT_EQ(f.Runs, 1);
  EXPECT_FALSE(f.IsUpdating());
  EXPECT_FALSE(f.IsChanged());
  // The next change is handled again.
  EXPECT_THROW(f.Changed(), Exception);
  EXPECT_EQ(f.Runs, 2);
}

TEST(UpdateTree, ScopedUpdateEndsOnEveryWayOut) {
  using Log = std::vector<std::string>;
  Log log;
  auto root = std::make_unique<TRecorder>("root", nullptr, log);
  auto* child = new TRecorder("child", root.get(), log);
  // Nested scopes: nothing is handled before the outermost one ends; the body's value,
  // move-only too, comes back.
  std::unique_ptr<int> value = zqOwnerUpdate(*root, [&] {
    zqOwnerUpdate(*child, [&] { child->Changed(); });
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(child->IsUpdating());
    return std::make_unique<int>(7);
  });
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, 7);
  EXPECT_EQ(log, (Log{"child", "root"}));
  // An early return from the body ends the update as well.
  auto early = [&](bool leave) {
    return zqOwnerUpdate(*root, [&] {
      child->Changed();
      if (leave) return 1;
      root->Changed();
      return 2;
    });
  };
  log.clear();
  EXPECT_EQ(early(true), 1);
  EXPECT_EQ(log, (Log{"child", "root"}));
  EXPECT_FALSE(root->IsUpdating());
  // A failing body: the update is ended, its pending changes handled, and the body's
  // error passes on.
  log.clear();
  EXPECT_EQ(ErrorOf([&] {
              zqOwnerUpdate(*root, [&] {
                child->Changed();
                throw Exception("body");
              });
            }),
            "body");
  EXPECT_EQ(log, (Log{"child", "root"}));
  EXPECT_FALSE(root->IsUpdating());
  // An inner scope that fails inside an outer one still lowers its levels: the outer end
  // handles everything once.
  log.clear();
  zqOwnerUpdate(*root, [&] {
    EXPECT_EQ(ErrorOf([&] {
                zqOwnerUpdate(*child, [&] {
                  child->Changed();
                  throw Exception("inner");
                });
              }),
              "inner");
    EXPECT_TRUE(log.empty());
  });
  EXPECT_EQ(log, (Log{"child", "root"}));
  EXPECT_FALSE(child->IsUpdating());
  // The closing change handling fails: on the normal way out its error passes on; when the
  // body failed too, the body's error is the one reported. Either way the update is over.
  child->FailWith = "handler";
  log.clear();
  EXPECT_EQ(ErrorOf([&] { zqOwnerUpdate(*root, [&] { child->Changed(); }); }), "handler");
  EXPECT_EQ(log, (Log{"child", "root"}));
  EXPECT_FALSE(root->IsUpdating());
  EXPECT_EQ(ErrorOf([&] { early(true); }), "handler");
  EXPECT_FALSE(root->IsUpdating());
  EXPECT_EQ(ErrorOf([&] {
              zqOwnerUpdate(*root, [&] {
                child->Changed();
                throw Exception("body");
              });
            }),
            "body");
  EXPECT_FALSE(root->IsUpdating());
  EXPECT_FALSE(child->IsChanged());
  // Afterwards updates work as before.
  child->FailWith.clear();
  log.clear();
  EXPECT_EQ(early(false), 2);
  EXPECT_EQ(log, (Log{"child", "root"}));
}

TEST(UpdateTree, ShortenedCaptions) {
  EXPECT_EQ(ShortenSQLCaption("SELECT a FROM t"), "SEL a FRM t");
  EXPECT_EQ(ShortenSQLCaption("Select a From t"), "Select a From t");
  EXPECT_EQ(ShortenSQLCaption("SELECT alpha, beta, gamma FROM delta"), "SEL alpha, beta, gamma FR ...");
  EXPECT_EQ(ShortenSQLCaption("SELECT ääääääääääääääääääää FROM t"), "SEL ääääääääääääääääääää  ...");
}
