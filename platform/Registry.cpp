#include "Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "Folders.h"
#include "TextUtils.h"

// ---- values ----

TRegValue TRegValue::String(std::string s, bool expand) {
  TRegValue v;
  v.Type = expand ? TRegDataType::rdExpandString : TRegDataType::rdString;
  v.Text = std::move(s);
  return v;
}
TRegValue TRegValue::Integer(int32_t i) {
  TRegValue v;
  v.Type = TRegDataType::rdInteger;
  v.Number = i;
  return v;
}
TRegValue TRegValue::Int64(int64_t i) {
  TRegValue v;
  v.Type = TRegDataType::rdInt64;
  v.Number = i;
  return v;
}
TRegValue TRegValue::Binary(std::vector<uint8_t> b) {
  TRegValue v;
  v.Type = TRegDataType::rdBinary;
  v.Bytes = std::move(b);
  return v;
}
TRegValue TRegValue::MultiString(std::vector<std::string> lines) {
  TRegValue v;
  v.Type = TRegDataType::rdMultiString;
  v.Lines = std::move(lines);
  return v;
}
bool TRegValue::operator==(const TRegValue& o) const {
  if (Type != o.Type) return false;
  switch (Type) {
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString:
      return Text == o.Text;
    case TRegDataType::rdInteger:
    case TRegDataType::rdInt64:
      return Number == o.Number;
    case TRegDataType::rdBinary:
      return Bytes == o.Bytes;
    case TRegDataType::rdMultiString:
      return Lines == o.Lines;
    case TRegDataType::rdUnknown:
      return true;
  }
  return false;
}

// ---- the in-memory tree and its file form ----

namespace {

std::string Fold(const std::string& name) {
  return Utf8Lower(name);
}

struct Node {
  std::string Name;
  std::vector<std::pair<std::string, TRegValue>> Values;
  std::map<std::string, std::unique_ptr<Node>> Children;  // by folded name: alphabetical order

  TRegValue* FindValue(const std::string& name) {
    const std::string f = Fold(name);
    for (auto& v : Values)
      if (Fold(v.first) == f) return &v.second;
    return nullptr;
  }
  void SetValue(const std::string& name, const TRegValue& value) {
    if (TRegValue* v = FindValue(name))
      *v = value;
    else
      Values.emplace_back(name, value);
  }
  bool DeleteValue(const std::string& name) {
    const std::string f = Fold(name);
    for (auto it = Values.begin(); it != Values.end(); ++it)
      if (Fold(it->first) == f) {
        Values.erase(it);
        return true;
      }
    return false;
  }
};

using Path = std::vector<std::string>;

Node* FindNode(Node& root, const Path& path) {
  Node* n = &root;
  for (const auto& part : path) {
    auto it = n->Children.find(Fold(part));
    if (it == n->Children.end()) return nullptr;
    n = it->second.get();
  }
  return n;
}

Node& EnsureNode(Node& root, const Path& path) {
  Node* n = &root;
  for (const auto& part : path) {
    auto& slot = n->Children[Fold(part)];
    if (!slot) {
      slot = std::make_unique<Node>();
      slot->Name = part;
    }
    n = slot.get();
  }
  return *n;
}

// The path with the names as the keys were created; unchanged parts that do not exist.
Path StoredNames(Node& root, const Path& path) {
  Path out;
  Node* n = &root;
  for (const auto& part : path) {
    if (n) {
      auto it = n->Children.find(Fold(part));
      n = it == n->Children.end() ? nullptr : it->second.get();
    }
    out.push_back(n ? n->Name : part);
  }
  return out;
}

bool RemoveNode(Node& root, const Path& path) {
  if (path.empty()) return false;
  Path parent(path.begin(), path.end() - 1);
  Node* p = FindNode(root, parent);
  return p && p->Children.erase(Fold(path.back())) > 0;
}

std::string JoinPath(const Path& path) {
  return JoinStrings(path, "\\");
}

Path SplitPath(const std::string& text) {
  Path out;
  for (auto& part : SplitString(text, '\\'))
    if (!part.empty()) out.push_back(part);
  return out;
}

void AppendQuoted(std::string& out, const std::string& s) {
  out += '"';
  for (unsigned char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f)
          out += Format("\\x%02x", static_cast<unsigned>(c));
        else
          out += static_cast<char>(c);
    }
  }
  out += '"';
}

