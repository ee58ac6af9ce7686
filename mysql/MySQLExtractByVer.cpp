/*
 * Builds the column, index, foreign key, option and table texts of CREATE TABLE for a server
 * version passed in as a number, where values from 100000 on mean MariaDB. MyTableCreateSQL drives
 * the work: it refreshes the table if needed, joins the column and index definitions, then adds
 * the engine, comment, options and triggers. An empty string from a helper means that there is
 * nothing to write, and the callers then leave out the separator as well. Names go through the two
 * quoting functions, which differ in how they treat a point. Writing for a version before 4.1 can
 * change the model, since geometry columns are turned into BLOB.
 */
#include "MySQLExtractByVer.h"

#include <cctype>

#include "MetaFunx.h"
#include "MySQLCommon.h"
#include "MySQLTables.h"
#include "MySQLWords.h"
#include "StringList.h"
#include "TextUtils.h"

namespace {

using F = TMyFieldFlag;
using T = TMyFieldType;

// Relies on the enum keeping the four BLOB and the four TEXT types next to each other, from
// myftTinyBlob to myftLongText.
bool IsBlobOrText(T t) {
  return t >= T::myftTinyBlob && t <= T::myftLongText;
}

bool IsMyBlobType(T t) {
  return t == T::myftTinyBlob || t == T::myftBlob || t == T::myftMediumBlob || t == T::myftLongBlob;
}

// The loop variable is unsigned so that b >> 4 stays within 0 to 15 for bytes from 128 up. The
// byte 0xAF gives "af".
std::string HexOf(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

bool UseQuotesOf(const TMyDatabase* db) {
  return db && db->UseQuotes;
}

// Types that may stand without a size. For these MyColumnDefinitionText leaves the size out when
// UseDimension is false, even if one is stored.
bool OptionalDimension(T t, int32_t v) {
  return (t >= T::myftTinyInt && t <= T::myftDecimal) || t == T::myftTimestamp || (t == T::myftBit && v > 50002);
}

// Returns the clause with its leading blank, or an empty string when no default is to be written.
// The order of the tests matters: the date and time calls come first, or they would end up as
// quoted text at the bottom.
std::string DefaultClause(const TMyField& c, int32_t v) {
  const T t = c.FieldType();
  const std::string& d = c.DefaultValue();
  // MySQL takes an expression in brackets only; MariaDB takes the call as it stands.
  if (SameText(d, kMyCurrentDateDefault) && t != T::myftUnknown)
    return !MyTakesExpressionDefaults(v) ? std::string() : v >= 100000 ? " DEFAULT curdate()" : " DEFAULT (curdate())";
  if (IsMyCurrentTimeDefault(d) && t == T::myftTime)
    return !MyTakesExpressionDefaults(v) ? std::string() : v >= 100000 ? " DEFAULT " + d : " DEFAULT (" + d + ")";
  // Binary data as the hex of its bytes: a text literal is read in the connection's character
  // set, which need not take every byte.
  const bool binary = t == T::myftBinary || t == T::myftVarBinary || (IsBlobOrText(t) && IsMyBlobType(t));
  // True for a real literal: neither the no-default marker, nor empty, nor NULL.
  const bool value = c.DefaultIsValue && d != kMyNoDefault && !d.empty() && !SameText(d, "NULL");
  // Two single quotes stand for the empty string and pass unchanged; other binary values become
  // hex, so the bytes of "AB" give X'4142'.
  const std::string literal = !binary ? MySQLStringLiteral(d) : d == "''" ? d : "X'" + HexOf(d) + "'";
  if (IsBlobOrText(t) && value && MyTakesBlobDefaults(v)) return " DEFAULT (" + (d == "''" ? d : literal) + ")";
  if (binary && value) return " DEFAULT " + literal;
  // A BLOB or TEXT column that got no literal above is written without any clause, not even
  // DEFAULT NULL.
  if (IsBlobOrText(t) || t == T::myftUnknown) return {};
  // A nullable column says DEFAULT NULL outright. A NOT NULL one gets nothing, since the server
  // refuses NULL as its default.
  if (d == kMyNoDefault || d.empty()) return c.Flags().Has(F::myffNotNull) ? std::string() : " DEFAULT NULL";
  if (d == "''" && (t == T::myftChar || t == T::myftVarChar)) return " DEFAULT ''";
  if (t == T::myftBit) return " DEFAULT " + d;
  if (SameText(d, "NULL") && c.Flags().Has(F::myffNotNull)) return {};
  if (SameText(d, "NULL") || SameText(d, "True") || SameText(d, "False")) return " DEFAULT " + d;
  // MySQL takes the current time as a default of the column's own digits only, with other
  // digits as an expression; MariaDB takes either as it stands.
  if ((t == T::myftDateTime || t == T::myftTimestamp) && v < 100000 &&
      MyCurrentTimestampDigits(d).value_or(c.Size()) != c.Size())
    return MyTakesExpressionDefaults(v) ? " DEFAULT (" + d + ")" : std::string();
  // CURRENT_TIMESTAMP and 0 must stand bare. Other dates fall through to the last line and are
  // quoted as text.
  if ((t == T::myftDateTime || t == T::myftTimestamp) &&
      (UpperCase(d).find("TIMESTAMP") != std::string::npos || d == "0"))
    return " DEFAULT " + d;
  return " DEFAULT " + MySQLStringLiteral(d);
}

void RemoveFirst(std::string& text, const std::string& what) {
  const size_t p = text.find(what);
  if (p != std::string::npos) text.erase(p, what.size());
}

}  // namespace

bool MyTakesExpressionDefaults(int32_t v) {
  // MariaDB numbers lie above MySQL ones, so a single lower bound would not do: 100100 is greater
  // than 80013 and still has to answer false.
  return v >= 100201 || (v >= 80013 && v < 100000);
}

std::optional<int32_t> MyCurrentTimestampDigits(const std::string& value) {
  const std::string upper = UpperCase(Trim(value));
  if (upper == "CURRENT_TIMESTAMP") return 0;
  if (!StartsStr("CURRENT_TIMESTAMP(", upper) || upper.back() != ')') return std::nullopt;
  // The prefix with its bracket is 18 characters long, and 19 takes off the closing bracket too.
  // "CURRENT_TIMESTAMP(2)" has 20 characters, which leaves the one digit "2"; "(12)" is refused on
  // the next test but one.
  const std::string digits = upper.substr(18, upper.size() - 19);
  if (digits.empty()) return 0;
  if (digits.size() != 1 || !std::isdigit(static_cast<unsigned char>(digits[0]))) return std::nullopt;
  return digits[0] - '0';
}

bool MyTakesBlobDefaults(int32_t v) {
  return MyTakesExpressionDefaults(v);
}

bool IsMyReservedWord(const std::string& word) {
  return MySQLWordKinds(word) != 0;
}

std::string QuoteMyIdentifier(const std::string& name, int32_t v, bool force, bool noQuotes) {
  if (name.empty() || v <= 32305) return name;
  // A name already in back quotes is returned as it is; this also lets `a`.`b` through, as it
  // starts and ends with one.
  if (name.size() > 2 && name.front() == '`' && name.back() == '`') return name;
  if (noQuotes) return name;
  bool needs = force;
  if (!needs)
    for (char c : name)
      if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '_'))
        needs = true;
  if (!needs) needs = IsMyReservedWord(name);
  if (!needs) return name;
  // Each dotted part in back quotes, a back quote inside doubled.
  std::string out;
  // The name shop.order lines becomes `shop`.`order lines`. Empty parts are dropped, so a..b gives
  // `a`.`b`. A point is outside the plain characters tested above, so a dotted name gets here even
  // without force.
  for (const std::string& part : SplitString(name, '.')) {
    if (part.empty()) continue;
    if (!out.empty()) out += '.';
    out += '`' + StringReplace(part, "`", "``") + '`';
  }
  return out;
}

