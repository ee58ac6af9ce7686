/*
 * Runs a SQL Server script batch by batch and turns field values into SQL text. ExecSQL checks and
 * opens the connection; RunStatements then takes one statement after another from the scanner,
 * strips its terminator and definition header, and executes it between the before and after
 * events. The script sits in one buffer, which grows by pieces when a stream supplies the rest and
 * drops the statements already handled. The literal functions share checks on number text that
 * throw EConvertError instead of returning it.
 */
#include "ADOBatchSql.h"

#include <cmath>
#include <memory>

#include "DataSet.h"
#include "DateTime.h"
#include "MSSQLParser.h"
#include "MetaFunx.h"
#include "Process.h"
#include "Stream.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "ZSqlScanner.h"

namespace {

// The most bytes taken from SqlStream in one read; a longer statement simply takes several reads.
constexpr int kStreamPiece = 10000;

void AppendHex(std::string& out, const uint8_t* data, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  for (size_t i = 0; i < count; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
}

// Empty text is no number, which is also what refuses "1e", "1e+" and a lone sign in the callers.
bool IsDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A signed decimal number, optionally with a fraction and an exponent.
bool IsNumberText(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  // Digits before and after the dot count together, so "5." and ".5" pass while "." and "-" do
  // not.
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    ++i;
    ++digits;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      ++i;
      ++digits;
    }
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!IsDigits(s.substr(i))) return false;
    return true;
  }
  // Anything left over, as in "12abc", makes the whole text no number.
  return i == s.size();
}

bool IsIntegerText(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return IsDigits(s);
}

[[noreturn]] void RaiseNotNumber(const TField& field, const std::string& text) {
  throw EConvertError(Format("Field '%s' (%s): the value '%s' is not a number", field.FieldName(),
                             FieldTypeName(field.DataType()), text));
}

// A number's text as it may stand in SQL; anything else is refused, so that a
// value can never add SQL of its own.
std::string CheckedNumberText(const TField& field, const std::string& text) {
  const std::string t = Trim(text);
  if (!IsNumberText(t)) RaiseNotNumber(field, text);
  return t;
}

// The whole part of a decimal text when its fraction is all zeros, else the text
// without trailing fraction zeros.
std::string DecimalWithoutZeros(std::string t) {
  // With an exponent the last zeros may belong to it: "1.5e10" must not become "1.5e1".
  if (t.find_first_of("eE") != std::string::npos) return t;
  const size_t dot = t.find('.');
  if (dot == std::string::npos) return t;
  while (t.size() > dot + 1 && t.back() == '0') t.pop_back();
  // "12.5000" ends as "12.5"; "7.000" shrinks to "7." and loses its dot here.
  if (t.size() == dot + 1) t.pop_back();
  // "-0.00" has become "-0" and ".00" has become empty; both are written as a plain zero.
  if (t == "-0" || t == "+0" || t.empty()) t = "0";
  return t;
}

std::string MySQLNumberText(const TField& field) {
  const Variant& v = field.Value();
  switch (v.GetKind()) {
    case Variant::Kind::Integer:
      return IntToStr(v.AsInteger());
    case Variant::Kind::Boolean:
      return v.AsBoolean() ? "1" : "0";
    case Variant::Kind::Currency:
      return CurrencyToString(v.AsCurrencyScaled());
    case Variant::Kind::Float: {
      const double d = v.AsFloat();
      if (!std::isfinite(d)) RaiseNotNumber(field, FloatToStr(d));
      // The bound lies just below 2^63, so the cast cannot overflow; 12.0 gives "12" and larger
      // values keep their floating-point form.
      if (std::fabs(d) < 9.2e18 && d == std::trunc(d)) return IntToStr(static_cast<int64_t>(d));
      return FloatToStr(d);
    }
    default:
      return DecimalWithoutZeros(CheckedNumberText(field, v.AsString()));
  }
}

