// The dependencies of the objects of the SQL Server model (TMSBaseDpndObject): the general
// query over sys.sql_dependencies (sysdepends before SQL Server 2005) and the row readers.
#include "DataSet.h"
#include "MSBase.h"
#include "MSDatabase.h"
#include "MSSQLMeta.h"
#include "MSVersion.h"
#include "TextUtils.h"

namespace {

// The select list, joins and names of the dependency rows from SQL Server 2005 on. A
// reference to an XML schema collection (class 3) carries the collection's name and the
// name of its schema, so that it is told apart from a collection of the same name in
// another schema.
const char* const kDepNameCase =
    "CASE d.class WHEN 0 THEN ro.name WHEN 1 THEN ro.name WHEN 2 THEN t.name WHEN 3 THEN x.name WHEN 4 THEN f.name "
    "END AS depname, ";
// A partition function belongs to no schema, so class 4 gives an empty owner.
const char* const kDepOwnerCase =
    "CASE d.class WHEN 0 THEN ros.name WHEN 1 THEN ros.name WHEN 2 THEN ts.name WHEN 3 THEN xs.name WHEN 4 THEN '' "
    "END AS depusrname, ";
// Objects report their own type from sys.objects; the other classes have no such column to read
// and get a fixed code.
const char* const kDepTypeCase =
    "CASE d.class WHEN 0 THEN ro.type WHEN 1 THEN ro.type WHEN 2 THEN 'T' WHEN 3 THEN 'XC' WHEN 4 THEN 'PF' END AS "
    "deptype, ";
// The same number can be an object id and a type id, so each join also tests the class. For any
// row at most one kind matches and the rest stay NULL, and the CASE expressions above pick the
// column of that kind. The joins are outer because an inner one would drop the rows of all other
// classes.
const char* const kReferencedJoins =
    "LEFT OUTER JOIN sys.objects ro ON ro.object_id = d.referenced_major_id AND d.class IN (0, 1) "
    "LEFT OUTER JOIN sys.schemas ros ON ros.schema_id = ro.schema_id "
    "LEFT OUTER JOIN sys.types t ON t.user_type_id = d.referenced_major_id AND d.class = 2 "
    "LEFT OUTER JOIN sys.schemas ts ON ts.schema_id = t.schema_id "
    "LEFT OUTER JOIN sys.xml_schema_collections x ON x.xml_collection_id = d.referenced_major_id AND d.class = 3 "
    "LEFT OUTER JOIN sys.schemas xs ON xs.schema_id = x.schema_id "
    "LEFT OUTER JOIN sys.partition_functions f ON f.function_id = d.referenced_major_id AND d.class = 4 ";

// Writes a Unicode literal with its quotes doubled, so O'Hara becomes N'O''Hara'.
std::string Lit(const std::string& s) {
  return "N'" + EscapeSQLQuotes(s) + "'";
}

// Builds the general query for one object on either side of a dependency. e1 is added behind the
// name test of the depending object and e2 behind that of the referenced one, both inside the
// parentheses. So " OR po.name = N'T'" gives (o.name = N'T' OR po.name = N'T') and stays bound to
// the schema test.
std::string DependencySQL(int v, const std::string& schema, const std::string& name, const std::string& e1,
                          const std::string& e2) {
  const std::string s = Lit(schema), n = Lit(name);
  if (IsSQL2005OrLater(v)) {
    std::string sql = "SELECT o.name, os.name AS usrname, o.type, ";
    sql += kDepNameCase;
    sql += kDepOwnerCase;
    sql += kDepTypeCase;
    // A column is named on the referenced side only for classes 0 and 1 with a minor id above 0;
    // otherwise the name is empty.
    sql +=
        "po.name AS parname, po.type AS partype, pod.name AS depparname, pod.type AS deppartype, "
        "COL_NAME(d.object_id, d.column_id) AS colname, CASE WHEN d.class IN (0, 1) AND d.referenced_minor_id > 0 "
        "THEN COL_NAME(d.referenced_major_id, d.referenced_minor_id) ELSE '' END AS depcolname, d.is_selected AS "
        "readobj, is_updated AS resultobj, is_select_all AS selall FROM sys.sql_dependencies d INNER JOIN sys.objects "
        "o ON o.object_id = d.object_id INNER JOIN sys.schemas os ON os.schema_id = o.schema_id ";
    sql += kReferencedJoins;
    sql +=
        "LEFT OUTER JOIN sys.objects po ON po.object_id = o.parent_object_id LEFT OUTER JOIN sys.objects pod ON "
        "pod.object_id = ro.parent_object_id WHERE (os.name = " +
        s + " AND (o.name = " + n + e1 + ")) ";
    sql += "OR (ros.name = " + s + " AND (ro.name = " + n + e2 + ")) ";
    // Triggers on the database itself are not in sys.objects, so the inner join of the first
    // SELECT leaves them out and this second one reads them from sys.triggers. Its columns must
    // keep the number and sequence of the first.
    sql += "UNION ALL ";
    sql += "SELECT o.name, '' AS usrname, 'TD' AS type, ";
    sql += kDepNameCase;
    sql += kDepOwnerCase;
    sql += kDepTypeCase;
    sql += "NULL AS parname, NULL AS partype, pod.name AS depparname, ";
    sql += "pod.type AS deppartype, NULL AS colname, NULL AS depcolname, ";
    sql += "d.is_selected AS readobj, is_updated AS resultobj, is_select_all AS selall ";
    sql += "FROM sys.sql_dependencies d ";
    sql += "INNER JOIN sys.triggers o ON o.object_id = d.object_id ";
    sql += kReferencedJoins;
    sql += "LEFT OUTER JOIN sys.objects pod ON pod.object_id = ro.parent_object_id ";
    // Such triggers can only appear here as users of the object, so just the referenced side is
    // tested and e1 has no place.
    sql += "WHERE o.parent_class = 0 AND ros.name = " + s + " AND (ro.name = " + n + e2 + ")";
    return sql;
  }
  // Unlike the later query, this one returns the procedure numbers of both sides. The parents are
  // joined with outer joins, since an object without a parent must still give a row.
  std::string sql =
      "SELECT d.number, d.depnumber, d.selall, d.resultobj, d.readobj, o.name, o.type, u.name AS usrname, po.name AS "
      "parname, po.type AS partype, od.name AS depname, od.type AS deptype, ud.name AS depusrname, pod.name AS "
      "depparname, pod.type AS deppartype, COL_NAME(d.id, d.number) AS colname, COL_NAME(d.depid, d.depnumber) AS "
      "depcolname FROM sysdepends d INNER";
  sql += ObjectJoinText(v, "o", "d.id");
  sql += " INNER" + SchemaJoinText(v, "u", "o");
  sql += " INNER" + ObjectJoinText(v, "od", "d.depid");
  sql += " INNER" + SchemaJoinText(v, "ud", "od");
  sql += " LEFT OUTER" + ObjectJoinText(v, "po", "o.parent_obj");
  sql += " LEFT OUTER" + ObjectJoinText(v, "pod", "od.parent_obj");
  sql += " WHERE (u.name = " + s + " AND (o.name = " + n + e1 + "))";
  sql += " OR (ud.name = " + s + " AND (od.name = " + n + e2 + "))";
  return sql;
}

}  // namespace

