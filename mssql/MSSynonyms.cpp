/*
 * Reads synonyms from the catalog of SQL Server 2005 or later and scripts their creation, removal
 * and change. BracketObjectName is the gate for base object names: SetObjectName passes new text
 * through it before storing, and GetCreateSQL passes the stored text through it again, since
 * loaded names are kept as they came. Changes are recorded as aspects, 1 for the base object and 0
 * for the comment, from which GetAlterSQL picks its statements.
 */
#include "MSSynonyms.h"

#include "DataSet.h"
#include "MSDatabase.h"
#include "MSItemText.h"
#include "MSVersion.h"
#include "TextUtils.h"

// Splits the text at dots outside quotes and brackets, then writes the parts anew. For [a]]b]."c
// d" the parts are a]b and c d, and the result is [a]]b].[c d]. Text already in that form comes
// out unchanged.
std::string BracketObjectName(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  size_t i = 0;
  const std::string t = Trim(text);
  auto fail = [&]() { throw Exception("\"" + text + "\" is not the name of an object"); };
  while (true) {
    part.clear();
    if (i < t.size() && (t[i] == '[' || t[i] == '"')) {
      const char close = t[i] == '[' ? ']' : '"';
      ++i;
      while (true) {
        // The text ended before the closing character, as in "[unclosed".
        if (i >= t.size()) fail();
        if (t[i] == close) {
          if (i + 1 < t.size() && t[i + 1] == close) {
            part += close;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        part += t[i++];
      }
    } else {
      while (i < t.size() && t[i] != '.') {
        // Unsigned, so that bytes from 0x80 up do not turn negative and count as control
        // characters below.
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c <= ' ' || c == '[' || c == ']' || c == '"' || c == '\'' || c == ';' || c == '(' || c == ')') fail();
        part += t[i++];
      }
    }
    parts.push_back(part);
    if (i >= t.size()) break;
    // Matters after a quoted part, which a dot or the end has to follow: "[a]b" is refused.
    if (t[i] != '.') fail();
    ++i;
  }
  // An empty text or a trailing dot leaves an empty last part, which fails here.
  if (parts.size() > 4 || parts.back().empty()) fail();
  std::string out;
  for (size_t k = 0; k < parts.size(); ++k) {
    if (k) out += ".";
    // An empty middle part ("db..t") stands for the default schema.
    out += parts[k].empty() ? std::string() : BracketName(parts[k]);
  }
  return out;
}

// The property's setter goes through SetObjectName, so a value set by name is checked and marked
// like a direct one.
const TPropTable* TMSSynonym::Published() const {
  using S = TMSSynonym;
  static const TPropTable table(TMSBaseItem::Published(),
                                {
                                    Prop::String<S>(
                                        "ObjectName", [](const S& s) { return s.ObjectName(); },
                                        [](S& s, const std::string& v) { s.SetObjectName(v); }),
                                });
  return &table;
}

// The text is bracketed before it is compared, so "dbo.t" is no change to "[dbo].[t]". A refused
// text throws before the field is touched.
void TMSSynonym::SetObjectName(const std::string& value) {
  const std::string name = BracketObjectName(value);
  if (name == FObjectName) return;
  FObjectName = name;
  SetChanged(1);
}

std::string TMSSynonym::GetCreateSQL() const {
  std::string text = "CREATE SYNONYM " + OwnerPrefix(Schema()) + BracketName(GetName()) + " FOR " +
                     BracketObjectName(FObjectName) + "\r\nGO";
  if (IsSQL2000OrLater(ServerVersion()) && !Trim(GetComment()).empty())
    AppendStatement(text, GetCommentSQL(GetName(), true));
  return text;
}

std::string TMSSynonym::GetDropSQL(const std::string& name) const {
  return "DROP SYNONYM " + OwnerQualifiedName(name.empty() ? GetName() : name, Schema(), false) + "\r\nGO";
}

std::string TMSSynonym::GetExtPropArgs(const std::string& name) const {
  TMSDatabase* db = Database();
  return ExtPropArgs(db ? db->GetOwnerWord() : "schema", Schema(), "synonym", name);
}

// Creating anew writes the comment too, so aspect 1 is tested first and covers a comment change
// made with it.
std::string TMSSynonym::GetAlterSQL(const std::string& name) const {
  if (AspectChanged(1)) return GetDropSQL(name) + "\r\n\r\n" + GetCreateSQL();
  if (AspectChanged(0) && !ChangeList().HasKind(mk::Rename)) return GetCommentSQL(name, false);
  return {};
}

// Writes the field directly: loading is no change and must not mark aspect 1.
void TMSSynonym::LoadFromDataSet(TDataSet& row, bool) {
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  LoadComment(RowText(row, "cmt"));
  SetIsSystem(false);
  FObjectName = RowText(row, "base_object_name");
}

void TMSSynonym::Assign(const TPersistent& source) {
  TMSBaseItem::Assign(source);
  if (auto* src = dynamic_cast<const TMSSynonym*>(&source)) FObjectName = src->FObjectName;
}

TMSSynonyms::TMSSynonyms(TMSDatabase* database) : TMSBaseObjCollection(database, TMetaItemClass::Of<TMSSynonym>()) {}

// The outer join keeps synonyms without a description. One synonym is found by name and schema
// together, as two schemas can hold the same name.
std::string TMSSynonyms::GetRefreshSQL(const std::string& name, const std::string& schema) const {
  const int v = ServerVersion();
  if (!SupportsSynonyms(v)) return {};
  std::string sql = "SELECT o.object_id AS id, o.name, u.name AS owner, o.base_object_name, " + CommentValueText(v) +
                    " AS cmt FROM sys.synonyms o INNER JOIN sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER "
                    "JOIN sys.extended_properties p ON p.class = 1 AND p.major_id = o.object_id AND p.name = "
                    "'MS_Description' ";
  if (name.empty()) return sql + "ORDER BY o.name, u.name";
  return sql + "WHERE o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema);
}
