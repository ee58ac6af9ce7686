#include "MdbAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "AccessRowFilter.h"
#include "CoreInsertExtractor.h"
#include "DateTime.h"
#include "ImportTestSupport.h"
#include "MdbQuery.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

std::string Access(const std::string& name) {
  return testenv::SharedFile("access/" + name);
}

// Runs a tool with an argument vector and returns what it printed.
std::string RunTool(const std::vector<std::string>& args) {
  std::string cmd;
  for (const std::string& a : args) {
    std::string q = "'";
    for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    cmd += q + "' ";
  }
  FILE* p = popen((cmd + "2>/dev/null").c_str(), "r");
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// CSV as mdb-export writes it: "..." quoted with doubled quotes, lines may sit inside quotes.
struct Cell {
  std::string Text;
  bool Quoted = false;
};
std::vector<std::vector<Cell>> ParseCsv(const std::string& s) {
  std::vector<std::vector<Cell>> rows(1);
  rows.back().emplace_back();
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    Cell& cell = rows.back().back();
    if (c == '"' && cell.Text.empty() && !cell.Quoted) {
      cell.Quoted = true;
      ++i;
      while (i < s.size()) {
        if (s[i] == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            cell.Text += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell.Text += s[i++];
      }
    } else if (c == ',') {
      rows.back().emplace_back();
      ++i;
    } else if (c == '\n') {
      rows.emplace_back();
      rows.back().emplace_back();
      ++i;
    } else {
      cell.Text += c;
      ++i;
    }
  }
  while (!rows.empty() && rows.back().size() == 1 && rows.back()[0].Text.empty() && !rows.back()[0].Quoted)
    rows.pop_back();
  return rows;
}

std::string Hex(const std::vector<uint8_t>& b) {
  std::string out;
  for (uint8_t x : b) out += Format("%02X", unsigned(x));
  return out;
}

// Compares one value as read with the text mdb-export printed for it.
void ExpectSame(const TMdbColumn& col, const Variant& v, const Cell& cell, const std::string& where) {
  if (col.Type == MdbType::BigInt) return;  // mdb-export cannot read large numbers; checked elsewhere
  if (cell.Text == "~N~" && !cell.Quoted) {
    EXPECT_TRUE(v.IsNull()) << where;
    return;
  }
  ASSERT_FALSE(v.IsNull()) << where << " expected " << cell.Text;
  switch (col.Type) {
    case MdbType::Bool:
      EXPECT_EQ(v.AsBoolean() ? "1" : "0", cell.Text) << where;
      break;
    case MdbType::Byte:
    case MdbType::Int:
    case MdbType::LongInt:
      EXPECT_EQ(IntToStr(v.AsInteger()), cell.Text) << where;
      break;
    case MdbType::Money: {
      std::string digits = StringReplace(cell.Text, ".", "");
      EXPECT_EQ(v.AsCurrencyScaled(), StrToInt64Def(digits, -1)) << where << " " << cell.Text;
      break;
    }
    case MdbType::Float:
      EXPECT_EQ(float(v.AsFloat()), std::strtof(cell.Text.c_str(), nullptr)) << where;
      break;
    case MdbType::Double: {
      const double e = std::strtod(cell.Text.c_str(), nullptr);
      EXPECT_NEAR(v.AsFloat(), e, std::fabs(e) * 1e-14) << where;
      break;
    }
    case MdbType::DateTime:
      if (cell.Text.rfind("1900-01-00", 0) == 0) break;  // the tool's own fault; checked elsewhere
      EXPECT_EQ(DateTimeToISO(v.AsDateTime(), false), cell.Text) << where;
      break;
    case MdbType::OLE:
    case MdbType::Binary:
      EXPECT_EQ(Hex(v.AsBytes()), cell.Text) << where;
      break;
    default:
      EXPECT_EQ(v.AsString(), cell.Text) << where;
      break;
  }
}

class AccessFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (testenv::SharedTestDataDir().empty()) {
      if (testenv::RequireAll()) FAIL() << "missing folder ../shared/testdata (TV_SHARED_DIR)";
      GTEST_SKIP() << "missing folder ../shared/testdata (TV_SHARED_DIR): test skipped";
    }
  }
};

TEST_F(AccessFile, TablesAgreeWithMdbTables) {
  for (const char* f : {"nwind.mdb", "DateTestDatabase.mdb", "ASampleDatabase.accdb", "formats/V2016-empty.accdb",
                        "formats/V2007-test.accdb"}) {
    TMdbFile file(Access(f));
    std::vector<std::string> expected = SplitString(TrimRight(RunTool({"mdb-tables", "-1", Access(f)})), '\n');
    if (expected.size() == 1 && expected[0].empty()) expected.clear();
    EXPECT_EQ(file.TableNames(), expected) << f;
  }
  TMdbFile nwind(Access("nwind.mdb"));
  EXPECT_EQ(nwind.VersionText(), "JET3");
  EXPECT_TRUE(nwind.HasTable("Umsätze"));
  EXPECT_EQ(TMdbFile(Access("DateTestDatabase.mdb")).VersionText(), "JET4");
  EXPECT_EQ(TMdbFile(Access("ASampleDatabase.accdb")).VersionText(), "ACE12");
}

