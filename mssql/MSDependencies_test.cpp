/*
 * Tests the general dependency query and how its rows are sorted into the used-by and uses lists.
 * Small item classes replace the hooks for extra conditions and for having no dependencies, and a
 * database class puts items of a chosen class into its tables collection. Each test registers rows
 * under the expected query text, calls GetDependencies and checks both lists. The expected SQL is
 * written out again here, so a change to the query has to be made in both places.
 */
#include <gtest/gtest.h>

#include "MSSQLTestSupport.h"

namespace {

using namespace mstest;
using K = TMSCollectionKind;

// A thing that counts its triggers' dependencies as its own (as tables and views do), a
// numbered procedure, and a principal without dependencies.
class TTableThing : public TThing {
 protected:
  // The parent conditions make rows about the thing's triggers match as well.
  void GetDependencyConditions(std::string& e1, std::string& e2) const override { ParentDependencyConditions(e1, e2); }
};
class TProcThing : public TThing {
 protected:
  void GetDependencyConditions(std::string& e1, std::string& e2) const override {
    // The thing stands for procedure number 2 of its group.
    NumberDependencyConditions(2, e1, e2);
  }
};
class TUserThing : public TThing {
 public:
  // GetDependencies returns before it runs a query when this is false.
  bool HasDependencies() const override { return false; }
};

// Appends an item to the tables collection and names it. The collection has to be set up to create
// items of class T, because the static_cast does not check it.
template <class T>
T* Add(TMSDatabase& db, const std::string& schema, const std::string& name) {
  auto& things = static_cast<TThings&>(db.Collection(K::Tables));
  auto* item = static_cast<T*>(things.Insert(things.Count()));
  item->SetName(name);
  item->SetSchema(schema);
  return item;
}

// Items of the classes above live in a collection of their own class.
class TKindsDatabase : public TMSDatabase {
 public:
  // It is read when the tables collection is created, so a test has to set it before that; a later
  // change has no effect on an existing collection.
  TMetaItemClass Class = TMetaItemClass::Of<TThing>();

