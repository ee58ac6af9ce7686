/*
 * Checks the texts shown in the columns of a field list and the commands behind its check marks,
 * double clicks and link drags. The text functions get a metadata field and the column options
 * directly; the commands work on one data source of a query, and their effect is read back from
 * the printed SQL. A null field stands for the "*" item throughout. Steps within a test build on
 * the rows, links, options and event handlers left by the steps before them, so they can't be
 * reordered freely.
 */
#include "zqQBDatasourceFields.h"

#include <gtest/gtest.h>

#include "zqQBModelTestSupport.h"
#include "zqQBOptions.h"

namespace {

// orders (id, customer) and customers (id, name), with the foreign key
// orders.customer -> customers.id.
struct TTwoTables {
  TModel M;
  TzqDatasource* Orders;
  TzqDatasource* Customers;
  TTwoTables() {
    // The relation hangs on the referenced table: its key field is customers.id, its child field
    // is orders.customer, and the child name points to orders.
    TzqMetadataObject* customers = M.Table("customers", {"id", "name"});
    M.Table("orders", {"id", "customer"});
    TzqMetadataRelation* r = customers->GetRelations().Add();
    r->IsForeignKey = true;
    r->KeyFields().Add(*M.Ctx().ParseObjectName("id"));
    r->ChildFields().Add(*M.Ctx().ParseObjectName("customer"));
    r->SetChildName(NewNode<TastTokenIdentifier>(&M.Ctx(), "orders", false).get());
    // Adding the sources this way draws no link from the relation, so each test starts with "From
    // orders, customers".
    Orders = M.Member().AddObject("orders");
    Customers = M.Member().AddObject("customers");
  }
  // The index counts from 0 in the order of the columns given to Table: in Orders, 0 is id and 1
  // is customer.
  TzqMetadataField* Field(TzqDatasource* ds, int index) { return ds->GetFields()->GetField(index); }
};

}  // namespace