// By default no condition is added, and only the object's own name is matched.
void TMSBaseDpndObject::GetDependencyConditions(std::string& e1, std::string& e2) const {
  e1.clear();
  e2.clear();
}

void TMSBaseDpndObject::ParentDependencyConditions(std::string& e1, std::string& e2) const {
  // The OR widens the match to objects whose parent has this name, so a table also gets the
  // dependencies of its triggers.
  e1 = " OR po.name = " + Lit(GetName());
  e2 = " OR pod.name = " + Lit(GetName());
}

void TMSBaseDpndObject::NumberDependencyConditions(int number, std::string& e1, std::string& e2) const {
  e1.clear();
  e2.clear();
  // The query for SQL Server 2005 and later returns no number column, so both conditions stay
  // empty there.
  if (IsSQL2005OrLater(ServerVersion())) return;
  // The AND narrows the match to one procedure of a numbered group: the number is tested on the
  // depending side in e1 and on the referenced side in e2.
  e1 = " AND d.number = " + std::to_string(number);
  e2 = " AND d.depnumber = " + std::to_string(number);
}

void TMSBaseDpndObject::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  usedBy.clear();
  uses.clear();
  // The pointers stay set after the return, so that an override can call RunDependencyQuery to add
  // rows. The caller's lists must live as long as that goes on.
  FUsedBy = &usedBy;
  FUses = &uses;
  if (!HasDependencies()) return;
  TMSDatabase* db = Database();
  if (!db) throw Exception("The dependencies of " + GetName() + " are read from its SQL Server database; it has none");
  std::string e1, e2;
  GetDependencyConditions(e1, e2);
  try {
    db->RunQuery(DependencySQL(ServerVersion(), Schema(), GetName(), e1, e2),
                 [this](TDataSet& row) { ReadDependencyQueryRow(row); });
  } catch (...) {
    // Rows read before the failure are dropped, so the caller sees either the full result or two
    // empty lists.
    usedBy.clear();
    uses.clear();
    throw;
  }
}

