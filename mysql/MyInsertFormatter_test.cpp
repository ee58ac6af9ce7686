/*
 * Compares MySQL literals with the exact SQL text expected of them. A value usually goes through
 * MakeField into a field and through Fmt into the formatter, while the text, hexadecimal and OLE
 * helpers are also called directly. OleWrapper builds the Access wrappers that the picture tests
 * take apart again. The last two tests send literals to a MariaDB server and compare what it
 * stored. Formatters are local to their test, so a setting such as TrimTrailingSpaces does not
 * reach the next test.
 */
#include "MyInsertFormatter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <optional>

#include "DataSet.h"
#include "DateTime.h"
#include "MdbAccess.h"
#include "MyConnection.h"
#include "MySQLMeta.h"
#include "Process.h"
#include "Stream.h"
#include "TestEnv.h"
#include "TextUtils.h"

namespace {

// The name "f" is part of the tests: the one for refused numbers looks for "Field f" in the error
// message.
TField MakeField(TFieldType type, Variant value, int size = 0) {
  TFieldDef def;
  def.Name = "f";
  def.DataType = type;
  def.Size = size;
  TField f(def);
  f.SetValue(std::move(value));
  return f;
}

// Builds a new field for each call, so only the formatter's settings carry over from one call to
// the next. kind stands before size, so a case that needs a size must give both, as the
// ftTimeStamp case does with 0, 8.
std::string Fmt(TMyInsertFormatter& fm, TFieldType type, Variant value, int kind = 0, int size = 0) {
  TField f = MakeField(type, std::move(value), size);
  return fm.FormatValue(f, kind);
}

std::vector<uint8_t> Bytes(std::initializer_list<int> b) {
  std::vector<uint8_t> v;
  for (int x : b) v.push_back(uint8_t(x));
  return v;
}

TEST(EscapeMySQLWide, EscapesControlCharactersBackslashAndQuote) {
  struct Case {
    std::string in;
    char quote;
    std::string out;
  };
  // The text with a NUL is built with its length, since a plain literal would end at the NUL. The
  // last quote of '\0' shows two effects at once: no quotes are put around the text, and the
  // apostrophe in it is not doubled.
  const Case cases[] = {
      {"it's", '\'', "'it''s'"},
      {"a\\b\tc", '\'', "'a\\\\b\\tc'"},
      {std::string("x\0y", 3), '\'', "'x\\0y'"},
      {"\b\n\r\x1A", '\'', "'\\b\\n\\r\\Z'"},
      {"say \"hi\"", '\'', "'say \"hi\"'"},
      {"Umsätze €", '\'', "'Umsätze €'"},
      {"it's", '\0', "it's"},
      {"", '\'', "''"},
  };
  for (const Case& c : cases) {
    // Works on a copy, because the escaping changes its argument in place and c.in is still needed
    // for the failure message.
    std::string s = c.in;
    EscapeMySQLWide(s, c.quote);
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(BinaryToHexLiteral, UpperCaseDigitsAndEmpty) {
  EXPECT_EQ(BinaryToHexLiteral(Bytes({0x41})), "0x41");
  EXPECT_EQ(BinaryToHexLiteral(Bytes({0x00, 0xAB, 0xff})), "0x00ABFF");
  // No bytes give no text at all, not a bare "0x". Such a result cannot stand between two commas
  // of a row, which is why the formatter writes '' for an empty binary value (see BinaryValues).
  EXPECT_EQ(BinaryToHexLiteral(std::vector<uint8_t>{}), "");
}

TEST(MyInsertFormatter, RowPieces) {
  TMyInsertFormatter fm;
  EXPECT_TRUE(fm.SupportsMultiRowInsert());
  EXPECT_EQ(fm.GetRowStart(), "(");
  EXPECT_EQ(fm.GetRowEnd(), ")");
  EXPECT_EQ(fm.GetValueSeparator(), ",");
  EXPECT_EQ(fm.GetRowSeparator(), ",\r\n");
  EXPECT_EQ(fm.GetServerVersion(), 0) << "no destination";
  TMyDatabase db;
  // Sets the version without any connection. The number is major * 10000 + minor * 100 + patch, so
  // 5.0.45 gives 50000 + 0 + 45 = 50045, and the text after the digits does not count.
  db.AssumeServerVersion("5.0.45-community-nt");
  fm.Database = &db;
  EXPECT_EQ(fm.GetServerVersion(), 50045);
}

// NULL is written without quotes whatever the type, and so stays distinct from empty text and
// empty binary values, which both become ''.
TEST(MyInsertFormatter, NullInEveryTypeIsNull) {
  TMyInsertFormatter fm;
  for (TFieldType t : {TFieldType::ftString, TFieldType::ftWideString, TFieldType::ftInteger, TFieldType::ftFloat,
                       TFieldType::ftDateTime, TFieldType::ftBlob, TFieldType::ftWideMemo, TFieldType::ftBytes,
                       TFieldType::ftBoolean, TFieldType::ftFMTBcd})
    EXPECT_EQ(Fmt(fm, t, Variant::Null()), "NULL") << FieldTypeName(t);
}

TEST(MyInsertFormatter, Texts) {
  TMyInsertFormatter fm;
  EXPECT_EQ(Fmt(fm, TFieldType::ftString, "O'Neil\\ \t"), "'O''Neil\\\\ \\t'");
  EXPECT_EQ(Fmt(fm, TFieldType::ftString, ""), "''");
  EXPECT_EQ(Fmt(fm, TFieldType::ftWideString, "Grüße, 東京"), "'Grüße, 東京'");
  EXPECT_EQ(Fmt(fm, TFieldType::ftFixedWideChar, "ä"), "'ä'");
  EXPECT_EQ(Fmt(fm, TFieldType::ftGuid, "{0A-1B}"), "'{0A-1B}'");
  EXPECT_EQ(Fmt(fm, TFieldType::ftFMTBcd, "-12.3400"), "'-12.3400'");
  // Memo text from any source is text, never the hexadecimal of its bytes.
  EXPECT_EQ(Fmt(fm, TFieldType::ftWideMemo, "line1\r\nline2 ü", 0), "'line1\\r\\nline2 ü'");
  // The value kind makes no difference for memo text: 1 gives a text literal just as 0 does above.
  EXPECT_EQ(Fmt(fm, TFieldType::ftWideMemo, "x", 1), "'x'");
  EXPECT_EQ(Fmt(fm, TFieldType::ftMemo, "memo's"), "'memo''s'");
  // Bytes that are not UTF-8 are refused, naming the byte, unless a source character set
  // says what they are (UTF-8 itself: invalid characters replaced).
  for (const std::string& bad : {std::string("caf\xE9"),
                                 std::string("a\xFF"
                                             "b"),
                                 std::string("A\xC3"), std::string("\xED\xA0\x80"), std::string("\xC0\xAF")}) {
    // The five texts break UTF-8 in different ways: a lead byte with nothing after it, a byte that
    // UTF-8 never uses, a two-byte character cut off by the end, an encoded surrogate (U+D800) and
    // an overlong form of "/". A check that only looked at lead and continuation bytes would let
    // the last two through.
    try {
      Fmt(fm, TFieldType::ftMemo, bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const EUnicodeCodecError& e) {
      EXPECT_NE(std::string(e.what()).find("is not valid UTF-8 (byte"), std::string::npos) << e.what();
    }
  }
  TMyInsertFormatter replacing;
  // The flag and the encoding are set together: with the flag, the text is decoded from the named
  // set, and a wrong byte becomes "?" instead of an error.
  replacing.HasSourceEncoding = true;
  replacing.SourceEncoding = EncodingTypeByName("utf-8");
  // The literal is written in two pieces because "\xFFb" would be read as one hexadecimal escape
  // that includes the b.
  EXPECT_EQ(Fmt(replacing, TFieldType::ftMemo,
                std::string("a\xFF"
                            "b")),
            "'a?b'");
  // A replacement character (U+FFFD, the bytes EF BF BD) that already stands in the source is
  // valid UTF-8 and is kept; it is not taken for a sign of a decoding error. The length 6 is a,
  // NUL, b and those three bytes.
  EXPECT_EQ(Fmt(fm, TFieldType::ftMemo, std::string("a\0b\xEF\xBF\xBD", 6)), "'a\\0b\xEF\xBF\xBD'");
}

// The text is checked sixteen and eight bytes at a time: every special byte at every place of
// a block is escaped as the byte-by-byte escaping does it, and bytes that are not special
// (a space, DEL) stay as they are.
TEST(MyInsertFormatter, EscapesEverySpecialByteWhereverItStands) {
  TMyInsertFormatter fm;
  for (const std::string& special :
       {std::string(1, '\0'), std::string("\\"), std::string("'"), std::string("\n"), std::string("\x1A"),
        std::string("\x1F"), std::string("ü"), std::string(" "), std::string("\x7F")}) {
    // Forty places cover two blocks of sixteen bytes and one of eight. The two bytes of "ü" also
    // fall across block borders: at 15 its first byte ends one block of sixteen and its second
    // begins the next. "\x1F" is a control character that has no escape, so it must come out
    // unchanged.
    for (size_t at = 0; at < 40; ++at) {
      const std::string text = std::string(at, 'a') + special + std::string(39 - at, 'b');
      std::string expected = "'";
      // The expected text comes from the helper, which EscapeMySQLWide checks against written-out
      // results. It adds no quotes, so they are put around it here.
      AppendEscapedMySQL(expected, text, '\'');
      expected += "'";
      EXPECT_EQ(Fmt(fm, TFieldType::ftMemo, text), expected) << at;
    }
  }
}

// A row with large values is placed before it is written: the size told for a value is the
// size of its text, and a text that is not UTF-8 is refused with the same message.
TEST(MyInsertFormatter, ValueTextSizeIsTheSizeOfTheText) {
  // Nineteen bytes, of which eight need an escape (apostrophe, backslash, NUL, line feed, carriage
  // return, tab, Ctrl-Z, backspace). Each of these grows by one byte, so the literal has 19 + 8 +
  // 2 quotes = 29 bytes. The length must be changed with the text, as the NUL rules out counting
  // it from the literal.
  const std::string special = std::string("a'b\\c\0d\n\r\t\x1A\x08 \xC3\xBC\xE6\x9D\xB1 ", 19);
  struct Case {
    const char* name;
    TFieldType type;
    Variant value;
    bool trim;
  } cases[] = {
      {"memo with every escape", TFieldType::ftMemo, Variant(special), false},
      {"plain string", TFieldType::ftString, Variant(std::string(70000, 'q') + "'"), false},
      {"wide memo", TFieldType::ftWideMemo, Variant(special + special), false},
      {"wide string trimmed", TFieldType::ftWideString, Variant("x'y \t  "), true},
      {"memo trimmed to nothing", TFieldType::ftMemo, Variant(" \t "), true},
      {"empty text", TFieldType::ftMemo, Variant(std::string()), false},
      {"null", TFieldType::ftMemo, Variant(), false},
      {"blob", TFieldType::ftBlob, Variant::FromBytes(Bytes({0, 1, 0xFE, 0xFF})), false},
      {"empty blob", TFieldType::ftBlob, Variant::FromBytes({}), false},
  };
  // The sizes follow from the literal's form: NULL is 4, an empty text or blob is 2 for '', and
  // the blob of four bytes is 2 + 4 * 2 = 10. With trimming, "x'y" and its blanks count as 'x''y',
  // which is 6, so the size must be taken after trimming and with the escapes.
  for (const Case& c : cases) {
    TMyInsertFormatter fm;
    fm.TrimTrailingSpaces = c.trim;
    TField f = MakeField(c.type, c.value);
    const std::optional<size_t> size = fm.ValueTextSize(f, 0);
    ASSERT_TRUE(size.has_value()) << c.name;
    EXPECT_EQ(*size, fm.FormatValue(f, 0).size()) << c.name;
  }
  TMyInsertFormatter fm;
  // Two wrong bytes, so that the comparison of the messages also fails if one method names the
  // first of them and the other the last.
  TField bad = MakeField(TFieldType::ftMemo, std::string("ok \xE9t\xE9"));
  std::string told, formatted;
  try {
    fm.ValueTextSize(bad, 0);
  } catch (const EUnicodeCodecError& e) {
    told = e.what();
  }
  try {
    fm.FormatValue(bad, 0);
  } catch (const EUnicodeCodecError& e) {
    formatted = e.what();
  }
  // Without this check the test would pass if neither call raised an error, since both messages
  // would then be empty.
  EXPECT_FALSE(told.empty());
  EXPECT_EQ(told, formatted);
  // Values whose text only formatting tells.
  EXPECT_FALSE(fm.ValueTextSize(MakeField(TFieldType::ftInteger, Variant(int64_t(5))), 0).has_value());
  TMyInsertFormatter decoding;
  decoding.HasSourceEncoding = true;
  decoding.SourceEncoding = EncodingTypeByName("cp1251");
  // Decoding changes the length: the one byte CF of cp1251 is a Cyrillic letter that takes two
  // bytes in UTF-8. The size cannot be told from the source bytes, so none is given.
  EXPECT_FALSE(decoding.ValueTextSize(MakeField(TFieldType::ftMemo, std::string("\xCF")), 0).has_value());
}

TEST(MyInsertFormatter, TrailingSpaces) {
  TMyInsertFormatter fm;
  EXPECT_EQ(Fmt(fm, TFieldType::ftString, "ab  "), "'ab  '");
  EXPECT_EQ(Fmt(fm, TFieldType::ftWideString, "ab \t"), "'ab \\t'");
  // Tabs are trimmed like spaces, and trimming has to come before escaping: once the tab is
  // written as a backslash and a "t", there is no blank left at the end. Text of blanks only
  // becomes '', not NULL.
  fm.TrimTrailingSpaces = true;
  EXPECT_EQ(Fmt(fm, TFieldType::ftString, "ab  "), "'ab'");
  EXPECT_EQ(Fmt(fm, TFieldType::ftWideString, "ab \t"), "'ab'");
  EXPECT_EQ(Fmt(fm, TFieldType::ftFixedChar, "   "), "''");
}

TEST(MyInsertFormatter, SourceEncoding) {
  TMyInsertFormatter fm;
  fm.HasSourceEncoding = true;
  fm.SourceEncoding = EncodingTypeByName("cp1251");
  EXPECT_EQ(Fmt(fm, TFieldType::ftString, std::string("\xCF\xF0\xE8")), "'При'");
  fm.SourceEncoding = EncodingType::UTF8;
  // With this setting the byte FF raises an error, where the decoding formatter in Texts, which
  // leaves it alone, writes "?".
  fm.RaiseErrorOnInvalidChars = true;
  EXPECT_THROW(Fmt(fm, TFieldType::ftString, std::string("a\xFF")), EUnicodeCodecError);
}

TEST(MyInsertFormatter, DatesAndTimes) {
  TMyInsertFormatter fm;
  struct Case {
    TFieldType type;
    TDateTime value;
    const char* out;
  };
  // Values count days from 1899-12-30. 0.0 is written as that date, but 0.5, a time without a
  // date, gets the zero date. Before day zero the fraction still counts the time forward within
  // the day, although the number is negative: 1800-06-01 is a whole negative number, and
  // subtracting 0.75 from it means 18:00 on that same day, not 06:00 on the day before.
  const Case cases[] = {
      {TFieldType::ftDate, EncodeDate(2001, 2, 3), "'2001-02-03'"},
      {TFieldType::ftDateTime, EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0), "'2001-02-03 04:05:06'"},
      {TFieldType::ftDateTime, 0.5, "'0000-00-00 12:00:00'"},
      {TFieldType::ftDateTime, 0.0, "'1899-12-30'"},
      // Real dates before the day zero of the scale keep their value.
      {TFieldType::ftDateTime, -1.0, "'1899-12-29'"},
      {TFieldType::ftDateTime, EncodeDate(1753, 1, 1), "'1753-01-01'"},
      {TFieldType::ftDateTime, EncodeDate(1800, 6, 1) - EncodeTime(18, 0, 0, 0), "'1800-06-01 18:00:00'"},
      {TFieldType::ftDateTime, EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 0), "'9999-12-31 23:59:59'"},
      {TFieldType::ftTime, EncodeTime(13, 14, 15, 0), "'13:14:15'"},
      // Milliseconds of a date-time (an Access value) are kept.
      {TFieldType::ftDateTime, EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 789), "'2001-02-03 04:05:06.789'"},
      {TFieldType::ftTime, EncodeTime(13, 14, 15, 50), "'13:14:15.05'"},
  };
  // The time is left out when it is midnight, even for ftDateTime. A fraction is written only if
  // there is one and without trailing zeros: 789 ms gives .789 and 50 ms gives .05.
  for (const Case& c : cases) EXPECT_EQ(Fmt(fm, c.type, Variant::FromDate(c.value)), c.out) << c.out;
  // A source that gives its dates as text keeps every digit; text that is no date's reads as one.
  EXPECT_EQ(Fmt(fm, TFieldType::ftDateTime, std::string("2021-01-02 05:06:07.123456")), "'2021-01-02 05:06:07.123456'");
  // A negative time, or one of more than 24 hours, is no time of day, so it has to pass as text.
  // The hours here are the limit of MySQL's TIME type.
  EXPECT_EQ(Fmt(fm, TFieldType::ftTime, std::string("-838:59:59.000001")), "'-838:59:59.000001'");
  EXPECT_EQ(Fmt(fm, TFieldType::ftDate, std::string("0000-00-00")), "'0000-00-00'");
  // A date column takes only the date from text that also has a time, here midnight after the ISO
  // "T".
  EXPECT_EQ(Fmt(fm, TFieldType::ftDate, std::string("2001-02-03T00:00:00")), "'2001-02-03'");
}

TEST(MyInsertFormatter, NumbersAreExact) {
  TMyInsertFormatter fm;
  struct Case {
    TFieldType type;
    Variant value;
    std::string out;
  };
  // Currency values are whole numbers of ten-thousandths, so 125000 is 12.5 and -1 is -0.0001.
  // 9007199254740993 is 2^53 + 1, which a double cannot hold; the expected text is the neighbour
  // it rounds to. Decimals turn into strings at 66 digits, since DECIMAL ends at 65, and also at
  // 31 digits after the point, since its scale ends at 30. The text "42" in an integer column is a
  // number and is written without quotes.
  const Case cases[] = {
      {TFieldType::ftFloat, 3.0, "3"},
      {TFieldType::ftFloat, 2.5, "2.5"},
      {TFieldType::ftFloat, 0.1, "0.1"},
      // Zero keeps its sign as a DOUBLE literal; a whole number is written out only where that
      // is not longer than its exponent form (a DECIMAL literal of 65 digits or more is clipped).
      {TFieldType::ftFloat, -0.0, "-0e0"},
      {TFieldType::ftFloat, 0.0, "0"},
      {TFieldType::ftFloat, 1250.0, "1250"},
      {TFieldType::ftFloat, 1e20, "1e+20"},
      {TFieldType::ftFloat, 1e65, "1e+65"},
      {TFieldType::ftFloat, -1.7976931348623157e308, "-1.7976931348623157e+308"},
      {TFieldType::ftFloat, 9007199254740993.0, "9007199254740992"},
      {TFieldType::ftFloat, 1.5e-10, "1.5e-10"},
      {TFieldType::ftCurrency, Variant::FromCurrency(922337203685477580), "92233720368547.758"},
      {TFieldType::ftCurrency, Variant::FromCurrency(-1), "-0.0001"},
      {TFieldType::ftCurrency, Variant::FromCurrency(125000), "12.5"},
      {TFieldType::ftBCD, Variant::FromDecimal("12345678901234567890.123456789"), "12345678901234567890.123456789"},
      // More digits than a DECIMAL literal holds: a string, which the server reads exactly.
      {TFieldType::ftBCD, Variant::FromDecimal(std::string(66, '9')), "'" + std::string(66, '9') + "'"},
      {TFieldType::ftBCD, Variant::FromDecimal("-0." + std::string(31, '1')), "'-0." + std::string(31, '1') + "'"},
      {TFieldType::ftBCD, Variant::FromDecimal(std::string(65, '9')), std::string(65, '9')},
      {TFieldType::ftInteger, int64_t(-2147483647), "-2147483647"},
      {TFieldType::ftLargeint, int64_t(9223372036854775807LL), "9223372036854775807"},
      {TFieldType::ftSmallint, 7, "7"},
      {TFieldType::ftBoolean, true, "True"},
      {TFieldType::ftBoolean, false, "False"},
      {TFieldType::ftInteger, "42", "42"},
  };
  for (const Case& c : cases) EXPECT_EQ(Fmt(fm, c.type, c.value), c.out) << c.out;
}

TEST(MyInsertFormatter, DecimalPointWhateverTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because the text that setlocale returns may be overwritten by its next call.
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
  TMyInsertFormatter fm;
  // With a decimal comma the value would be 2,5, which an INSERT reads as two values. EXPECT does
  // not leave the test on a failure, so the line that restores the process-wide locale is still
  // reached.
  EXPECT_EQ(Fmt(fm, TFieldType::ftFloat, 2.5), "2.5");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(MyInsertFormatter, ValuesMySQLCannotTakeRaiseNamingTheField) {
  TMyInsertFormatter fm;
  // NaN and infinity have no literal in MySQL.
  for (double bad : {std::nan(""), 1.0 / 0.0}) {
    try {
      Fmt(fm, TFieldType::ftFloat, bad);
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find("Field f"), std::string::npos) << e.what();
    }
  }
  // Text in a number column is never written as SQL.
  EXPECT_THROW(Fmt(fm, TFieldType::ftInteger, "1); DROP TABLE t; --"), EConvertError);
  // Written as it stands, "1,5" would become two values and shift the rest of the row by one
  // column.
  EXPECT_THROW(Fmt(fm, TFieldType::ftBCD, Variant::FromDecimal("1,5")), EConvertError);
}

TEST(MyInsertFormatter, BinaryValues) {
  TMyInsertFormatter fm;
  EXPECT_EQ(Fmt(fm, TFieldType::ftBlob, Variant::FromBytes(Bytes({0x41}))), "0x41");
  EXPECT_EQ(Fmt(fm, TFieldType::ftBlob, Variant::FromBytes({})), "''") << "empty, not missing";
  EXPECT_EQ(Fmt(fm, TFieldType::ftBytes, Variant::FromBytes(Bytes({0, 255}))), "0x00FF");
  EXPECT_EQ(Fmt(fm, TFieldType::ftVarBytes, Variant::FromBytes({})), "''");
  EXPECT_EQ(Fmt(fm, TFieldType::ftTimeStamp, Variant::FromBytes(Bytes({1, 2, 3, 4, 5, 6, 7, 8})), 0, 8),
            "0x0102030405060708");
}

// An Access OLE wrapper: signature, header size, class name at h + 12, then the payload.
std::vector<uint8_t> OleWrapper(const std::string& className, const std::vector<uint8_t>& payload, int h = 24) {
  // The h + 12 zero bytes put the class name at h + 12, which is 36 for the default h of 24. The
  // padding then runs up to h + 31 = 55, where the payload begins, provided the name has at most
  // 19 characters.
  std::vector<uint8_t> v(size_t(h) + 1 + 11, 0);
  // Bytes 2 and 3 hold the header size, low byte first. Only the low one is filled, so h must stay
  // below 256.
  v[0] = 0x15, v[1] = 0x1C, v[2] = uint8_t(h), v[3] = 0;
  for (char c : className) v.push_back(uint8_t(c));
  while (v.size() < size_t(h) + 1 + 30) v.push_back(0);
  v.insert(v.end(), payload.begin(), payload.end());
  // These bytes show whether the unwrapping finds the picture's own end instead of taking all that
  // follows.
  v.insert(v.end(), {0, 0, 0});  // trailer after the picture
  return v;
}

TEST(UnwrapOleObject, BitmapAndJpegAndRefusals) {
  // Bytes 2 to 5 of a bitmap hold its length, low byte first: 10 here, the size of the whole
  // vector. The unwrapping stops there and leaves the trailer out.
  std::vector<uint8_t> bmp = {'B', 'M', 10, 0, 0, 0, 1, 2, 3, 4};
  std::vector<uint8_t> out;
  ASSERT_TRUE(UnwrapOleObject(OleWrapper("PBrush", bmp), out));
  EXPECT_EQ(out, bmp);

  // A bitmap that announces more bytes than there are is cut to what is there.
  std::vector<uint8_t> longBmp = {'B', 'M', 0xFF, 0xFF, 0, 0, 9, 9};
  std::vector<uint8_t> wrapped = OleWrapper("PBrush", longBmp);
  ASSERT_TRUE(UnwrapOleObject(wrapped, out));
  // The bitmap announces 65535 bytes but only 8 are there. As its length cannot mark the end, the
  // three trailer bytes are taken along: 8 + 3 = 11.
  EXPECT_EQ(out.size(), longBmp.size() + 3);

  // A JPEG image does not state its length. It runs from the start mark FF D8 to the end mark FF
  // D9, so without an end mark it is refused below.
  std::vector<uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 0xFF, 0xD9};
  ASSERT_TRUE(UnwrapOleObject(OleWrapper("Package", jpeg), out));
  EXPECT_EQ(out, jpeg);