const char* const kReadableFiles[] = {"nwind.mdb",
                                      "DateTestDatabase.mdb",
                                      "ASampleDatabase.accdb",
                                      "formats/V1997-test.mdb",
                                      "formats/V2000-test.mdb",
                                      "formats/V2007-test.accdb",
                                      "formats/V2000-numeric.mdb",
                                      "formats/V2016-bigint.accdb",
                                      "formats/V2016-currency.accdb",
                                      "formats/V2016-longtext.accdb",
                                      "formats/V2016-withdeletedcol.accdb",
                                      "formats/V2016-withinsertedcol.accdb",
                                      "formats/V2016-attachments.accdb",
                                      "formats/V2016-empty.accdb"};

TEST_F(AccessFile, RowsEqualMdbExport) {
  for (const char* f : kReadableFiles) {
    TMdbFile file(Access(f));
    for (const std::string& table : file.TableNames()) {
      const auto rows =
          ParseCsv(RunTool({"mdb-export", "-0", "~N~", "-b", "hex", "-T", "%Y-%m-%d %H:%M:%S", Access(f), table}));
      ASSERT_FALSE(rows.empty()) << f << " " << table;
      TMdbTableCursor cursor(file, table);
      ASSERT_EQ(rows[0].size(), cursor.Columns().size()) << f << " " << table;
      for (size_t c = 0; c < rows[0].size(); ++c) EXPECT_EQ(cursor.Columns()[c].Name, rows[0][c].Text) << table;
      std::vector<Variant> row;
      size_t n = 1;
      for (; cursor.Next(row); ++n) {
        ASSERT_LT(n, rows.size()) << f << " " << table << ": more rows than mdb-export";
        ASSERT_EQ(rows[n].size(), row.size()) << f << " " << table << " row " << n;
        for (size_t c = 0; c < row.size(); ++c)
          ExpectSame(cursor.Columns()[c], row[c], rows[n][c],
                     std::string(f) + " " + table + " row " + std::to_string(n) + " " + cursor.Columns()[c].Name);
      }
      EXPECT_EQ(n, rows.size()) << f << " " << table << ": fewer rows than mdb-export";
    }
  }
}

// What mdb-schema (MySQL form) says of one table.
struct SchemaTable {
  std::vector<std::string> Lines;  // "name|type|NOT NULL|AUTO"
  std::set<std::string> Indexes;   // "UNIQUE (a, b)", "INDEX (a)", "PRIMARY (a)"
};

std::string Backquoted(const std::string& s, size_t& i) {
  const size_t a = s.find('`', i), b = s.find('`', a + 1);
  i = b + 1;
  return s.substr(a + 1, b - a - 1);
}

std::string ColumnList(const std::string& s, size_t from) {
  const size_t open = s.find('(', from), close = s.find(')', open);
  std::string inner = s.substr(open + 1, close - open - 1);
  return StringReplace(inner, "`", "");
}

std::string MysqlTypeWord(const TMdbColumn& c) {
  switch (c.Type) {
    case MdbType::Bool:
      return "boolean";
    case MdbType::Byte:
      return "tinyint";
    case MdbType::Int:
      return "smallint";
    case MdbType::LongInt:
      return "int";
    case MdbType::Money:
    case MdbType::Float:
    case MdbType::Double:
      return "float";
    case MdbType::DateTime:
      return "datetime";
    case MdbType::Text:
      return "varchar (" + std::to_string(c.Size) + ")";
    case MdbType::Memo:
      return "text";
    case MdbType::OLE:
    case MdbType::Binary:
      return "blob";
    case MdbType::RepID:
      return "char(38)";
    case MdbType::Numeric:
      return Format("numeric (%d, %d)", c.Precision, c.Scale);
    default:
      return Format("Unknown_%04x", c.Type);
  }
}