std::string MySQLDateText(TDateTime v) {
  // Has to come first: -1 is also a whole number and would otherwise be printed as a date.
  if (v == -1) return "0000-00-00";
  if (v == std::trunc(v)) return FormatDateTime("yyyy-mm-dd", v);
  // A value between 0 and 1 has no day part, so 0.5 gives "12:00:00" alone; 0 itself was already
  // taken as a date above.
  if (v > 0 && v < 1) return FormatDateTime("hh:nn:ss", v);
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", v);
}

bool IsBinaryType(TFieldType t) {
  switch (t) {
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftCursor:
    case TFieldType::ftADT:
    case TFieldType::ftReference:
    case TFieldType::ftDataSet:
    case TFieldType::ftOraBlob:
    case TFieldType::ftInterface:
    case TFieldType::ftIDispatch:
      return true;
    default:
      return false;
  }
}

// Picks the field type for a variant field from the value it holds. A date value whose whole part
// is 0 counts as a time, so 0.25 is written as six o'clock without a day.
TFieldType VariantFieldType(const Variant& v) {
  switch (v.GetKind()) {
    case Variant::Kind::Integer:
      return TFieldType::ftInteger;
    case Variant::Kind::Float:
      return TFieldType::ftFloat;
    case Variant::Kind::Currency:
      return TFieldType::ftCurrency;
    case Variant::Kind::Date:
      return std::trunc(v.AsDateTime()) != 0 ? TFieldType::ftDateTime : TFieldType::ftTime;
    case Variant::Kind::Boolean:
      return TFieldType::ftBoolean;
    default:
      return TFieldType::ftString;
  }
}

// Decides whether OnStatementError is asked at all. Classes derived from the three listed ones
// match too, while the message must be equal to the letter, case included.
bool IsForgivable(const std::exception& e) {
  return dynamic_cast<const EDatabaseError*>(&e) || dynamic_cast<const EOleException*>(&e) ||
         dynamic_cast<const EOSError*>(&e) || std::string(e.what()) == "BLOB file error.";
}

}  // namespace

// ------------------------------------------------------------ TZADOBatchSql

void TZADOBatchSql::ExecSQL() {
  if (!FConnection) throw EDatabaseError("Connection component not defined.");
  // Fires before the connection is opened and the provider is checked, so it also runs ahead of a
  // refused provider.
  if (OnBeforeExecute) OnBeforeExecute(this);
  FConnection->Open();
  const int total = RunStatements();
  // Reached only when the run did not throw; otherwise the total of the previous run stays and
  // OnAfterExecute is not called.
  FRowsAffected = total;
  if (OnAfterExecute) OnAfterExecute(this);
}