  // The payload is the bitmap accepted above, so it is the class name alone that causes the
  // refusal.
  EXPECT_FALSE(UnwrapOleObject(OleWrapper("Word.Document", bmp), out));
  EXPECT_FALSE(UnwrapOleObject(OleWrapper("Package", {0xFF, 0xD8, 1, 2, 3}), out)) << "no end mark";
  EXPECT_FALSE(UnwrapOleObject(Bytes({0x15, 0x1C, 1, 0}), out)) << "too short";
  std::vector<uint8_t> badSig = OleWrapper("PBrush", bmp);
  badSig[0] = 0;
  EXPECT_FALSE(UnwrapOleObject(badSig, out));
  std::vector<uint8_t> hugeHeader = OleWrapper("PBrush", bmp);
  // Makes the header size 0x7FFF = 32767 in a wrapper of 68 bytes. It must be compared with the
  // length before anything is read at h + 12.
  hugeHeader[2] = 0xFF, hugeHeader[3] = 0x7F;
  EXPECT_FALSE(UnwrapOleObject(hugeHeader, out)) << "header size past the end";

  TMemoryStream src, dst;
  const std::vector<uint8_t> w = OleWrapper("PBrush", bmp);
  src.WriteBuffer(w.data(), int64_t(w.size()));
  // The source is not moved back after the writing, as the unwrapping reads it from its start.
  ASSERT_TRUE(UnwrapOleObject(src, dst));
  EXPECT_EQ(dst.Size(), int64_t(bmp.size()));
}

