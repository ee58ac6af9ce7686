// Tarvosk_mdbread: reads an Access file through mdbtools' libmdb in a process of its own, so
// that a damaged file that makes the library loop, crash or allocate without end costs
// this process only. The Access source (engine/MdbAccess.cpp) starts it with an argument
// vector and limits:
//
//   Tarvosk_mdbread catalog FILE [--memory-limit MB] [--cpu-limit SECONDS]
//   Tarvosk_mdbread rows FILE TABLE [--memory-limit MB] [--cpu-limit SECONDS]
//
// It writes the records of MdbProtocol.h to file descriptor 3 and nothing else there;
// what it or libmdb prints goes to standard output and error, which the source reads as
// the reader's messages, each table's between the markers of MdbProtocol.h.
// Exit code 0 when the output is complete, 2 after an error record, 3 on bad arguments.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "MdbAccess.h"
#include "MdbProtocol.h"

// After the C++ headers: it declares glib's C++ parts inside extern "C".
#include <mdbtools.h>

namespace {

using mdbproto::Writer;

struct TReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Take(char* s) {
  if (!s) return std::string();
  std::string out(s);
  g_free(s);
  return out;
}

MdbCatalogEntry* FindEntry(MdbHandle* mdb, const std::string& name, int type) {
  if (!mdb->catalog) return nullptr;
  for (unsigned i = 0; i < mdb->catalog->len; ++i) {
    auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if ((type == MDB_ANY || e->object_type == type) && name == e->object_name) return e;
  }
  return nullptr;
}

// A table definition with its columns read, freed on scope exit.
struct TableDef {
  MdbTableDef* T = nullptr;
  TableDef(MdbHandle* mdb, const std::string& name) {
    MdbCatalogEntry* e = FindEntry(mdb, name, MDB_TABLE);
    if (!e) throw TReadError("table " + name + " is not in the catalogue");
    T = mdb_read_table(e);
    if (!T) throw TReadError("the definition of table " + name + " cannot be read");
    if (!mdb_read_columns(T)) {
      mdb_free_tabledef(T);
      T = nullptr;
      throw TReadError("the columns of table " + name + " cannot be read");
    }
  }
  ~TableDef() {
    if (T) mdb_free_tabledef(T);
  }
  TableDef(const TableDef&) = delete;
  TableDef& operator=(const TableDef&) = delete;
  MdbColumn* Col(unsigned i) const { return static_cast<MdbColumn*>(g_ptr_array_index(T->columns, i)); }
};

TMdbColumn DescribeColumn(MdbHandle* mdb, MdbColumn* c) {
  TMdbColumn out;
  out.Name = c->name;
  out.Type = c->col_type;
  out.Size = c->col_size;
  if (c->col_type == MDB_TEXT && !IS_JET3(mdb)) out.Size = c->col_size / 2;  // UCS-2 bytes to characters
  if (c->col_type == MDB_NUMERIC) {
    // libmdb keeps the precision in col_scale and the scale in col_prec (as mdb-schema prints them).
    out.Precision = c->col_scale;
    out.Scale = c->col_prec;
  }
  out.AutoNumber = c->is_long_auto != 0 && c->col_type == MDB_LONGINT;
  out.GuidAuto = c->is_uuid_auto != 0;
  const char* req = mdb_col_get_prop(c, "Required");
  // An AutoNumber is never NULL, nor is a Yes/No value (it lives in the NULL mask).
  out.Required = (req && (req[0] == 'y' || req[0] == 'Y' || std::strcmp(req, "1") == 0)) || out.AutoNumber ||
                 c->col_type == MDB_BOOL;
  if (const char* d = mdb_col_get_prop(c, "DefaultValue")) {
    out.DefaultValue = d;
    out.HasDefault = true;
  }
  if (const char* d = mdb_col_get_prop(c, "Description")) out.Description = d;
  return out;
}

int64_t Int64At(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return int64_t(v);
}

void WriteColumn(Writer& w, const TMdbColumn& c) {
  w.U8(mdbproto::Column);
  w.Str(c.Name);
  w.I64(c.Type);
  w.I64(c.Size);
  w.I64(c.Precision);
  w.I64(c.Scale);
  w.I64((c.AutoNumber ? 1 : 0) | (c.GuidAuto ? 2 : 0) | (c.Required ? 4 : 0) | (c.HasDefault ? 8 : 0));
  w.Str(c.DefaultValue);
  w.Str(c.Description);
}

// One value of a row, as libmdb cracked it.
struct TValue {
  mdbproto::ValueKind Kind = mdbproto::VNull;
  int64_t Int = 0;
  double Float = 0;
  std::string Text;
};

// The row of a long value's page: where it lies in mdb->alt_pg_buf, which holds the page.
struct TLongValueRow {
  size_t Offset = 0;
  size_t Size = 0;
};

// Reads the row that a long value's pointer (page number << 8 | row) names into
// mdb->alt_pg_buf; what is wrong when the pointer leads outside the file, to a page that
// holds neither long values nor the table's rows, or to a row that page does not hold.
std::string ReadLongValueRow(MdbHandle* mdb, MdbTableDef* t, uint32_t pointer, TLongValueRow& row) {
  const uint32_t page = pointer >> 8;
  const unsigned number = pointer & 0xff;
  const size_t pageSize = size_t(mdb->fmt->pg_size);
  struct stat st {};
  const size_t pages = ::fstat(fileno(mdb->f->stream), &st) == 0 ? size_t(st.st_size) / pageSize : 0;
  const std::string where = "page " + std::to_string(page);
  if (page == 0 || page >= pages) return "the long value's pointer leads to " + where + ", outside the file";
  if (mdb_read_alt_pg(mdb, page) != mdb->fmt->pg_size) return "the long value's " + where + " cannot be read";
  const unsigned char* p = mdb->alt_pg_buf;
  // A data page (type 1) of long values ("LVAL" at offset 4) or of the table (the page of
  // its definition at offset 4).
  const bool longValues = std::memcmp(p + 4, "LVAL", 4) == 0;
  if (p[0] != 0x01 || (!longValues && uint32_t(mdb_get_int32(mdb->alt_pg_buf, 4)) != uint32_t(t->entry->table_pg)))
    return "the long value's pointer leads to " + where + ", which is not a data page of long values or of the table";
  const int rco = mdb->fmt->row_count_offset;
  const unsigned rows = unsigned(mdb_get_int16(mdb->alt_pg_buf, rco));
  if (number >= rows) return "the long value's " + where + " holds no row " + std::to_string(number);
  const size_t start = size_t(mdb_get_int16(mdb->alt_pg_buf, rco + 2 + int(number) * 2)) & 0x1fff;
  const size_t end = number == 0 ? pageSize : size_t(mdb_get_int16(mdb->alt_pg_buf, rco + int(number) * 2)) & 0x1fff;
  if (start >= end || end > pageSize)
    return "the long value's row " + std::to_string(number) + " of " + where + " lies outside the page";
  row.Offset = start;
  row.Size = end - start;
  return std::string();
}

// What is wrong with the long value (memo or OLE) whose head starts at start in the row's
// page: empty when its pages give back the length its head states; else whether a page
// is missing or not the table's, or how many of its bytes they give back. Reading it
// leaves mdb->pg_buf as it was.
std::string LongValueDamage(MdbHandle* mdb, MdbTableDef* t, int start, int len) {
  const uint32_t head = uint32_t(mdb_get_int32(mdb->pg_buf, start));
  const size_t stated = head & 0x3fffffff;
  const uint32_t pointer = uint32_t(mdb_get_int32(mdb->pg_buf, start + 4));
  auto shortBy = [&](size_t got) {
    return "the long value's pages give back " + std::to_string(got) + " of its " + std::to_string(stated) + " bytes";
  };
  if (head & 0x80000000) {  // in the row itself
    const size_t got = size_t(len - MDB_MEMO_OVERHEAD);
    return got == stated ? std::string() : shortBy(got);
  }
  TLongValueRow row;
  if (head & 0x40000000) {  // one row of one page
    std::string why = ReadLongValueRow(mdb, t, pointer, row);
    if (!why.empty()) return why;
    return row.Size == stated ? std::string() : shortBy(row.Size);
  }
  // A chain of rows, each beginning with the pointer to the next (0 at the end). Each row
  // adds bytes, so a chain that leads back into itself ends once it gives more than stated.
  size_t got = 0;
  for (uint32_t next = pointer; next != 0 && got <= stated;) {
    std::string why = ReadLongValueRow(mdb, t, next, row);
    if (!why.empty()) return why;
    if (row.Size <= 4) return shortBy(got);
    next = uint32_t(mdb_get_int32(mdb->alt_pg_buf, int(row.Offset)));
    got += row.Size - 4;
  }
  return got == stated ? std::string() : shortBy(got);
}

// The rows of one table in storage order.
class TCursor {
 public:
  TCursor(MdbHandle* mdb, const std::string& table) : FMdb(mdb), FDef(mdb, table) {
    MdbTableDef* t = FDef.T;
    for (unsigned i = 0; i < t->num_cols; ++i) FColumns.push_back(DescribeColumn(mdb, FDef.Col(i)));
    FFields.resize(MDB_MAX_COLS + 1);
    FOleBuffers.resize(t->num_cols);
    FOleLengths.resize(t->num_cols);
    // OLE columns are bound: libmdb reads an OLE value through the column's bound header.
    for (unsigned i = 0; i < t->num_cols; ++i) {
      if (FDef.Col(i)->col_type != MDB_OLE) continue;
      FOleBuffers[i].resize(std::max<size_t>(mdb->bind_size, MDB_BIND_SIZE) + 16);
      mdb_bind_column(t, int(i) + 1, FOleBuffers[i].data(), &FOleLengths[i]);
    }
    mdb_rewind_table(t);
  }
  const std::vector<TMdbColumn>& Columns() const { return FColumns; }
  int64_t DeclaredRows() const { return int64_t(FDef.T->num_rows); }