int TZADOBatchSql::RunStatements() {
  const std::string provider = FConnection ? FConnection->ProviderName() : std::string();
  // A prefix test that ignores case, so "SQLNCLI10" and "sqloledb.1" pass.
  if (!StartsText("SQLOLEDB", provider) && !StartsText("SQLNCLI", provider))
    throw EDatabaseError("Unknown OLE DB Provider name.");
  auto scanner = CreateSqlScanner(3);
  scanner->ShowLineEnds = true;
  scanner->ShowComments = false;
  scanner->KeepWhitespace = false;

  int total = 0;
  // Lives across statements: a skipped statement keeps the count of the one before it unless the
  // event sets another.
  int res = 0;
  std::string loaded = FSql.Text();
  scanner->SetBuffer(loaded);
  for (;;) {
    // With a stream, the statements already handled are cut off, so that reading again after a new
    // piece starts at the current statement and the buffer need not hold the whole script.
    // Positions count from 1, hence the minus one.
    if (SqlStream && scanner->Position() > 1) {
      loaded.erase(0, static_cast<size_t>(scanner->Position() - 1));
      scanner->SetBuffer(loaded);
    }
    int start = 0, length = 0, line = 0;
    std::string tokens;
    for (;;) {
      scanner->ReadStatement(start, length, tokens, line);
      // The statement is complete when the scanner stopped inside the buffer. If it ran to the
      // end, the statement or its GO may be cut in two, so more text is needed while the stream
      // has some.
      if (!SqlStream || SqlStream->Position() >= SqlStream->Size() || scanner->Position() <= scanner->BufferLength())
        break;
      // The statement may go on in the stream: load the next piece and read it again.
      const int64_t left = SqlStream->Size() - SqlStream->Position();
      std::string piece(static_cast<size_t>(std::min<int64_t>(left, kStreamPiece)), '\0');
      piece.resize(static_cast<size_t>(SqlStream->Read(piece.data(), static_cast<int64_t>(piece.size()))));
      // A read that yields nothing ends the loading; otherwise this loop would not end.
      if (piece.empty()) break;
      loaded += piece;
      scanner->SetBuffer(loaded);
    }
    // A statement of length zero marks the end of the script.
    if (length == 0) break;
    // Comments are kept out of the tokens, so a batch of comments alone is blank here and is not
    // sent.
    if (Trim(tokens).empty()) continue;

    std::string sql = CutBatchTerminator(loaded.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length)));
    sql = RemoveDefinitionHeader(sql);
    try {
      // The events see the trimmed text, but the connection gets the batch with its outer line
      // breaks.
      const std::string shown = Trim(sql);
      bool skip = false;
      if (OnBeforeStatementExec) OnBeforeStatementExec(this, shown, skip, res);
      if (!skip) res = FConnection->Execute(sql);
      // Skipped statements add their count too. The addition comes before the after event, so a
      // change made there does not alter this sum but is carried into the next statement as its
      // starting count.
      total += res;
      if (OnAfterStatementExec) OnAfterStatementExec(this, shown, res);
    } catch (const std::exception& e) {
      if (!IsForgivable(e)) throw;
      // Without a handler the error ends the run; the bare throw below passes on the original
      // exception with its own type.
      bool stop = true;
      if (OnStatementError) OnStatementError(this, e, stop);
      if (stop) throw;
    }
  }
  return total;
}

std::string RemoveDefinitionHeader(const std::string& text) {
  std::string s = text;
  // A further pass is made only after a header was removed and the text still begins with a
  // comment, so each pass works on a shorter text and the loop ends.
  for (bool again = true; again;) {
    again = false;
    size_t pos = 0;  // 0-based start of the line being read
    // Only lines that start within the first 499 characters are examined; a header further down
    // stays.
    while (pos < 499) {
      const size_t lf = s.find('\n', pos);
      if (lf == std::string::npos) break;  // the last piece reads as an empty line
      const std::string line = Trim(s.substr(pos, lf - pos));
      if (StartsStr("-- Definition for", line)) {
        size_t keep = lf + 1;
        // Takes the blank lines and bare "--" lines after the header along. A last line without a
        // line feed is kept.
        for (;;) {
          const size_t next = s.find('\n', keep);
          if (next == std::string::npos) break;
          const std::string l = Trim(s.substr(keep, next - keep));
          if (!l.empty() && l != "--") break;
          keep = next + 1;
        }
        // Erases from the very start, so comment lines standing before the header go with it.
        s.erase(0, keep);
        const size_t firstEnd = s.find('\n');
        again = StartsStr("--", Trim(s.substr(0, firstEnd)));
        break;
      }
      // The first line that is neither blank nor a comment ends the search, so a header after real
      // SQL is left in place.
      if (!line.empty() && !StartsStr("--", line)) return s;
      pos = lf + 1;
    }
    if (!again) break;
  }
  return s;
}

// ---------------------------------------------------------------- literals

std::string StreamToHexLiteral(TStream& stream) {
  std::string out = "0x";
  stream.SetPosition(0);
  uint8_t block[1024];
  for (;;) {
    const int64_t got = stream.Read(block, sizeof block);
    if (got > 0) AppendHex(out, block, static_cast<size_t>(got));
    // A short read means the end: 2049 bytes arrive as 1024, 1024 and 1. A length that is an exact
    // multiple ends with a read of nothing.
    if (got < static_cast<int64_t>(sizeof block)) break;
  }
  return out;
}

