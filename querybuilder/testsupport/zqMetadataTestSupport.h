#pragma once
// Test helpers: a SQL context with the SQL-92 dialect and a container in it, and short
// ways to make names and objects.
#include <memory>
#include <string>

#include "zqMetadataContainer.h"
#include "zqSQL92SynProvider.h"

struct TMetaFixture {
  TzqSQL92SyntaxProvider Provider;
  TzqSQLContext Ctx;
  std::unique_ptr<TzqMetadataContainer> Container;
  TMetaFixture() {
    Ctx.SetSyntaxProvider(&Provider);
    Container = std::make_unique<TzqMetadataContainer>(nullptr, &Ctx);
    Ctx.SetMetadataContainer(Container.get());
  }
  ~TMetaFixture() {
    Ctx.SetMetadataContainer(nullptr);
    Container.reset();
    Ctx.SetSyntaxProvider(nullptr);
  }
  std::unique_ptr<TSQLQualifiedName> Name(const std::string& text) { return Ctx.ParseObjectName(text); }
  std::unique_ptr<TastTokenIdentifier> Id(const std::string& text, bool cs = false) {
    return NewNode<TastTokenIdentifier>(&Ctx, text, cs);
  }
  // db and schema may be empty.
  TzqMetadataObject* Add(const std::string& db, const std::string& schema, const std::string& name,
                         TzqObjectKind kind = TzqObjectKind::Table) {
    auto o = NewMetadataObject(kind, Container.get(), &Ctx);
    if (!db.empty()) o->SetDatabase(Name(db).get());
    if (!schema.empty()) o->SetSchema(Id(schema).get());
    o->SetName(Id(name).get());
    TzqMetadataObject* p = o.get();
    Container->AddObject(std::move(o));
    return p;
  }
  std::string Text(TastNode* n) { return TastNode::BuildSQLText(n, Ctx.SQLBuilder()); }
};
