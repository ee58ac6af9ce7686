/*
 * Checks the XML form of the metadata container in both directions. Some tests build objects in
 * memory and compare the written text, others feed small documents and look at the resulting
 * objects, and one does the full round trip. Failing documents are used to show that the earlier
 * content survives. The last test calls the type conversion helpers directly, without a container.
 */
#include <gtest/gtest.h>

#include "zqMetadataTestSupport.h"
#include "zqQBXMLHelpers.h"

class MetadataXML : public ::testing::Test, public TMetaFixture {
 protected:
  // Offline mode keeps GetXML from trying to load fields before it writes an object.
  void SetUp() override { Container->SetWorkOffline(true); }
  std::string Doc(const std::string& body) { return "<metadata>" + body + "</metadata>"; }
};

TEST_F(MetadataXML, EmptyContainerWritesOnlyTheRoot) {
  // The exact comparison also shows that there is no XML declaration and that empty default and
  // function sections are left out.
  EXPECT_EQ(Container->GetXML(),
            "<metadata xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:noNamespaceSchemaLocation=\"zqmetadata.xsd\"/>");
}

TEST_F(MetadataXML, DefaultFieldWritesNameAndTypeOnly) {
  TzqMetadataObject* t = Add("", "", "t");
  t->GetFields().AddFieldByText("a");
  const std::string xml = Container->GetXML();
  // Size 0, nullable true and the other defaults are not written, whereas the type appears even
  // when it is 0.
  EXPECT_NE(xml.find("<fields><field><name><item name=\"a\" case_sens=\"0\"/></name>"
                     "<type platform=\"delphi\">0</type></field></fields>"),
            std::string::npos)
      << xml;
}

TEST_F(MetadataXML, RoundTripKeepsObjectsFieldsRelationsAndDefaults) {
  Container->SetDefaultDatabase(Name("shop").get());
  Container->DefaultSchemas().AddIdentifier("dbo");
  Container->CustomAggregateFunctions().Add(*Name("x.my_agg"));
  // The quote, ampersand and angle brackets have to be escaped on writing and restored on reading.
  TzqMetadataObject* t = Add("shop", "dbo", "Order's & <items>");
  t->SetAltName("Orders");
  t->ShortDescription = "all \"orders\"";
  TzqMetadataField* f = t->GetFields().AddFieldByText("id");
  f->SetFieldType(TFieldType::ftInteger);
  f->SetPrimaryKey(true);
  f->SetNullable(false);
  f->SetSize(4);
  TzqMetadataRelation* r = t->GetRelations().Add();
  r->IsForeignKey = true;
  // crNone differs from crOne, the default for an absent element, so this covers the empty
  // cardinality text. The child side stays unset and is expected as crMany below.
  r->SetKeyCardinality(crNone);
  r->KeyFields().Add(*Name("id"));
  r->ChildFields().Add(*Name("order_id"));
  r->SetChildSchema(Id("dbo").get());
  r->SetChildName(Id("lines").get());
  auto* syn = static_cast<TzqMetadataSynonym*>(Add("", "s", "syn", TzqObjectKind::Synonym));
  syn->SetRefDatabase(Name("a.b").get());
  syn->SetRefName(Id("target").get());
  const std::string xml = Container->GetXML();

  TzqMetadataContainer back(nullptr, &Ctx);
  back.SetWorkOffline(true);
  back.SetXML(xml);
  // Writing the reloaded container again must give the same text, so a value that is written but
  // not read back shows up here; the checks below look at single values through the objects.
  EXPECT_EQ(back.GetXML(), xml);
  ASSERT_EQ(back.GetCount(), 2);
  TzqMetadataObject* t2 = back.GetItem(0);
  EXPECT_EQ(t2->GetObjectName(), "Order's & <items>");
  // Stored as "Orders" and found as "orders", so the lookup ignores case.
  EXPECT_EQ(back.FindObjectByAltName("orders"), t2);
  TzqMetadataField* f2 = t2->GetFields().GetField(0);
  EXPECT_TRUE(f2->PrimaryKey());
  EXPECT_FALSE(f2->Nullable());
  EXPECT_EQ(f2->FieldType(), TFieldType::ftInteger);
  TzqMetadataRelation* r2 = t2->GetRelations().GetRelation(0);
  EXPECT_TRUE(r2->IsForeignKey);
  EXPECT_EQ(r2->KeyCardinality(), crNone);
  EXPECT_EQ(r2->ChildCardinality(), crMany);
  EXPECT_EQ(Text(&r2->ChildFullName()), "dbo.lines");
  auto* syn2 = static_cast<TzqMetadataSynonym*>(back.GetItem(1));
  EXPECT_EQ(Text(&syn2->RefFullName()), "a.b.target");
  EXPECT_EQ(back.CustomAggregateFunctions().GetCount(), 1);
  EXPECT_EQ(Text(back.CustomAggregateFunctions().GetItem(0)), "x.my_agg");
}