  bool Next(std::vector<TValue>& row) {
    MdbTableDef* t = FDef.T;
    if (!mdb_fetch_row(t)) return false;
    // The row is on the current page: take it apart again to see each value's NULL flag.
    int rowStart = 0;
    size_t rowSize = 0;
    if (mdb_find_row(FMdb, int(t->cur_row) - 1, &rowStart, &rowSize) != 0)
      throw TReadError("table " + std::string(t->name) + ": a row cannot be located");
    rowStart &= 0x1fff;  // the offset without the deleted and lookup flags
    if (rowSize > size_t(FMdb->fmt->pg_size) || size_t(rowStart) + rowSize > size_t(FMdb->fmt->pg_size))
      throw TReadError("table " + std::string(t->name) + ": a row lies outside its page");
    MdbField* f = FFields.data();
    const int cracked = mdb_crack_row(t, rowStart, rowSize, f);
    if (cracked < 0)  // a row written before a column was added holds fewer columns
      throw TReadError("table " + std::string(t->name) + ": row " + std::to_string(t->cur_row) +
                       " cannot be taken apart (" + std::to_string(cracked) + ")");
    row.assign(t->num_cols, TValue());
    for (unsigned i = 0; i < t->num_cols; ++i) {
      MdbColumn* c = FDef.Col(i);
      const MdbField& x = f[i];
      TValue& v = row[i];
      if (c->col_type == MDB_BOOL) {
        v.Kind = mdbproto::VBool;  // a Yes/No value lives in the NULL mask
        v.Int = !x.is_null;
        continue;
      }
      if (x.is_null) continue;
      if (x.start < 0 || x.siz < 0 || size_t(x.start) + size_t(x.siz) > size_t(FMdb->fmt->pg_size))
        throw TReadError("table " + std::string(t->name) + ", column " + c->name + ": a value lies outside its page");
      const unsigned char* p = FMdb->pg_buf + x.start;
      const int len = x.siz;
      auto need = [&](int n) {
        if (len < n)
          throw TReadError("table " + std::string(t->name) + ", column " + c->name + ": a value is " +
                           std::to_string(len) + " bytes long, its type takes " + std::to_string(n));
      };
      switch (c->col_type) {
        case MDB_BYTE:
          need(1);
          v.Kind = mdbproto::VInt, v.Int = p[0];
          break;
        case MDB_INT:
          need(2);
          v.Kind = mdbproto::VInt, v.Int = int16_t(p[0] | (p[1] << 8));
          break;
        case MDB_LONGINT:
        case MDB_COMPLEX:
          need(4);
          v.Kind = mdbproto::VInt;
          v.Int = int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
          break;
        case MDB_MONEY:
          need(8);
          v.Kind = mdbproto::VCurrency, v.Int = Int64At(p);
          break;
        case MdbType::BigInt:
          need(8);
          v.Kind = mdbproto::VInt, v.Int = Int64At(p);
          break;
        case MDB_FLOAT: {
          need(4);
          float d;
          std::memcpy(&d, p, 4);
          v.Kind = mdbproto::VFloat, v.Float = d;
          break;
        }
        case MDB_DOUBLE:
          need(8);
          v.Kind = mdbproto::VFloat;
          std::memcpy(&v.Float, p, 8);
          break;
        case MDB_DATETIME:
          need(8);
          v.Kind = mdbproto::VDate;
          std::memcpy(&v.Float, p, 8);
          break;
        case MDB_BINARY:
          v.Kind = mdbproto::VBytes;
          v.Text.assign(reinterpret_cast<const char*>(p), size_t(len));
          break;
        case MDB_TEXT:
          v.Kind = mdbproto::VString;
          if (len > 0) v.Text = Take(mdb_col_to_string(FMdb, FMdb->pg_buf, x.start, MDB_TEXT, len));
          break;
        case MDB_MEMO: {
          v.Kind = mdbproto::VString;
          if (len < MDB_MEMO_OVERHEAD) break;
          if (std::string why = LongValueDamage(FMdb, t, x.start, len); !why.empty()) {
            v.Kind = mdbproto::VDamaged, v.Text = std::move(why);
            break;
          }
          // libmdb converts a memo into a buffer of the bind size: make room for the whole
          // text, then go back, as the bound OLE buffers are of the old size.
          const size_t stored = size_t(mdb_get_int32(FMdb->pg_buf, x.start)) & 0x3fffffff;
          const size_t old = FMdb->bind_size;
          mdb_set_bind_size(FMdb, std::max<size_t>(old, stored * 3 + 16));
          v.Text = Take(mdb_col_to_string(FMdb, FMdb->pg_buf, x.start, MDB_MEMO, len));
          mdb_set_bind_size(FMdb, old);
          break;
        }
        case MDB_OLE: {
          v.Kind = mdbproto::VBytes;
          if (len >= MDB_MEMO_OVERHEAD) {
            if (std::string why = LongValueDamage(FMdb, t, x.start, len); !why.empty()) {
              v.Kind = mdbproto::VDamaged, v.Text = std::move(why);
              break;
            }
          }
          size_t size = 0;
          void* data = len > 0 ? mdb_ole_read_full(FMdb, c, &size) : nullptr;
          if (data) {
            v.Text.assign(static_cast<const char*>(data), size);
            g_free(data);
          }
          break;
        }
        case MDB_REPID:
          need(16);
          v.Kind = mdbproto::VString, v.Text = Take(mdb_uuid_to_string(FMdb->pg_buf, x.start));
          break;
        case MDB_NUMERIC:
          need(17);
          v.Kind = mdbproto::VDecimal;
          v.Text = Take(mdb_numeric_to_string(FMdb, x.start, c->col_scale, c->col_prec));
          break;
        default:
          throw TReadError("table " + std::string(t->name) + ", column " + c->name + ": column type " +
                           std::to_string(c->col_type) + " cannot be read");
      }
    }
    return true;
  }

