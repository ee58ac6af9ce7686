/*
 * Checks how the metadata container finds, indexes, announces, clears and copies its objects, and
 * how fields, relations, synonyms and procedures behave on their own. The container tests inherit
 * the fixture that supplies container, context and provider, while the MetadataObjects tests
 * create the same fixture as a local variable. Most objects go in through the fixture's Add and
 * are then looked up by a parsed name. Lookups are compared by pointer, so a pass means that very
 * object was found and not merely one with an equal name.
 */
#include "zqMetadataContainer.h"

#include <gtest/gtest.h>

#include "zqMetadataTestSupport.h"

class MetadataContainer : public ::testing::Test, public TMetaFixture {};

TEST_F(MetadataContainer, OnePartNameCompletesFromDefaultSchemasInOrder) {
  Container->DefaultSchemas().AddIdentifier("dbo");
  Container->DefaultSchemas().AddIdentifier("sales");
  TzqMetadataObject* sales = Add("", "sales", "Orders");
  // The first default schema, dbo, has no Orders yet, so the lookup has to go on to the second
  // one.
  EXPECT_EQ(Container->FindObject(*Name("Orders")), sales);
  TzqMetadataObject* dbo = Add("", "dbo", "Orders");
  // The dbo table was added last but wins, because the order of the default schemas decides and
  // not the order of insertion.
  EXPECT_EQ(Container->FindObject(*Name("orders")), dbo);
  EXPECT_EQ(Container->FindObject(*Name("sales.Orders")), sales);
  // A schema written in the name is binding: the defaults are no fallback for it.
  EXPECT_EQ(Container->FindObject(*Name("other.Orders")), nullptr);
}

TEST_F(MetadataContainer, DefaultDatabaseAndExactFullName) {
  auto db = Name("shop");
  Container->SetDefaultDatabase(db.get());
  Container->DefaultSchemas().AddIdentifier("dbo");
  TzqMetadataObject* t = Add("shop", "dbo", "items");
  TzqMetadataObject* other = Add("archive", "dbo", "items");
  EXPECT_EQ(Container->FindObject(*Name("items")), t);
  // Both databases hold dbo.items, so only the written database part can lead to the archive
  // object.
  EXPECT_EQ(Container->FindObject(*Name("archive.dbo.items")), other);
  EXPECT_EQ(Container->FindTable(*Name("items")), t);
  // The kind-specific lookups filter by kind: the name resolves, but to a table.
  EXPECT_EQ(Container->FindView(*Name("items")), nullptr);
}

TEST_F(MetadataContainer, CaseRulesDecideBetweenNamesInOneBucket) {
  auto quoted = NewMetadataObject(TzqObjectKind::Table, Container.get(), &Ctx);
  quoted->SetName(Id("orders", true).get());
  TzqMetadataObject* a = quoted.get();
  Container->AddObject(std::move(quoted));
  TzqMetadataObject* b = Add("", "", "ORDERS");
  // Spellings that differ only in case share a bucket, so the bucket alone never settles a match;
  // the identifier comparison does.
  EXPECT_EQ(a->NameBucket, b->NameBucket);
  EXPECT_EQ(Container->FindObject(*Name("Orders")), a);  // no case rules: the first one
  Provider.SetIdentCaseSens(icsSensitiveUpperCase);
  // Under upper-case rules the unquoted Orders folds to ORDERS and matches b, while the quoted
  // "orders" below keeps its case and matches a. The rules change after both objects were added,
  // so the index must not depend on them.
  EXPECT_EQ(Container->FindObject(*Name("Orders")), b);
  EXPECT_EQ(Container->FindObject(*Name("\"orders\"")), a);
}

TEST_F(MetadataContainer, NamesIndexedOnAddAndRenameAndAltNameMoves) {
  auto o = NewMetadataObject(TzqObjectKind::Table, Container.get(), &Ctx);
  o->SetName(Id("t1").get());
  // An object outside the container's list has no bucket, even though it was created with the
  // container as its owner; AddObject does the indexing.
  EXPECT_EQ(o->NameBucket, nullptr);
  TzqMetadataObject* p = o.get();
  Container->AddObject(std::move(o));
  EXPECT_NE(p->NameBucket, nullptr);
  // Renaming an object already in the container must move it to the bucket of the new name,
  // otherwise t1 would still find it.
  p->SetName(Id("t2").get());
  EXPECT_EQ(Container->FindObject(*Name("t1")), nullptr);
  EXPECT_EQ(Container->FindObject(*Name("t2")), p);
  p->SetAltName("Customers");
  EXPECT_EQ(Container->FindObjectByAltName("CUSTOMERS"), p);
  // A second alternative name replaces the first, so the old one must stop finding the object.
  p->SetAltName("Clients");
  EXPECT_EQ(Container->FindObjectByAltName("customers"), nullptr);
  EXPECT_EQ(Container->FindObjectByAltName("clients"), p);
}