TEST_F(AccessFile, CatalogueOfEveryFileAgreesWithMdbSchema) {
  for (const char* f : kReadableFiles) {
    const std::string out = RunTool({"mdb-schema", Access(f), "mysql"});
    std::map<std::string, SchemaTable> expected;
    std::set<std::string> expectedRels;
    std::string current;
    for (const std::string& line : SplitString(out, '\n')) {
      size_t i = 0;
      if (StartsStr("CREATE TABLE `", line)) {
        current = Backquoted(line, i);
        expected[current];
      } else if (StartsStr("\t`", line) && !current.empty()) {
        const std::string name = Backquoted(line, i);
        std::string rest = Trim(line.substr(i));
        if (!rest.empty() && rest.back() == ',') rest.pop_back();
        rest = Trim(rest);
        const bool autoInc = rest.find("auto_increment") != std::string::npos;
        const bool notNull = autoInc || rest.find("NOT NULL") != std::string::npos;
        std::string type = autoInc ? "int" : Trim(StringReplace(rest, "NOT NULL", ""));
        expected[current].Lines.push_back(name + "|" + type + "|" + (notNull ? "NOT NULL" : "") + "|" +
                                          (autoInc ? "AUTO" : ""));
      } else if (StartsStr("ALTER TABLE `", line)) {
        const std::string table = Backquoted(line, i);
        const std::string rest = line.substr(i);
        if (StartsStr(" ADD INDEX", rest))
          expected[table].Indexes.insert("INDEX (" + ColumnList(rest, 0) + ")");
        else if (StartsStr(" ADD UNIQUE INDEX", rest))
          expected[table].Indexes.insert("UNIQUE (" + ColumnList(rest, 0) + ")");
        else if (StartsStr(" ADD PRIMARY KEY", rest))
          expected[table].Indexes.insert("PRIMARY (" + ColumnList(rest, 0) + ")");
        else if (rest.find("FOREIGN KEY") != std::string::npos) {
          const size_t fk = rest.find("FOREIGN KEY");
          const std::string cols = ColumnList(rest, fk);
          size_t j = rest.find("REFERENCES");
          const std::string ref = Backquoted(rest, j);
          const std::string refCols = ColumnList(rest, j);
          expectedRels.insert(table + "(" + cols + ")->" + ref + "(" + refCols + ")" +
                              (rest.find("ON UPDATE CASCADE") != std::string::npos ? " U" : "") +
                              (rest.find("ON DELETE CASCADE") != std::string::npos ? " D" : ""));
        }
      }
    }
    TMdbFile file(Access(f));
    std::set<std::string> tables;
    for (const std::string& t : file.TableNames()) tables.insert(t);
    std::set<std::string> expectedTables;
    for (const auto& [t, _] : expected) expectedTables.insert(t);
    EXPECT_EQ(tables, expectedTables) << f;
    for (const std::string& t : file.TableNames()) {
      const TMdbTableInfo info = file.ReadTable(t);
      std::vector<std::string> lines;
      for (const TMdbColumn& c : info.Columns)
        lines.push_back(c.Name + "|" + MysqlTypeWord(c) + "|" + (c.Required ? "NOT NULL" : "") + "|" +
                        (c.AutoNumber ? "AUTO" : ""));
      EXPECT_EQ(lines, expected[t].Lines) << f << " " << t;
      std::set<std::string> idx;
      for (const TMdbIndex& x : info.Indexes) {
        std::vector<std::string> cols;
        for (const TMdbIndexColumn& c : x.Columns) cols.push_back(c.Name + (c.Desc ? " DESC" : ""));
        idx.insert(std::string(x.Primary  ? "PRIMARY"
                               : x.Unique ? "UNIQUE"
                                          : "INDEX") +
                   " (" + JoinStrings(cols, ", ") + ")");
      }
      EXPECT_EQ(idx, expected[t].Indexes) << f << " " << t;
    }
    std::set<std::string> rels;
    for (const TMdbRelationship& r : file.Relationships())
      if (r.Enforced)
        rels.insert(r.Table + "(" + JoinStrings(r.Columns, ", ") + ")->" + r.ReferencedTable + "(" +
                    JoinStrings(r.ReferencedColumns, ", ") + ")" + (r.CascadeUpdate ? " U" : "") +
                    (r.CascadeDelete ? " D" : ""));
    EXPECT_EQ(rels, expectedRels) << f;
  }
}

TEST_F(AccessFile, DatesOutsideTheToolsRangeKeepTheStoredValue) {
  TMdbFile file(Access("DateTestDatabase.mdb"));
  TMdbTableCursor cursor(file, "DateTest");
  std::vector<Variant> row;
  std::map<int64_t, std::vector<Variant>> byId;
  while (cursor.Next(row)) byId[row[0].AsInteger()] = row;
  ASSERT_EQ(byId.count(2), 1u);
  EXPECT_EQ(DecodeDateTime(byId[2][1].AsDateTime()).Year, 9999);
  EXPECT_EQ(byId[2][1].GetKind(), Variant::Kind::Date);
  const TDateParts pre1900 = DecodeDateTime(byId[3][1].AsDateTime());
  EXPECT_LT(pre1900.Year, 1900);
  EXPECT_LT(byId[3][1].AsDateTime(), 0);
  EXPECT_LT(DecodeDateTime(byId[4][1].AsDateTime()).Year, 1000);
  EXPECT_EQ(byId[6][4].AsString(), "New line\r\nin field");

  // Large numbers (Access 2016), which mdb-export prints empty.
  TMdbFile big(Access("formats/V2016-bigint.accdb"));
  TMdbTableCursor numbers(big, "Table");
  ASSERT_TRUE(numbers.Next(row));
  EXPECT_EQ(row[1].GetKind(), Variant::Kind::Integer);
  EXPECT_EQ(row[1].AsInteger(), 42);
}