std::string QuoteMySingleIdentifier(const std::string& name, int32_t v, bool force, bool noQuotes) {
  if (name.find('.') == std::string::npos) return QuoteMyIdentifier(name, v, force, noQuotes);
  // Written bare, the point would be read as the border between two names, so an exception is
  // better than a statement about another object.
  if (v <= 32305 || noQuotes)
    throw Exception("The name '" + name + "' holds a point and can only be written in back quotes");
  // The whole name is one identifier: a.b becomes `a.b`, where QuoteMyIdentifier would give
  // `a`.`b`.
  return '`' + StringReplace(name, "`", "``") + '`';
}

std::string RemoveBackquotes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Holds the quote character of the literal being passed through, or 0 outside one. Back quotes
  // inside '...' or "..." are data and stay.
  char open = 0;
  for (char c : text) {
    if (open) {
      if (c == open) open = 0;
    } else if (c == '\'' || c == '"') {
      open = c;
    } else if (c == '`') {
      continue;
    }
    out += c;
  }
  return out;
}

// Reads up to the closing quote and drops what follows it; a doubled quote counts as one
// character. With a single quote as the mark, 'it''s' x gives it's. Text that does not start with
// the quote comes back unchanged.
std::string DequoteString(const std::string& text, char quote) {
  if (text.size() < 2 || text[0] != quote) return text;
  std::string out;
  for (size_t i = 1; i < text.size(); ++i) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        out += quote;
        ++i;
        continue;
      }
      return out;
    }
    out += text[i];
  }
  return out;
}

