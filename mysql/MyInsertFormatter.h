#pragma once
// TMyInsertFormatter turns the values of a source row into MySQL literals for the
// multi-row INSERT statements of the import: "(" values joined by "," ")" per row, rows
// joined by "," CR LF. Beside it the text helpers it uses (string escaping, hexadecimal
// literals) and the unwrapping of pictures that Access stores inside OLE Object fields.
//
// The import engine makes one formatter per table; it is used by the import thread only.
// The helpers are pure and may be called from any thread.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "BaseInsertFormatter.h"

class TStream;
class TMyDatabase;

// The columns of destination tables by table name (as the server gives it), each in its
// order with the digits of a second's fraction it keeps (as TMyInsertFormatter::FractionDigits).
using TMyColumnDigits = std::map<std::string, std::vector<std::pair<std::string, int>>>;

class TMyInsertFormatter : public TBaseInsertFormatter {
 public:
  std::string ClassName() const override { return "TMyInsertFormatter"; }
  // The destination's server version; 0 when there is no MySQL destination.
  int32_t GetServerVersion() const override;
  // Finds how many digits of a second's fraction the destination's date and time columns
  // keep: from the server's catalogue when the destination is connected, else from the
  // destination model's table of that name.
  void Initialize() override;
  // Those digits for each value of a row, by its place; -1 where the column is not known or
  // holds no time of day, kKeepsText where it holds no date or time at all (a text column
  // keeps the value as it stands). A date or time given as text whose fraction has more
  // digits than its column keeps (more than 6: any date or time column) raises
  // EConvertError naming the field, so that its row fails instead of arriving cut.
  static constexpr int kKeepsText = std::numeric_limits<int>::max();
  std::vector<int> FractionDigits;
  // The destination's columns read for the run's tables at once (not owned; it outlives the
  // formatter); null: Initialize reads those of DestTable alone.
  const TMyColumnDigits* CatalogueColumns = nullptr;
  // Raises EConvertError naming the field for a value MySQL cannot take (a float that is
  // not a number, a number column holding text that is not a number) and
  // EUnicodeCodecError for undecodable source text with RaiseErrorOnInvalidChars.
  // Text without a source character set must be UTF-8: other bytes raise
  // EUnicodeCodecError naming the field and the byte.
  std::string FormatValue(TField& field, int valueKind) override;
  void AppendValue(std::string& out, TField& field, int valueKind) override;
  // Text, wide text and binary values (and NULL): the size from their bytes, raising the
  // error AppendValue would raise for text that is not UTF-8; other values, OLE pictures and
  // text of a source character set: none.
  std::optional<size_t> ValueTextSize(const TField& field, int valueKind) const override;
  // "0x" for binary fields, but not for OLE objects whose pictures are taken out of them.
  std::optional<std::string> HexBytesPrefix(const TField& field) const override;
  bool SupportsMultiRowInsert() const override { return true; }
  std::string GetRowStart() const override { return "("; }
  std::string GetRowEnd() const override { return ")"; }
  std::string GetRowSeparator() const override { return ",\r\n"; }

 private:
  void AppendTextLiteral(std::string& out, std::string_view text) const;
  bool AppendDateText(std::string& out, const TField& field) const;
  void AppendEightBitText(std::string& out, const TField& field) const;
};

// The columns of the named tables of the connected database's current schema, read from
// information_schema in one query per 500 tables; a table the schema lacks is left out.
TMyColumnDigits ReadMyColumnDigits(TMyDatabase& database, const std::vector<std::string>& tables);

// Escapes text for a MySQL string literal: NUL \0, backspace \b, tab \t, line feed \n,
// carriage return \r, Ctrl-Z \Z, backslash \\, and quote doubled; then puts quote around it
// unless quote is '\0'. Any other character, non-ASCII included, is copied unchanged.
void EscapeMySQLWide(std::string& text, char quote);
// Appends the escaped text (without quotes) to out.
void AppendEscapedMySQL(std::string& out, std::string_view text, char quote);
// "0x" and two upper-case hexadecimal digits per byte; empty for no bytes.
std::string BinaryToHexLiteral(const uint8_t* bytes, size_t count);
// The same appended to out.
void AppendHexLiteral(std::string& out, const uint8_t* bytes, size_t count);
inline std::string BinaryToHexLiteral(const std::vector<uint8_t>& bytes) {
  return BinaryToHexLiteral(bytes.data(), bytes.size());
}
// The bitmap ("PBrush") or JPEG image ("Package") inside an Access OLE Object value; false
// when the bytes are no such wrapper or hold no recognised picture. Never reads past the end.
bool UnwrapOleObject(const std::vector<uint8_t>& source, std::vector<uint8_t>& dest);
// The same over streams: the whole source stream is read from its start.
bool UnwrapOleObject(TStream& source, TStream& dest);