std::string HexOf(const std::vector<uint8_t>& b) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(b.size() * 2);
  for (uint8_t x : b) {
    s += digits[x >> 4];
    s += digits[x & 15];
  }
  return s;
}

void WriteNode(std::string& out, const Node& n, Path& path, bool isRoot) {
  if (!isRoot || !n.Values.empty()) {
    out += "key ";
    AppendQuoted(out, JoinPath(path));
    out += '\n';
  }
  for (const auto& [name, v] : n.Values) {
    out += "value ";
    AppendQuoted(out, name);
    switch (v.Type) {
      case TRegDataType::rdString:
        out += " sz ";
        AppendQuoted(out, v.Text);
        break;
      case TRegDataType::rdExpandString:
        out += " expand_sz ";
        AppendQuoted(out, v.Text);
        break;
      case TRegDataType::rdInteger:
        out += " dword " + IntToStr(static_cast<int32_t>(v.Number));
        break;
      case TRegDataType::rdInt64:
        out += " qword " + IntToStr(v.Number);
        break;
      case TRegDataType::rdBinary:
        out += " binary ";
        AppendQuoted(out, HexOf(v.Bytes));
        break;
      case TRegDataType::rdMultiString:
        out += " multi_sz";
        for (const auto& line : v.Lines) {
          out += ' ';
          AppendQuoted(out, line);
        }
        break;
      case TRegDataType::rdUnknown:
        out += " none";
        break;
    }
    out += '\n';
  }
  for (const auto& [key, child] : n.Children) {
    path.push_back(child->Name);
    WriteNode(out, *child, path, false);
    path.pop_back();
  }
}

const char* kHeader = "tarvosk-registry 1";

std::string Serialize(const Node& root, const std::string& rootName) {
  std::string out = std::string(kHeader) + "\n# " + rootName + "\n";
  Path path;
  WriteNode(out, root, path, true);
  return out;
}

struct Token {
  bool Quoted = false;
  std::string Text;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits one line into words and quoted strings; false on a malformed quote.
bool Tokenize(const std::string& line, std::vector<Token>& out) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      ++i;
      continue;
    }
    Token t;
    if (line[i] == '"') {
      t.Quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c != '\\') {
          t.Text += c;
          continue;
        }
        if (i >= line.size()) return false;
        char e = line[i++];
        switch (e) {
          case 'n':
            t.Text += '\n';
            break;
          case 'r':
            t.Text += '\r';
            break;
          case 't':
            t.Text += '\t';
            break;
          case '\\':
            t.Text += '\\';
            break;
          case '"':
            t.Text += '"';
            break;
          case 'x': {
            if (i + 2 > line.size()) return false;
            int h = HexDigit(line[i]), l = HexDigit(line[i + 1]);
            if (h < 0 || l < 0) return false;
            t.Text += static_cast<char>(h * 16 + l);
            i += 2;
            break;
          }
          default:
            return false;
        }
      }
      if (!closed) return false;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.Text += line[i++];
    }
    out.push_back(std::move(t));
  }
  return true;
}

