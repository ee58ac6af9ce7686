#pragma once
// Test helpers of the query model: a builder over a real dialect, dialects that differ from
// SQL-92 only in what they allow (unions, JOIN syntax, old-style outer joins, Access-style
// join brackets), a view that records the controls the model makes, and short ways to
// reach model objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "DataSet.h"
#include "zqMetadataContainer.h"
#include "zqMetadataProvider.h"
#include "zqQBDatasource.h"
#include "zqQBLink.h"
#include "zqQBSelectItem.h"
#include "zqQBSelectList.h"
#include "zqQueryBuilder.h"
#include "zqSQL92SynProvider.h"
#include "zqSQLContext.h"
#include "zqUniversalSynProvider.h"

// SQL-92 with some capabilities switched off or on.
class TTestDialect : public TzqSQL92SyntaxProvider {
 public:
  const char* ClassName() const override { return "TTestDialect"; }
  bool Unions = true, Brackets = true, Joins = true, JoinBrackets = false, OracleOuter = false, StarOuter = false,
       Cross = true, BooleanValues = false, NullsOrdering = false;
  bool SupportsUnions() const override { return Unions; }
  bool SupportsUnionsInSubQueries() const override { return Unions; }
  bool SupportsUnionBrackets() const override { return Brackets; }
  bool SupportsUnionBracketsInSubQueries() const override { return Brackets; }
  bool SupportsJoinSyntax() const override { return Joins; }
  bool RequiresJoinBrackets() const override { return JoinBrackets; }
  bool SupportsOracleOuterJoinSyntax() const override { return OracleOuter; }
  bool SupportsMSSQLOuterJoinSyntax() const override { return StarOuter; }
  bool SupportsCrossJoin() const override { return Cross; }
  bool SupportsBooleanExpressions() const override { return BooleanValues; }
  bool SupportsNullsOrdering() const override { return NullsOrdering; }
};

// A builder over a dialect; the dialect outlives the builder.
struct TModel {
  std::unique_ptr<TzqBaseSyntaxProvider> Provider;
  std::unique_ptr<TzqQueryBuilder> QB;
  explicit TModel(std::unique_ptr<TzqBaseSyntaxProvider> provider = std::make_unique<TzqSQL92SyntaxProvider>())
      : Provider(std::move(provider)), QB(std::make_unique<TzqQueryBuilder>()) {
    QB->SetSyntaxProvider(Provider.get());
    QB->SetWorkOffline(true);
  }
  ~TModel() {
    QB.reset();
    Provider.reset();
  }
  TzqSQLContext& Ctx() const { return *QB->SQLContext(); }
  TzqQuery& Query() const { return *QB->Query(); }
  TzqUnionSubQuery& Member(int index = 0) const { return *QB->Query()->GetUnionSubQuery(index); }
  TzqSelectList& List(int member = 0) const { return *Member(member).SelectList(); }
  TzqSelectItem& Row(int index, int member = 0) const { return *List(member).GetRow(index); }
  std::string Sql() const { return QB->GetSQLText(); }
  std::string Set(const std::string& text) {
    QB->SetSQL(text);
    return Sql();
  }
  std::vector<TzqDatasource*> Sources(int member = 0) const { return Member(member).GetDatasources(); }
  // The data source whose alias, else object name, is the text.
  TzqDatasource* Source(const std::string& name, int member = 0) const {
    for (auto* ds : Sources(member)) {
      if (ds->GetAlias() == name) return ds;
      if (auto* o = dynamic_cast<TzqDataSourceObject*>(ds))
        if (ds->GetAlias().empty() && o->GetObjectName() && o->GetObjectName()->GetUnquotedSQL() == name) return ds;
    }
    return nullptr;
  }
  std::vector<TzqLink*> Links(int member = 0) const {
    std::vector<TzqLink*> out;
    TzqDatasourceGroup* root = Member(member).RootGroup();
    for (int i = 0; i < root->GetChildCount(); ++i)
      if (auto* l = dynamic_cast<TzqLink*>(root->GetChild(i))) out.push_back(l);
    return out;
  }
  std::string Text(TastNode* node) const { return node ? TastNode::BuildSQLText(node, Ctx().SQLBuilder()) : ""; }
  // A table of the container with one-part field names.
  TzqMetadataObject* Table(const std::string& name, const std::vector<std::string>& fields,
                           TzqObjectKind kind = TzqObjectKind::Table) {
    auto o = NewMetadataObject(kind, QB->MetadataContainer(), &Ctx());
    auto id = NewNode<TastTokenIdentifier>(&Ctx(), name, false);
    o->SetName(id.get());
    for (auto& f : fields) o->GetFields().AddFieldByText(f);
    o->GetFields().Loaded = true;
    TzqMetadataObject* p = o.get();
    QB->MetadataContainer()->AddObject(std::move(o));
    return p;
  }
};