 private:
  MdbHandle* FMdb;
  TableDef FDef;
  std::vector<TMdbColumn> FColumns;
  std::vector<MdbField> FFields;
  std::vector<std::vector<char>> FOleBuffers;
  std::vector<int> FOleLengths;
};

void Mark(char kind, const std::string& text = std::string()) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::string line(1, kind);
  line += text + "\n";
  (void)!::write(2, line.data(), line.size());
}

bool IsSystem(MdbCatalogEntry* e) {
  return mdb_is_system_table(e) || !mdb_is_user_table(e);
}

void WriteTable(Writer& w, MdbHandle* mdb, MdbCatalogEntry* e, bool& listed) {
  const std::string name = e->object_name;
  TableDef t(mdb, name);
  w.U8(mdbproto::Table);
  w.Str(name);
  w.I64(IsSystem(e) ? 1 : 0);
  const char* d = mdb_table_get_prop(t.T, "Description");
  w.Str(d ? d : "");
  w.I64(int64_t(t.T->num_rows));
  listed = true;
  // Indexes first: they are read from where the column definitions end.
  mdb_read_indices(t.T);  // answers NULL even when it read the indexes
  for (unsigned i = 0; i < t.T->num_cols; ++i) WriteColumn(w, DescribeColumn(mdb, t.Col(i)));
  if (t.T->indices) {
    for (unsigned i = 0; i < t.T->num_idxs; ++i) {
      auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(t.T->indices, i));
      if (idx->index_type == 2) continue;  // the hidden index of a relationship
      const bool primary = idx->index_type == 1;
      w.U8(mdbproto::Index);
      w.Str(idx->name);
      w.I64((primary ? 1 : 0) | (primary || (idx->flags & MDB_IDX_UNIQUE) ? 2 : 0) |
            ((idx->flags & MDB_IDX_IGNORENULLS) ? 4 : 0) | ((idx->flags & MDB_IDX_REQUIRED) ? 8 : 0));
      for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
        const int colNo = idx->key_col_num[k];
        if (colNo < 1 || unsigned(colNo) > t.T->num_cols) continue;
        w.U8(mdbproto::IndexColumn);
        w.Str(t.Col(unsigned(colNo - 1))->name);
        w.I64(idx->key_col_order[k] == MDB_DESC ? 1 : 0);
      }
    }
  }
  w.U8(mdbproto::TableEnd);
}

