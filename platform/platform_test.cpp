/*
 * Pins down the support classes with separate tests: date serials, variants, string lists, text
 * conversion, owned collections, streams and dataset fields. Two shortcuts for converting numbers
 * are measured against std::to_chars and std::from_chars, on edge cases and on random values from
 * fixed seeds, so a failure comes back on the next run. The other tests compare fixed inputs with
 * expected values.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Collection.h"
#include "DataSet.h"
#include "DateTime.h"
#include "Exception.h"
#include "StringList.h"
#include "TextUtils.h"
#include "Variant.h"

TEST(DateTime, EncodeDecodeRoundTrip) {
  struct Case {
    const char* name;
    TDateParts p;
    // Days since 1899-12-30, with the time as a fraction of a day. Before that date the fraction
    // still counts forward from midnight: 1899-12-29 06:00 is day -1 and a quarter, written -1.25
    // and not -0.75.
    double serial;
  };
  const Case cases[] = {
      {"epoch", {1899, 12, 30, 0, 0, 0, 0}, 0.0},
      {"y2k noon", {2000, 1, 1, 12, 0, 0, 0}, 36526.5},
      {"before epoch with time", {1899, 12, 29, 6, 0, 0, 0}, -1.25},
      {"first day", {1, 1, 1, 0, 0, 0, 0}, -693593.0},
      {"last day", {9999, 12, 31, 0, 0, 0, 0}, 2958465.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TDateTime dt = EncodeDateTime(c.p);
    EXPECT_DOUBLE_EQ(dt, c.serial);
    const TDateParts q = DecodeDateTime(dt);
    EXPECT_EQ(q.Year, c.p.Year);
    EXPECT_EQ(q.Month, c.p.Month);
    EXPECT_EQ(q.Day, c.p.Day);
    EXPECT_EQ(q.Hour, c.p.Hour);
  }
  // 2023 is no leap year, and the date must be refused, not rolled over to 1 March.
  EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
  // The 7 ms, about 8e-8 of a day, must survive the conversion to a double and back, and be padded
  // to three digits.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", EncodeDateTime({2024, 2, 29, 23, 59, 58, 7})),
            "2024-02-29 23:59:58.007");
}

TEST(Variant, EmptyAndNullAreDistinct) {
  Variant e, n = Variant::Null();
  EXPECT_TRUE(e.IsEmpty());
  EXPECT_FALSE(e.IsNull());
  EXPECT_TRUE(n.IsNull());
  EXPECT_NE(e, n);
  // Currency is an integer count of ten-thousandths: 125000 / 10000 = 12.5, and -1 is the smallest
  // step below zero.
  EXPECT_EQ(Variant::FromCurrency(125000).AsString(), "12.5");
  EXPECT_EQ(Variant::FromCurrency(-1).AsString(), "-0.0001");
  // 24 digits are more than a double can hold, so the decimal must be kept exactly.
  EXPECT_EQ(Variant::FromDecimal("12345678901234567890.0001").AsString(), "12345678901234567890.0001");
  EXPECT_THROW(Variant("abc").AsFloat(), EConvertError);
}

// The short way for values of few decimals must give std::to_chars's text exactly: at the
// edges of the range it takes, where the exponent form is shorter, and for values of up to
// six decimals and arbitrary bits throughout.
TEST(Variant, ShortestDoubleCharsIsToChars) {
  std::vector<double> values = {1.5,
                                -1.5,
                                0.5,
                                0.1,
                                1.0001,
                                99999999999.9999,
                                1e11,
                                1e11 + 0.5,
                                1e11 - 0.5,
                                123456.78901,
                                1e-5,
                                -0.0001,
                                2.5e15,
                                1e22,
                                1.7976931348623157e308,
                                5e-324,
                                3.0,
                                1e10,
                                1250.875,
                                0.30000000000000004,
                                0.001,
                                -0.001,
                                0.0011,
                                0.00099,
                                0.0009999,
                                0.999,
                                0.9999,
                                0.99995,
                                0.1 + 0.2};
  // Every value of up to four decimals below 2, of both signs, where the short way writes
  // "0." and leading zeros.
  for (int n = 1; n < 20000; ++n) values.insert(values.end(), {n / 1e4, -n / 1e4});
  std::mt19937_64 random(45);
  for (int i = 0; i < 200000; ++i) {
    // A whole number from -10^12 to 10^12 - 1; dividing it by 10^0 to 10^6 gives values of none to
    // six decimals.
    const int64_t n = int64_t(random() % 2000000000000ULL) - 1000000000000LL;
    values.push_back(double(n) / std::pow(10.0, double(i % 7)));
    uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
  }
  for (const double d : values) {
    char expected[64], got[64];
    const char* const end = std::to_chars(expected, expected + sizeof expected, d).ptr;
    // std::to_chars writes no terminating null, and both functions return the end of their text,
    // so the strings below are built from lengths.
    const char* gotEnd = ShortestDoubleChars(got, d);
    ASSERT_EQ(std::string(got, size_t(gotEnd - got)), std::string(expected, size_t(end - expected))) << d;
  }
}

// A plain decimal of up to 15 digits reads as std::from_chars reads it, every bit the same
// (the sign of zero too); other texts are refused and left to std::from_chars.
TEST(Variant, ShortDecimalToDoubleIsFromChars) {
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "0.0",
                                    "-0.0",
                                    "1",
                                    "-1",
                                    "0.1",
                                    "0.3",
                                    "1.5",
                                    "1250.875",
                                    "007.25",
                                    "999999999999999",
                                    "0.000000000000001",
                                    "123456789.012345",
                                    "-99999999999999.9",
                                    "4503599627370497",
                                    "9007199254740993"};
  std::mt19937_64 random(46);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + int(random() % 15);
    std::string t;
    for (int k = 0; k < digits; ++k) t += char('0' + random() % 10);
    // At most digits - 1, so the point has a digit before it: "1234" with 2 decimals becomes
    // "12.34".
    const int decimals = int(random() % size_t(digits));
    if (decimals > 0) t.insert(t.size() - size_t(decimals), ".");
    if (random() % 2) t.insert(0, "-");
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    double expected = 0, got = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), expected);
    ASSERT_TRUE(r.ec == std::errc() && r.ptr == t.data() + t.size()) << t;
    // Leading zeros count too: 0.000000000000001 has 16 digits and must be refused, as must
    // 9007199254740993, which is 2^53 + 1 and lies between two doubles.
    const bool digitsFit = std::count_if(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }) <= 15;
    ASSERT_EQ(ShortDecimalToDouble(t, got), digitsFit) << t;
    if (digitsFit) {
      // Compares bits because == takes 0.0 and -0.0 as equal.
      ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(expected)) << t;
    }
  }
  double unused = 0;
  // std::from_chars would read some of these, such as ".5", "5." and "1e5", but the shortcut has
  // to leave them to it.
  for (const char* t : {"", "-", ".5", "5.", "+5", "1e5", "1.5e3", "1,5", " 1", "1 ", "--1", "Inf", "nan", "0x10"})
    EXPECT_FALSE(ShortDecimalToDouble(t, unused)) << t;
}

TEST(StringList, SortedDuplicatesAndValues) {
  TStringList l;
  l.SetSorted(true);
  l.Add("b");
  l.Add("A");
  EXPECT_EQ(l.Add("a"), 0);  // dupIgnore, case-insensitive: existing index
  EXPECT_EQ(l.Count(), 2);
  l.SetDuplicates(TDuplicates::dupError);
  // Case is ignored here as well, so "B" collides with "b".
  EXPECT_THROW(l.Add("B"), Exception);
  TStringList v;
  // Both kinds of line break separate lines, and the last line needs no break.
  v.SetText("x=1\r\ny=2\nz");
  EXPECT_EQ(v.Count(), 3);
  EXPECT_EQ(v.Values("Y"), "2");
  // Setting an empty value removes the whole line, so 3 lines become 2.
  v.SetValue("x", "");
  EXPECT_EQ(v.Count(), 2);
  TStringList c;
  c.SetCommaText("a,\"b c\",\"d\"\"e\",");
  EXPECT_EQ(c.ToVector(), (std::vector<std::string>{"a", "b c", "d\"e", ""}));
  // Reading accepted a bare trailing comma for the empty item; writing spells it out as a quoted
  // empty string.
  EXPECT_EQ(c.CommaText(), "a,\"b c\",\"d\"\"e\",\"\"");
}

TEST(TextUtils, Utf8AndUtf16) {
  const std::string s = "Ums\xC3\xA4tze \xF0\x9F\x98\x80";
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(s)), s);
  // The emoji takes two UTF-16 units but is one character: 8 + 2 = 10 here, 8 + 1 = 9 for
  // Utf8Length.
  EXPECT_EQ(Utf8ToUtf16(s).size(), 10u);
  EXPECT_EQ(Utf8Length(s), 9u);
  EXPECT_EQ(Utf8Upper("ums\xC3\xA4tze"), "UMS\xC3\x84TZE");
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  EXPECT_EQ(Format("%s=%d", std::string("n"), 5), "n=5");
  // Positions count from 1, so the search starts at "c" and skips the "b" at 2.
  EXPECT_EQ(Pos("b", "abcb", 3), 4u);
}

namespace {
struct Item : TCollectionItem {
  std::string Name;
};
}  // namespace

TEST(Collection, OwnsAndAssignsItems) {
  TOwnedCollection<Item> a;
  a.Add()->Name = "one";
  a.Add()->Name = "two";
  a.Move(1, 0);
  EXPECT_EQ(a[0]->Name, "two");
  EXPECT_EQ(a[1]->Index(), 1);
  a.Delete(0);
  EXPECT_EQ(a.Count(), 1);
  EXPECT_THROW(a.GetItem(5), Exception);
}

#include "Stream.h"
#include "TestEnv.h"

TEST(Stream, FileAndMemoryStreams) {
  const std::string dir = testenv::MakeTempDir("stream");
  {
    // The inner block closes the file before it is opened for reading.
    TFileStream f(dir + "/a.bin", fmCreate);
    f.WriteString("hello ");
    f.WriteString("world");
    EXPECT_EQ(f.Size(), 11);
  }
  TFileStream r(dir + "/a.bin", fmOpenRead);
  EXPECT_EQ(r.ReadAll(), "hello world");
  EXPECT_THROW(TFileStream(dir + "/missing/x.bin", fmCreate), EFCreateError);
  try {
    TFileStream(dir + "/nope.bin", fmOpenRead);
    FAIL();
  } catch (const EFOpenError& e) {
    EXPECT_NE(std::string(e.what()).find("\"" + dir + "/nope.bin\""), std::string::npos);
  }
  TMemoryStream m;
  m.WriteString("abc");
  // Clear also puts the position back to 0; otherwise "x" would land behind a gap of three bytes.
  m.Clear();
  m.WriteString("x");
  EXPECT_EQ(m.DataString(), "x");
  // Beyond the one byte present; writing there stretches the stream to 5 + 1 = 6.
  m.SetPosition(5);
  m.WriteString("y");
  EXPECT_EQ(m.Size(), 6);
}

namespace {
// A dataset of two columns and no rows: enough to reach its fields by index.
class TTwoColumns : public TDataSet {
 public:
  TTwoColumns() {
    AddField({"a", TFieldType::ftInteger});
    AddField({"b", TFieldType::ftString});
  }
  void Open() override {}
  void Close() override {}
  bool Active() const override { return true; }
  void First() override {}
  void Next() override {}
  bool Eof() const override { return true; }
};
}  // namespace

TEST(DataSet, FieldsByIndexWithinTheColumnsOnly) {
  TTwoColumns ds;
  EXPECT_EQ(ds.Fields(0).FieldName(), "a");
  EXPECT_EQ(ds.Fields(1).FieldName(), "b");
  // Just below, just past and far past the two valid indexes 0 and 1.
  for (const int bad : {-1, 2, 1000}) {
    try {
      ds.Fields(bad);
      ADD_FAILURE() << "no error for index " << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), "Field index out of range (" + std::to_string(bad) + ")");
    }
  }
}