 protected:
  std::unique_ptr<TRefreshableMetaCollection> CreateCollection(TMSCollectionKind kind) override {
    // Only the tables collection is replaced; other kinds are created as in a real database.
    if (kind == K::Tables) return std::make_unique<TThings>(this, "tables", Class);
    return TMSDatabase::CreateCollection(kind);
  }
};

const std::string kCaseName =
    "CASE d.class WHEN 0 THEN ro.name WHEN 1 THEN ro.name WHEN 2 THEN t.name WHEN 3 THEN x.name WHEN 4 THEN f.name "
    "END AS depname, ";
const std::string kCaseOwner =
    "CASE d.class WHEN 0 THEN ros.name WHEN 1 THEN ros.name WHEN 2 THEN ts.name WHEN 3 THEN xs.name WHEN 4 THEN '' "
    "END AS depusrname, ";
const std::string kCaseType =
    "CASE d.class WHEN 0 THEN ro.type WHEN 1 THEN ro.type WHEN 2 THEN 'T' WHEN 3 THEN 'XC' WHEN 4 THEN 'PF' END AS "
    "deptype, ";
// These joins occur twice in the expected query, once in each half of the UNION ALL.
const std::string kJoins =
    "LEFT OUTER JOIN sys.objects ro ON ro.object_id = d.referenced_major_id AND d.class IN (0, 1) LEFT OUTER JOIN "
    "sys.schemas ros ON ros.schema_id = ro.schema_id LEFT OUTER JOIN sys.types t ON t.user_type_id = "
    "d.referenced_major_id AND d.class = 2 LEFT OUTER JOIN sys.schemas ts ON ts.schema_id = t.schema_id LEFT OUTER "
    "JOIN sys.xml_schema_collections x ON x.xml_collection_id = d.referenced_major_id AND d.class = 3 LEFT OUTER "
    "JOIN sys.schemas xs ON xs.schema_id = x.schema_id LEFT OUTER JOIN sys.partition_functions f ON f.function_id = "
    "d.referenced_major_id AND d.class = 4 ";

// The schema and name are passed as finished literals such as N'dbo', with quotes already doubled.
// e2 is used in both halves, e1 only in the first, because the trigger half tests the referenced
// side alone.
std::string Expected2005(const std::string& s, const std::string& n, const std::string& e1, const std::string& e2) {
  return "SELECT o.name, os.name AS usrname, o.type, " + kCaseName + kCaseOwner + kCaseType +
         "po.name AS parname, po.type AS partype, pod.name AS depparname, pod.type AS deppartype, "
         "COL_NAME(d.object_id, "
         "d.column_id) AS colname, CASE WHEN d.class IN (0, 1) AND d.referenced_minor_id > 0 THEN "
         "COL_NAME(d.referenced_major_id, d.referenced_minor_id) ELSE '' END AS depcolname, d.is_selected AS readobj, "
         "is_updated AS resultobj, is_select_all AS selall FROM sys.sql_dependencies d INNER JOIN sys.objects o ON "
         "o.object_id = d.object_id INNER JOIN sys.schemas os ON os.schema_id = o.schema_id " +
         kJoins +
         "LEFT OUTER JOIN sys.objects po ON po.object_id = o.parent_object_id LEFT OUTER JOIN sys.objects pod ON "
         "pod.object_id = ro.parent_object_id WHERE (os.name = " +
         s + " AND (o.name = " + n + e1 + ")) OR (ros.name = " + s + " AND (ro.name = " + n + e2 +
         ")) UNION ALL SELECT o.name, '' AS usrname, 'TD' AS type, " + kCaseName + kCaseOwner + kCaseType +
         "NULL AS parname, NULL AS partype, pod.name AS depparname, pod.type AS deppartype, NULL AS colname, NULL AS "
         "depcolname, d.is_selected AS readobj, is_updated AS resultobj, is_select_all AS selall FROM "
         "sys.sql_dependencies d INNER JOIN sys.triggers o ON o.object_id = d.object_id " +
         kJoins +
         "LEFT OUTER JOIN sys.objects pod ON pod.object_id = ro.parent_object_id WHERE o.parent_class = 0 AND "
         "ros.name = " +
         s + " AND (ro.name = " + n + e2 + ")";
}

// Each row lists its values in this column sequence. The number columns are missing, as they are
// from the query for SQL Server 2005 and later.
TRows DependencyRows(std::vector<std::vector<Variant>> values) {
  return Text({"name", "usrname", "type", "depname", "depusrname", "deptype", "parname", "partype", "depparname",
               "deppartype", "colname", "depcolname", "readobj", "resultobj", "selall"},
              std::move(values));
}

TEST(MSDependencies, ViewUsedByAProcedureAndUsingATable) {
  TTestDatabase t("9.00.1399", std::make_unique<TThingDatabase>());
  // The quote in the name must be doubled in the query but not in the rows, where the name is
  // compared as it is.
  TThing* view = Add<TThing>(*t, "dbo", "O'Hara");
  // In the first row the view is the referenced object, so P uses it; in the other two it is the
  // depending one, so they tell what it uses.
  t.Conn->Answer(
      Expected2005("N'dbo'", "N'O''Hara'", "", ""),
      DependencyRows({{"P", "dbo", "P ", "O'Hara", "dbo", "V", "", "", "", "", "", "qty", "1", "0", "0"},
                      {"O'Hara", "dbo", "V", "T", "dbo", "U ", "", "", "", "", "", "qty", "1", "0", "1"},
                      {"O'Hara", "dbo", "V", "Orders", "xml", "XC", "", "", "", "", "", "", "0", "0", "0"}}));
  TMSDependencyList usedBy, uses;
  view->GetDependencies(usedBy, uses);
  ASSERT_EQ(usedBy.size(), 1u);
  EXPECT_EQ(usedBy[0]->ObjectName, "P");
  // The row holds "P " with a trailing blank, and the entry must not.
  EXPECT_EQ(usedBy[0]->ObjectType, "P");
  // When the view is the referenced side, its own column is the one in depcolname.
  EXPECT_EQ(usedBy[0]->OwnColumnName, "qty");
  EXPECT_EQ(usedBy[0]->Flags, kDependencyReads);
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_EQ(uses[0]->ObjectName, "T");
  EXPECT_EQ(uses[0]->ObjectType, "U");
  EXPECT_EQ(uses[0]->ColumnName, "qty");
  // The row has readobj 1, resultobj 0 and selall 1, which sets these two flags and not the one
  // for updates.
  EXPECT_EQ(uses[0]->Flags, kDependencyReads | kDependencySelectAll);
  // The query returns no procedure number, which reads as 0.
  EXPECT_EQ(uses[0]->ProcNumber, 0);
  // An XML schema collection is named with its schema.
  EXPECT_EQ(uses[1]->ObjectType, "XC");
  EXPECT_EQ(uses[1]->Owner, "xml");
}

TEST(MSDependencies, TableCountsItsTriggers) {
  auto kinds = std::make_unique<TKindsDatabase>();
  // The class is set before the database is handed over, so the tables collection will create
  // things of this class.
  kinds->Class = TMetaItemClass::Of<TTableThing>();
  TTestDatabase t("9.00.1399", std::move(kinds));
  TThing* table = Add<TTableThing>(*t, "dbo", "T");
  // Three rows test the three ways to match. The first names T only as the parent of the depending
  // trigger, the second as the referenced object, the third as the parent of the referenced
  // trigger.
  t.Conn->Answer(Expected2005("N'dbo'", "N'T'", " OR po.name = N'T'", " OR pod.name = N'T'"),
                 DependencyRows({{"TR", "dbo", "TR", "T2", "dbo", "U", "T", "U", "", "", "", "", "1", "0", "0"},
                                 {"TR2", "dbo", "TR", "T", "dbo", "U", "T", "U", "", "", "", "", "1", "1", "0"},
                                 {"P", "dbo", "P", "TR", "dbo", "TR", "", "", "T", "U", "", "", "1", "0", "0"}}));
  TMSDependencyList usedBy, uses;
  table->GetDependencies(usedBy, uses);
  // A trigger reading another table: the table uses it; a trigger of its own reading it,
  // and a procedure using one of its triggers, depend on it.
  ASSERT_EQ(uses.size(), 1u);
  // T is on neither side of this row and depparname is empty, so the referenced T2 counts as used
  // by the table.
  EXPECT_EQ(uses[0]->ObjectName, "T2");
  ASSERT_EQ(usedBy.size(), 2u);
  EXPECT_EQ(usedBy[0]->ObjectName, "TR2");
  // The parent name comes from parname, the depending side, as the entry describes the trigger
  // TR2.
  EXPECT_EQ(usedBy[0]->ParentName, "T");
  // Both readobj and resultobj are 1 in this row, so the two flags are combined.
  EXPECT_EQ(usedBy[0]->Flags, kDependencyReads | kDependencyUpdates);
  EXPECT_EQ(usedBy[1]->ObjectName, "P");
}

TEST(MSDependencies, NumberedProcedureBeforeSQL2005) {
  auto kinds = std::make_unique<TKindsDatabase>();
  kinds->Class = TMetaItemClass::Of<TProcThing>();
  TTestDatabase t("8.00.2039", std::move(kinds));
  TThing* proc = Add<TProcThing>(*t, "dbo", "p");
  const std::string sql =
      "SELECT d.number, d.depnumber, d.selall, d.resultobj, d.readobj, o.name, o.type, u.name AS usrname, po.name AS "
      "parname, po.type AS partype, od.name AS depname, od.type AS deptype, ud.name AS depusrname, pod.name AS "
      "depparname, pod.type AS deppartype, COL_NAME(d.id, d.number) AS colname, COL_NAME(d.depid, d.depnumber) AS "
      "depcolname FROM sysdepends d INNER JOIN sysobjects o ON o.id = d.id INNER JOIN sysusers u ON u.uid = o.uid "
      "INNER JOIN sysobjects od ON od.id = d.depid INNER JOIN sysusers ud ON ud.uid = od.uid LEFT OUTER JOIN "
      "sysobjects po ON po.id = o.parent_obj LEFT OUTER JOIN sysobjects pod ON pod.id = od.parent_obj WHERE (u.name "
      "= N'dbo' AND (o.name = N'p' AND d.number = 2)) OR (ud.name = N'dbo' AND (od.name = N'p' AND d.depnumber = 2))";
  // In the first row p with number 2 uses q with number 3; in the second r with number 5 uses p
  // with number 2.
  t.Conn->Answer(
      sql, Text({"number", "depnumber", "selall", "resultobj", "readobj", "name", "type", "usrname", "parname",
                 "partype", "depname", "deptype", "depusrname", "depparname", "deppartype", "colname", "depcolname"},
                {{"2", "3", "0", "0", "1", "p", "P", "dbo", "", "", "q", "P", "dbo", "", "", "", ""},
                 {"5", "2", "0", "1", "0", "r", "P", "dbo", "", "", "p", "P", "dbo", "", "", "", ""}}));
  TMSDependencyList usedBy, uses;
  proc->GetDependencies(usedBy, uses);
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0]->ObjectName, "q");
  // The number is that of the other object, so it is q's 3 from depnumber and not the procedure's
  // own 2.
  EXPECT_EQ(uses[0]->ProcNumber, 3);
  ASSERT_EQ(usedBy.size(), 1u);
  EXPECT_EQ(usedBy[0]->ObjectName, "r");
  // Here the other object is the depending one, so the 5 comes from the number column.
  EXPECT_EQ(usedBy[0]->ProcNumber, 5);
  EXPECT_EQ(usedBy[0]->Flags, kDependencyUpdates);

  // From SQL Server 2005 on no number condition is added.
  auto kinds9 = std::make_unique<TKindsDatabase>();
  kinds9->Class = TMetaItemClass::Of<TProcThing>();
  TTestDatabase t9("9.00.1399", std::move(kinds9));
  auto* p9 = Add<TProcThing>(*t9, "dbo", "p");
  // No answer is registered for this database; an unknown query returns no rows, as only its text
  // matters here.
  t9.Conn->UnknownQueriesEmpty = true;
  // The lists still hold the entries from above, and the call empties them first.
  p9->GetDependencies(usedBy, uses);
  // Comparing the whole list of statements also proves that exactly one query was sent.
  EXPECT_EQ(t9.Conn->Statements(), std::vector<std::string>({Expected2005("N'dbo'", "N'p'", "", "")}));
}