TEST(MyInsertFormatter, OleObjectsUnwrappedOnlyWhenAsked) {
  std::vector<uint8_t> bmp = {'B', 'M', 6, 0, 0, 0};
  const std::vector<uint8_t> wrapped = OleWrapper("PBrush", bmp);
  TMyInsertFormatter fm;
  EXPECT_EQ(Fmt(fm, TFieldType::ftBlob, Variant::FromBytes(wrapped)), BinaryToHexLiteral(wrapped));
  fm.ExtractPicturesFromOleObjects = true;
  // The result is the six bytes of the bitmap alone: "BM" and the length 6, low byte first.
  EXPECT_EQ(Fmt(fm, TFieldType::ftBlob, Variant::FromBytes(wrapped)), "0x424D06000000");
  EXPECT_EQ(Fmt(fm, TFieldType::ftBlob, Variant::FromBytes(Bytes({1, 2}))), "0x0102") << "not a wrapper: as is";
}

TEST(UnwrapOleObject, NorthwindPicturesAreBitmaps) {
  TV_REQUIRE_SHARED_DATA();
  TMdbFile file(testenv::SharedFile("access/nwind.mdb"));
  int pictures = 0;
  for (const char* table : {"Employees", "Categories"}) {
    TMdbTableCursor cursor(file, table);
    const std::string column = std::string(table) == "Employees" ? "Photo" : "Picture";
    // The column is looked up by name, and the check after the loop stops the test before a
    // missing column could be used as an index into the row.
    size_t col = 0;
    while (col < cursor.Columns().size() && cursor.Columns()[col].Name != column) ++col;
    ASSERT_LT(col, cursor.Columns().size());
    std::vector<Variant> row;
    while (cursor.Next(row)) {
      if (row[col].IsNull()) continue;
      std::vector<uint8_t> out;
      ASSERT_TRUE(UnwrapOleObject(row[col].AsBytes(), out)) << table;
      ASSERT_GE(out.size(), 6u);
      EXPECT_EQ(out[0], 'B');
      EXPECT_EQ(out[1], 'M');
      // The last byte is widened first, since a value of 0x80 or more shifted by 24 would not fit
      // a signed int.
      const uint32_t size = out[2] | (out[3] << 8) | (out[4] << 16) | (uint32_t(out[5]) << 24);
      EXPECT_EQ(out.size(), size) << "the whole bitmap and nothing after it";
      ++pictures;
    }
  }
  // Nine employees and eight categories. The count also fails the test if rows are not read or
  // their pictures are NULL, which the loop would pass over silently.
  EXPECT_EQ(pictures, 9 + 8);
}

