#include "zqBaseParser.h"

#include <algorithm>

#include "TextUtils.h"
#include "zqBaseScanner.h"

TzqCstReader::TzqCstReader(TzqBaseParser& parser, int node)
    : FParser(parser), FCur(parser.FCstNodes[node].Begin), FEnd(parser.FCstNodes[node].End) {}

namespace {
[[noreturn]] void OutOfStep(const char* what) {
  throw Exception(Format("Internal parser error: tree building out of step with the grammar (%s)", what));
}
}  // namespace

int TzqCstReader::Decision() {
  if (FCur >= FEnd || (FParser.FCstItems[FCur] & 3) != 2) OutOfStep("decision expected");
  return FParser.FCstItems[FCur++] >> 2;
}

const TzqToken& TzqCstReader::Token() {
  if (FCur >= FEnd || (FParser.FCstItems[FCur] & 3) != 0) OutOfStep("token expected");
  return FParser.TokenAt(FParser.FCstItems[FCur++] >> 2);
}

int TzqCstReader::Child() {
  if (FCur >= FEnd || (FParser.FCstItems[FCur] & 3) != 1) OutOfStep("production expected");
  return FParser.FCstItems[FCur++] >> 2;
}

int TzqCstReader::Child(int production) {
  int c = Child();
  if (FParser.FCstNodes[c].Production != production) OutOfStep("another production expected");
  return c;
}

void TzqCstReader::Done() const {
  if (FCur != FEnd) OutOfStep("items left unread");
}

TzqBaseParser::TzqBaseParser(TzqBaseScanner* scanner, TzqBaseSQLContext* context)
    : SQLContext(context), Scanner(scanner), FTokens(&scanner->Tokens()),
      FDecisionPath(TzqQBWayPointListsCache::Acquire()) {}

TzqBaseParser::~TzqBaseParser() {
  ReleaseKept();
  TzqQBWayPointListsCache::Release(FDecisionPath);
}

void TzqBaseParser::ReleaseKept() {
  FDecisionPath->Clear();
  if (FKept) {
    TzqWayPoint* k = FKept;
    FKept = nullptr;
    k->Release();
  }
}

const TzqToken& TzqBaseParser::TokenAt(int i) const { return Scanner->GetToken(i); }


void TzqBaseParser::DepthExceeded() {
  throw EzqParseLimit(Format(" Text nested too deeply (more than %d levels of constructs)", kMaxDepth),
                      GetFarthestTokenIndex());
}

void TzqBaseParser::CheckLive() {
  if (TzqQBWayPointsCache::LiveCount() > kMaxLiveWayPoints)
    throw EzqParseLimit(
        Format(" Text too ambiguous or too long (more than %lld readings followed at once)",
               static_cast<long long>(kMaxLiveWayPoints)),
        GetFarthestTokenIndex());
}

bool TzqBaseParser::Recognize(TzqParseEntry entry) {
  ReleaseKept();
  FarthestPosition = -1;
  FDepth = 0;
  TzqListLease list;
  TzqWayPoint* root = TzqQBWayPointsCache::Acquire(nullptr, 0);
  root->AddRef();
  struct RootHold {
    TzqWayPoint* R;
    ~RootHold() { R->Release(); }
  } hold{root};
  list->Add(root);
  RecognizeEntry(entry, *list);
  Expect(*list, 0);
  if (list->Empty()) return false;
  FKept = list->GetItem(0);
  FKept->AddRef();
  return true;
}

int TzqBaseParser::Replay(TzqParseEntry entry) {
  if (!FKept) throw Exception("Internal parser error: nothing recognised to build");
  FDecisions.clear();
  for (TzqWayPoint* p = FKept; p; p = p->Parent) FDecisions.push_back(p->Decision);
  std::reverse(FDecisions.begin(), FDecisions.end());
  DecisionIndex = 0;  // the root
  CurrentTokenIndex = -1;
  CurrentToken = nullptr;
  FScratch.clear();
  FCstItems.clear();
  FCstNodes.clear();
  int node = ReplayEntry(entry);
  bool inStep = DecisionIndex == static_cast<int>(FDecisions.size()) - 1 &&
                CurrentTokenIndex == Scanner->GetTokenCount() - 2;
  ReleaseKept();
  if (!inStep) OutOfStep("decisions or tokens left over");
  return node;
}

std::vector<int> TzqBaseParser::KeptDecisions() const {
  std::vector<int> out;
  for (const TzqWayPoint* p = FKept; p && p->Parent; p = p->Parent) out.push_back(p->Decision);
  return std::vector<int>(out.rbegin(), out.rend());
}

bool TzqBaseParser::LookAhead(TzqWayPointsList& list, int kind) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) { return TokenKind(wp->TokenPosition + 1) == kind; });
}

bool TzqBaseParser::LookAheadNot(TzqWayPointsList& list, int kind) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) { return TokenKind(wp->TokenPosition + 1) != kind; });
}

bool TzqBaseParser::LookAheadIn(TzqWayPointsList& list, const TzqKindSet& kinds) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) { return kinds.Has(TokenKind(wp->TokenPosition + 1)); });
}