namespace {

// For a table that must tell text apart byte for byte, trailing blanks included, written for a
// server version without a collation that does (MySQL before 8.0.17, MariaDB before 10.2.2):
// the NO PAD collations of the newer servers, each in a comment only its server family reads
// from that version on (MariaDB skips "/*!" comments of MySQL 5.7 to 9 versions, MySQL every
// "/*M!" one), for a text column that takes the table's binary collation. Each server applies
// at most one, so no column is given two collations; the others keep the table's.
std::string NoPadCollationClause(const TMyTable& table, int32_t v) {
  if (!table.ExactText || v <= 40100) return {};
  const bool mariaDB = v >= 100000;
  if (mariaDB ? v >= 100202 : v >= 80017) return {};
  const std::string c = LowerCase(table.Options().Collation());
  if (c == "utf8mb4_bin") return " /*!80017 COLLATE utf8mb4_0900_bin */ /*M!100202 COLLATE utf8mb4_nopad_bin */";
  // MySQL has its 0900 collations for utf8mb4 only, so this character set gets just the MariaDB
  // comment.
  if (c == "utf8_bin") return " /*M!100202 COLLATE utf8_nopad_bin */";
  return {};
}

}  // namespace

std::string MyColumnDefinition(TMyField& c, int32_t v) {
  TMyDatabase* db = c.GetMyDatabase();
  if (!db) throw EConvertError("Invalid class typecast: the column " + c.GetName() + " is not in a MySQL database");
  // Servers before 4.1 have no geometry type. This changes the column itself, and SetFieldType
  // records the change, which is why the column is not const here.
  if (c.FieldType() == T::myftGeometry && v <= 40099) c.SetFieldType(T::myftBlob);
  return MyColumnDefinitionText(c, v, QuoteMySingleIdentifier(c.GetName(), v, db->UseQuotes, false), {});
}

std::string MyColumnDefinitionText(const TMyField& c, int32_t v, const std::string& quotedName,
                                   const std::string& inheritedCollation) {
  const T t = c.FieldType();
  std::string s = quotedName + " " + UpperCase(c.GetTypeName());
  // A text or binary string of length 0 is a type of its own (and VARCHAR needs its length);
  // a number's or time's 0 is its default, which the server takes without parentheses.
  const bool stringType = t == T::myftChar || t == T::myftVarChar || t == T::myftBinary || t == T::myftVarBinary;
  // Left empty on purpose: taking this branch keeps the ones below from writing a size.
  if (OptionalDimension(t, v) && !c.UseDimension) {
  } else if ((t == T::myftFloat || t == T::myftDouble || t == T::myftDecimal) && c.Size() != 0) {
    // Size 10 and precision 2 give (10,2). With size 0 a number gets no brackets at all.
    s += Format("(%d,%d)", c.Size(), c.Precision());
  } else if (MyTypeHasLengthByVersion(t, v) && (c.Size() != 0 || stringType)) {
    s += Format("(%d)", c.Size());
  } else if (t == T::myftEnum || t == T::myftSet) {
    s += c.Values();
  }
  if (v > 40100 && MyFieldTypeHasCharset(t) && !c.Collation().empty()) s += " COLLATE " + c.Collation();
  // The table's clause is for columns without a collation of their own, so that a column is not
  // given two.
  if (MyFieldTypeHasCharset(t) && c.Collation().empty()) s += inheritedCollation;
  // A flag the type does not allow is skipped, such as UNIQUE on a TEXT column. The check looks at
  // the version of the column's own database, not at v.
  auto flag = [&](F f) { return c.Flags().Has(f) && c.IsFlagAllowed(f); };
  if (v >= 32300 && v <= 49999 && flag(F::myffBinary)) s += " BINARY";
  if (flag(F::myffUnsigned)) s += " UNSIGNED";
  if (flag(F::myffZeroFill)) s += " ZEROFILL";
  if (flag(F::myffNotNull)) s += " NOT NULL";
  s += DefaultClause(c, v);
  if (c.WritesOnUpdate(v)) s += " ON UPDATE " + c.OnUpdate;
  if (flag(F::myffAutoIncrement)) s += " AUTO_INCREMENT";
  if (v > 32299 && flag(F::myffUnique)) s += " UNIQUE";
  if (flag(F::myffPriKey)) s += " PRIMARY KEY";
  if (v > 40099 && !c.GetComment().empty()) s += " COMMENT " + MySQLStringLiteral(c.GetComment());
  return s;
}

