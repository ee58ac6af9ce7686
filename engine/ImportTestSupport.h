#pragma once
// Test helpers (header only, for the *_test.cpp files of the row copy): an INSERT
// formatter that writes MySQL value text, and a SQLite source reached through the real
// SQLite ODBC driver.
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ADOBatchSql.h"
#include "BaseInsertFormatter.h"
#include "DataSet.h"
#include "ODBCInsertExtractor.h"
#include "ODBCMeta.h"
#include "OdbcTestSupport.h"
#include "QuickMemoryStream.h"
#include "TestEnv.h"

namespace importtest {

// MySQL value text; multi-row statements with rows joined by "," CR LF.
class TTestFormatter : public TBaseInsertFormatter {
 public:
  bool MultiRow = true;
  int FormatCalls = 0;
  std::string RefusedValue;  // a value holding it raises as a value that cannot be written
  int32_t GetServerVersion() const override { return 0; }
  // Where set, binary values are written as this text and their bytes in hexadecimal, and
  // the formatter says so (HexBytesPrefix).
  std::optional<std::string> HexPrefix;
  std::optional<std::string> HexBytesPrefix(const TField& field) const override {
    return IsBinary(field) ? HexPrefix : std::nullopt;
  }
  std::string FormatValue(TField& field, int) override {
    ++FormatCalls;
    std::string text = Literal(field);
    if (!RefusedValue.empty() && text.find(RefusedValue) != std::string::npos)
      throw Exception("Field " + field.FieldName() + ": the value cannot be written");
    return text;
  }
  // Tells the size of a value before it is written, as the MySQL formatter does for text.
  bool Measures = false;
  std::optional<size_t> ValueTextSize(const TField& field, int) const override {
    if (!Measures) return std::nullopt;
    const std::string text = Literal(field);
    if (!RefusedValue.empty() && text.find(RefusedValue) != std::string::npos)
      throw Exception("Field " + field.FieldName() + ": the value cannot be written");
    return text.size();
  }
  bool SupportsMultiRowInsert() const override { return MultiRow; }
  std::string GetRowSeparator() const override { return ",\r\n"; }

 private:
  static bool IsBinary(const TField& field) { return field.Value().BytesPtr() != nullptr; }
  std::string Literal(const TField& field) const {
    const std::vector<uint8_t>* bytes = field.Value().BytesPtr();
    if (!HexPrefix || !bytes || bytes->empty()) return FieldToMySQLLiteral(&field);
    static const char digits[] = "0123456789ABCDEF";
    std::string text = *HexPrefix;
    for (const uint8_t b : *bytes) text += {digits[b >> 4], digits[b & 15]};
    return text;
  }
};

// A fresh SQLite file prepared by the statements, and a connected source over it.
inline std::unique_ptr<TODBCDatabase> SqliteSource(const std::string& prefix, const std::vector<std::string>& setup,
                                                   std::string* fileOut = nullptr) {
  const std::string file = testenv::MakeTempDir(prefix) + "/source.db";
  {
    odbctest::Conn c(odbctest::SqliteConnStr(file));
    for (const std::string& sql : setup) c.Exec(sql);
  }
  auto db = std::make_unique<TODBCDatabase>();
  db->DriverConnectString = odbctest::SqliteConnStr(file);
  db->SetName("source");
  if (!db->Connect()) throw Exception("cannot connect the SQLite source " + file);
  if (fileOut) *fileOut = file;
  return db;
}

// A copy of the shared nwind.mdb with 64 bytes after its header page changed, chosen by a
// seed (the same bytes for a seed on every run).
inline std::string DamagedNorthwind(unsigned seed) {
  std::ifstream in(testenv::SharedFile("access/nwind.mdb"), std::ios::binary);
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::mt19937 rng(seed);
  for (int i = 0; i < 64 && data.size() > 4096; ++i) {
    const size_t at = 4096 + rng() % (data.size() - 4096);
    data[at] = char(rng() % 256);
  }
  const std::string file = testenv::MakeTempDir("damaged") + "/nwind-" + std::to_string(seed) + ".mdb";
  std::ofstream(file, std::ios::binary) << data;
  return file;
}

// Ten rows: ids 1 to 10, names r1 .. r10, amounts id * 1.5.
inline std::vector<std::string> TenRowTable(const std::string& table = "src") {
  std::vector<std::string> out = {"CREATE TABLE " + table + " (id INTEGER PRIMARY KEY, name VARCHAR(30), amount REAL)"};
  for (int i = 1; i <= 10; ++i)
    out.push_back("INSERT INTO " + table + " VALUES (" + std::to_string(i) + ", 'r" + std::to_string(i) + "', " +
                  std::to_string(i * 1.5) + ")");
  return out;
}

// Reads every row of the table through the ODBC row extractor (the blocks are dropped);
// whether it read them in pages of the table's key.
inline bool ReadsInPages(TODBCDatabase& source, const std::string& table) {
  TODBCInsertExtractor x;
  x.Database = &source;
  x.ForwardOnly = true;
  TTestFormatter f;
  f.InsertHeader = "INSERT INTO " + table + " VALUES\r\n";
  f.StatementTerminator = ";\r\n";
  TQuickMemoryStream stream;
  x.OnSaveBlock = [&](TCoreInsertExtractor&, int64_t, int64_t, const std::string&, bool) { stream.SetSize(0); };
  x.ExtractInserts(table, nullptr, stream, f, std::string());
  return x.ReadInPages();
}

}  // namespace importtest
