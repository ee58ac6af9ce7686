/*
 * Checks the SQL-92 provider together with the context and event classes it works with. A provider
 * is put into a context with SetSyntaxProvider and then used through the context's parse calls,
 * while its changes travel back to the context's OnChange handler. The contexts do not own these
 * providers, so a test either detaches the provider or lets it end first and checks what the
 * context does.
 */
#include "zqSQL92SynProvider.h"

#include <gtest/gtest.h>

#include <thread>

#include "SQL92Pars.h"
#include "SQL92Scan.h"
#include "zqAST.h"
#include "zqBaseSQLContext.h"
#include "zqWayPoints.h"

TEST(TzqSQL92SyntaxProvider, DefaultsAndLists) {
  TzqSQL92SyntaxProvider p;
  EXPECT_EQ(p.GetIdentCaseSens(), icsNonSensitive);
  EXPECT_FALSE(p.UseInformationSchema);
  EXPECT_EQ(p.GetDescription(), "ANSI SQL92");
  TStringList ops;
  p.GetUnionOperators(ops);
  EXPECT_EQ(ops.ToVector(), std::vector<std::string>({"Union", "Union All", "Except", "Intersect"}));
  TzqBaseSQLContext ctx;
  ctx.SetSyntaxProvider(&p);
  TSQLQualifiedNamesList names(&ctx);
  p.GetBuiltinFunctionNames(names);
  // Exactly the names of the dialect's own list, so the base class contributes none.
  EXPECT_EQ(names.Count(), 16);
  EXPECT_FALSE(p.IsTypeWithoutLength("VarChar"));
  EXPECT_FALSE(p.IsTypeWithoutLength("national character varying"));
  EXPECT_TRUE(p.IsTypeWithoutLength("integer"));
  EXPECT_TRUE(p.TypeHasPrecision("NUMERIC"));
  EXPECT_EQ(p.GetEmptyResultSQL("", "t"), "select * from t a where 0<>0");
  EXPECT_EQ(p.GetEmptyResultSQLForProcedure("", "p", "null,null"), "select * from p(null,null) a where 0<>0");
  ctx.SetSyntaxProvider(nullptr);
}

// DenyIntoClause is carried by the base class's Assign and UseInformationSchema by the dialect's,
// so both halves are covered.
TEST(TzqSQL92SyntaxProvider, AssignCopiesBothSettings) {
  TzqSQL92SyntaxProvider a, b;
  a.SetIdentCaseSens(icsSensitiveLowerCase);
  a.UseInformationSchema = true;
  a.DenyIntoClause = true;
  b.Assign(a);
  EXPECT_EQ(b.GetIdentCaseSens(), icsSensitiveLowerCase);
  EXPECT_TRUE(b.UseInformationSchema);
  EXPECT_TRUE(b.DenyIntoClause);
}

TEST(TzqSQL92SyntaxProvider, RegisteredOnce) {
  int found = 0;
  for (int i = 0; i < TzqSyntaxProvidersList::Instance().Count(); ++i)
    if (TzqSyntaxProvidersList::Instance().ClassNameAt(i) == "TzqSQL92SyntaxProvider") ++found;
  EXPECT_EQ(found, 1);
}

TEST(TzqBaseSQLContext, FollowsTheProviderItsChangesAndItsEnd) {
  TzqBaseSQLContext ctx;
  int changes = 0;
  ctx.OnChange = [&](TzqUpdatablePersistent*) { ++changes; };
  {
    // The inner scope ends the provider while the context lives on, which the last two checks
    // need.
    TzqSQL92SyntaxProvider p;
    ctx.SetSyntaxProvider(&p);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(ctx.IsValidUnquotedIdentifier("abc"));
    p.SetIdentCaseSens(icsNonSensitive);  // unchanged: nobody is told
    EXPECT_EQ(changes, 1);
    p.SetIdentCaseSens(icsSensitiveUpperCase);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(p.OnChangeNotification.Count(), 1);
  }
  EXPECT_EQ(ctx.SyntaxProvider(), nullptr);  // the provider's end let the context go
  EXPECT_THROW(ctx.ParseExpression("a"), Exception);
}

TEST(TzqEvent, RemovedEntriesAreClearedInPlace) {
  TzqNotificationEvent e;
  int a = 0, b = 0, late = 0;
  e.Add(&a, [&](void*) { ++a; });
  e.Add(&b, [&](void*) {
    ++b;
    e.Add(&late, [&](void*) { ++late; });
  });
  e.Notify(nullptr);
  EXPECT_EQ(late, 1);  // added while firing, reached in the same run
  // The first slot is emptied but stays, so Count still says 3 with one dead entry. Removing the
  // last entry below does shorten the list, to 2.
  e.Remove(&a);
  EXPECT_EQ(e.Count(), 3);
  EXPECT_EQ(e.DeadCount(), 1);
  e.Remove(&late);
  EXPECT_EQ(e.Count(), 2);
  e.Notify(nullptr);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
}

// Parses in several threads share only the pools.
TEST(TzqBaseSQLContext, ParsesInSeveralThreads) {
  // Provider, context and trees belong to the thread that makes them. Each tree is freed before
  // the next parse, so no way point may be live at the end.
  auto work = [] {
    TzqSQL92SyntaxProvider p;
    TzqBaseSQLContext ctx;
    ctx.SetSyntaxProvider(&p);
    for (int i = 0; i < 200; ++i) {
      auto st = ctx.ParseSelectStatement("SELECT a, b FROM t JOIN u ON t.x = u.x WHERE a IN (1, 2) OR b LIKE 'x%'");
      if (!st) return false;
    }
    ctx.SetSyntaxProvider(nullptr);
    return TzqQBWayPointsCache::LiveCount() == 0 && TzqQBWayPointListsCache::LiveCount() == 0;
  };
  bool ok[4] = {};
  std::vector<std::thread> threads;
  // Each thread writes its own element of ok, which is read after the joins, so no lock is needed.
  // The index is captured by value because the loop goes on changing it.
  for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { ok[i] = work(); });
  for (auto& t : threads) t.join();
  for (bool b : ok) EXPECT_TRUE(b);
}