std::string MyIndexPartsText(const TMyIndex& index, int32_t v) {
  TMyTable* table = index.Table();
  if (!table) return {};
  const bool quotes = UseQuotesOf(table->GetMyDatabase());
  std::string p;
  for (int i = 0; i < index.Parts().Count(); ++i) {
    const TMyIndexPart* part = index.Parts()[i];
    TMyField* f = table->MyFields().FindByName(part->FieldName());
    if (i > 0) p += ", ";
    p += QuoteMySingleIdentifier(part->FieldName(), v, quotes, false);
    // A part whose column is not in the table keeps its bare name, as there is no type to judge a
    // prefix length by.
    if (!f) continue;
    const T t = f->FieldType();
    if (IsBlobOrText(t) || t == T::myftChar || t == T::myftVarChar || t == T::myftBinary || t == T::myftVarBinary) {
      if (part->SubPart() > 0)
        p += Format("(%d)", part->SubPart());
      else if (IsBlobOrText(t) && !index.FullText())
        p += "(1)";
    }
  }
  return p;
}

std::string MyIndexDefinition(const TMyIndex& index, int32_t v) {
  const std::string p = MyIndexPartsText(index, v);
  if (p.empty()) return {};
  const bool quotes = index.Table() && UseQuotesOf(index.Table()->GetMyDatabase());
  std::string s;
  if (index.IsPrimary())
    s = "PRIMARY ";
  else if (index.Unique())
    s = "UNIQUE ";
  else if (index.FullText())
    s = "FULLTEXT ";
  s += "KEY";
  // The primary key is written without a name. The empty result above lets MyTableCreateSQL skip
  // an index that has no parts.
  if (!index.IsPrimary()) s += " " + QuoteMySingleIdentifier(index.GetName(), v, quotes, false);
  return s + " (" + p + ")";
}

std::string MyForeignKeyDefinition(const TMyForeignKey& fk, int32_t v) {
  if (v <= 32343) return {};
  const TMyDatabase* db = fk.GetMyDatabase();
  std::string r;
  // RESTRICT is what the server does without a rule, so it is not written.
  if (db && db->SupportsForeignKeyDelete() && fk.OnDeleteRule() != TMyForeignKeyRule::myfkrRestrict &&
      !MyForeignKeyRuleToStr(fk.OnDeleteRule()).empty())
    r = "ON DELETE " + MyForeignKeyRuleToStr(fk.OnDeleteRule());
  if (db && db->SupportsForeignKeyUpdate() && fk.OnUpdateRule() != TMyForeignKeyRule::myfkrRestrict &&
      !MyForeignKeyRuleToStr(fk.OnUpdateRule()).empty())
    r += (r.empty() ? "" : " ") + std::string("ON UPDATE ") + MyForeignKeyRuleToStr(fk.OnUpdateRule());
  std::string referenced = fk.ForeignTableName();
  // The database is named only when it differs from the column's own, or when that is not known.
  // QuoteMyIdentifier then quotes the two parts one by one, as in `other`.`items`.
  if (!fk.ForeignDatabase().empty() && (!db || fk.ForeignDatabase() != db->GetName()))
    referenced = fk.ForeignDatabase() + "." + fk.ForeignTableName();
  referenced = QuoteMyIdentifier(referenced, v, true, false);
  std::string k = "\r\n  FOREIGN KEY (" + fk.GetKeyColumnsText() + ") REFERENCES " + referenced + "(" +
                  fk.GetForeignKeyColumnsText() + ")";
  if (!r.empty()) k += " \r\n  " + r;
  if (!fk.GetName().empty()) return "CONSTRAINT " + QuoteMySingleIdentifier(fk.GetName(), v, true, false) + " " + k;
  return k;
}