TEST_F(MetadataContainer, ListenersSeeObjectsModifiedDuringTheNotification) {
  std::vector<bool> seen;
  // The flag is sampled inside the callback because it is raised just for the notification; after
  // Add returns it is false again.
  Container->AddChangeListener([&](TzqUpdatablePersistent*) { seen.push_back(Container->ObjectsModified()); });
  Add("", "", "a");
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.back());
  EXPECT_FALSE(Container->ObjectsModified());
  seen.clear();
  Container->GetItem(0)->ShortDescription = "x";
  Container->GetItem(0)->GetFields().AddFieldByText("f");  // a field change reaches the container
  ASSERT_FALSE(seen.empty());
  // A field change notifies the container's listeners too, but the list of objects did not change,
  // so the flag stays down.
  EXPECT_FALSE(seen.back());
}

TEST_F(MetadataContainer, ClearKeepsAggregatesAndNotifies) {
  Container->DefaultSchemas().AddIdentifier("dbo");
  Container->CustomAggregateFunctions().Add(*Name("my_agg"));
  Add("", "", "a");
  Add("", "", "b");
  std::vector<std::string> cleared;
  Container->OnObjectCleared = [&](TzqMetadataContainer*, TzqMetadataObject* o) {
    // The callback reads the name, so an object has to be intact when it is reported as cleared.
    cleared.push_back(o->GetObjectName());
  };
  EXPECT_TRUE(Container->Loaded());
  Container->Clear();
  // Clearing runs from the last object to the first: a was added before b but is reported after
  // it.
  EXPECT_EQ(cleared, (std::vector<std::string>{"b", "a"}));
  EXPECT_FALSE(Container->Loaded());
  EXPECT_EQ(Container->GetCount(), 0);
  EXPECT_EQ(Container->DefaultSchemas().GetCount(), 0);
  EXPECT_EQ(Container->CustomAggregateFunctions().GetCount(), 1);
}

TEST_F(MetadataContainer, FindObjectOfNonIdentifierAndNamelessObject) {
  TzqMetadataObject* nameless = Add("", "", "");
  // An object with an empty name is still indexed, so its bucket pointer is not null.
  EXPECT_EQ(nameless->NameBucket, &Container->Hash().GetBucket(1023));
  auto name = NewNode<TSQLQualifiedName>(&Ctx);
  // The only part is a string token and no identifier. The lookup has to answer null, without
  // matching the nameless object above.
  name->AppendPart(NewNode<TastTokenString>(&Ctx, "'x'"));
  EXPECT_EQ(Container->FindObject(*name), nullptr);
}

TEST_F(MetadataContainer, BuildQualifiedNameSkipsDefaults) {
  Container->SetDefaultDatabase(Name("shop").get());
  Container->DefaultSchemas().AddIdentifier("dbo");
  TzqMetadataObject* t = Add("shop", "dbo", "items");
  EXPECT_EQ(Text(t->BuildQualifiedName(true, true, opsSkipAll, true).get()), "items");
  EXPECT_EQ(Text(t->BuildQualifiedName(true, true, opsSkipDatabase, true).get()), "dbo.items");
  EXPECT_EQ(Text(t->BuildQualifiedName(true, true, opsSkipNone, true).get()), "shop.dbo.items");
  // With a link set, even opsSkipAll keeps the default database and schema. The check uses find
  // because the text also carries the link.
  t->SetDbLink(Id("remote").get());
  EXPECT_NE(Text(t->BuildQualifiedName(true, true, opsSkipAll, true).get()).find("shop.dbo.items"), std::string::npos);
}

TEST_F(MetadataContainer, AssignCopiesObjectsAndDefaults) {
  Container->SetDefaultDatabase(Name("shop").get());
  TzqMetadataObject* t = Add("", "s", "t");
  t->GetFields().AddFieldByText("a");
  TzqMetadataContainer copy(nullptr, &Ctx);
  copy.Assign(*Container);
  ASSERT_EQ(copy.GetCount(), 1);
  // The copy owns a new object, and finding it by name below shows that the copy built its own
  // index.
  EXPECT_NE(copy.GetItem(0), t);
  EXPECT_EQ(copy.FindObject(*Name("s.t")), copy.GetItem(0));
  EXPECT_EQ(copy.GetItem(0)->GetFields().GetCount(), 1);
  EXPECT_EQ(Text(&copy.DefaultDatabase()), "shop");
}

TEST(MetadataObjects, DefaultsOfNewFieldAndRelation) {
  TMetaFixture fx;
  TzqMetadataObject* t = fx.Add("", "", "t");
  TzqMetadataField* f = t->GetFields().Add();
  EXPECT_TRUE(f->Nullable());
  EXPECT_FALSE(f->ReadOnly());
  EXPECT_FALSE(f->PrimaryKey());
  EXPECT_EQ(f->FieldType(), TFieldType::ftUnknown);
  EXPECT_EQ(f->Size() + f->Precision() + f->Scale(), 0);
  TzqMetadataRelation* r = t->GetRelations().Add();
  EXPECT_EQ(r->KeyCardinality(), crOne);
  EXPECT_EQ(r->ChildCardinality(), crMany);
}

