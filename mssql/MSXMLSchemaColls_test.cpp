/*
 * Checks the rebuilt schema text, the scripts and the dependency query of XML schema collections
 * against a scripted connection. A test records catalogue rows under the SQL text it expects to be
 * sent, then calls Build, which adds an item to the database's collection and returns the rebuilt
 * text. A lookup whose SQL differs from the recorded text finds no row, so a change in the queries
 * shows up as missing parts in the result. Expected texts are compared whole, line breaks and
 * indentation included.
 */
#include "MSXMLSchemaColls.h"

#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

const Variant N = Variant::Null();
const std::string kXSD = "http://www.w3.org/2001/XMLSchema";

// The cast to a reference throws std::bad_cast when the collection is of another class, so a wrong
// registration fails the test at once.
TMSXMLSchemaColls& Colls(TTestDatabase& t) {
  return dynamic_cast<TMSXMLSchemaColls&>(t->Collection(K::XMLSchemaColls));
}

// Each row must give its eight values in this column order. {"200", "65537", "code", "0", "15",
// "S", "RESTRICTION", "1"} is component 200 of collection 65537, named code, without a scoping
// component, derived from component 15, in namespace 1.
TRows Components(std::vector<std::vector<Variant>> values) {
  return Text({"xml_component_id", "xml_collection_id", "Name", "scoping_xml_component_id", "base_xml_component_id",
               "kind", "derivation_desc", "xml_namespace_id"},
              std::move(values));
}

// A 2005 database whose catalogue answers only what a test records; every other lookup
// finds no row. The built-in collection (id 1) holds the XML Schema types in namespace 1.
struct TXml {
  // The build must be a 2005 one or later: for 8.00.2039 the collection gives no refresh statement
  // at all.
  TTestDatabase T{"9.00.3042"};
  TXml() {
    T.Conn->UnknownQueriesEmpty = true;
    Namespace(1, 1, kXSD);
    // The rebuild looks up a referenced component by its own id with this statement, which has two
    // spaces before WHERE, unlike the one that lists a collection.
    T.Conn->Answer("SELECT *  FROM sys.xml_schema_components  WHERE xml_component_id = 15",
                   Components({{"15", "1", "string", "0", "0", "P", "NONE", "1"}}));
  }
  // Namespace ids count within a collection, so id 1 can be the XML Schema namespace in collection
  // 1 and "urn:notes" in 65536. The blank at the end of the statement belongs to the recorded
  // text.
  void Namespace(int collection, int ns, const std::string& name) {
    T.Conn->Answer("SELECT name, xml_namespace_id FROM sys.xml_schema_namespaces WHERE (xml_collection_id = " +
                       std::to_string(collection) + ") AND (xml_namespace_id = " + std::to_string(ns) + ") ",
                   Text({"name", "xml_namespace_id"}, {{name, std::to_string(ns)}}));
  }
  void Answer(const std::string& sql, TRows rows) { T.Conn->Answer(sql, std::move(rows)); }
  // Each call adds one more item. Name and schema have no part in the expected schema text; they
  // are there for the scripts, which name the item [dbo].[c].
  std::string Build(int32_t id) {
    auto* c = static_cast<TMSXMLSchemaColl*>(Colls(T).Add());
    c->SetName("c");
    c->SetSchema("dbo");
    c->BuildSchemaText(id);
    return c->SchemaText();
  }
};

TEST(MSXMLSchemaColls, CatalogueNamesByBuild) {
  // Build 1116 lies just below the limit of 1117, so it still gets the older view name.
  EXPECT_STREQ(XMLCatalogNames("Microsoft SQL Server  9.00.1116").Components,
               "SELECT * FROM sys.xml_components WHERE xml_collection_id = %d");
  EXPECT_STREQ(XMLCatalogNames("Microsoft SQL Server  9.00.1399").Components,
               "SELECT *  FROM sys.xml_schema_components WHERE xml_collection_id = %d");
  // As text, "10.50" sorts before "9.00"; this case would catch a version compared as a string.
  EXPECT_STREQ(XMLCatalogNames("Microsoft SQL Server  10.50.1600.1").Components,
               "SELECT *  FROM sys.xml_schema_components WHERE xml_collection_id = %d");
  TTestDatabase t("9.00.3042");
  EXPECT_EQ(Colls(t).GetRefreshSQL("", ""),
            "SELECT xc.xml_collection_id AS id, xc.name, xc.create_date, xc.modify_date, s.name AS owner, "
            "CAST(p.[value] AS nvarchar(max)) AS cmt FROM sys.xml_schema_collections xc INNER JOIN sys.schemas s ON "
            "s.schema_id = xc.schema_id LEFT OUTER JOIN sys.extended_properties p ON p.major_id = "
            "xc.xml_collection_id AND p.class = 10 AND p.name = 'MS_Description' WHERE xc.name != 'sys' ORDER BY "
            "xc.name, s.name");
  TTestDatabase old("8.00.2039");
  EXPECT_EQ(Colls(old).GetRefreshSQL("", ""), "");
}