// The literals, run through the real server, store exactly the source values.
TEST(MyInsertFormatter, LiteralsRoundTripThroughTheServer) {
  TV_REQUIRE_SERVICE("mariadb");
  auto db = testenv::MariaDb();
  ASSERT_TRUE(db);
  const std::string client = FindProgram("mariadb");
  ASSERT_FALSE(client.empty());
  const std::string schema = "tv_fmt_roundtrip";

  std::string allBytes;
  for (int i = 0; i < 256; ++i) allBytes += char(i);
  std::vector<uint8_t> blob(allBytes.begin(), allBytes.end());
  const char trickyText[] = "q' d\" b\\ nul\0 z\x1A tab\t cr\r lf\n ü € 𝄞";
  // sizeof counts the whole array, so the NUL inside the text is kept and only the terminator is
  // dropped.
  const std::string tricky(trickyText, sizeof trickyText - 1);

  TMyInsertFormatter fm;
  std::vector<std::string> values = {
      Fmt(fm, TFieldType::ftWideString, tricky),
      Fmt(fm, TFieldType::ftWideMemo, tricky),
      Fmt(fm, TFieldType::ftBlob, Variant::FromBytes(blob)),
      Fmt(fm, TFieldType::ftCurrency, Variant::FromCurrency(-922337203685477580)),
      Fmt(fm, TFieldType::ftBCD, Variant::FromDecimal("12345678901234567890.123456789")),
      Fmt(fm, TFieldType::ftDateTime, Variant::FromDate(EncodeDateTime({1753, 1, 1, 1, 2, 3, 0}))),
      Fmt(fm, TFieldType::ftBoolean, true),
      Fmt(fm, TFieldType::ftFloat, 0.1),
  };
  // The literals must stand in the order of the table's columns. Text and binary columns are read
  // back with HEX, because a tab or line feed in them would break up the client's tab-separated
  // output.
  std::string sql = "DROP DATABASE IF EXISTS " + schema + "; CREATE DATABASE " + schema + "; USE " + schema +
                    ";\nCREATE TABLE t (s VARCHAR(100) CHARACTER SET utf8mb4, m LONGTEXT CHARACTER SET utf8mb4, "
                    "b LONGBLOB, c DECIMAL(19,4), d DECIMAL(38,9), dt DATETIME, bo TINYINT(1), fl DOUBLE);\n"
                    "INSERT INTO t VALUES (" +
                    JoinStrings(values, ",") +
                    ");\n"
                    "SELECT HEX(s), HEX(m), HEX(b), c, d, dt, bo, fl FROM t;\nDROP DATABASE " +
                    schema + ";\n";
  TProcessOptions opt;
  opt.Input = sql;
  opt.ExtraEnv = {"MYSQL_PWD=" + db->Password};
  // The character set must be utf8mb4, as the literals are UTF-8 and the text has a four-byte
  // character. -N leaves out the column names and -B separates the columns by tabs, which the
  // split below relies on.
  const TProcessResult r = RunProcess(
      client,
      {"--default-character-set=utf8mb4", "-h", db->Host, "-P", std::to_string(db->Port), "-u", db->User, "-N", "-B"},
      opt);
  ASSERT_EQ(r.ExitCode, 0) << r.Errors;
  // Trimming removes the line end, which would otherwise stay on the last column and make it
  // differ from "0.1".
  const std::vector<std::string> cols = SplitString(Trim(r.Output), '\t');
  ASSERT_EQ(cols.size(), 8u) << r.Output;
  const std::string hexTricky = BinaryToHexLiteral(reinterpret_cast<const uint8_t*>(tricky.data()), tricky.size());
  EXPECT_EQ("0x" + cols[0], hexTricky);
  EXPECT_EQ("0x" + cols[1], hexTricky);
  EXPECT_EQ("0x" + cols[2], BinaryToHexLiteral(blob));
  // The column has four decimals, so the server adds the zero that the literal leaves out.
  EXPECT_EQ(cols[3], "-92233720368547.7580");
  EXPECT_EQ(cols[4], "12345678901234567890.123456789");
  EXPECT_EQ(cols[5], "1753-01-01 01:02:03");
  EXPECT_EQ(cols[6], "1");
  EXPECT_EQ(cols[7], "0.1");
}