TEST(FieldsList, ColumnTexts) {
  TModel m;
  TzqMetadataObject* t = m.Table("t", {"CustomerID", "Name", "Price", "Born", "Note"});
  TzqMetadataFieldsList& f = t->GetFields();
  // The sizes of INT and of the date field below must not show up in the type text, while those of
  // VarChar and decimal must.
  f.GetField(0)->SetFieldTypeName("INT");
  f.GetField(0)->SetSize(4);
  f.GetField(1)->SetFieldTypeName("VarChar");
  f.GetField(1)->SetSize(40);
  f.GetField(1)->SetAltName("Customer name");
  f.GetField(2)->SetFieldTypeName("decimal");
  f.GetField(2)->SetPrecision(10);
  f.GetField(2)->SetScale(2);
  // This field has a type but no type name, so its text "Date" has to come from the type itself.
  f.GetField(3)->SetFieldType(TFieldType::ftDate);
  f.GetField(3)->SetSize(8);
  f.GetField(4)->SetShortDescription("short");
  f.GetField(4)->SetLongDescription("long");
  TzqFieldsListOptions& o = m.QB->FieldsListOptions();
  struct TCase {
    int Field;  // -1: the "*" item
    const char* Name;
    const char* Type;
  };
  const TCase cases[] = {
      {-1, "*", ""},       {0, "CustomerID", "Int"}, {1, "Name", "Varchar(40)"}, {2, "Price", "Decimal(10,2)"},
      {3, "Born", "Date"}, {4, "Note", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TzqMetadataField* field = c.Field < 0 ? nullptr : f.GetField(c.Field);
    EXPECT_EQ(FieldsListNameText(field, false, o.NameColumnOptions()), c.Name);
    EXPECT_EQ(FieldsListTypeText(field, m.Provider.get(), o.TypeColumnOptions()), c.Type);
  }
  // The flag chooses the alternative name; with false, the loop above got "Name" for the same
  // field.
  EXPECT_EQ(FieldsListNameText(f.GetField(1), true, o.NameColumnOptions()), "Customer name");
  // These options belong to the builder and stay changed for the rest of the test. The case
  // applies to the type name, and the prefix and suffix enclose the size as well: Varchar(40)
  // becomes [VARCHAR(40)].
  o.TypeColumnOptions().SetFieldTypeCase(TzqFieldTypeCase::ftcUpperCase);
  o.TypeColumnOptions().SetPrefix("[");
  o.TypeColumnOptions().SetSuffix("]");
  EXPECT_EQ(FieldsListTypeText(f.GetField(1), m.Provider.get(), o.TypeColumnOptions()), "[VARCHAR(40)]");
  f.GetField(4)->SetFieldType(TFieldType::ftUnknown);
  // Prefix and suffix stand even around an empty type; the "*" item has neither.
  EXPECT_EQ(FieldsListTypeText(nullptr, m.Provider.get(), o.TypeColumnOptions()), "");
  EXPECT_EQ(FieldsListDescriptionText(f.GetField(4), o.DescriptionColumnOptions()), "short");
  o.DescriptionColumnOptions().SetShowLongDescription(true);
  EXPECT_EQ(FieldsListDescriptionText(f.GetField(4), o.DescriptionColumnOptions()), "long");
}

TEST(FieldsList, ChecksAndDoubleClicks) {
  TTwoTables t;
  TzqFieldsListCommands orders(*t.Orders);
  EXPECT_TRUE(orders.CheckToggled(t.Field(t.Orders, 1), true));
  EXPECT_TRUE(orders.CheckToggled(nullptr, true));
  // Select items follow the order of checking, not the order of the fields.
  EXPECT_EQ(t.M.Sql(), "Select orders.customer, orders.* From orders, customers");
  // Checking again finds the row; a double click adds one more.
  EXPECT_TRUE(orders.CheckToggled(t.Field(t.Orders, 1), true));
  TzqSelectItem* again = orders.DoubleClicked(t.Field(t.Orders, 1));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetExpressionStr(), "orders.customer");
  // Row 0 is orders.customer and row 1 is orders.*, so index 2 also proves that the repeated check
  // added no row.
  EXPECT_EQ(t.M.List().IndexOfRow(again), 2);
  // Unchecking removes both rows of the field, the checked one and the double-clicked one.
  EXPECT_TRUE(orders.CheckToggled(t.Field(t.Orders, 1), false));
  EXPECT_EQ(t.M.Sql(), "Select orders.* From orders, customers");
  // The builder's events may refuse.
  std::vector<std::string> log;
  t.M.QB->OnDatasourceFieldAdding = [&](TzqUnionSubQuery*, TzqDatasource*, TzqMetadataField* f, bool& allow) {
    log.push_back("adding " + (f ? f->GetNameStr() : "*"));
    // Refuses only the "*" item, so the same handler covers a refused and an accepted addition.
    allow = f != nullptr;
  };
  t.M.QB->OnDatasourceFieldRemoving = [&](TzqUnionSubQuery*, TzqDatasource*, TzqMetadataField*, bool& allow) {
    log.push_back("removing");
    allow = false;
  };
  // A refused removal returns false and keeps the row: orders.* is still in the SQL at the end.
  EXPECT_FALSE(orders.CheckToggled(nullptr, false));
  EXPECT_EQ(orders.DoubleClicked(nullptr), nullptr);
  EXPECT_TRUE(orders.CheckToggled(t.Field(t.Orders, 0), true));
  EXPECT_EQ(log, (std::vector<std::string>{"removing", "adding *", "adding id"}));
  EXPECT_EQ(t.M.Sql(), "Select orders.*, orders.id From orders, customers");
}

