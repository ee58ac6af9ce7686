#include "MdbAccess.h"

#include <mdbtools.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "DateTime.h"
#include "TextUtils.h"

namespace fs = std::filesystem;

namespace {

MdbHandle* H(void* p) { return static_cast<MdbHandle*>(p); }

// Frees a g_malloc'd text of libmdb and returns it as a string.
std::string Take(char* s) {
  if (!s) return std::string();
  std::string out(s);
  g_free(s);
  return out;
}

std::string ProtectedMessage(const std::string& path) {
  return "The Access file " + path + " is password-protected or encrypted and cannot be read";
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
  TableDef(MdbHandle* mdb, const std::string& name, const std::string& path) {
    MdbCatalogEntry* e = FindEntry(mdb, name, MDB_TABLE);
    if (!e) throw EAccessError("Table " + name + " not found in Access file " + path);
    T = mdb_read_table(e);
    if (!T) throw EAccessError("Table " + name + " of Access file " + path + " cannot be read");
    if (!mdb_read_columns(T)) {
      mdb_free_tabledef(T);
      T = nullptr;
      throw EAccessError("The columns of table " + name + " of Access file " + path + " cannot be read");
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

}  // namespace

// ---- file ------------------------------------------------------------------------------

TMdbFile::TMdbFile(const std::string& path) : FPath(path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw EAccessError("Access file not found: " + path);
  MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  if (!mdb) throw EAccessError("The file " + path + " is not an Access database or cannot be read");
  FMdb = mdb;
  try {
    // The header holds the database password, masked; an empty password masks to a
    // pattern that repeats every 4 bytes (Jet 4, ACE 12) or to zeros (Jet 3).
    const unsigned char* pw = mdb->pg_buf + 0x42;
    bool hasPassword = false;
    if (IS_JET3(mdb)) {
      for (int i = 0; i < 20; ++i) hasPassword = hasPassword || pw[i] != 0;
    } else if (mdb->f->jet_version == MDB_VER_JET4 || mdb->f->jet_version == MDB_VER_ACCDB_2007) {
      for (int i = 4; i < 40; ++i) hasPassword = hasPassword || pw[i] != pw[i % 4];
    }
    if (hasPassword) throw EAccessError(ProtectedMessage(path));
    if (!mdb_read_catalog(mdb, MDB_ANY)) {
      if (mdb->f->db_key != 0 || mdb->f->jet_version >= MDB_VER_ACCDB_2010)
        throw EAccessError(ProtectedMessage(path));
      throw EAccessError("The file " + path + " is not an Access database or cannot be read");
    }
  } catch (...) {
    mdb_close(mdb);
    FMdb = nullptr;
    throw;
  }
}

TMdbFile::~TMdbFile() {
  if (FMdb) mdb_close(H(FMdb));
}

std::string TMdbFile::VersionText() const {
  switch (H(FMdb)->f->jet_version) {
    case MDB_VER_JET3: return "JET3";
    case MDB_VER_JET4: return "JET4";
    case MDB_VER_ACCDB_2007: return "ACE12";
    case MDB_VER_ACCDB_2010: return "ACE14";
    case MDB_VER_ACCDB_2013: return "ACE15";
    case MDB_VER_ACCDB_2016: return "ACE16";
    case MDB_VER_ACCDB_2019: return "ACE17";
    default: return "unknown";
  }
}

bool TMdbFile::IsJet3() const { return IS_JET3(H(FMdb)); }

std::vector<std::string> TMdbFile::TableNames(bool withSystem) const {
  std::vector<std::string> out;
  MdbHandle* mdb = H(FMdb);
  for (unsigned i = 0; i < mdb->catalog->len; ++i) {
    auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (e->object_type != MDB_TABLE) continue;
    if (mdb_is_user_table(e) || (withSystem && mdb_is_system_table(e))) out.push_back(e->object_name);
  }
  return out;
}

bool TMdbFile::HasTable(const std::string& name) const { return FindEntry(H(FMdb), name, MDB_TABLE) != nullptr; }

std::vector<std::string> TMdbFile::QueryNames() const {
  // Select and union queries without parameters, as a catalogue lists views.
  std::vector<std::string> out;
  if (!HasTable("MSysObjects") || !HasTable("MSysQueries")) return out;
  std::map<int64_t, bool> withParams;
  {
    TMdbTableCursor q(*this, "MSysQueries");
    int colId = -1, colAttr = -1;
    for (size_t i = 0; i < q.Columns().size(); ++i) {
      if (q.Columns()[i].Name == "ObjectId") colId = int(i);
      if (q.Columns()[i].Name == "Attribute") colAttr = int(i);
    }
    std::vector<Variant> row;
    while (colId >= 0 && colAttr >= 0 && q.Next(row))
      if (!row[size_t(colAttr)].IsNull() && row[size_t(colAttr)].AsInteger() == 2)
        withParams[row[size_t(colId)].AsInteger()] = true;
  }
  std::vector<std::pair<int64_t, std::string>> queries;
  TMdbTableCursor o(*this, "MSysObjects");
  int cId = -1, cName = -1, cType = -1, cFlags = -1;
  for (size_t i = 0; i < o.Columns().size(); ++i) {
    const std::string& n = o.Columns()[i].Name;
    if (n == "Id") cId = int(i);
    if (n == "Name") cName = int(i);
    if (n == "Type") cType = int(i);
    if (n == "Flags") cFlags = int(i);
  }
  if (cId < 0 || cName < 0 || cType < 0 || cFlags < 0) return out;
  std::vector<Variant> row;
  while (o.Next(row)) {
    if (row[size_t(cType)].IsNull() || row[size_t(cType)].AsInteger() != 5) continue;
    const std::string name = row[size_t(cName)].AsString();
    const int64_t kind = row[size_t(cFlags)].IsNull() ? 0 : (row[size_t(cFlags)].AsInteger() & 0xF0);
    if (name.empty() || name[0] == '~' || (kind != 0 && kind != 128)) continue;
    if (withParams.count(row[size_t(cId)].AsInteger())) continue;
    out.push_back(name);
  }
  return out;
}

TMdbTableInfo TMdbFile::ReadTable(const std::string& name) const {
  MdbHandle* mdb = H(FMdb);
  TableDef t(mdb, name, FPath);
  TMdbTableInfo info;
  info.Name = name;
  // Indexes first: they are read from where the column definitions end.
  mdb_read_indices(t.T);  // answers NULL even when it read the indexes
  if (t.T->indices) {
    for (unsigned i = 0; i < t.T->num_idxs; ++i) {
      auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(t.T->indices, i));
      if (idx->index_type == 2) continue;  // the hidden index of a relationship
      TMdbIndex x;
      x.Name = idx->name;
      x.Primary = idx->index_type == 1;
      x.Unique = x.Primary || (idx->flags & MDB_IDX_UNIQUE) != 0;
      x.IgnoreNulls = (idx->flags & MDB_IDX_IGNORENULLS) != 0;
      x.Required = (idx->flags & MDB_IDX_REQUIRED) != 0;
      for (unsigned k = 0; k < idx->num_keys; ++k) {
        const int colNo = idx->key_col_num[k];
        if (colNo < 1 || unsigned(colNo) > t.T->num_cols) continue;
        x.Columns.push_back({t.Col(unsigned(colNo - 1))->name, idx->key_col_order[k] == MDB_DESC});
      }
      info.Indexes.push_back(std::move(x));
    }
  }
  if (const char* d = mdb_table_get_prop(t.T, "Description")) info.Description = d;
  for (unsigned i = 0; i < t.T->num_cols; ++i) info.Columns.push_back(DescribeColumn(mdb, t.Col(i)));
  return info;
}

std::vector<TMdbRelationship> TMdbFile::Relationships() const {
  std::vector<TMdbRelationship> out;
  if (!HasTable("MSysRelationships")) return out;
  TMdbTableCursor c(*this, "MSysRelationships");
  std::map<std::string, int> col;
  for (size_t i = 0; i < c.Columns().size(); ++i) col[c.Columns()[i].Name] = int(i);
  for (const char* need : {"szRelationship", "grbit", "icolumn", "szObject", "szColumn", "szReferencedObject",
                           "szReferencedColumn"})
    if (!col.count(need)) throw EAccessError(std::string("MSysRelationships has no column ") + need);
  struct Part {
    int64_t Pos;
    std::string Column, Referenced;
  };
  std::map<std::string, std::vector<Part>> parts;
  std::vector<Variant> row;
  auto text = [&](const char* n) { return row[size_t(col[n])].AsString(); };
  while (c.Next(row)) {
    const std::string name = text("szRelationship");
    auto it = std::find_if(out.begin(), out.end(), [&](const TMdbRelationship& r) { return r.Name == name; });
    if (it == out.end()) {
      TMdbRelationship r;
      r.Name = name;
      r.Table = text("szObject");
      r.ReferencedTable = text("szReferencedObject");
      const int64_t grbit = row[size_t(col["grbit"])].IsNull() ? 0 : row[size_t(col["grbit"])].AsInteger();
      r.Enforced = (grbit & 0x2) == 0;
      r.CascadeUpdate = (grbit & 0x100) != 0;
      r.CascadeDelete = (grbit & 0x1000) != 0;
      out.push_back(r);
    }
    parts[name].push_back({row[size_t(col["icolumn"])].AsInteger(), text("szColumn"), text("szReferencedColumn")});
  }
  for (TMdbRelationship& r : out) {
    auto& p = parts[r.Name];
    std::stable_sort(p.begin(), p.end(), [](const Part& a, const Part& b) { return a.Pos < b.Pos; });
    for (const Part& x : p) {
      r.Columns.push_back(x.Column);
      r.ReferencedColumns.push_back(x.Referenced);
    }
  }
  return out;
}

// ---- rows ------------------------------------------------------------------------------

struct TMdbTableCursor::Impl {
  std::unique_ptr<TableDef> Def;
  std::vector<MdbField> Fields;
  // OLE columns are bound: libmdb reads an OLE value through the column's bound header.
  std::vector<std::vector<char>> OleBuffers;
  std::vector<int> OleLengths;
};

TMdbTableCursor::TMdbTableCursor(const TMdbFile& file, const std::string& table)
    : FFile(file), FImpl(std::make_unique<Impl>()) {
  MdbHandle* mdb = H(file.Handle());
  FImpl->Def = std::make_unique<TableDef>(mdb, table, file.Path());
  MdbTableDef* t = FImpl->Def->T;
  for (unsigned i = 0; i < t->num_cols; ++i) FColumns.push_back(DescribeColumn(mdb, FImpl->Def->Col(i)));
  FImpl->Fields.resize(MDB_MAX_COLS + 1);
  FImpl->OleBuffers.resize(t->num_cols);
  FImpl->OleLengths.resize(t->num_cols);
  for (unsigned i = 0; i < t->num_cols; ++i) {
    if (FImpl->Def->Col(i)->col_type != MDB_OLE) continue;
    FImpl->OleBuffers[i].resize(std::max<size_t>(mdb->bind_size, MDB_BIND_SIZE) + 16);
    mdb_bind_column(t, int(i) + 1, FImpl->OleBuffers[i].data(), &FImpl->OleLengths[i]);
  }
  mdb_rewind_table(t);
}

TMdbTableCursor::~TMdbTableCursor() = default;

bool TMdbTableCursor::Next(std::vector<Variant>& row) {
  MdbHandle* mdb = H(FFile.Handle());
  MdbTableDef* t = FImpl->Def->T;
  if (!mdb_fetch_row(t)) return false;
  // The row is on the current page: take it apart again to see each value's NULL flag.
  int rowStart = 0;
  size_t rowSize = 0;
  if (mdb_find_row(mdb, int(t->cur_row) - 1, &rowStart, &rowSize) != 0)
    throw EAccessError("Table " + std::string(t->name) + ": a row cannot be located in " + FFile.Path());
  rowStart &= 0x1fff;  // the offset without the deleted and lookup flags
  MdbField* f = FImpl->Fields.data();
  const int cracked = mdb_crack_row(t, rowStart, rowSize, f);
  if (cracked < 0)  // a row written before a column was added holds fewer columns
    throw EAccessError(Format("Table %s: row %d cannot be read in %s (%d)", t->name, int(t->cur_row), FFile.Path().c_str(), cracked));
  row.assign(t->num_cols, Variant::Null());
  for (unsigned i = 0; i < t->num_cols; ++i) {
    MdbColumn* c = FImpl->Def->Col(i);
    const MdbField& x = f[i];
    if (c->col_type == MDB_BOOL) {
      row[i] = Variant(!x.is_null);  // a Yes/No value lives in the NULL mask
      continue;
    }
    if (x.is_null) continue;
    const unsigned char* p = mdb->pg_buf + x.start;
    const int len = x.siz;
    switch (c->col_type) {
      case MDB_BYTE: row[i] = Variant(int(p[0])); break;
      case MDB_INT: row[i] = Variant(int(int16_t(p[0] | (p[1] << 8)))); break;
      case MDB_LONGINT:
      case MDB_COMPLEX: row[i] = Variant(int(int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                                     (uint32_t(p[3]) << 24))));
        break;
      case MDB_MONEY: row[i] = Variant::FromCurrency(Int64At(p)); break;
      case MdbType::BigInt: row[i] = Variant(Int64At(p)); break;
      case MDB_FLOAT: {
        float v;
        std::memcpy(&v, p, 4);
        row[i] = Variant(double(v));
        break;
      }
      case MDB_DOUBLE: {
        double v;
        std::memcpy(&v, p, 8);
        row[i] = Variant(v);
        break;
      }
      case MDB_DATETIME: {
        double v;
        std::memcpy(&v, p, 8);
        row[i] = Variant::FromDate(v);
        break;
      }
      case MDB_BINARY: row[i] = Variant::FromBytes(std::vector<uint8_t>(p, p + len)); break;
      case MDB_TEXT:
        row[i] = Variant(len == 0 ? std::string() : Take(mdb_col_to_string(mdb, mdb->pg_buf, x.start, MDB_TEXT, len)));
        break;
      case MDB_MEMO: {
        if (len < MDB_MEMO_OVERHEAD) {
          row[i] = Variant(std::string());
          break;
        }
        // libmdb converts a memo into a buffer of the bind size: make room for the whole text,
        // then go back, as the bound OLE buffers are of the old size.
        const size_t stored = size_t(mdb_get_int32(mdb->pg_buf, x.start)) & 0x3fffffff;
        const size_t old = mdb->bind_size;
        mdb_set_bind_size(mdb, std::max<size_t>(old, stored * 3 + 16));
        std::string text = Take(mdb_col_to_string(mdb, mdb->pg_buf, x.start, MDB_MEMO, len));
        mdb_set_bind_size(mdb, old);
        row[i] = Variant(std::move(text));
        break;
      }
      case MDB_OLE: {
        size_t size = 0;
        void* data = len > 0 ? mdb_ole_read_full(mdb, c, &size) : nullptr;
        std::vector<uint8_t> bytes;
        if (data) {
          bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
          g_free(data);
        }
        row[i] = Variant::FromBytes(std::move(bytes));
        break;
      }
      case MDB_REPID: row[i] = Variant(Take(mdb_uuid_to_string(mdb->pg_buf, x.start))); break;
      case MDB_NUMERIC:
        row[i] = Variant::FromDecimal(Take(mdb_numeric_to_string(mdb, x.start, c->col_scale, c->col_prec)));
        break;
      default:
        throw EAccessError(Format("Table %s, column %s: column type %d cannot be read", t->name, c->name,
                                  c->col_type));
    }
  }
  return true;
}

TFieldType MdbFieldType(const TMdbColumn& col) {
  switch (col.Type) {
    case MdbType::Bool: return TFieldType::ftBoolean;
    case MdbType::Byte: return TFieldType::ftWord;
    case MdbType::Int: return TFieldType::ftSmallint;
    case MdbType::LongInt: return col.AutoNumber ? TFieldType::ftAutoInc : TFieldType::ftInteger;
    case MdbType::Complex: return TFieldType::ftInteger;
    case MdbType::BigInt: return TFieldType::ftLargeint;
    case MdbType::Money: return TFieldType::ftCurrency;
    case MdbType::Float:
    case MdbType::Double: return TFieldType::ftFloat;
    case MdbType::DateTime: return TFieldType::ftDateTime;
    case MdbType::Binary: return TFieldType::ftVarBytes;
    case MdbType::Text: return TFieldType::ftWideString;
    case MdbType::OLE: return TFieldType::ftBlob;
    case MdbType::Memo: return TFieldType::ftWideMemo;
    case MdbType::RepID: return TFieldType::ftGuid;
    case MdbType::Numeric: return TFieldType::ftFMTBcd;
    default: return TFieldType::ftUnknown;
  }
}