// The first column of every row the query returns, sorted: rows of two queries compared.
inline std::vector<std::string> SortedFirstColumn(TzqBaseMetadataProvider& server, const std::string& sql) {
  std::vector<std::string> values;
  std::unique_ptr<TDataSet> rows = server.OpenQuery(sql);
  for (rows->First(); !rows->Eof(); rows->Next()) values.push_back(rows->Fields(0).AsString());
  std::sort(values.begin(), values.end());
  return values;
}

// A dialect of the list of registered providers.
inline std::unique_ptr<TzqBaseSyntaxProvider> RegisteredDialect(int index) {
  return TzqSyntaxProvidersList::Instance().Create(index);
}

// A control that the recording view makes: remembers its owner, kind and visibility.
struct TRecordedControl : TzqControl, IzqControl, IzqControlAttach, IzqUnionSubQueryControl, IzqDatasourceControl {
  TzqQueryBuilderControlOwner* Owner;
  TzqControlKind Kind;
  bool Visible = false;
  int Updates = 0;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  int WorkAreaWidth = 0;
  TRecordedControl(TzqQueryBuilderControlOwner* owner, TzqControlKind kind) : Owner(owner), Kind(kind) {}
  void SetControlVisible(bool visible) override { Visible = visible; }
  void UpdateFromOwner(TzqQueryBuilderControlOwner&) override { ++Updates; }
  // A window takes the stored place and size, or sizes itself and asks for a free place
  // when nothing is stored.
  void Placed(TzqQueryBuilderControlOwner& owner) override {
    auto* ds = dynamic_cast<TzqDatasource*>(&owner);
    if (!ds) return;
    if (!ds->StoredLeft() && !ds->StoredTop() && !ds->StoredWidth() && !ds->StoredHeight()) {
      Width = 160;
      Height = 100;
      TzqPoint p = ds->UnionSubQuery()->FindFreePosition(*ds);
      Left = p.X;
      Top = p.Y;
    } else {
      Left = ds->StoredLeft();
      Top = ds->StoredTop();
      Width = ds->StoredWidth() ? ds->StoredWidth() : 160;
      Height = ds->StoredHeight() ? ds->StoredHeight() : 100;
    }
  }
  void Released(TzqQueryBuilderControlOwner& owner) override {
    if (auto* ds = dynamic_cast<TzqDatasource*>(&owner)) {
      ds->SetLeft(Left);
      ds->SetTop(Top);
      ds->SetWidth(Width);
      ds->SetHeight(Height);
    }
  }
  void ShowSheet(bool visible) override { Visible = visible; }
  int GetWorkAreaClientWidth() const override { return WorkAreaWidth; }
  int GetClientWidth() const override { return 0; }
  void ReloadFieldList() override {}
  void SetCheckedFields(const std::vector<TzqMetadataField*>&) override {}
  void SetCaption(const std::string&) override {}
  void FitHeight() override {}
  void GetBounds(int& left, int& top, int& width, int& height) const override {
    left = Left;
    top = Top;
    width = Width;
    height = Height;
  }
};

// A view whose windows exist: records every control made and released.
struct TRecordingView : IzqQueryBuilderView {
  std::vector<std::unique_ptr<TRecordedControl>> Made;
  std::vector<TzqControl*> Released;
  bool HasWindows() const override { return true; }
  TzqControl* CreateControl(TzqQueryBuilderControlOwner& owner, TzqControlKind kind) override {
    Made.push_back(std::make_unique<TRecordedControl>(&owner, kind));
    return Made.back().get();
  }
  void ReleaseControl(TzqControl* control) override { Released.push_back(control); }
  int Live(TzqControlKind kind) const {
    int n = 0;
    for (auto& c : Made)
      if (c->Kind == kind && std::find(Released.begin(), Released.end(), c.get()) == Released.end()) ++n;
    return n;
  }
};
