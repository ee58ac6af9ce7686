// The deepest trees each dialect reads, through every walk over a tree: printing (with line
// breaks and on one line), copying, freeing and the query model's reading. Each shape of
// nesting is read at the greatest depth the dialect takes (found by halving), one level more
// is refused as nested too deeply, and no walk of the tree read exhausts the stack (also in the
// sanitizer build, whose frames are larger).
#include <gtest/gtest.h>

#include <string>

#include "zqAST.h"
#include "zqQBModelTestSupport.h"

namespace {
std::string Repeat(const std::string& s, int n) {
  std::string r;
  r.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

// A statement nesting one construct n times.
struct TShape {
  const char* Name;
  std::string (*Text)(int n);
};

const TShape kShapes[] = {
    {"brackets", [](int n) { return "select a from t where " + Repeat("(", n) + "a = 1" + Repeat(")", n); }},
    {"signs", [](int n) { return "select a from t where a = " + Repeat("- ", n) + "1"; }},
    {"not", [](int n) { return "select a from t where " + Repeat("not ", n) + "a = 1"; }},
    {"calls", [](int n) { return "select " + Repeat("f(", n) + "a" + Repeat(")", n) + " from t"; }},
    {"sub-queries",
     [](int n) {
       return "select a from t where a in " + Repeat("(select a from t where a in ", n) + "(1)" + Repeat(")", n);
     }},
    // Runs that one production reads (PostgreSQL: casts, subscripts, IS tests, point selections).
    {"casts", [](int n) { return "select a" + Repeat("::int", n) + " from t"; }},
    {"subscripts", [](int n) { return "select a" + Repeat("[1]", n) + " from t"; }},
    {"is tests", [](int n) { return "select a from t where a" + Repeat(" is null", n); }},
    {"selections", [](int n) { return "select (a)" + Repeat(".b", n) + " from t"; }},
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

bool Reads(TzqBaseSQLContext& ctx, const std::string& text, std::string* error = nullptr) {
  try {
    return ctx.ParseSelectStatement(text) != nullptr;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}
}  // namespace

TEST(DeepTrees, TheDeepestTreeEachDialectReadsGoesThroughEveryWalk) {
  const int dialects = TzqSyntaxProvidersList::Instance().Count();
  ASSERT_GE(dialects, 2);
  for (int i = 0; i < dialects; ++i) {
    SCOPED_TRACE(TzqSyntaxProvidersList::Instance().ClassNameAt(i));
    TModel m(RegisteredDialect(i));
    TzqSQLContext& ctx = m.Ctx();
    for (const TShape& shape : kShapes) {
      SCOPED_TRACE(shape.Name);
      if (!Reads(ctx, shape.Text(2))) continue;  // a form the dialect has not
      // The greatest depth read: lo reads, hi does not.
      int lo = 2, hi = 2;
      while (Reads(ctx, shape.Text(hi))) {
        lo = hi;
        hi *= 2;
        ASSERT_LE(hi, 1 << 20) << "read at any depth";
      }
      while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        (Reads(ctx, shape.Text(mid)) ? lo : hi) = mid;
      }
      std::string error;
      EXPECT_FALSE(Reads(ctx, shape.Text(lo + 1), &error));
      EXPECT_NE(error.find("Text nested too deeply"), std::string::npos) << lo << ": " << error.substr(0, 200);

      const std::string text = shape.Text(lo);
      auto tree = ctx.ParseSelectStatement(text);
      ASSERT_TRUE(tree);
      const std::string printed = TastNode::BuildSQLText(tree.get(), ctx.SQLBuilder());
      TSQLBuilder layout;
      EXPECT_FALSE(TastNode::BuildSQLText(tree.get(), layout).empty());
      auto copy = tree->Clone();
      tree.reset();
      EXPECT_EQ(TastNode::BuildSQLText(copy.get(), ctx.SQLBuilder()), printed);
      copy.reset();
      // The query model reads the text into its objects and prints it from them. Its objects
      // of nested sub-queries nest as deep whatever the dialect, and take it seconds to make at
      // this depth (minutes under a sanitizer): there it reads them in the first dialect only.
      // Its parse starts deeper in the stack than this one, so where the stack bounds the
      // recognition (the sanitizer's larger frames) it reads a little less deep.
      if (kSanitized && i > 0 && std::string(shape.Name) == "sub-queries") continue;
      m.Set(kSanitized ? shape.Text(lo - lo / 20) : text);
      EXPECT_FALSE(m.Sql().empty());
      m.Set("select a from t");
    }
  }
}