std::unique_ptr<Node> Parse(const std::string& text, const std::string& file) {
  auto root = std::make_unique<Node>();
  Node* current = root.get();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const char* what) {
    throw ERegistryStoreError(Format("Registry store %s is damaged at line %d: %s", file, lineNo, what));
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::vector<Token> t;
    if (!Tokenize(line, t)) fail("unterminated or malformed quoted text");
    if (t.empty() || (!t[0].Quoted && !t[0].Text.empty() && t[0].Text[0] == '#')) continue;
    if (lineNo == 1) {
      if (line != kHeader) fail("unknown header");
      continue;
    }
    if (t[0].Quoted) fail("line must begin with key or value");
    if (t[0].Text == "key") {
      if (t.size() != 2 || !t[1].Quoted) fail("key needs one quoted path");
      current = &EnsureNode(*root, SplitPath(t[1].Text));
      continue;
    }
    if (t[0].Text != "value") fail("line must begin with key or value");
    if (t.size() < 3 || !t[1].Quoted || t[2].Quoted) fail("value needs a quoted name and a type");
    const std::string& type = t[2].Text;
    TRegValue v;
    if (type == "sz" || type == "expand_sz") {
      if (t.size() != 4 || !t[3].Quoted) fail("string value needs one quoted text");
      v = TRegValue::String(t[3].Text, type == "expand_sz");
    } else if (type == "dword" || type == "qword") {
      int64_t n = 0;
      if (t.size() != 4 || t[3].Quoted || !TryStrToInt64(t[3].Text, n)) fail("number value needs a decimal number");
      if (type == "dword") {
        if (n < INT32_MIN || n > int64_t(UINT32_MAX)) fail("dword value out of range");
        v = TRegValue::Integer(static_cast<int32_t>(static_cast<uint32_t>(n)));
      } else {
        v = TRegValue::Int64(n);
      }
    } else if (type == "binary") {
      if (t.size() != 4 || !t[3].Quoted || t[3].Text.size() % 2) fail("binary value needs quoted hex digits");
      std::vector<uint8_t> b;
      for (size_t i = 0; i < t[3].Text.size(); i += 2) {
        int h = HexDigit(t[3].Text[i]), l = HexDigit(t[3].Text[i + 1]);
        if (h < 0 || l < 0) fail("binary value needs quoted hex digits");
        b.push_back(static_cast<uint8_t>(h * 16 + l));
      }
      v = TRegValue::Binary(std::move(b));
    } else if (type == "multi_sz") {
      std::vector<std::string> lines;
      for (size_t i = 3; i < t.size(); ++i) {
        if (!t[i].Quoted) fail("multi-string lines must be quoted");
        lines.push_back(t[i].Text);
      }
      v = TRegValue::MultiString(std::move(lines));
    } else if (type == "none") {
      if (t.size() != 3) fail("typeless value takes no data");
    } else {
      fail("unknown value type");
    }
    current->SetValue(t[1].Text, v);
  }
  return root;
}

struct Stamp {
  bool Exists = false;
  dev_t Dev = 0;
  ino_t Ino = 0;
  off_t Size = 0;
  int64_t MTimeNs = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp StampOf(const std::string& file) {
  Stamp s;
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return s;
  s.Exists = true;
  s.Dev = st.st_dev;
  s.Ino = st.st_ino;
  s.Size = st.st_size;
  s.MTimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

std::string ReadWholeFile(const std::string& file, bool& exists) {
  exists = false;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (errno == ENOENT) return std::string();
    throw ERegistryStoreError(Format("Cannot read registry store %s: %s", file, std::strerror(errno)));
  }
  exists = true;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw ERegistryStoreError(Format("Cannot read registry store %s", file));
  return ss.str();
}

// Holds an exclusive lock on the store's lock file for its lifetime.
class StoreLock {
 public:
  explicit StoreLock(const std::string& lockFile) {
    FFd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (FFd < 0)
      throw ERegistryStoreError(Format("Cannot open registry lock file %s: %s", lockFile, std::strerror(errno)));
    while (flock(FFd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(FFd);
      throw ERegistryStoreError(Format("Cannot lock registry store %s: %s", lockFile, std::strerror(err)));
    }
  }
  ~StoreLock() { ::close(FFd); }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

 private:
  int FFd = -1;
};

void WriteAtomically(const std::string& file, const std::string& text) {
  const std::string dir = ExtractFileDir(file);
  std::string tmpl = dir + "/." + ExtractFileName(file) + ".XXXXXX";
  int fd = mkostemp(tmpl.data(), O_CLOEXEC);  // mode 0600
  if (fd < 0) throw ERegistryStoreError(Format("Cannot write registry store %s: %s", file, std::strerror(errno)));
  const char* p = text.data();
  size_t left = text.size();
  int err = 0;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (!err && fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && rename(tmpl.c_str(), file.c_str()) != 0) err = errno;
  if (err) {
    unlink(tmpl.c_str());
    throw ERegistryStoreError(Format("Cannot write registry store %s: %s", file, std::strerror(err)));
  }
}

struct Op {
  enum Kind { SetValue, DeleteValue, CreateKey, DeleteKey } What;
  Path Key;
  std::string Name;
  TRegValue Value;
};

void Apply(Node& root, const Op& op) {
  switch (op.What) {
    case Op::SetValue:
      EnsureNode(root, op.Key).SetValue(op.Name, op.Value);
      break;
    case Op::DeleteValue:
      if (Node* n = FindNode(root, op.Key)) n->DeleteValue(op.Name);
      break;
    case Op::CreateKey:
      EnsureNode(root, op.Key);
      break;
    case Op::DeleteKey:
      RemoveNode(root, op.Key);
      break;
  }
}

}  // namespace

// The cached tree of one store file and the changes not yet written.
struct TRegistry::Impl {
  std::string File, LockFile, RootName;
  std::unique_ptr<Node> Tree = std::make_unique<Node>();
  Stamp Loaded;
  bool Valid = false;
  std::vector<Op> Pending;