TEST(FieldsList, LinkDrags) {
  TTwoTables t;
  TzqFieldsListCommands customers(*t.Customers), orders(*t.Orders);
  TzqMetadataField *ordersId = t.Field(t.Orders, 0), *ordersCustomer = t.Field(t.Orders, 1),
                   *customersId = t.Field(t.Customers, 0), *customersName = t.Field(t.Customers, 1);
  TzqMetadataRelation* relation = nullptr;
  // The receiver is the source dropped on; the arguments are the source dragged from, its field,
  // then the receiver's own field.
  EXPECT_TRUE(customers.AcceptsLink(*t.Orders, ordersCustomer, customersId, &relation));
  EXPECT_NE(relation, nullptr);
  EXPECT_TRUE(orders.AcceptsLink(*t.Customers, customersId, ordersCustomer, &relation));
  EXPECT_NE(relation, nullptr) << "the converse direction finds the relation too";
  // The variable still holds the relation of the previous call, so null here shows that the call
  // clears it when no relation fits.
  EXPECT_TRUE(customers.AcceptsLink(*t.Orders, ordersId, customersName, &relation));
  EXPECT_EQ(relation, nullptr);
  // Never within one data source, never from or to "*".
  EXPECT_FALSE(orders.AcceptsLink(*t.Orders, ordersId, ordersCustomer));
  EXPECT_FALSE(customers.AcceptsLink(*t.Orders, nullptr, customersId));

  auto& options = t.M.QB->LinkOptions();
  options.SetLinkManipulations(TzqLinkManipulations::lmAllowRelationsOnly);
  // With relations only, the foreign key pair passes and the unrelated pair, accepted before, does
  // not.
  EXPECT_TRUE(customers.AcceptsLink(*t.Orders, ordersCustomer, customersId));
  EXPECT_FALSE(customers.AcceptsLink(*t.Orders, ordersId, customersName));
  options.SetLinkManipulations(TzqLinkManipulations::lmDeny);
  EXPECT_FALSE(customers.AcceptsLink(*t.Orders, ordersCustomer, customersId));
  options.SetLinkManipulations(TzqLinkManipulations::lmAllow);
  options.SetLinkCompatibleTypesOnly(true);
  // Only this side gets a new type, so the pair accepted under the default options is now refused
  // for its types.
  customersName->SetFieldType(TFieldType::ftString);
  EXPECT_FALSE(customers.AcceptsLink(*t.Orders, ordersId, customersName));
  // Must be off again, or the later refusal of the same pair would not prove that the event
  // decided it.
  options.SetLinkCompatibleTypesOnly(false);

  int created = 0;
  t.M.QB->OnLinkCreated = [&](TzqLink*) { ++created; };
  // The source dragged from becomes the left side of the join.
  ASSERT_NE(customers.DropLink(*t.Orders, ordersCustomer, customersId), nullptr);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(t.M.Sql(), "Select * From orders Inner Join customers On orders.customer = customers.id");
  // A second link between the same two fields is refused either way.
  EXPECT_FALSE(customers.AcceptsLink(*t.Orders, ordersCustomer, customersId));
  EXPECT_FALSE(orders.AcceptsLink(*t.Customers, customersId, ordersCustomer));
  // The application's events decide last.
  t.M.QB->OnLinkDragOver = [](TzqUnionSubQuery*, TzqDatasource*, TzqMetadataField*, TzqDatasource*, TzqMetadataField*,
                              TzqMetadataRelation*, bool& allow) { allow = false; };
  EXPECT_FALSE(customers.AcceptsLink(*t.Orders, ordersId, customersName));
  t.M.QB->OnLinkCreating = t.M.QB->OnLinkDragOver;
  // A refused drop returns null and does not raise OnLinkCreated, so the count stays at 1.
  EXPECT_EQ(customers.DropLink(*t.Orders, ordersId, customersName), nullptr);
  EXPECT_EQ(created, 1);
  bool dragAllowed = false;
  // The handler reads dragAllowed, which is false, and CanStartDrag passes that answer on.
  t.M.QB->OnBeforeDatasourceFieldDrag = [&](TzqUnionSubQuery*, TzqDatasource*, TzqMetadataField*, bool& allow) {
    allow = dragAllowed;
  };
  EXPECT_FALSE(orders.CanStartDrag(ordersId));
}