TEST(MSXMLSchemaColls, ElementOfABuiltInType) {
  TXml x;
  x.Namespace(65536, 1, "urn:notes");
  // Kind E with scoping component 0 is an element at the top level of its schema.
  x.Answer("SELECT *  FROM sys.xml_schema_components WHERE xml_collection_id = 65536",
           Components({{"100", "65536", "note", "0", "0", "E", "NONE", "1"}}));
  // must_be_qualified of 1 turns elementFormDefault to "qualified"; the next test records no such
  // row and gets "unqualified". is_default_fixed of 0 writes the value as default.
  x.Answer("SELECT * FROM sys.xml_schema_elements WHERE xml_component_id = 100",
           Text({"is_default_fixed", "default_value", "is_nillable", "must_be_qualified"},
                {{"0", "a \"quoted\" <b> & 'c'", "1", "1"}}));
  // The placements are read in both directions: here what is placed in the element, its type 15,
  // and below where the element itself is placed, which gives the occurrence limits.
  x.Answer("SELECT * FROM sys.xml_schema_component_placements WHERE xml_component_id = 100",
           Text({"placed_xml_component_id", "is_default_fixed", "default_value"}, {{"15", "0", N}}));
  // The largest 32-bit integer stands for no upper limit and comes out as maxOccurs="unbounded".
  x.Answer("SELECT * FROM sys.xml_schema_component_placements WHERE placed_xml_component_id = 100",
           Text({"min_occurences", "max_occurences"}, {{"0", "2147483647"}}));
  const std::string text = x.Build(65536);
  EXPECT_EQ(
      text,
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<xs1:schema targetNamespace = \"urn:notes\"\r\n  xmlns = "
      "\"urn:notes\"\r\n  elementFormDefault = \"qualified\"\r\n  attributeFormDefault = \"unqualified\"\r\n  "
      "xmlns:xs1 = \"" +
          kXSD +
          "\">\r\n\r\n    <xs1:element name=\"note\" nillable=\"true\" default=\"a &quot;quoted&quot; &lt;b&gt; "
          "&amp; 'c'\" minOccurs=\"0\" maxOccurs=\"unbounded\" type=\"xs1:string\" ></xs1:element >\r\n</xs1:schema "
          ">\r\n");
  // The text goes into the statement as a literal with its quotes doubled.
  auto* c = Colls(x.T).GetItem(0);
  // The apostrophes around c are the only ones in the text, so one replacement gives the whole
  // expected literal.
  EXPECT_EQ(c->GetCreateSQL(), "CREATE XML SCHEMA COLLECTION [dbo].[c] AS N'" +
                                   std::string(text).replace(text.find("'c'"), 3, "''c''") + "'\r\nGO");
}