void TMSBaseDpndObject::ReadDependencyQueryRow(TDataSet& row) {
  const std::string& s = Schema();
  const std::string n = GetName();
  const bool depOwn = RowText(row, "depusrname") == s && RowText(row, "depname") == n;
  const bool ownRow = RowText(row, "usrname") == s && RowText(row, "name") == n;
  // The row goes to used-by if this object is the referenced one, which also settles a row where
  // it is on both sides. If it is on neither side, the row matched through a parent. For table T,
  // a procedure using T's trigger has depparname T and goes to used-by; T's trigger reading T2
  // does not, so T2 goes to uses.
  const bool usedBy = depOwn || (!ownRow && RowText(row, "depparname") == n);
  auto info = std::make_unique<TMSDependencyInfo>();
  const bool read = RowBool(row, "readobj"), updated = RowBool(row, "resultobj"), selAll = RowBool(row, "selall");
  if (usedBy) {
    // The entry describes the object at the other end. Here that is the depending side, and this
    // object's own column is depcolname; in the branch below the two sides change places.
    FillDependencyInfo(*info, RowText(row, "name"), RowText(row, "parname"), read, updated, selAll,
                       static_cast<int>(RowInt(row, "number")), RowText(row, "partype"), RowText(row, "type"),
                       RowText(row, "depcolname"), RowText(row, "usrname"), RowText(row, "colname"));
    FUsedBy->push_back(std::move(info));
  } else {
    FillDependencyInfo(*info, RowText(row, "depname"), RowText(row, "depparname"), read, updated, selAll,
                       static_cast<int>(RowInt(row, "depnumber")), RowText(row, "deppartype"), RowText(row, "deptype"),
                       RowText(row, "colname"), RowText(row, "depusrname"), RowText(row, "depcolname"));
    FUses->push_back(std::move(info));
  }
}

void TMSBaseDpndObject::ReadDependencyRow(TDataSet& row) {
  auto info = std::make_unique<TMSDependencyInfo>();
  FillDependencyInfo(*info, RowText(row, "name"), RowText(row, "parname"), false, false, false, 0,
                     RowText(row, "partype"), RowText(row, "type"), RowText(row, "depcolname"), RowText(row, "usrname"),
                     RowText(row, "colname"));
  // These rows tell only that a link exists, not whether it reads or updates, so no flag is set.
  info->Flags = 0;
  (RowBool(row, "onobj") ? FUsedBy : FUses)->push_back(std::move(info));
}

void TMSBaseDpndObject::RunDependencyQuery(const std::string& sql) {
  // The lists are set by GetDependencies or CollectDependencyRows; without one of them the rows
  // would have nowhere to go.
  if (!FUsedBy || !FUses) throw Exception("A dependency query of " + GetName() + " ran outside GetDependencies");
  TMSDatabase* db = Database();
  if (!db) throw Exception("The dependencies of " + GetName() + " are read from its SQL Server database; it has none");
  try {
    db->RunQuery(sql, [this](TDataSet& row) { ReadDependencyRow(row); });
  } catch (...) {
    // This also removes what the general query had already put in the lists, so no partial result
    // remains.
    FUsedBy->clear();
    FUses->clear();
    throw;
  }
}

void TMSBaseDpndObject::CollectDependencyRows(const std::string& sql, TMSDependencyList& usedBy,
                                              TMSDependencyList& uses) {
  // The lists in use are saved and put back on success and on failure alike, so rows can be
  // collected into other lists without disturbing a running GetDependencies. A failed query still
  // leaves the lists passed in empty.
  TMSDependencyList* savedUsedBy = FUsedBy;
  TMSDependencyList* savedUses = FUses;
  FUsedBy = &usedBy;
  FUses = &uses;
  try {
    RunDependencyQuery(sql);
  } catch (...) {
    FUsedBy = savedUsedBy;
    FUses = savedUses;
    throw;
  }
  FUsedBy = savedUsedBy;
  FUses = savedUses;
}
