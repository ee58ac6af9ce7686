#include "BaseInsertFormatter.h"

#include <gtest/gtest.h>

#include "DataSet.h"

namespace {

// Quotes every value; the row pieces are the base ones.
class TQuotingFormatter : public TBaseInsertFormatter {
 public:
  int32_t GetServerVersion() const override { return 0; }
  std::string FormatValue(TField& field, int) override { return "'" + field.AsString() + "'"; }
  bool SupportsMultiRowInsert() const override { return true; }
};

}  // namespace

TEST(BaseInsertFormatter, ModeNames) {
  EXPECT_EQ(DataImportModeName(TDataImportMode::dimInsertNew), "Insert New");
  EXPECT_EQ(DataImportModeName(TDataImportMode::dimInsertUpdate), "Insert or Update");
  EXPECT_EQ(DataImportModeName(TDataImportMode::dimInsertAll), "Insert All");
  EXPECT_EQ(DataImportModeName(TDataImportMode::dimUpdate), "Update");
  EXPECT_EQ(DataImportModeName(static_cast<TDataImportMode>(4)), "");
}

// Two rows joined the way the row extractor joins them.
TEST(BaseInsertFormatter, BaseRowPiecesOfAMultiRowStatement) {
  TQuotingFormatter f;
  TField a(TFieldDef{"a", TFieldType::ftString}), b(TFieldDef{"b", TFieldType::ftString});
  std::string text;
  const char* rows[][2] = {{"1", "x"}, {"2", "y"}};
  for (int r = 0; r < 2; ++r) {
    if (r) text += f.GetRowSeparator();
    a.SetValue(Variant(std::string(rows[r][0])));
    b.SetValue(Variant(std::string(rows[r][1])));
    text += f.GetRowStart() + f.FormatValue(a, 0) + f.GetValueSeparator() + f.FormatValue(b, 0) + f.GetRowEnd();
  }
  EXPECT_EQ(text, "('1','x')\r\n('2','y')");
  EXPECT_EQ(f.FieldNames.Count(), 0);
  EXPECT_EQ(f.DataImportMode, TDataImportMode::dimInsertNew);
}

TEST(BaseInsertFormatter, NoBlockBreakByDefault) {
  class TEmpty : public TDataSet {
   public:
    void Open() override {}
    void Close() override {}
    bool Active() const override { return true; }
    void First() override {}
    void Next() override {}
    bool Eof() const override { return true; }
  } ds;
  TQuotingFormatter f;
  std::string text = "stale";
  EXPECT_FALSE(f.IsBlockBreak(ds, text));
  EXPECT_EQ(text, "");
}