std::string FieldToMSSQLLiteral(const TField& field) {
  if (field.IsNull()) return "NULL";
  const Variant& v = field.Value();
  TFieldType type = field.DataType();
  if (type == TFieldType::ftVariant) type = VariantFieldType(v);
  switch (type) {
    case TFieldType::ftCurrency:
      if (v.GetKind() == Variant::Kind::Currency) return CurrencyToString(v.AsCurrencyScaled());
      if (v.GetKind() == Variant::Kind::Float) return FloatToStr(v.AsFloat());
      return CheckedNumberText(field, v.AsString());
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftBCD:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
      if (v.GetKind() == Variant::Kind::Boolean) return v.AsBoolean() ? "1" : "0";
      return CheckedNumberText(field, TrimTrailingBlanks(v.AsString()));
    case TFieldType::ftBoolean:
      return field.AsBoolean() ? "1" : "0";
    case TFieldType::ftDate:
      return "'" + FormatDateTime("yyyymmdd", field.AsDateTime()) + "'";
    case TFieldType::ftTime:
      return "'" + FormatDateTime("hh:nn:ss.zzz", field.AsDateTime()) + "'";
    case TFieldType::ftDateTime: {
      const TDateTime d = field.AsDateTime();
      std::string s = FormatDateTime("yyyymmdd", d);
      std::string t = FormatDateTime("hh:nn:ss.zzz", d);
      // Midnight leaves only the date, and whole seconds lose their ".000"; 80 milliseconds stay
      // as ".080".
      if (t != "00:00:00.000") {
        if (EndsText(".000", t)) t.resize(t.size() - 4);
        s += " " + t;
      }
      return "'" + s + "'";
    }
    default:
      break;
  }
  if (IsBinaryType(type)) {
    // Binary values keep every byte, trailing 0x20 bytes included.
    const std::vector<uint8_t> bytes = v.AsBytes();
    // An empty value gives "0x" for a blob type but an empty string for other binary types.
    if (bytes.empty() && !IsBlobFieldType(type)) return std::string();
    std::string out = "0x";
    AppendHex(out, bytes.data(), bytes.size());
    return out;
  }
  // Trailing blanks go first, then each quote is doubled: O'Brien with two blanks after it becomes
  // 'O''Brien'.
  return "'" + StringReplace(TrimTrailingBlanks(v.AsString()), "'", "''") + "'";
}

std::string FieldToMySQLLiteral(const TField* field) {
  if (!field) return std::string();
  if (field->IsNull()) return "NULL";
  const Variant& v = field->Value();
  switch (field->DataType()) {
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime:
      return MySQLDateText(field->AsDateTime());
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
      return MySQLNumberText(*field);
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint: {
      const std::string text = v.AsString();
      // Boolean values arrive as the words "True" and "False" and pass unchanged; other text must
      // be a whole number.
      if (IsIntegerText(text) || text == "True" || text == "False") return text;
      RaiseNotNumber(*field, text);
    }
    default:
      return EscapeMySQLString(v.AsString(), true);
  }
}

std::string QuoteMySQLName(const std::string& name, const Variant& serverVersion) {
  if (name.empty()) return std::string();
  // An empty or null version counts as a newer server, so the name is quoted.
  if (!serverVersion.IsEmptyOrNull() && serverVersion.AsInteger() < 32306) return name;
  // Already back-quoted: a quote at both ends and every inner back-quote doubled.
  if (name.size() >= 2 && name.front() == '`' && name.back() == '`') {
    bool wellFormed = true;
    for (size_t i = 1; i + 1 < name.size(); ++i) {
      if (name[i] != '`') continue;
      // Steps over a doubled back-quote. The bound keeps the closing quote from serving as the
      // second of a pair, so a name with one back-quote right before its closing one is not taken
      // as already quoted.
      if (i + 2 < name.size() && name[i + 1] == '`')
        ++i;
      else {
        wellFormed = false;
        break;
      }
    }
    if (wellFormed) return name;
  }
  std::string out = "`";
  for (char c : name) {
    if (c == '`') out += '`';
    out += c;
  }
  out += '`';
  return out;
}
