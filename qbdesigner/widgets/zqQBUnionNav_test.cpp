#include "zqQBUnionNav.h"

#include "zqQBWidgetTestSupport.h"

using qbtest::TBuilder;

namespace {

// The members of "a union (b union c) union d" in flat order: A, "(", B, C, ")", D.
struct TChain {
  TBuilder B;
  TzqQueryBase *A, *G, *Bm, *C, *D;
  TChain() {
    B.Set("select 1 from a union (select 1 from b union select 1 from c) union select 1 from d");
    TzqQuery& q = *B.QB().Query();
    A = q.GetItem(0);
    G = q.GetItem(1);
    D = q.GetItem(2);
    Bm = static_cast<TzqUnionGroup*>(G)->GetItem(0);
    C = static_cast<TzqUnionGroup*>(G)->GetItem(1);
  }
  // The members' tables in order, a bracket group written in brackets.
  std::string Chain() { return Chain(*B.QB().Query()); }
  std::string Chain(TzqUnionGroup& g) {
    std::string out;
    for (int i = 0; i < g.GetCount(); ++i) {
      if (auto* u = dynamic_cast<TzqUnionSubQuery*>(g.GetItem(i)))
        out += u->GetDatasources().front()->GetSQL(B.Ctx().SQLBuilder());
      else
        out += "(" + Chain(*static_cast<TzqUnionGroup*>(g.GetItem(i))) + ")";
    }
    return out;
  }
};

using P = TzqUnionDropRules::TPart;

}  // namespace

TEST(UnionDrops, WhatIsAccepted) {
  TChain t;
  struct {
    const char* name;
    TzqUnionDropRules::TEnd target, source;
    bool accepted;
  } cases[] = {
      {"button onto button", {P::Button, t.D}, {P::Button, t.A}, true},
      {"button onto its own button", {P::Button, t.A}, {P::Button, t.A}, true},
      {"its group's ( onto a member", {P::Button, t.C}, {P::LeftBracket, t.G}, true},
      {"( of a later sibling onto a button", {P::Button, t.A}, {P::LeftBracket, t.G}, true},
      {"( of an earlier sibling onto a button", {P::Button, t.D}, {P::LeftBracket, t.G}, false},
      {") of an earlier sibling onto a button", {P::Button, t.D}, {P::RightBracket, t.G}, true},
      {") of a later sibling onto a button", {P::Button, t.A}, {P::RightBracket, t.G}, false},
      {"a bracket onto itself", {P::LeftBracket, t.G}, {P::LeftBracket, t.G}, true},
      {"a button onto (", {P::LeftBracket, t.G}, {P::Button, t.D}, true},
      {"( onto ) of the same group", {P::RightBracket, t.G}, {P::LeftBracket, t.G}, false},
  };
  for (auto& c : cases) EXPECT_EQ(TzqUnionDropRules::Accepts(c.target, c.source), c.accepted) << c.name;
}

TEST(UnionDrops, WhatADropDoes) {
  struct {
    const char* name;
    std::function<bool(TChain&)> drop;
    std::string chain;
  } cases[] = {
      {"an earlier button onto a later one goes after it",
       [](TChain& t) {
         return TzqUnionDropRules::Drop({P::Button, t.D}, {P::Button, t.A});
       },
       "(bc)da"},
      {"a later button onto an earlier one goes before it",
       [](TChain& t) {
         return TzqUnionDropRules::Drop({P::Button, t.A}, {P::Button, t.D});
       },
       "da(bc)"},
      {"its group's ( onto the first member releases it to the left",
       [](TChain& t) {
         return TzqUnionDropRules::Drop({P::Button, t.Bm}, {P::LeftBracket, t.G});
       },
       "ab(c)d"},
      {"the ) onto the member after the group takes it in",
       [](TChain& t) {
         return TzqUnionDropRules::Drop({P::Button, t.D}, {P::RightBracket, t.G});
       },
       "a(bcd)"},
      {"the ( onto the member before the group takes it in",
       [](TChain& t) {
         return TzqUnionDropRules::Drop({P::Button, t.A}, {P::LeftBracket, t.G});
       },
       "(abc)d"},
      {"a button dropped onto ( from before goes in first",
       [](TChain& t) {
         return TzqUnionDropRules::Drop({P::LeftBracket, t.G}, {P::Button, t.A});
       },
       "(abc)d"},
      {"a button dropped onto ) from after goes in last",
       [](TChain& t) {
         return TzqUnionDropRules::Drop({P::RightBracket, t.G}, {P::Button, t.D});
       },
       "a(bcd)"},
      {"a bracket onto itself does nothing",
       [](TChain& t) {
         return TzqUnionDropRules::Drop({P::LeftBracket, t.G}, {P::LeftBracket, t.G});
       },
       "a(bc)d"},
  };
  for (auto& c : cases) {
    TChain t;
    ASSERT_EQ(t.Chain(), "a(bc)d");
    c.drop(t);
    EXPECT_EQ(t.Chain(), c.chain) << c.name;
  }
}