TEST(MetadataObjects, FieldFromDefinitionAndIndexOfName) {
  TMetaFixture fx;
  TzqMetadataObject* t = fx.Add("", "", "t");
  TFieldDef def;
  def.Name = "Amount";
  def.DataType = TFieldType::ftBCD;
  def.Size = 10;
  def.Required = true;
  TzqMetadataField* f = t->GetFields().AddFromFieldDef(def);
  // Required is the opposite of Nullable, so true in the definition becomes false in the field.
  EXPECT_FALSE(f->Nullable());
  EXPECT_EQ(f->FieldType(), TFieldType::ftBCD);
  // Adding from a definition also marks the whole list as loaded.
  EXPECT_TRUE(t->GetFields().Loaded);
  EXPECT_EQ(t->GetFields().IndexOfName("amount"), 0);
  // Without a syntax provider only one-part names compare, by upper case.
  TzqSQLContext bare;
  TzqMetadataFieldsList list(nullptr, &bare);
  list.AddFieldByText("X");
  auto two = NewNode<TSQLQualifiedName>(&bare);
  two->AppendIdentifier("a", false);
  two->AppendIdentifier("x", false);
  list.Add()->SetName(two.get());
  EXPECT_EQ(list.IndexOfName("x"), 0);
  EXPECT_EQ(list.IndexOfName("a.x"), -1);
}

// A field name that does not parse, as written or quoted, raises the parser's error: the
// unexpected token with its position, after the name; nothing is added or renamed.
TEST(MetadataObjects, NameThatDoesNotParseRaisesTheParsersError) {
  TMetaFixture fx;
  TzqMetadataObject* t = fx.Add("", "", "t");
  TzqMetadataField* a = t->GetFields().AddFieldByText("a");
  // Positions count from 1: x is at 1 and the stray quote at 2, which is also the Column checked
  // below.
  const std::string expected = "Invalid object name: x\"y\r\n Unexpected token \"\"y\" at line 1, pos 2";
  try {
    t->GetFields().AddFieldByText("x\"y");
    ADD_FAILURE() << "added";
  } catch (const EzqSQLError& e) {
    EXPECT_EQ(e.what(), expected);
    EXPECT_EQ(e.Column, 2);
  }
  try {
    a->SetNameStr("x\"y");
    ADD_FAILURE() << "renamed";
  } catch (const EzqSQLError& e) {
    EXPECT_EQ(e.what(), expected);
  }
  // The failed add must leave no half-made field behind, and the failed rename must keep the old
  // name.
  EXPECT_EQ(t->GetFields().GetCount(), 1);
  EXPECT_EQ(a->GetNameStr(), "a");
}

TEST(MetadataObjects, SynonymUsesReferencedObjectFields) {
  TMetaFixture fx;
  TzqMetadataObject* t = fx.Add("", "s", "target");
  t->GetFields().AddFieldByText("a");
  auto* syn = static_cast<TzqMetadataSynonym*>(fx.Add("", "s", "syn", TzqObjectKind::Synonym));
  // Without a target the synonym answers with its own list. Once the target resolves, the
  // addresses below show that it hands out the target's list itself and not a copy.
  EXPECT_EQ(&syn->GetFields(), &syn->OwnFields());
  syn->SetRefSchema(fx.Id("s").get());
  syn->SetRefName(fx.Id("target").get());
  EXPECT_EQ(syn->GetReferencedObject(), t);
  EXPECT_EQ(&syn->GetFields(), &t->GetFields());
}

TEST(MetadataObjects, ProcedureEmptyResultNeedsLoadedParameters) {
  TMetaFixture fx;
  auto* p = static_cast<TzqMetadataProcedure*>(fx.Add("", "", "p", TzqObjectKind::Procedure));
  EXPECT_EQ(p->GetEmptyResultSQL(""), "");
  p->Parameters().Add();
  p->Parameters().Add();
  // Each known parameter contributes one null, so two of them give p(null,null). The false
  // condition keeps the result empty.
  EXPECT_EQ(p->GetEmptyResultSQL(""), "select * from p(null,null) a where 0<>0");
  TzqMetadataObject* t = fx.Add("", "", "t");
  EXPECT_EQ(t->GetEmptyResultSQL("x"), "select x from t a where 0<>0");
}

TEST(MetadataObjects, EnsureFieldsLoadedNeedsMetadataProvider) {
  TMetaFixture fx;
  TzqMetadataObject* t = fx.Add("", "", "t");
  bool loaded = false;
  fx.Container->OnObjectMetadataLoaded = [&](TzqMetadataContainer*, TzqMetadataObject*) { loaded = true; };
  EXPECT_THROW(
      {
        try {
          t->EnsureFieldsLoaded();
        } catch (const Exception& e) {
          // The message is checked inside and the exception rethrown, so that EXPECT_THROW can
          // check its type as well.
          EXPECT_STREQ(e.what(), "Metadata provider is not specified");
          throw;
        }
      },
      Exception);
  // A failed load must not be reported as loaded, and it must leave the object's update state
  // closed.
  EXPECT_FALSE(loaded);
  EXPECT_FALSE(t->IsUpdating());
}
