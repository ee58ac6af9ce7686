#pragma once
// The rules of the "Edit Column" editor, free of widgets: the column's settings as the
// editor holds them, which types the target server's version offers, what each type
// enables (size, precision, values, UNSIGNED, ZEROFILL, AUTO_INCREMENT, character set) and
// the defaults a newly chosen type brings, the check that no other column of the table has
// the edited name, and how the settings are written back into the column (ENUM and SET
// values become string literals). TEditColumnFrame binds its widgets to one. UI thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TMyDatabase;
class TMyField;
class TMyTable;

// Which of the editor's settings the chosen type takes.
struct TEditColumnEnables {
  bool Size = false;
  bool Precision = false;
  bool Values = false;
  bool Unsigned = false;
  bool Zerofill = false;
  bool AutoIncrement = false;
  bool Charset = false;
};

class TEditColumnModel {
 public:
  // The settings as the editor shows them; texts as typed.
  std::string Name;
  std::string TypeName;  // "VARCHAR"
  std::string Size, Precision;
  std::string Default;
  std::string Values;  // bare values, separated by commas
  bool NotNull = false, Unsigned = false, Zerofill = false, AutoIncrement = false;
  std::string Charset;  // empty: the server's default
  std::string Collation;
  std::string Comment;

  // The version in effect is the connected database's, else the given one.
  void SetDatabase(const TMyDatabase* database, int32_t version);
  const TMyDatabase* Database() const { return FDatabase; }
  int32_t Version() const { return FVersion; }
  // Servers from 4.1 on have character sets, collations and column comments.
  bool HasCharsetAndComment() const { return FVersion > 40099; }
  // The type names the version offers, in the editor's order.
  std::vector<std::string> TypeNames() const;

  // What the current type takes; nothing for a name that is no type.
  TEditColumnEnables Enables() const;
  // A type was chosen: its default size and precision, and what it no longer takes is
  // cleared (UNSIGNED, ZEROFILL, AUTO_INCREMENT, the character set).
  void TypeChanged();

  // The column's settings; AUTO_INCREMENT is offered only when no other column has it.
  void Load(const TMyTable& table, const TMyField& column);
  // The trimmed name.
  std::string EditedName() const;
  // The message when another column of the table has the edited name (letter case ignored).
  std::optional<std::string> CheckName(const TMyTable& table, const TMyField& column) const;
  void Save(TMyField& column) const;

 private:
  const TMyDatabase* FDatabase = nullptr;
  int32_t FVersion = 0;
  bool FAutoIncAllowed = true;
};
