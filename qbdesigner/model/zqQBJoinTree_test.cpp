// Join trees that the model builds from links are run on real servers: every order in
// which the tables of a schema are added, linked from their foreign keys or one link at a
// time, gives a FROM clause that the server accepts and that returns the joined rows.
#include <gtest/gtest.h>

#include <algorithm>

#include "DataSet.h"
#include "OdbcTestSupport.h"
#include "TestEnv.h"
#include "zqOdbcMetadataProvider.h"
#include "zqQBModelTestSupport.h"

namespace {

struct TForeignKey {
  const char *Child, *ChildField, *Key, *KeyField;
};

struct TShape {
  const char* Name;
  std::vector<std::pair<std::string, std::vector<std::string>>> Tables;  // name, fields (the first is the key)
  std::vector<TForeignKey> Keys;
  std::vector<std::string> Rows;  // INSERT statements
  int Joined;                     // rows of the inner join of all tables
};

const std::vector<TShape>& Shapes() {
  static const std::vector<TShape> shapes = {
      // A chain with a branch: order lines point at orders and products, orders at customers.
      {"order book",
       {{"jt_customers", {"id", "name"}},
        {"jt_orders", {"id", "customer_id"}},
        {"jt_products", {"id", "title"}},
        {"jt_order_lines", {"id", "order_id", "product_id"}}},
       {{"jt_orders", "customer_id", "jt_customers", "id"},
        {"jt_order_lines", "order_id", "jt_orders", "id"},
        {"jt_order_lines", "product_id", "jt_products", "id"}},
       {"insert into jt_customers values (1, 'Ann'), (2, 'Bob'), (3, 'Cy')",
        "insert into jt_orders values (10, 1), (11, 1), (12, 2)",
        "insert into jt_products values (100, 'pen'), (101, 'ink'), (102, 'cap')",
        "insert into jt_order_lines values (1, 10, 100), (2, 10, 101), (3, 11, 100), (4, 12, 101)"},
       4},
      // A star: the fact table points at three others.
      {"star",
       {{"jt_stores", {"id", "city"}},
        {"jt_items", {"id", "label"}},
        {"jt_days", {"id", "weekday"}},
        {"jt_sales", {"id", "store_id", "item_id", "day_id"}}},
       {{"jt_sales", "store_id", "jt_stores", "id"},
        {"jt_sales", "item_id", "jt_items", "id"},
        {"jt_sales", "day_id", "jt_days", "id"}},
       {"insert into jt_stores values (1, 'Oslo'), (2, 'Bergen')", "insert into jt_items values (1, 'tea'), (2, 'cup')",
        "insert into jt_days values (1, 'Mon'), (2, 'Tue')",
        "insert into jt_sales values (1, 1, 1, 1), (2, 1, 2, 2), (3, 2, 1, 2)"},
       3},
  };
  return shapes;
}

void CreateShape(odbctest::Conn& c, const TShape& shape) {
  for (auto it = shape.Tables.rbegin(); it != shape.Tables.rend(); ++it) c.Exec("drop table if exists " + it->first);
  for (const auto& [name, fields] : shape.Tables) {
    std::string ddl = "create table " + name + " (";
    for (size_t i = 0; i < fields.size(); ++i) {
      const bool number = fields[i] == "id" || fields[i].ends_with("_id");
      ddl += (i ? ", " : "") + fields[i] + (number ? " int" : " varchar(20)") + (i ? "" : " primary key");
    }
    for (const auto& k : shape.Keys)
      if (name == k.Child)
        ddl += std::string(", foreign key (") + k.ChildField + ") references " + k.Key + " (" + k.KeyField + ")";
    c.Exec(ddl + ")");
  }
  for (const auto& row : shape.Rows) c.Exec(row);
}

// The shape's tables and foreign keys in the builder's catalogue.
void DeclareShape(TModel& m, const TShape& shape) {
  for (const auto& [name, fields] : shape.Tables) m.Table(name, fields);
  for (const auto& k : shape.Keys) {
    TzqMetadataObject* key = m.QB->MetadataContainer()->FindObject(*m.Ctx().ParseObjectName(k.Key));
    ASSERT_NE(key, nullptr);
    TzqMetadataRelation* r = key->GetRelations().Add();
    r->IsForeignKey = true;
    r->KeyFields().Add(*m.Ctx().ParseObjectName(k.KeyField));
    r->ChildFields().Add(*m.Ctx().ParseObjectName(k.ChildField));
    r->SetChildName(NewNode<TastTokenIdentifier>(&m.Ctx(), k.Child, false).get());
  }
}

std::string NameOf(TzqDatasource* ds) {
  auto* o = dynamic_cast<TzqDataSourceObject*>(ds);
  return o && o->GetObjectName() ? o->GetObjectName()->GetUnquotedSQL() : std::string();
}

// Every link's condition names only tables placed up to its own join, and its cardinality
// marks stand at the ends of the tables they belong to (a foreign key's referenced side
// shows "many", its referencing side "one").
void CheckLinks(TModel& m, const TShape& shape, const std::string& what) {
  TzqDatasourceGroup* root = m.Member().RootGroup();
  ASSERT_EQ(m.Links().size(), shape.Keys.size()) << what;
  for (TzqLink* link : m.Links()) {
    const std::string text = m.Text(link->GetCondition());
    ASSERT_TRUE(link->IsSimple()) << what << ": " << text;
    const int target = root->IndexOf(link->Target());
    ASSERT_GE(target, 0) << what << ": " << text;
    EXPECT_EQ(link->Target(), link->RightSource()) << what << ": " << text;
    EXPECT_LT(root->IndexOf(link->LeftSource()), target) << what << ": " << text;
    for (const auto& k : shape.Keys)
      if (text == std::string(k.Key) + "." + k.KeyField + " = " + k.Child + "." + k.ChildField ||
          text == std::string(k.Child) + "." + k.ChildField + " = " + k.Key + "." + k.KeyField) {
        const bool keyLeft = NameOf(link->LeftSource()) == k.Key;
        EXPECT_EQ(keyLeft ? link->LeftCardinality() : link->RightCardinality(), crMany) << what << ": " << text;
        EXPECT_EQ(keyLeft ? link->RightCardinality() : link->LeftCardinality(), crOne) << what << ": " << text;
        EXPECT_EQ(NameOf(keyLeft ? link->LeftSource() : link->RightSource()), k.Key) << what << ": " << text;
        EXPECT_EQ(m.Text(const_cast<TSQLQualifiedName*>(keyLeft ? link->LeftField() : link->RightField())), k.KeyField)
            << what << ": " << text;
      }
  }
}

int CountRows(TzqOdbcMetadataProvider& server, const std::string& sql) {
  std::unique_ptr<TDataSet> rows = server.OpenQuery(sql);
  int n = 0;
  for (rows->First(); !rows->Eof(); rows->Next()) ++n;
  return n;
}

// Every order of adding the tables of every shape, linked from the foreign keys as each
// table comes, and linked one key at a time after all tables are in: the SQL runs on the
// server and returns the rows of the inner join.
void RunShapes(const std::string& connectionString) {
  TzqOdbcMetadataProvider server(connectionString);
  for (const TShape& shape : Shapes()) {
    {
      odbctest::Conn c(connectionString);
      CreateShape(c, shape);
    }
    std::vector<size_t> order(shape.Tables.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    do {
      for (bool fromRelations : {true, false}) {
        TModel m;
        DeclareShape(m, shape);
        std::string what = std::string(shape.Name) + (fromRelations ? " from relations:" : " one link at a time:");
        std::vector<TzqDatasource*> added(shape.Tables.size());
        for (size_t i : order) {
          what += " " + shape.Tables[i].first;
          added[i] = m.Member().AddObject(shape.Tables[i].first);
          if (fromRelations) TzqDatasource::CreateLinksFromRelations(m.Member(), *added[i]);
        }
        if (!fromRelations)
          for (const auto& k : shape.Keys) {
            auto at = [&](const char* name) {
              for (size_t i = 0; i < shape.Tables.size(); ++i)
                if (shape.Tables[i].first == name) return added[i];
              return static_cast<TzqDatasource*>(nullptr);
            };
            m.Member().AddLink(at(k.Key), k.KeyField, at(k.Child), k.ChildField);
          }
        CheckLinks(m, shape, what);
        const std::string sql = m.Sql();
        EXPECT_EQ(sql.find(','), std::string::npos) << what << ": " << sql;
        try {
          EXPECT_EQ(CountRows(server, sql), shape.Joined) << what << ": " << sql;
        } catch (const std::exception& e) {
          ADD_FAILURE() << what << ": " << sql << "\n" << e.what();
        }
      }
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

}  // namespace

TEST(JoinTreeOnServers, SQLite) {
  RunShapes(odbctest::SqliteConnStr(testenv::MakeTempDir("qbjoin") + "/shapes.db"));
}

TEST(JoinTreeOnServers, MariaDB) {
  TV_REQUIRE_SERVICE("mariadb");
  {
    odbctest::Conn c(*odbctest::MariaDbConnStr());
    c.Exec("create database if not exists qbjoin");
  }
  RunShapes(*odbctest::MariaDbConnStr("qbjoin"));
}

TEST(JoinTreeOnServers, PostgreSQL) {
  TV_REQUIRE_SERVICE("postgres");
  RunShapes(*odbctest::PostgresConnStr());
}