  // Reads the file again when it changed since it was read; pending changes stay applied.
  Node& Current() {
    const Stamp now = StampOf(File);
    if (!Valid || !(now == Loaded)) {
      bool exists = false;
      const std::string text = ReadWholeFile(File, exists);
      Tree = exists ? Parse(text, File) : std::make_unique<Node>();
      Loaded = exists ? now : Stamp{};
      Valid = true;
      for (const auto& op : Pending) Apply(*Tree, op);
    }
    return *Tree;
  }

  void Change(Op op, bool batching) {
    Apply(Current(), op);
    Pending.push_back(std::move(op));
    if (!batching) Commit();
  }

  void Commit() {
    if (Pending.empty()) return;
    std::vector<Op> ops;
    ops.swap(Pending);
    Valid = false;  // whatever happens, read the file again next time
    const std::string folder = ExtractFileDir(File);
    if (!ForceDirectories(folder, 0700))
      throw ERegistryStoreError(Format("Cannot create registry folder %s: %s", folder, std::strerror(errno)));
    StoreLock lock(LockFile);
    bool exists = false;
    const std::string text = ReadWholeFile(File, exists);
    auto fresh = exists ? Parse(text, File) : std::make_unique<Node>();
    for (const auto& op : ops) Apply(*fresh, op);
    WriteAtomically(File, Serialize(*fresh, RootName));
    Tree = std::move(fresh);
    Loaded = StampOf(File);
    Valid = true;
  }
};

namespace {
std::unique_ptr<TRegistry::Impl> MakeImpl(TRootKey root) {
  auto impl = std::make_unique<TRegistry::Impl>();
  impl->RootName = TRegistry::RootKeyName(root);
  impl->File = TRegistry::StoreFile(root);
  impl->LockFile = ExtractFileDir(impl->File) + "/." + impl->RootName + ".lock";
  return impl;
}
}  // namespace

TRegistry::TRegistry(TRootKey root) : FRoot(root), FImpl(MakeImpl(root)) {}

TRegistry::~TRegistry() {
  try {
    FImpl->Commit();
  } catch (...) {
    // Destructors cannot report; EndUpdate does.
  }
}

std::string TRegistry::RootKeyName(TRootKey root) {
  switch (root) {
    case TRootKey::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case TRootKey::CurrentUser:
      return "HKEY_CURRENT_USER";
    case TRootKey::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case TRootKey::Users:
      return "HKEY_USERS";
    case TRootKey::CurrentConfig:
      return "HKEY_CURRENT_CONFIG";
  }
  return "HKEY_UNKNOWN";
}

std::string TRegistry::StoreFolder() {
  const std::string config = XdgConfigHome();
  if (config.empty()) throw ERegistryStoreError("Cannot find the registry store: the home folder is unknown");
  return config + "/Tarvosk-registry";
}

std::string TRegistry::StoreFile(TRootKey root) {
  return StoreFolder() + "/" + RootKeyName(root) + ".reg";
}

void TRegistry::SetRootKey(TRootKey root) {
  if (root == FRoot) {
    CloseKey();
    return;
  }
  FImpl->Commit();
  CloseKey();
  FRoot = root;
  FImpl = MakeImpl(root);
}

std::vector<std::string> TRegistry::Resolve(const std::string& key) const {
  Path parts = SplitPath(key);
  if (!key.empty() && key[0] == '\\') return parts;
  if (!FHasCurrent) return parts;
  Path full = FCurrent;
  full.insert(full.end(), parts.begin(), parts.end());
  return full;
}

std::string TRegistry::CurrentPath() const {
  return FHasCurrent ? JoinPath(FCurrent) : std::string();
}

std::string TRegistry::Where(const std::string& name) const {
  std::string where = RootKeyName(FRoot);
  if (FHasCurrent && !FCurrent.empty()) where += "\\" + JoinPath(FCurrent);
  return Format("value \"%s\" of %s", name, where);
}

void TRegistry::RequireWritable(const std::string& what) const {
  if (FReadOnly)
    throw ERegistryException(
        Format("Cannot change %s: the key %s\\%s is open read-only", what, RootKeyName(FRoot), JoinPath(FCurrent)));
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
  Path path = Resolve(key);
  if (!FindNode(FImpl->Current(), path)) {
    if (!canCreate) return false;
    FImpl->Change({Op::CreateKey, path, {}, {}}, FUpdateCount > 0);
  }
  FCurrent = StoredNames(FImpl->Current(), path);
  FHasCurrent = true;
  FReadOnly = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
  Path path = Resolve(key);
  if (!FindNode(FImpl->Current(), path)) return false;
  FCurrent = StoredNames(FImpl->Current(), path);
  FHasCurrent = true;
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  FHasCurrent = false;
  FReadOnly = false;
  FCurrent.clear();
}

bool TRegistry::KeyExists(const std::string& key) {
  return FindNode(FImpl->Current(), Resolve(key)) != nullptr;
}

bool TRegistry::CreateKey(const std::string& key) {
  RequireWritable("key " + key);
  Path path = Resolve(key);
  if (path.empty()) return true;
  if (!FindNode(FImpl->Current(), path)) FImpl->Change({Op::CreateKey, path, {}, {}}, FUpdateCount > 0);
  return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
  RequireWritable("key " + key);
  Path path = Resolve(key);
  if (path.empty()) throw ERegistryException("Cannot delete the root key " + RootKeyName(FRoot));
  if (!FindNode(FImpl->Current(), path)) return false;
  FImpl->Change({Op::DeleteKey, path, {}, {}}, FUpdateCount > 0);
  return true;
}

bool TRegistry::ValueExists(const std::string& name) {
  return ReadValue(name).has_value();
}

bool TRegistry::DeleteValue(const std::string& name) {
  RequireWritable(Where(name));
  if (!ValueExists(name)) return false;
  FImpl->Change({Op::DeleteValue, FCurrent, name, {}}, FUpdateCount > 0);
  return true;
}

TRegDataType TRegistry::GetDataType(const std::string& name) {
  auto v = ReadValue(name);
  return v ? v->Type : TRegDataType::rdUnknown;
}

std::vector<std::string> TRegistry::GetKeyNames() {
  std::vector<std::string> out;
  if (Node* n = FindNode(FImpl->Current(), FHasCurrent ? FCurrent : Path{}))
    for (const auto& [key, child] : n->Children) out.push_back(child->Name);
  return out;
}

std::vector<std::string> TRegistry::GetValueNames() {
  std::vector<std::string> out;
  if (Node* n = FindNode(FImpl->Current(), FHasCurrent ? FCurrent : Path{}))
    for (const auto& v : n->Values) out.push_back(v.first);
  return out;
}

bool TRegistry::HasSubKeys() {
  return !GetKeyNames().empty();
}

std::optional<TRegValue> TRegistry::ReadValue(const std::string& name) {
  Node* n = FindNode(FImpl->Current(), FHasCurrent ? FCurrent : Path{});
  if (!n) return std::nullopt;
  if (TRegValue* v = n->FindValue(name)) return *v;
  return std::nullopt;
}

void TRegistry::WriteValue(const std::string& name, const TRegValue& value) {
  RequireWritable(Where(name));
  FImpl->Change({Op::SetValue, FHasCurrent ? FCurrent : Path{}, name, value}, FUpdateCount > 0);
}

namespace {
[[noreturn]] void WrongType(const std::string& where) {
  throw ERegistryException("Invalid data type for " + where);
}
}  // namespace

std::string TRegistry::ReadString(const std::string& name) {
  auto v = ReadValue(name);
  if (!v) return std::string();
  if (v->Type != TRegDataType::rdString && v->Type != TRegDataType::rdExpandString) WrongType(Where(name));
  return v->Text;
}

int32_t TRegistry::ReadInteger(const std::string& name) {
  auto v = ReadValue(name);
  if (!v) throw ERegistryException("Missing " + Where(name));
  if (v->Type != TRegDataType::rdInteger) WrongType(Where(name));
  return static_cast<int32_t>(v->Number);
}

int64_t TRegistry::ReadInt64(const std::string& name) {
  auto v = ReadValue(name);
  if (!v) throw ERegistryException("Missing " + Where(name));
  if (v->Type != TRegDataType::rdInt64 && v->Type != TRegDataType::rdInteger) WrongType(Where(name));
  return v->Number;
}

bool TRegistry::ReadBool(const std::string& name) {
  return ReadInteger(name) != 0;
}

double TRegistry::ReadFloat(const std::string& name) {
  auto v = ReadValue(name);
  if (!v) throw ERegistryException("Missing " + Where(name));
  if (v->Type != TRegDataType::rdBinary || v->Bytes.size() != sizeof(double)) WrongType(Where(name));
  double d = 0;
  std::memcpy(&d, v->Bytes.data(), sizeof d);
  return d;
}

std::vector<uint8_t> TRegistry::ReadBinaryData(const std::string& name) {
  auto v = ReadValue(name);
  if (!v) throw ERegistryException("Missing " + Where(name));
  if (v->Type != TRegDataType::rdBinary) WrongType(Where(name));
  return v->Bytes;
}

std::vector<std::string> TRegistry::ReadMultiString(const std::string& name) {
  auto v = ReadValue(name);
  if (!v) return {};
  if (v->Type != TRegDataType::rdMultiString) WrongType(Where(name));
  return v->Lines;
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  WriteValue(name, TRegValue::String(value));
}
void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
  WriteValue(name, TRegValue::String(value, true));
}
void TRegistry::WriteInteger(const std::string& name, int32_t value) {
  WriteValue(name, TRegValue::Integer(value));
}
void TRegistry::WriteInt64(const std::string& name, int64_t value) {
  WriteValue(name, TRegValue::Int64(value));
}
void TRegistry::WriteBool(const std::string& name, bool value) {
  WriteInteger(name, value ? 1 : 0);
}
void TRegistry::WriteFloat(const std::string& name, double value) {
  std::vector<uint8_t> b(sizeof value);
  std::memcpy(b.data(), &value, sizeof value);
  WriteValue(name, TRegValue::Binary(std::move(b)));
}
void TRegistry::WriteBinaryData(const std::string& name, const std::vector<uint8_t>& value) {
  WriteValue(name, TRegValue::Binary(value));
}
void TRegistry::WriteMultiString(const std::string& name, const std::vector<std::string>& lines) {
  WriteValue(name, TRegValue::MultiString(lines));
}

void TRegistry::BeginUpdate() {
  ++FUpdateCount;
}

void TRegistry::CancelUpdate() {
  if (FUpdateCount == 0) return;
  FUpdateCount = 0;
  FImpl->Pending.clear();
  FImpl->Valid = false;
}

void TRegistry::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) FImpl->Commit();
}