std::string MyTableOptionsByVersion(const TMyTableOptions& o, int32_t v) {
  if (!o.Table() || !o.Table()->GetMyDatabase()) return {};
  std::vector<std::string> parts;
  auto add = [&](int kind) {
    const std::string t = MyTableOptionText(o, kind);
    if (!t.empty()) parts.push_back(t);
  };
  if (v > 32299 && o.CheckSum()) add(myto::CheckSum);
  if (v > 32302 && o.DelayKeyWrite()) add(myto::DelayKeyWrite);
  if (v > 32299 && o.PackKeys()) add(myto::PackKeys);
  // One limit that is set brings in both options.
  if (v > 32199 && (o.MinRows() != 0 || o.MaxRows() != 0)) {
    add(myto::MinRows);
    add(myto::MaxRows);
  }
  if (v > 32324 && !o.Union().empty()) add(myto::Union);
  const bool oldFormat = o.RowFormat() == TMyRowFormat::myrfRedundant || o.RowFormat() == TMyRowFormat::myrfCompact;
  if (v >= 32306 && !(oldFormat && v <= 50000) && o.RowFormat() != TMyRowFormat::myrfDefault) add(myto::RowFormat);
  if (v > 40100 && !o.Collation().empty()) add(myto::Collation);
  return JoinStrings(parts, " ");
}

std::string MyTableCreateSQL(TMyTable& table, int32_t v) {
  TMyDatabase* db = table.GetMyDatabase();
  if (!db) return {};
  // Fills a table that so far is known by name only. A new table is left alone, since the server
  // has nothing to read for it.
  if (!table.IsRefreshed() && !table.IsNew() && db->GetConnected()) table.Refresh();
  std::string body;
  const std::string noPad = NoPadCollationClause(table, v);
  for (int i = 0; i < table.MyFields().Count(); ++i) {
    TMyField* f = table.MyFields().GetItem(i);
    if (f->FieldType() == T::myftGeometry && v <= 40099) f->SetFieldType(T::myftBlob);
    std::string def =
        MyColumnDefinitionText(*f, v, QuoteMySingleIdentifier(f->GetName(), v, db->UseQuotes, false), noPad);
    // The index loop below writes the keys. Left on the columns, a primary key over two columns
    // would appear as two PRIMARY KEY clauses, which the server rejects.
    if (f->Flags().Has(F::myffPriKey)) RemoveFirst(def, " PRIMARY KEY");
    if (f->Flags().Has(F::myffUnique)) RemoveFirst(def, " UNIQUE");
    body += (i == 0 ? "\r\n  " : ",\r\n  ") + def;
  }
  for (int i = 0; i < table.MyIndices().Count(); ++i) {
    const std::string def = MyIndexDefinition(*table.MyIndices().GetItem(i), v);
    if (!def.empty()) body += ",\r\n  " + def;
  }
  body += "\r\n";
  const bool engineKeyword = v >= 40102 && v != 50000;
  std::string tail = (engineKeyword ? "ENGINE=" : "TYPE=") + MyTableTypeToStr(table.TableType());
  if (v > 32299 && !table.GetComment().empty()) tail += " COMMENT=" + MySQLStringLiteral(table.GetComment());
  const std::string options = MyTableOptionsByVersion(table.Options(), v);
  if (!options.empty()) tail += " " + options;
  // With UseQuotes on, the table name is forced into back quotes; with it off, the name is written
  // bare and a point in it raises the exception of QuoteMySingleIdentifier.
  std::string s = "CREATE TABLE " + QuoteMySingleIdentifier(table.GetName(), v, true, !db->UseQuotes) + "(" + body +
                  ")" + tail + ";";
  if (v > 50009)
    for (const std::string& trigger : table.GetTriggersCreateSQL()) s += "\r\n\r\n" + trigger;
  // The quoting functions return names unchanged for these versions, so back quotes that a name
  // already carried are taken off here.
  if (v <= 32305) s = RemoveBackquotes(s);
  return s;
}