bool TzqBaseParser::LookAheadNotIn(TzqWayPointsList& list, const TzqKindSet& kinds) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) { return !kinds.Has(TokenKind(wp->TokenPosition + 1)); });
}

bool TzqBaseParser::LookAhead2NotIn(TzqWayPointsList& list, const TzqKindSet& kinds) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) { return !kinds.Has(TokenKind(wp->TokenPosition + 2)); });
}

bool TzqBaseParser::LookAheadNotTextIn(TzqWayPointsList& list, const TStringList& texts) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) { return texts.IndexOf(TokenAt(wp->TokenPosition + 1).Text) < 0; });
}

bool TzqBaseParser::LookAheadPairs(TzqWayPointsList& list, const TzqKindPair* pairs, int count) {
  if (list.Empty()) return false;
  return list.KeepIf([&](TzqWayPoint* wp) {
    const int p = wp->TokenPosition + 1;
    const int first = TokenKind(p);
    for (int i = 0; i < count; ++i) {
      if (pairs[i].First != first) continue;
      if (!pairs[i].Second || pairs[i].Second->Has(TokenKind(p + 1))) return true;
      if (p > FarthestPosition) FarthestPosition = p;
      return false;
    }
    return false;
  });
}

bool TzqBaseParser::AssignIn(TzqWayPointsList& dest, const TzqWayPointsList& source, const TzqKindSet& kinds) {
  dest.Clear();
  int n = source.Count();
  for (int i = 0; i < n; ++i) {
    TzqWayPoint* wp = source.GetItem(i);
    if (kinds.Has(TokenKind(wp->TokenPosition + 1))) dest.Add(wp);
  }
  return !dest.Empty();
}

bool TzqBaseParser::AssignKind(TzqWayPointsList& dest, const TzqWayPointsList& source, int kind) {
  dest.Clear();
  int n = source.Count();
  for (int i = 0; i < n; ++i) {
    TzqWayPoint* wp = source.GetItem(i);
    if (TokenKind(wp->TokenPosition + 1) == kind) dest.Add(wp);
  }
  return !dest.Empty();
}

void TzqBaseParser::Expect(TzqWayPointsList& list, int kind) {
  if (list.Empty()) return;
  list.KeepIf([&](TzqWayPoint* wp) {
    int p = wp->AdvancePosition();
    if (TokenKind(p) != kind) return false;
    if (p > FarthestPosition) FarthestPosition = p;
    return true;
  });
}

void TzqBaseParser::RecordDecision(TzqWayPointsList& list, int decision) {
  int n = list.Count();
  for (int i = 0; i < n; ++i) {
    TzqWayPoint* old = list.GetItem(i);
    TzqWayPoint* wp = TzqQBWayPointsCache::Acquire(old, decision);
    wp->AddRef();
    list.SetItem(i, wp);
    old->Release();  // the list's reference moved to the child; the child holds the parent
  }
  if (n) CheckLive();
}

void TzqBaseParser::AddWithDecision(TzqWayPointsList& dest, const TzqWayPointsList& source, int decision) {
  int n = source.Count();
  for (int i = 0; i < n; ++i) dest.Add(TzqQBWayPointsCache::Acquire(source.GetItem(i), decision));
  if (n) CheckLive();
}

void TzqBaseParser::StartBuild(TzqWayPoint* wp) {
  FDecisionPath->Clear();
  std::vector<TzqWayPoint*> chain;
  for (TzqWayPoint* p = wp; p; p = p->Parent) chain.push_back(p);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) FDecisionPath->Add(*it);
  DecisionIndex = -1;
  CurrentTokenIndex = -1;
  FarthestPosition = -1;
  CurrentToken = nullptr;
}

TzqWayPoint* TzqBaseParser::NextDecision() {
  ++DecisionIndex;
  if (DecisionIndex >= FDecisionPath->Count()) OutOfStep("no decision left");
  return FDecisionPath->GetItem(DecisionIndex);
}

void TzqBaseParser::NextToken() {
  ++CurrentTokenIndex;
  CurrentToken = &Scanner->GetToken(CurrentTokenIndex);
}

int TzqBaseParser::ReplayDecision(int alternatives) {
  if (++DecisionIndex >= static_cast<int>(FDecisions.size())) OutOfStep("no decision left");
  int d = FDecisions[DecisionIndex];
  if (d < 0 || d >= alternatives) OutOfStep("decision out of range");
  FScratch.push_back((d << 2) | 2);
  return d;
}

void TzqBaseParser::ReplayToken() {
  ++CurrentTokenIndex;
  if (CurrentTokenIndex >= Scanner->GetTokenCount() - 1) OutOfStep("token past the end");
  FScratch.push_back(CurrentTokenIndex << 2);
}

int TzqBaseParser::CstEnd(int production, int mark) {
  int begin = static_cast<int>(FCstItems.size());
  FCstItems.insert(FCstItems.end(), FScratch.begin() + mark, FScratch.end());
  FScratch.resize(mark);
  FCstNodes.push_back(TzqCstNode{production, begin, static_cast<int>(FCstItems.size())});
  return static_cast<int>(FCstNodes.size()) - 1;
}