void WriteRelationships(Writer& w, MdbHandle* mdb) {
  if (!FindEntry(mdb, "MSysRelationships", MDB_TABLE)) return;
  TCursor c(mdb, "MSysRelationships");
  std::map<std::string, int> col;
  for (size_t i = 0; i < c.Columns().size(); ++i) col[c.Columns()[i].Name] = int(i);
  for (const char* need :
       {"szRelationship", "grbit", "icolumn", "szObject", "szColumn", "szReferencedObject", "szReferencedColumn"})
    if (!col.count(need)) throw TReadError(std::string("MSysRelationships has no column ") + need);
  struct Part {
    int64_t Pos;
    std::string Column, Referenced;
  };
  std::vector<TMdbRelationship> out;
  std::map<std::string, std::vector<Part>> parts;
  std::vector<TValue> row;
  auto text = [&](const char* n) { return row[size_t(col[n])].Text; };
  while (c.Next(row)) {
    const std::string name = text("szRelationship");
    auto it = std::find_if(out.begin(), out.end(), [&](const TMdbRelationship& r) { return r.Name == name; });
    if (it == out.end()) {
      TMdbRelationship r;
      r.Name = name;
      r.Table = text("szObject");
      r.ReferencedTable = text("szReferencedObject");
      const int64_t grbit = row[size_t(col["grbit"])].Int;
      r.Enforced = (grbit & 0x2) == 0;
      r.CascadeUpdate = (grbit & 0x100) != 0;
      r.CascadeDelete = (grbit & 0x1000) != 0;
      out.push_back(r);
    }
    parts[name].push_back({row[size_t(col["icolumn"])].Int, text("szColumn"), text("szReferencedColumn")});
  }
  for (TMdbRelationship& r : out) {
    auto& p = parts[r.Name];
    std::stable_sort(p.begin(), p.end(), [](const Part& a, const Part& b) { return a.Pos < b.Pos; });
    w.U8(mdbproto::Relationship);
    w.Str(r.Name);
    w.Str(r.Table);
    w.Str(r.ReferencedTable);
    w.I64((r.Enforced ? 1 : 0) | (r.CascadeUpdate ? 2 : 0) | (r.CascadeDelete ? 4 : 0));
    w.I64(int64_t(p.size()));
    for (const Part& x : p) {
      w.Str(x.Column);
      w.Str(x.Referenced);
    }
  }
}