TEST(MSDependencies, NoneForPrincipalsAndNothingAfterAFailure) {
  auto kinds = std::make_unique<TKindsDatabase>();
  kinds->Class = TMetaItemClass::Of<TUserThing>();
  TTestDatabase t("9.00.1399", std::move(kinds));
  TThing* user = Add<TUserThing>(*t, "", "u");
  TMSDependencyList usedBy, uses;
  // This leftover entry shows that the lists are emptied even when the object has no dependencies
  // to read.
  usedBy.push_back(std::make_unique<TMSDependencyInfo>());
  user->GetDependencies(usedBy, uses);
  EXPECT_TRUE(usedBy.empty());
  // An empty log means that nothing was sent to the server.
  EXPECT_TRUE(t.Conn->Log.empty());

  TTestDatabase f("9.00.1399", std::make_unique<TThingDatabase>());
  TThing* view = Add<TThing>(*f, "dbo", "v");
  f.Conn->Answer(Expected2005("N'dbo'", "N'v'", "", ""),
                 DependencyRows({{"P", "dbo", "P", "v", "dbo", "V", "", "", "", "", "", "", "1", "0", "0"}}));
  // The failure applies to one run of the query, after which the registered answer is returned
  // again.
  f.Conn->Fail(Expected2005("N'dbo'", "N'v'", "", ""), "Timeout expired", 1);
  EXPECT_THROW(view->GetDependencies(usedBy, uses), std::runtime_error);
  // The lists must be empty after the exception.
  EXPECT_TRUE(usedBy.empty());
  EXPECT_TRUE(uses.empty());
  // The same object and lists work again after a failure, and the one registered row arrives once.
  view->GetDependencies(usedBy, uses);
  EXPECT_EQ(usedBy.size(), 1u);
}

}  // namespace