TEST(MSXMLSchemaColls, NamespacesAndRestrictions) {
  TXml x;
  x.Namespace(65537, 1, "urn:a");
  x.Namespace(65537, 2, "");  // the second schema has no target namespace
  // The type is in namespace 1 and the element in namespace 2, so the text needs two schema
  // elements and a reference across them.
  x.Answer("SELECT *  FROM sys.xml_schema_components WHERE xml_collection_id = 65537",
           Components({{"200", "65537", "code", "0", "15", "S", "RESTRICTION", "1"},
                       {"201", "65537", "item", "0", "0", "E", "NONE", "2"}}));
  // Only the facet with is_fixed of 1 gets the attribute fixed="true".
  x.Answer("SELECT * FROM sys.xml_schema_facets WHERE xml_component_id = 200",
           Text({"kind", "is_fixed", "value"}, {{"EU", "0", "A&B"}, {"EU", "1", "C"}}));
  x.Answer("SELECT * FROM sys.xml_schema_component_placements WHERE xml_component_id = 201",
           Text({"placed_xml_component_id", "is_default_fixed", "default_value"}, {{"200", "0", N}}));
  // Limits of 1 and 1 are the XML Schema defaults, and neither attribute is written.
  x.Answer("SELECT * FROM sys.xml_schema_component_placements WHERE placed_xml_component_id = 201",
           Text({"min_occurences", "max_occurences"}, {{"1", "1"}}));
  // The element's type is found by id, apart from the listing of the collection. Its name and
  // namespace id 1 lead to "ns1:code" and the import of urn:a.
  x.Answer("SELECT *  FROM sys.xml_schema_components  WHERE xml_component_id = 200",
           Components({{"200", "65537", "code", "0", "15", "S", "RESTRICTION", "1"}}));
  const std::string text = x.Build(65537);
  // A restriction with two enumerations; the element in the schema without target
  // namespace names the type of urn:a through a prefix of its own, imported.
  EXPECT_EQ(
      text,
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<xs1:schema targetNamespace = \"urn:a\"\r\n  xmlns = "
      "\"urn:a\"\r\n  elementFormDefault = \"unqualified\"\r\n  attributeFormDefault = \"unqualified\"\r\n  "
      "xmlns:xs1 = \"" +
          kXSD +
          "\">\r\n\r\n    <xs1:simpleType name=\"code\" >\r\n        <xs1:restriction base=\"xs1:string\" >\r\n   "
          "         <xs1:enumeration value=\"A&amp;B\" />\r\n            <xs1:enumeration fixed=\"true\" "
          "value=\"C\" />\r\n        </xs1:restriction>\r\n    </xs1:simpleType >\r\n</xs1:schema >\r\n"
          "<xs2:schema \r\n  elementFormDefault = \"unqualified\"\r\n  attributeFormDefault = "
          "\"unqualified\"\r\n  xmlns:xs2 = \"" +
          kXSD +
          "\"\r\n  xmlns:ns1 = \"urn:a\">\r\n\r\n    <xs2:import namespace=\"urn:a\" />\r\n    <xs2:element "
          "name=\"item\" type=\"ns1:code\" ></xs2:element >\r\n</xs2:schema >\r\n");
}

TEST(MSXMLSchemaColls, ReadScriptsAndDependencies) {
  TXml x;
  // Recording the answer under the statement the collection itself returns keeps this test free of
  // the refresh SQL's wording.
  x.Answer(Colls(x.T).GetRefreshSQL("", ""), Text({"id", "name", "create_date", "modify_date", "owner", "cmt"},
                                                  {{"65540", "Empty", N, N, "sales", "no parts"}}));
  Colls(x.T).Refresh();
  TMSXMLSchemaColl& c = *Colls(x.T).GetItem(0);
  EXPECT_EQ(c.SchemaText(), "");  // no components
  // The changed text makes the item differ from what was loaded, so GetChangesSQL has a statement
  // to return.
  c.SetSchemaText("<x a='1'/>");
  EXPECT_EQ(c.GetChangesSQL(), "ALTER XML SCHEMA COLLECTION [sales].[Empty] ADD N'<x a=''1''/>'\r\nGO");
  EXPECT_EQ(c.GetDropSQL(), "DROP XML SCHEMA COLLECTION [sales].[Empty]\r\nGO");
  EXPECT_EQ(c.GetCommentSQL("Empty", true),
            "EXEC sp_addextendedproperty 'MS_Description', N'no parts', 'schema', N'sales', 'XML SCHEMA COLLECTION', "
            "N'Empty'\r\nGO");

  TMSDependencyList usedBy, uses;
  // Clears what the refresh logged, so that the last statement is the one GetDependencies sends.
  x.T.Conn->Log.clear();
  c.GetDependencies(usedBy, uses);
  const std::string deps = x.T.Conn->Statements().back();
  // Matched by name and schema in both branches.
  const std::string match = "WHERE xs.name = N'Empty' AND SCHEMA_NAME(xs.schema_id) = N'sales'";
  // The condition followed by UNION ends the first branch; the same condition at the very end of
  // the statement closes the second.
  EXPECT_NE(deps.find(match + " UNION SELECT"), std::string::npos) << deps;
  EXPECT_EQ(deps.substr(deps.size() - match.size()), match);
}

}  // namespace