// Select and union queries without parameters, as a catalogue lists views.
void WriteQueries(Writer& w, MdbHandle* mdb) {
  if (!FindEntry(mdb, "MSysObjects", MDB_TABLE) || !FindEntry(mdb, "MSysQueries", MDB_TABLE)) return;
  std::map<int64_t, bool> withParams;
  {
    TCursor q(mdb, "MSysQueries");
    int colId = -1, colAttr = -1;
    for (size_t i = 0; i < q.Columns().size(); ++i) {
      if (q.Columns()[i].Name == "ObjectId") colId = int(i);
      if (q.Columns()[i].Name == "Attribute") colAttr = int(i);
    }
    std::vector<TValue> row;
    while (colId >= 0 && colAttr >= 0 && q.Next(row))
      if (row[size_t(colAttr)].Kind != mdbproto::VNull && row[size_t(colAttr)].Int == 2)
        withParams[row[size_t(colId)].Int] = true;
  }
  TCursor o(mdb, "MSysObjects");
  int cId = -1, cName = -1, cType = -1, cFlags = -1;
  for (size_t i = 0; i < o.Columns().size(); ++i) {
    const std::string& n = o.Columns()[i].Name;
    if (n == "Id") cId = int(i);
    if (n == "Name") cName = int(i);
    if (n == "Type") cType = int(i);
    if (n == "Flags") cFlags = int(i);
  }
  if (cId < 0 || cName < 0 || cType < 0 || cFlags < 0) return;
  std::vector<TValue> row;
  while (o.Next(row)) {
    if (row[size_t(cType)].Kind == mdbproto::VNull || row[size_t(cType)].Int != 5) continue;
    const std::string name = row[size_t(cName)].Text;
    const int64_t kind = row[size_t(cFlags)].Kind == mdbproto::VNull ? 0 : (row[size_t(cFlags)].Int & 0xF0);
    if (name.empty() || name[0] == '~' || (kind != 0 && kind != 128)) continue;
    if (withParams.count(row[size_t(cId)].Int)) continue;
    w.U8(mdbproto::Query);
    w.Str(name);
  }
}