// Text literals arrive unchanged in columns of each character set, over the program's own
// connection: quotes, backslashes, NUL, control characters and the set's own letters.
TEST(MyInsertFormatter, TextsArriveInEachCharacterSet) {
  TV_REQUIRE_SERVICE("mariadb");
  auto m = testenv::MariaDb();
  ASSERT_TRUE(m);
  struct TCase {
    const char* Charset;
    std::string Text;
  };
  // Each text uses only characters that its set has, since others could not come back unchanged.
  // The lengths count UTF-8 bytes, not characters: in the last text 5 ASCII bytes and 4 letters of
  // 2 bytes make 13. A length must be changed together with its text.
  const TCase cases[] = {
      {"utf8mb4", std::string("q' d\" b\\ nul\0 z\x1A t\t r\r n\n ü € 東京 𝄞", 44)},
      {"latin1", std::string("q' d\" b\\ nul\0 z\x1A t\t Grüße, café ÿ", 37)},
      {"cp1251", std::string("q' b\\ nul\0 t\t При'вет, Ёж", 33)},
      {"latin2", std::string("b\\ ' Żółć", 13)},
  };
  TMyDatabase db;
  db.SetHost(m->Host);
  db.SetPort(std::to_string(m->Port));
  db.SetLogin(m->User);
  db.SetPassword(m->Password);
  ASSERT_TRUE(db.Connect());
  db.ExecSQL("DROP DATABASE IF EXISTS tv_fmt_charsets");
  db.ExecSQL("CREATE DATABASE tv_fmt_charsets");
  TMyInsertFormatter fm;
  for (const auto& c : cases) {
    // The table is named with its database, because the test does not select a current one.
    const std::string table = std::string("tv_fmt_charsets.t_") + c.Charset;
    db.ExecSQL("CREATE TABLE " + table + " (s VARCHAR(100) CHARACTER SET " + c.Charset + ", m TEXT CHARACTER SET " +
               c.Charset + ")");
    db.ExecSQL("INSERT INTO " + table + " VALUES (" + Fmt(fm, TFieldType::ftWideString, c.Text) + ", " +
               Fmt(fm, TFieldType::ftWideMemo, c.Text) + ")");
    TMyQuery q(db.Connection(), "SELECT s, m, LENGTH(s) > 0 FROM " + table);
    q.Open();
    // Both sides are UTF-8, although a latin1 column stores "ü" as one byte. The comparison
    // therefore covers the server's conversion on the way in and on the way out.
    EXPECT_EQ(q.Fields(0).AsString(), c.Text) << c.Charset;
    EXPECT_EQ(q.Fields(1).AsString(), c.Text) << c.Charset << ": memo as text";
    q.Close();
  }
  db.ExecSQL("DROP DATABASE tv_fmt_charsets");
}

}  // namespace
