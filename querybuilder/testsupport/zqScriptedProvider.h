/*
 * CreateSQLDataSet logs the text, then takes one of two paths: a readability probe is checked
 * against Readable, and other text is looked up in Results. A miss on either path still returns a
 * data set, and the error comes only when that set is opened. Recorded columns and rows are copied
 * into each data set, so later changes to Results don't reach one already handed out. Tests fill
 * Results and Readable before the code under test runs, and inspect Sent, Queries or WasSent
 * afterwards.
 */
#pragma once
// Test helpers: a metadata provider that answers recorded result sets by exact SQL text
// (every other text fails as an unknown table would) and records every text it is sent.
#include <map>
#include <string>
#include <vector>

#include "Exception.h"
#include "zqMetadataProvider.h"

class TRecordedDataSet : public TDataSet {
 public:
  TRecordedDataSet(std::vector<std::pair<std::string, TFieldType>> columns, std::vector<std::vector<Variant>> rows)
      : FColumns(std::move(columns)), FRows(std::move(rows)) {}
  // ClearFields comes first so that a second Open doesn't add the columns again. With no rows
  // recorded, the fields exist but Eof is true at once.
  void Open() override {
    ClearFields();
    for (size_t i = 0; i < FColumns.size(); ++i) {
      TFieldDef d;
      d.Name = FColumns[i].first;
      d.DataType = FColumns[i].second;
      d.FieldNo = int(i) + 1;
      AddField(d);
    }
    FActive = true;
    First();
  }
  void Close() override { FActive = false; }
  bool Active() const override { return FActive; }
  void First() override {
    FPos = 0;
    Load();
  }
  void Next() override {
    ++FPos;
    Load();
  }
  bool Eof() const override { return !FActive || FPos >= FRows.size(); }

 private:
  // A row shorter than the column list is padded with nulls: three columns and a row of two values
  // leave the third null. Past the last row the fields keep their previous values.
  void Load() {
    if (FPos >= FRows.size()) return;
    for (size_t i = 0; i < FColumns.size(); ++i)
      Fields(int(i)).SetValue(i < FRows[FPos].size() ? FRows[FPos][i] : Variant::Null());
  }
  std::vector<std::pair<std::string, TFieldType>> FColumns;
  std::vector<std::vector<Variant>> FRows;
  size_t FPos = 0;
  bool FActive = false;
};

// Fails when opened, as a statement the server rejects does.
class TFailingDataSet : public TDataSet {
 public:
  explicit TFailingDataSet(std::string message) : FMessage(std::move(message)) {}
  void Open() override { throw Exception(FMessage); }
  void Close() override {}
  bool Active() const override { return false; }
  void First() override {}
  void Next() override {}
  bool Eof() const override { return true; }

 private:
  std::string FMessage;
};

struct TRecordedResult {
  std::vector<std::string> Columns;  // text columns unless named in Types
  std::vector<std::vector<Variant>> Rows;
  std::map<std::string, TFieldType> Types;
};

class TScriptedProvider : public TzqBaseMetadataProvider {
 public:
  // Only reported through CanExecuteSQL; CreateSQLDataSet answers whatever its value.
  bool ExecuteSQL = true;
  std::map<std::string, TRecordedResult> Results;
  std::vector<std::string> Sent;
  // Accepts every "select 1 as dummy_value from X where 0<>0" probe whose X is listed.
  std::vector<std::string> Readable;

  // Replaces the whole earlier result for the same text, its Types included, so set Types after
  // this call.
  void Answer(const std::string& sql, std::vector<std::string> columns, std::vector<std::vector<Variant>> rows = {}) {
    Results[sql] = TRecordedResult{std::move(columns), std::move(rows), {}};
  }
  bool CanExecuteSQL() override { return ExecuteSQL; }
  std::unique_ptr<TDataSet> CreateSQLDataSet(const std::string& sql) override {
    Sent.push_back(sql);
    const std::string probe = "select 1 as dummy_value from ";
    // Probes are settled here and never reach Results, so recording an answer for one has no
    // effect.
    if (sql.rfind(probe, 0) == 0) {
      // The name is what remains between prefix and suffix: for table T the text has 41
      // characters, less 29 and 11, which leaves 1.
      const std::string name = sql.substr(probe.size(), sql.size() - probe.size() - std::string(" where 0<>0").size());
      for (const auto& r : Readable)
        if (r == name)
          return std::make_unique<TRecordedDataSet>(
              std::vector<std::pair<std::string, TFieldType>>{{"dummy_value", TFieldType::ftInteger}},
              std::vector<std::vector<Variant>>{});
      return std::make_unique<TFailingDataSet>("no such table: " + name);
    }
    auto it = Results.find(sql);
    if (it == Results.end()) return std::make_unique<TFailingDataSet>("unexpected statement");
    std::vector<std::pair<std::string, TFieldType>> cols;
    for (const auto& c : it->second.Columns) {
      auto t = it->second.Types.find(c);
      cols.emplace_back(c, t == it->second.Types.end() ? TFieldType::ftWideString : t->second);
    }
    return std::make_unique<TRecordedDataSet>(cols, it->second.Rows);
  }
  // The statements sent, without the readability probes.
  std::vector<std::string> Queries() const {
    std::vector<std::string> out;
    for (const auto& s : Sent)
      if (s.rfind("select 1 as dummy_value from ", 0) != 0) out.push_back(s);
    return out;
  }
  bool WasSent(const std::string& sql) const {
    for (const auto& s : Sent)
      if (s == sql) return true;
    return false;
  }
};