MdbHandle* Open(const std::string& path) {
  MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  if (!mdb) throw TReadError("it is not an Access database or cannot be opened");
  if (!mdb_read_catalog(mdb, MDB_ANY)) {
    mdb_close(mdb);
    throw TReadError("its catalogue cannot be read");
  }
  return mdb;
}

std::string VersionText(MdbHandle* mdb) {
  switch (mdb->f->jet_version) {
    case MDB_VER_JET3:
      return "JET3";
    case MDB_VER_JET4:
      return "JET4";
    case MDB_VER_ACCDB_2007:
      return "ACE12";
    case MDB_VER_ACCDB_2010:
      return "ACE14";
    case MDB_VER_ACCDB_2013:
      return "ACE15";
    case MDB_VER_ACCDB_2016:
      return "ACE16";
    case MDB_VER_ACCDB_2019:
      return "ACE17";
    default:
      return "unknown";
  }
}

void Catalog(Writer& w, const std::string& path) {
  MdbHandle* mdb = Open(path);
  w.U8(mdbproto::Version);
  w.Str(VersionText(mdb));
  w.I64(IS_JET3(mdb) ? 1 : 0);
  for (unsigned i = 0; i < mdb->catalog->len; ++i) {
    auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (e->object_type != MDB_TABLE) continue;
    Mark(mdbproto::TableMarkStart, std::to_string(i));
    bool listed = false;
    try {
      WriteTable(w, mdb, e, listed);
    } catch (const TReadError& x) {
      // The table is listed with what could be read; the message fails it where it is used.
      if (!listed) {
        w.U8(mdbproto::Table);
        w.Str(e->object_name);
        w.I64(IsSystem(e) ? 1 : 0);
        w.Str("");
        w.I64(0);
      }
      std::fprintf(stderr, "%s\n", x.what());
      w.U8(mdbproto::TableEnd);
    }
    Mark(mdbproto::TableMarkEnd);
    if (!w.Flush(1 << 16)) return;
  }
  WriteRelationships(w, mdb);
  WriteQueries(w, mdb);
  w.U8(mdbproto::End);
  mdb_close(mdb);
}