TEST_F(MetadataXML, MalformedTextKeepsThePreviousContent) {
  Add("", "", "kept");
  try {
    // The root element is never closed, so the parser itself refuses this text.
    Container->SetXML("<metadata><table><name name=\"x\"/></table>");
    FAIL() << "no error";
  } catch (const Exception& e) {
    // A result of 0 from rfind at position 0 means that the text starts with the prefix; the size
    // check then requires a reason behind it.
    EXPECT_EQ(std::string(e.what()).rfind("Error parsing XML: ", 0), 0u) << e.what();
    EXPECT_GT(std::string(e.what()).size(), std::string("Error parsing XML: ").size());
  }
  ASSERT_EQ(Container->GetCount(), 1);
  EXPECT_EQ(Container->GetItem(0)->GetObjectName(), "kept");
  // A document that fails while being read leaves the content too.
  EXPECT_THROW(Container->SetXML(
                   Doc("<table><name name=\"a\"/></table><table><name name=\"b\"/><system>maybe</system></table>")),
               EConvertError);
  // Table a was readable and only the value "maybe" in table b failed, yet neither of them has
  // been added.
  EXPECT_EQ(Container->GetCount(), 1);
  EXPECT_THROW(
      {
        try {
          Container->SetXML("<Metadata/>");
        } catch (const Exception& e) {
          EXPECT_STREQ(e.what(), "Bad XML file: tag \"metadata\" not found.");
          throw;
        }
      },
      Exception);
  Container->SetXML(Doc("<table><name name=\"new\"/></table>"));
  ASSERT_EQ(Container->GetCount(), 1);
  EXPECT_EQ(Container->GetItem(0)->GetObjectName(), "new");
}

TEST_F(MetadataXML, EntitiesAreNotExpanded) {
  const std::string text =
      "<!DOCTYPE metadata [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
      "<metadata><table><name name=\"t\"/><descr>&x;</descr></table></metadata>";
  try {
    Container->SetXML(text);
  } catch (const Exception&) {
    return;  // refusing the document is fine too
  }
  // If the document is accepted, the reference in descr must not have been replaced by the content
  // of the file.
  ASSERT_EQ(Container->GetCount(), 1);
  EXPECT_EQ(Container->GetItem(0)->ShortDescription.find("root:"), std::string::npos);
}

TEST_F(MetadataXML, FieldTypeByPlatform) {
  struct Case {
    const char* type;
    TFieldType expected;
  } cases[] = {
      {"<type platform=\"delphi\">12</type>", TFieldType::ftBytes},
      {"<type platform=\"net\">Int32</type>", TFieldType::ftInteger},
      {"<type platform=\"java\">12</type>", TFieldType::ftString},
      {"<type platform=\"java\">x</type>", TFieldType::ftUnknown},
      {"<type>Guid</type>", TFieldType::ftGuid},
      {"<type>25</type>", TFieldType::ftLargeint},
      {"", TFieldType::ftUnknown},
  };
  for (const auto& c : cases) {
    Container->SetXML(Doc(std::string("<table><name name=\"t\"/><fields><field><name><item name=\"a\"/></name>") +
                          c.type + "</field></fields></table>"));
    EXPECT_EQ(Container->GetItem(0)->GetFields().GetField(0)->FieldType(), c.expected) << c.type;
  }
}

TEST_F(MetadataXML, ReadingDefaultsAndSkippedElements) {
  Container->SetXML(
      Doc("<object><name name=\"o\"/></object><Table><name name=\"T\"/></Table>"
          "<view><name name=\"v\"/><fields/><relations><relation><child_name name=\"c\"/>"
          "<key_cardinality></key_cardinality></relation></relations></view>"));
  // Only the view counts: object is no known tag, and Table differs from table in case.
  ASSERT_EQ(Container->GetCount(), 1);
  TzqMetadataObject* v = Container->GetItem(0);
  EXPECT_EQ(v->Kind(), TzqObjectKind::View);
  // An empty fields element leaves the list marked as not loaded.
  EXPECT_FALSE(v->GetFields().Loaded);
  EXPECT_TRUE(v->Visible);
  TzqMetadataRelation* r = v->GetRelations().GetRelation(0);
  EXPECT_FALSE(r->IsForeignKey);
  // The element is present but empty, which gives crNone; the child cardinality is absent and
  // takes its default crMany.
  EXPECT_EQ(r->KeyCardinality(), crNone);
  EXPECT_EQ(r->ChildCardinality(), crMany);
}

TEST(MetadataXMLHelpers, TypeCodes) {
  // Type names match regardless of case, and names or codes that are not known give 0.
  EXPECT_EQ(DbTypeNameToFieldType("ansistringfixedlength"), 23);
  EXPECT_EQ(DbTypeNameToFieldType("nope"), 0);
  EXPECT_EQ(JdbcTypeToFieldType(93), 36);
  EXPECT_EQ(JdbcTypeToFieldType(-9), 24);
  EXPECT_EQ(JdbcTypeToFieldType(1111), 0);
  EXPECT_EQ(VariantToFieldType(Variant("-1")), 0);
  EXPECT_EQ(VariantToFieldType(Variant("String")), 24);
  EXPECT_EQ(VariantToFieldType(Variant::Null()), 0);
  EXPECT_EQ(VariantToIntDef(Variant("abc"), 7), 7);
}