TEST_F(AccessFile, CatalogueAgreesWithMdbSchema) {
  TMdbFile file(Access("nwind.mdb"));
  const TMdbTableInfo orders = file.ReadTable("Orders");
  ASSERT_EQ(orders.Columns.size(), 14u);
  EXPECT_TRUE(orders.Columns[0].AutoNumber);
  EXPECT_TRUE(orders.Columns[0].Required);
  EXPECT_EQ(orders.Columns[1].Name, "CustomerID");
  EXPECT_EQ(orders.Columns[1].Type, MdbType::Text);
  EXPECT_EQ(orders.Columns[1].Size, 5);
  EXPECT_FALSE(orders.Columns[1].Required);
  EXPECT_EQ(orders.Columns[7].Type, MdbType::Money);
  std::set<std::string> idx;
  for (const TMdbIndex& i : orders.Indexes) {
    idx.insert(i.Name);
    if (i.Primary) {
      ASSERT_EQ(i.Columns.size(), 1u);
      EXPECT_EQ(i.Columns[0].Name, "OrderID");
    }
  }
  EXPECT_EQ(idx, (std::set<std::string>{"CustomerID", "EmployeeID", "OrderDate", "PrimaryKey", "ShippedDate",
                                        "ShipPostalCode"}));
  const TMdbTableInfo details = file.ReadTable("Order Details");
  auto pk = std::find_if(details.Indexes.begin(), details.Indexes.end(), [](auto& i) { return i.Primary; });
  ASSERT_NE(pk, details.Indexes.end());
  ASSERT_EQ(pk->Columns.size(), 2u);
  EXPECT_EQ(pk->Columns[1].Name, "ProductID");
  EXPECT_TRUE(details.Columns[1].Required);

  const auto rels = file.Relationships();
  ASSERT_EQ(rels.size(), 7u);
  auto od = std::find_if(rels.begin(), rels.end(), [](auto& r) { return r.Name == "OrdersOrder Details"; });
  ASSERT_NE(od, rels.end());
  EXPECT_EQ(od->Table, "Order Details");
  EXPECT_EQ(od->ReferencedTable, "Orders");
  EXPECT_TRUE(od->CascadeDelete);
  EXPECT_FALSE(od->CascadeUpdate);
  auto co = std::find_if(rels.begin(), rels.end(), [](auto& r) { return r.Name == "CustomersOrders"; });
  ASSERT_NE(co, rels.end());
  EXPECT_TRUE(co->CascadeUpdate);
  EXPECT_FALSE(file.QueryNames().empty());
}