void Rows(Writer& w, const std::string& path, const std::string& table) {
  MdbHandle* mdb = Open(path);
  TCursor c(mdb, table);
  w.U8(mdbproto::Header);
  w.I64(c.DeclaredRows());
  w.I64(int64_t(c.Columns().size()));
  for (const TMdbColumn& col : c.Columns()) WriteColumn(w, col);
  std::vector<TValue> row;
  int64_t count = 0;
  while (c.Next(row)) {
    ++count;
    w.U8(mdbproto::Row);
    for (const TValue& v : row) {
      w.U8(v.Kind);
      switch (v.Kind) {
        case mdbproto::VNull:
          break;
        case mdbproto::VBool:
        case mdbproto::VInt:
        case mdbproto::VCurrency:
          w.I64(v.Int);
          break;
        case mdbproto::VFloat:
        case mdbproto::VDate:
          w.F64(v.Float);
          break;
        default:
          w.Str(v.Text);
          break;
      }
    }
    if (!w.Flush(1 << 16)) return;  // the source stopped reading
  }
  w.U8(mdbproto::End);
  w.I64(count);
  mdb_close(mdb);
}

void Limit(int resource, rlim_t value) {
  struct rlimit r {
    value, value
  };
  setrlimit(resource, &r);
}

}  // namespace

int main(int argc, char** argv) {
  // Messages of glib come out as UTF-8 whatever the caller's locale.
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "");
  std::vector<std::string> args(argv + 1, argv + argc);
  std::vector<std::string> plain;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "--memory-limit" || args[i] == "--cpu-limit") && i + 1 < args.size()) {
      const long long v = std::atoll(args[i + 1].c_str());
      if (v > 0) {
        if (args[i] == "--cpu-limit") Limit(RLIMIT_CPU, rlim_t(v));
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // Not under AddressSanitizer or ThreadSanitizer, whose shadow memory alone is
        // larger than any limit.
        if (args[i] == "--memory-limit") Limit(RLIMIT_AS, rlim_t(v) << 20);
#endif
      }
      ++i;
    } else {
      plain.push_back(args[i]);
    }
  }
  if (plain.size() < 2 || (plain[0] == "rows" && plain.size() < 3) || (plain[0] != "catalog" && plain[0] != "rows")) {
    std::fprintf(stderr, "usage: Tarvosk_mdbread catalog FILE | rows FILE TABLE [--memory-limit MB] [--cpu-limit S]\n");
    return 3;
  }
  Writer w(3);
  try {
    if (plain[0] == "catalog")
      Catalog(w, plain[1]);
    else
      Rows(w, plain[1], plain[2]);
    w.Flush();
    return 0;
  } catch (const std::bad_alloc&) {
    w.U8(mdbproto::Error);
    w.Str("reading it needs more memory than the reader may use");
  } catch (const std::length_error& e) {
    w.U8(mdbproto::Error);
    w.Str("a length read from it is impossible (" + std::string(e.what()) + ")");
  } catch (const std::exception& e) {
    w.U8(mdbproto::Error);
    w.Str(e.what());
  }
  w.Flush();
  return 2;
}