TEST_F(AccessFile, ProtectedAndBrokenFilesSayWhy) {
  for (const char* f : {"formats/V2010_with-password.accdb", "formats/office-agile-4.4.accdb"}) {
    try {
      TMdbFile file(Access(f), "password");
      FAIL() << f << " opened";
    } catch (const EAccessError& e) {
      EXPECT_NE(std::string(e.what()).find("is encrypted and cannot be read"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ReadMdbHeader(Access("formats/V2003_with-password.mdb")).Password, "password");
  EXPECT_EQ(ReadMdbHeader(Access("nwind.mdb")).Password, "");
  EXPECT_EQ(ReadMdbHeader(Access("DateTestDatabase.mdb")).Password, "");
  for (const char* f : {"formats/V1997-test.mdb", "formats/V2000-test.mdb", "formats/V2000-numeric.mdb",
                        "formats/V2016-bigint.accdb", "formats/V2016-longtext.accdb"})
    EXPECT_NO_THROW(TMdbFile{Access(f)}) << f;
  EXPECT_THROW(TMdbFile("/nonexistent/x.mdb"), EAccessError);
  const std::string dir = testenv::MakeTempDir("mdb");
  for (const std::string& content : {std::string("this is not an Access file"), std::string(), std::string(1, '\0'),
                                     std::string("\x00\x01\x00\x00Standard Jet DB", 19)}) {
    const std::string notAccess = dir + "/x.mdb";
    FILE* fp = fopen(notAccess.c_str(), "wb");
    fwrite(content.data(), 1, content.size(), fp);
    fclose(fp);
    try {
      TMdbFile file(notAccess);
      ADD_FAILURE() << content.size() << " bytes opened";
    } catch (const EAccessError& e) {
      EXPECT_NE(std::string(e.what()).find("is not an Access database"), std::string::npos) << e.what();
    }
  }
}

// Damaged files end in an error naming the file: the catalogue when libmdb loops or
// crashes on it, a table when libmdb warns about it or its rows do not add up to its row
// count. Every other table reads whole.
TEST_F(AccessFile, DamagedFilesFailClearlyAndOnlyWhereDamaged) {
  const struct {
    unsigned seed;
    const char* table;  // nullptr: the catalogue fails
    const char* error;
  } cases[] = {
      {9, nullptr,
       "the reader printed more than 256 KB of warnings (it was stopped); the first: Warning: "
       "mdb_col_to_string called on unsupported data type"},
      // The damage lies in the text of saved queries, a long value the catalogue does not
      // need: the file opens and every table reads whole.
      {148, "", ""},
      {4, "Order Details", "table Order Details: it holds 2155 rows by its definition, 2152 could be read"},
      {10, "Umsätze", "table Umsätze: it holds 830 rows by its definition, 829 could be read"},
      {13, "Products", "table Products: warning: Invalid data location detected in mdb_crack_row. Table:Products"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    const std::string path = importtest::DamagedNorthwind(c.seed);
    const std::string prefix = "The Access file " + path + " is damaged: ";
    if (!c.table) {
      try {
        TMdbFile file(path);
        ADD_FAILURE() << "opened";
      } catch (const EAccessError& e) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // libmdb reads heap memory it never wrote on these files; a sanitizer's allocator
        // fills it otherwise, so libmdb fails in another way: the file is still named.
        EXPECT_TRUE(StartsStr(prefix, e.what())) << e.what();
#else
        EXPECT_TRUE(StartsStr(prefix + c.error, e.what())) << e.what();
#endif
      }
      continue;
    }
    TMdbFile file(path);
    for (const std::string& table : file.TableNames()) {
      std::vector<Variant> row;
      int64_t n = 0;
      try {
        TMdbTableCursor cursor(file, table);
        while (cursor.Next(row)) ++n;
        EXPECT_NE(table, c.table) << "read whole";
        EXPECT_EQ(n, file.ReadTable(table).RowCount) << table;
      } catch (const EAccessError& e) {
        EXPECT_EQ(table, c.table) << e.what();
        EXPECT_TRUE(StartsStr(prefix + c.error, e.what())) << e.what();
      }
    }
  }
}

// The photo of employee 3 runs through page 122 (2,048-byte pages, one row: the pointer to
// page 123, then 2,032 bytes of it). Damaged there, that value alone reads as an error that
// names the file as damaged; the table's other values read as from the sound file.
TEST_F(AccessFile, ADamagedLongValueFailsAloneAndTheOtherValuesReadWhole) {
  std::ifstream in(Access("nwind.mdb"), std::ios::binary);
  const std::string sound((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr size_t kPage = 122 * 2048, kNext = kPage + 12;  // the row's pointer to the next
  ASSERT_EQ(sound.substr(kNext, 4), std::string("\x00\x7b\x00\x00", 4)) << "page 123, row 0";
  const auto pointer = [](uint32_t p) { return std::string{char(p), char(p >> 8), char(p >> 16), char(p >> 24)}; };
  const struct {
    const char* name;
    size_t at;
    std::string bytes;
    const char* error;
  } cases[] = {
      {"a zeroed page", kPage, std::string(2048, '\0'),
       "the long value's pointer leads to page 122, which is not a data page of long values or of the table"},
      {"a chain that ends early", kNext, pointer(0), "the long value's pages give back 6096 of its 21722 bytes"},
      {"a chain that leads back into itself", kNext, pointer(122 << 8),
       "the long value's pages give back 22352 of its 21722 bytes"},
      {"a pointer beyond the file's end", kNext, pointer(0xfffff0 << 8),
       "the long value's pointer leads to page 16777200, outside the file"},
      {"a pointer to a row the page lacks", kNext, pointer(123 << 8 | 5), "the long value's page 123 holds no row 5"},
      {"a pointer to a page of another table", kNext, pointer(2 << 8),
       "the long value's pointer leads to page 2, which is not a data page of long values or of the table"},
  };
  const auto rows = [](const std::string& path, std::vector<std::vector<std::string>>* errors) {
    TMdbFile file(path);
    TMdbTableCursor cursor(file, "Employees");
    std::vector<std::vector<Variant>> out;
    std::vector<Variant> row;
    while (cursor.Next(row)) {
      out.push_back(row);
      if (errors) errors->push_back(cursor.ValueErrors());
    }
    return out;
  };
  std::vector<std::vector<std::string>> none;
  const auto whole = rows(Access("nwind.mdb"), &none);
  ASSERT_EQ(whole.size(), 9u);
  for (const auto& e : none) EXPECT_EQ(e, std::vector<std::string>(e.size())) << "the sound file reads whole";
  const std::string dir = testenv::MakeTempDir("mdb-lval");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = sound;
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    const std::string path = dir + "/nwind.mdb";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    std::vector<std::vector<std::string>> errors;
    const auto read = rows(path, &errors);
    ASSERT_EQ(read.size(), whole.size());
    for (size_t r = 0; r < read.size(); ++r) {
      ASSERT_EQ(read[r].size(), whole[r].size());
      for (size_t i = 0; i < read[r].size(); ++i) {
        if (r == 2 && i == 14) {  // EmployeeID 3, Photo (6,096 bytes up to page 122, 2,032 a page)
          EXPECT_EQ(errors[r][i], "The Access file " + path + " is damaged: " + c.error);
          EXPECT_TRUE(read[r][i].IsNull());
          continue;
        }
        EXPECT_EQ(errors[r][i], "") << "row " << r + 1 << ", column " << i;
        EXPECT_TRUE(read[r][i] == whole[r][i]) << "row " << r + 1 << ", column " << i;
      }
    }
  }

  // Through a query: a selected value fails its field; a value the filter reads fails the
  // query, since the filter cannot say whether its row belongs.
  const std::string path = dir + "/nwind.mdb";
  TMdbFile file(path);
  TMdbQuery q(file);
  q.Sql = "SELECT [EmployeeID], [Photo] FROM [Employees] WHERE [EmployeeID] > 1";
  q.Open();
  std::string failed;
  int n = 0;
  for (; !q.Eof(); q.Next(), ++n)
    if (q.Fields(1).HasError()) failed += q.Fields(0).AsString() + ": " + q.Fields(1).Error();
  EXPECT_EQ(n, 8);
  EXPECT_EQ(failed, "3: The Access file " + path + " is damaged: " + cases[std::size(cases) - 1].error);
  for (const char* sql : {"SELECT [EmployeeID] FROM [Employees] WHERE [Photo] IS NOT NULL",
                          "SELECT COUNT(*) FROM [Employees] WHERE [Photo] IS NULL"}) {
    SCOPED_TRACE(sql);
    TMdbQuery filtered(file);
    filtered.Sql = sql;
    try {
      filtered.Open();
      while (!filtered.Eof()) filtered.Next();
      ADD_FAILURE() << "read to its end";
    } catch (const EAccessError& e) {
      EXPECT_EQ(std::string(e.what()), "The Access file " + path + " is damaged: " + cases[std::size(cases) - 1].error +
                                           " (table Employees, column Photo, which the row filter reads)");
    }
  }
}

TEST_F(AccessFile, QueriesCountSelectAndFilter) {
  TMdbFile file(Access("nwind.mdb"));
  struct Case {
    const char* sql;
    int64_t count;
  } cases[] = {
      {"SELECT COUNT(*) FROM [Orders]", 830},
      {"SELECT COUNT(*) FROM [Order Details]", 2155},
      {"SELECT COUNT(*) FROM [Customers] WHERE [Country] = 'germany'", 11},
      {"SELECT COUNT(*) FROM [Customers] WHERE [Region] IS NULL", 60},
      {"SELECT COUNT(*) FROM [Customers] WHERE NOT ([Region] IS NULL)", 31},
      {"SELECT COUNT(*) FROM [Orders] WHERE [OrderDate] >= #1995-01-01# AND [OrderDate] < #1996-01-01#", 0},
      {"SELECT COUNT(*) FROM [Products] WHERE [Discontinued] = True", 8},
      {"SELECT COUNT(*) FROM [Products] WHERE [UnitPrice] BETWEEN 10 AND 20 OR [ProductName] LIKE 'Ch%'", 0},
      {"SELECT COUNT(*) FROM [Customers] WHERE [Country] IN ('Germany', 'France')", 22},
      {"SELECT COUNT(*) FROM [Umsätze] WHERE 1=2", 0},
  };
  for (const Case& c : cases) {
    TMdbQuery q(file);
    q.Sql = c.sql;
    q.Open();
    ASSERT_FALSE(q.Eof()) << c.sql;
    if (c.count) {
      EXPECT_EQ(q.Fields(0).AsInteger(), c.count) << c.sql;
    }
  }
  TMdbQuery q(file);
  q.Sql = "SELECT [OrderID], [Freight] FROM [Orders] WHERE [OrderID] = 10330";
  q.Open();
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.FieldCount(), 2);
  EXPECT_EQ(q.Fields(1).Value().AsCurrencyScaled(), 127500);
  q.Next();
  EXPECT_TRUE(q.Eof());
  TMdbQuery empty(file);
  empty.Sql = "select * from [Employees] where 1=2";
  empty.Open();
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(empty.FieldCount(), 17);
  EXPECT_EQ(empty.Fields(14).DataType(), TFieldType::ftBlob);
}

TEST_F(AccessFile, FiltersItCannotEvaluateAreErrors) {
  TMdbFile file(Access("nwind.mdb"));
  for (const char* sql :
       {"SELECT * FROM [Orders] WHERE Year([OrderDate]) = 1995", "SELECT * FROM [Orders] WHERE [NoSuchColumn] = 1",
        "SELECT * FROM [NoSuchTable]", "SELECT * FROM [Orders] WHERE", "SELECT * FROM [Orders] ORDER BY [OrderID]",
        "SELECT DISTINCT [ShipCity] FROM [Orders]"}) {
    TMdbQuery q(file);
    q.Sql = sql;
    EXPECT_THROW(q.Open(), EAccessError) << sql;
    EXPECT_FALSE(q.Active()) << sql;
  }
}

// One row of mdb-export's output by column name, for the conditions below.
struct ExportRow {
  const std::map<std::string, size_t>* Columns;
  const std::vector<Cell>* Cells;
  const std::string& Text(const char* column) const { return (*Cells)[Columns->at(column)].Text; }
  bool Null(const char* column) const { return Text(column) == "~N~"; }
  double Num(const char* column) const { return std::strtod(Text(column).c_str(), nullptr); }
  std::string Lower(const char* column) const { return Utf8Lower(Text(column)); }
};

// Row filters as a user writes them for nwind.mdb: each is a condition of the query builder's
// Access dialect (the run checks it so), and the Access reader, which evaluates it itself,
// gives the rows whose values mdb-export shows to meet the same condition.
TEST_F(AccessFile, RowFiltersReadByTheDialectGiveTheRowsMdbExportShows) {
  const std::string path = Access("nwind.mdb");
  TMdbFile file(path);
  const struct {
    const char* Table;
    const char* Key;
    const char* Filter;
    std::function<bool(const ExportRow&)> Meets;
  } cases[] = {
      {"Products", "ProductID", "[UnitPrice] > 20 AND [Discontinued] = False",
       [](const ExportRow& r) { return r.Num("UnitPrice") > 20 && r.Text("Discontinued") == "0"; }},
      {"Products", "ProductID", "[Products]![UnitsInStock] < [ReorderLevel] OR UnitsOnOrder >= 40",
       [](const ExportRow& r) { return r.Num("UnitsInStock") < r.Num("ReorderLevel") || r.Num("UnitsOnOrder") >= 40; }},
      {"Products", "ProductID", "NOT [CategoryID] IN (1, 2) AND [ProductName] LIKE 'c*'",
       [](const ExportRow& r) {
         return r.Num("CategoryID") != 1 && r.Num("CategoryID") != 2 && r.Lower("ProductName").rfind('c', 0) == 0;
       }},
      {"Products", "ProductID", "[ProductName] NOT LIKE '*a*' AND [SupplierID] BETWEEN 3 AND 7",
       [](const ExportRow& r) {
         return r.Lower("ProductName").find('a') == std::string::npos && r.Num("SupplierID") >= 3 &&
                r.Num("SupplierID") <= 7;
       }},
      {"Products", "ProductID", "[UnitPrice] * [UnitsInStock] >= 1000 AND -[ReorderLevel] < -10",
       [](const ExportRow& r) {
         return r.Num("UnitPrice") * r.Num("UnitsInStock") >= 1000 && r.Num("ReorderLevel") > 10;
       }},
      {"Products", "ProductID", "[ProductName] & ' (' & [QuantityPerUnit] & ')' LIKE \"*bottles)\"",
       [](const ExportRow& r) {
         const std::string q = r.Lower("QuantityPerUnit");
         return q.size() >= 7 && q.compare(q.size() - 7, 7, "bottles") == 0;
       }},
      {"Products", "ProductID", "([CategoryID] = 1 OR [CategoryID] = 8) AND NOT ([Discontinued] = Yes)",
       [](const ExportRow& r) {
         return (r.Num("CategoryID") == 1 || r.Num("CategoryID") == 8) && r.Text("Discontinued") == "0";
       }},
      {"Products", "ProductID", "Products.ProductID <= 20 AND ProductID / 2 > 3 + 2.5",
       [](const ExportRow& r) { return r.Num("ProductID") <= 20 && r.Num("ProductID") / 2 > 5.5; }},
      {"Orders", "OrderID", "[OrderDate] >= #1/1/1995# AND [OrderDate] < #1995-02-01#",
       [](const ExportRow& r) { return r.Text("OrderDate") >= "1995-01-01" && r.Text("OrderDate") < "1995-02-01"; }},
      {"Orders", "OrderID", "[ShipRegion] IS NULL AND [ShipCountry] = \"germany\"",
       [](const ExportRow& r) { return r.Null("ShipRegion") && r.Text("ShipCountry") == "Germany"; }},
      {"Orders", "OrderID", "[ShippedDate] IS NOT NULL AND [Freight] > 500",
       [](const ExportRow& r) { return !r.Null("ShippedDate") && r.Num("Freight") > 500; }},
      {"Orders", "OrderID", "[ShipCountry] IN ('France', 'Spain') OR [ShipVia] = 3 AND [EmployeeID] = 5",
       [](const ExportRow& r) {
         return r.Text("ShipCountry") == "France" || r.Text("ShipCountry") == "Spain" ||
                (r.Num("ShipVia") == 3 && r.Num("EmployeeID") == 5);
       }},
      {"Customers", "CustomerID", "[Region] IS NULL AND NOT [Country] = 'Germany' AND [City] <> 'london'",
       [](const ExportRow& r) {
         return r.Null("Region") && r.Text("Country") != "Germany" && r.Text("City") != "London";
       }},
      {"Customers", "CustomerID", "[Fax] IS NULL OR [ContactTitle] LIKE 'Sales*' AND NOT [Country] IN ('USA')",
       [](const ExportRow& r) {
         return r.Null("Fax") || (r.Text("ContactTitle").rfind("Sales", 0) == 0 && r.Text("Country") != "USA");
       }},
  };
  std::map<std::string, std::vector<std::vector<Cell>>> exported;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Filter);
    EXPECT_NO_THROW(CheckAccessRowFilter(c.Filter, c.Table));
    auto& rows = exported[c.Table];
    if (rows.empty()) rows = ParseCsv(RunTool({"mdb-export", "-0", "~N~", "-T", "%Y-%m-%d %H:%M:%S", path, c.Table}));
    ASSERT_GT(rows.size(), 1u);
    std::map<std::string, size_t> columns;
    for (size_t i = 0; i < rows[0].size(); ++i) columns[rows[0][i].Text] = i;
    std::set<std::string> expected;
    for (size_t i = 1; i < rows.size(); ++i)
      if (c.Meets(ExportRow{&columns, &rows[i]})) expected.insert(rows[i][columns.at(c.Key)].Text);
    ASSERT_FALSE(expected.empty()) << "a condition no row meets shows nothing";
    TMdbQuery q(file);
    q.Sql = std::string("SELECT [") + c.Key + "] FROM [" + c.Table + "] WHERE " + c.Filter;
    q.Open();
    std::set<std::string> read;
    for (; !q.Eof(); q.Next()) read.insert(q.Fields(0).AsString());
    EXPECT_EQ(read, expected);
  }
}

// Filters the dialect does not read are refused before the reader sees them, with the token
// and its place in the filter; those it reads but the reader cannot evaluate fail clearly
// when the reader opens them, so no filter gives rows other than its condition's.
TEST_F(AccessFile, RowFiltersOutsideTheDialectOrTheReaderAreRefused) {
  const struct {
    const char* Filter;
    const char* Why;
  } refused[] = {
      {"[ShipCountry] != 'USA'", "Unexpected token \"=\" at line 1, pos 16"},
      {"`ShipCountry` = 'USA'", "Unexpected token \"`\" at line 1, pos 1"},
      {"[Freight] > 10 ORDER BY [Freight]", "Unexpected token \"ORDER\" at line 1, pos 16"},
      {"[Freight] > 10 UNION SELECT 1", "Unexpected token \"UNION\" at line 1, pos 16"},
      {"[ShipName] = 'open", "Unexpected token \"'open\" at line 1, pos 14"},
  };
  for (const auto& r : refused) {
    try {
      CheckAccessRowFilter(r.Filter, "Orders");
      ADD_FAILURE() << r.Filter;
    } catch (const ERowFilterError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("The row filter of table Orders was refused: it is no condition of "
                                                   "Access SQL (") +
                                           r.Why + "). Filter: " + r.Filter);
    }
  }
  TMdbFile file(Access("nwind.mdb"));
  for (const char* filter :
       {"Year([OrderDate]) = 1995", "[Freight] \\ 2 = 10", "[Freight] MOD 2 = 0",
        "[OrderID] IN (SELECT [OrderID] FROM [Order Details])", "[ShipName] LIKE 'a*' ESCAPE '!'", "[Freight] = ?"}) {
    EXPECT_NO_THROW(CheckAccessRowFilter(filter, "Orders")) << filter;
    TMdbQuery q(file);
    q.Sql = std::string("SELECT * FROM [Orders] WHERE ") + filter;
    EXPECT_THROW(q.Open(), EAccessError) << filter;
  }
}

}  // namespace
