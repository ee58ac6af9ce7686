#include "MdbAccess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "MdbProtocol.h"
#include "TextUtils.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string DamagedText(const std::string& path, const std::string& what) {
  return "The Access file " + path + " is damaged: " + what;
}

std::string EncryptedText(const std::string& path) {
  return "The Access file " + path + " is encrypted and cannot be read";
}

// The RC4 stream cipher, with which Jet masks the end of its header page.
void Rc4(const uint8_t* key, size_t keyLength, uint8_t* data, size_t length) {
  uint8_t s[256];
  for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + s[i] + key[size_t(i) % keyLength]) & 255;
    std::swap(s[i], s[j]);
  }
  for (size_t k = 0, i = 0, j = 0; k < length; ++k) {
    i = (i + 1) & 255;
    j = (j + s[i]) & 255;
    std::swap(s[i], s[j]);
    data[k] ^= s[(s[i] + s[j]) & 255];
  }
}

uint32_t U32At(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string SignalName(int sig) {
  const char* d = strsignal(sig);
  return "signal " + std::to_string(sig) + (d ? std::string(" (") + d + ")" : std::string());
}

// A message line of the reader as it may appear in an error: the first line, at most 200 bytes.
std::string FirstLine(const std::string& text) {
  std::string line = Trim(text.substr(0, text.find('\n')));
  if (line.size() > 200) line = line.substr(0, 197) + "...";
  return line;
}

}  // namespace

// ---- header ----------------------------------------------------------------------------

TMdbHeader ReadMdbHeader(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) throw EAccessError("Access file not found: " + path);
  std::ifstream in(path, std::ios::binary);
  uint8_t page[0x100] = {0};
  in.read(reinterpret_cast<char*>(page), sizeof page);
  const auto got = size_t(in.gcount());
  static const uint8_t magic[4] = {0x00, 0x01, 0x00, 0x00};
  const bool jet = std::memcmp(page + 4, "Standard Jet DB", 15) == 0;
  const bool ace = std::memcmp(page + 4, "Standard ACE DB", 15) == 0;
  if (got < sizeof page || std::memcmp(page, magic, 4) != 0 || (!jet && !ace))
    throw EAccessError("The file " + path + " is not an Access database");
  TMdbHeader h;
  h.Version = page[0x14];
  // From 0x18 on the header is masked with RC4 under a fixed key, 126 bytes in Jet 3, 128 after.
  static const uint8_t key[4] = {0xC7, 0xDA, 0x39, 0x6B};
  Rc4(key, 4, page + 0x18, h.Version == 0 ? 126 : 128);
  h.Encrypted = U32At(page + 0x3E) != 0;
  if (h.Version == 0) {
    // Jet 3: up to 20 characters of 8 bits.
    for (int i = 0; i < 20 && page[0x42 + i]; ++i) h.Password += char(page[0x42 + i]);
    if (!IsValidUtf8(h.Password)) h.Password = Utf16ToUtf8(std::u16string(h.Password.begin(), h.Password.end()));
  } else {
    // Jet 4 and later: up to 20 UTF-16 characters, masked once more with the whole days of
    // the creation date (a double at 0x72) as a 32-bit number.
    double created = 0;
    std::memcpy(&created, page + 0x72, 8);
    const uint32_t days = std::isfinite(created) && created > -2e9 && created < 2e9 ? uint32_t(int32_t(created)) : 0;
    uint8_t mask[4];
    for (int i = 0; i < 4; ++i) mask[i] = uint8_t(days >> (8 * i));
    std::u16string text;
    for (int i = 0; i < 40; i += 2) {
      const char16_t c = char16_t((page[0x42 + i] ^ mask[i % 4]) | (page[0x43 + i] ^ mask[(i + 1) % 4]) << 8);
      if (c == 0) break;
      text += c;
    }
    h.Password = Utf16ToUtf8(text);
  }
  return h;
}

// ---- the reader process ----------------------------------------------------------------

// One run of the reader program: its data pipe (records) and its message pipe (what it
// and libmdb print, with the table markers), watched against the limits.
class TMdbReaderProcess {
 public:
  TMdbReaderProcess(const std::string& path, const std::vector<std::string>& args) : FPath(path) {
    const TMdbReaderLimits& limits = TMdbFile::Limits();
    FLimits = limits;
    const std::string program = TMdbFile::ReaderProgram();
    int data[2], messages[2];
    if (pipe2(data, O_CLOEXEC) != 0)
      throw EAccessError("Cannot start the Access reader: " + std::string(strerror(errno)));
    if (pipe2(messages, O_CLOEXEC) != 0) {
      ::close(data[0]);
      ::close(data[1]);
      throw EAccessError("Cannot start the Access reader: " + std::string(strerror(errno)));
    }
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--memory-limit");
    argv.push_back(std::to_string(FLimits.MemoryMB));
    std::vector<char*> av;
    for (auto& a : argv) av.push_back(a.data());
    av.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, messages[1], 1);
    posix_spawn_file_actions_adddup2(&actions, messages[1], 2);
    posix_spawn_file_actions_adddup2(&actions, data[1], 3);
    // Nothing else of this process (database connections, files) is the reader's.
    posix_spawn_file_actions_addclosefrom_np(&actions, 4);
    const int rc = posix_spawn(&FPid, program.c_str(), &actions, nullptr, av.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(data[1]);
    ::close(messages[1]);
    FData = data[0];
    FMessages = messages[0];
    if (rc != 0) {
      Close();
      throw EAccessError("Cannot start the Access reader " + program + ": " + strerror(rc));
    }
    FLastOutput = std::chrono::steady_clock::now();
  }

  ~TMdbReaderProcess() {
    if (FPid > 0) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, nullptr, 0);
    }
    Close();
  }
  TMdbReaderProcess(const TMdbReaderProcess&) = delete;
  TMdbReaderProcess& operator=(const TMdbReaderProcess&) = delete;

  // Bytes of records received and not yet taken.
  std::string& Data() { return FBuffer; }
  size_t& Pos() { return FPos; }

  // Waits for more record bytes; false at the end of the data. Raises EAccessError for a
  // reader that stalls or prints without end.
  bool Receive() {
    if (FPos > (1u << 20)) {
      FBuffer.erase(0, FPos);
      FPos = 0;
    }
    for (;;) {
      if (FData < 0) return false;
      pollfd fds[2] = {{FData, POLLIN, 0}, {FMessages, POLLIN, 0}};
      const int n = ::poll(fds, FMessages >= 0 ? 2 : 1, 1000);
      if (n < 0 && errno != EINTR) Fail("the reader cannot be watched: " + std::string(strerror(errno)));
      if (FMessages >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) ReadMessages();
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[65536];
        const ssize_t got = ::read(FData, buf, sizeof buf);
        if (got > 0) {
          FBuffer.append(buf, size_t(got));
          FLastOutput = std::chrono::steady_clock::now();
          return true;
        }
        if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
          ::close(FData);
          FData = -1;
          return false;
        }
      }
      const auto idle = std::chrono::steady_clock::now() - FLastOutput;
      if (idle > std::chrono::seconds(FLimits.StallSeconds))
        Fail("the reader gave no output for " + std::to_string(FLimits.StallSeconds) + " seconds (it was stopped)");
    }
  }

  // Reads the messages that are left and waits for the reader's end: empty when it ended
  // normally, otherwise why it did not.
  std::string Finish() {
    while (FMessages >= 0) {
      pollfd fd = {FMessages, POLLIN, 0};
      if (::poll(&fd, 1, 1000) > 0)
        ReadMessages();
      else if (std::chrono::steady_clock::now() - FLastOutput > std::chrono::seconds(FLimits.StallSeconds))
        break;
    }
    int status = 0;
    const pid_t pid = std::exchange(FPid, -1);
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
      if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGXCPU) return "the reader ran out of its CPU time";
        return "the reader was ended by " + SignalName(sig);
      }
      if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 2)
        return "the reader ended with exit code " + std::to_string(WEXITSTATUS(status));
    }
    return {};
  }

  // Whether the reader printed anything but markers.
  bool HasMessages() const { return FMessageLines > 0; }
  // Messages outside any table, and those of each table by its catalogue number.
  const std::string& FileMessages() const { return FFileMessages; }
  const std::vector<std::pair<int, std::string>>& TableMessages() const { return FTableMessages; }
  // Every message, in order (without markers).
  std::string AllMessages() const {
    std::string out = FFileMessages;
    for (const auto& [n, text] : FTableMessages) out += text;
    return out;
  }

  [[noreturn]] void Fail(const std::string& what) {
    if (FPid > 0) {
      ::kill(FPid, SIGKILL);
      ::waitpid(FPid, nullptr, 0);
      FPid = -1;
    }
    throw EAccessError(DamagedText(FPath, what));
  }

 private:
  void ReadMessages() {
    char buf[65536];
    const ssize_t got = ::read(FMessages, buf, sizeof buf);
    if (got <= 0) {
      if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(FMessages);
        FMessages = -1;
      }
      return;
    }
    FLastOutput = std::chrono::steady_clock::now();
    FMessageBytes += got;
    FPending.append(buf, size_t(got));
    size_t eol;
    while ((eol = FPending.find('\n')) != std::string::npos) {
      const std::string line = FPending.substr(0, eol + 1);
      FPending.erase(0, eol + 1);
      if (line[0] == mdbproto::TableMarkStart) {
        FTable = std::atoi(line.c_str() + 1);
        FTableMessages.emplace_back(FTable, std::string());
        continue;
      }
      if (line[0] == mdbproto::TableMarkEnd) {
        FTable = -1;
        continue;
      }
      ++FMessageLines;
      if (FTable >= 0 && !FTableMessages.empty()) {
        if (FTableMessages.back().second.size() < 4096) FTableMessages.back().second += line;
      } else if (FFileMessages.size() < 4096) {
        FFileMessages += line;
      }
    }
    if (FMessageBytes > FLimits.MessageBytes) {
      const std::string first = FirstLine(AllMessages().empty() ? FPending : AllMessages());
      Fail("the reader printed more than " + std::to_string(FLimits.MessageBytes >> 10) +
           " KB of warnings (it was stopped); the first: " + first);
    }
  }

  void Close() {
    if (FData >= 0) ::close(FData);
    if (FMessages >= 0) ::close(FMessages);
    FData = FMessages = -1;
  }

  std::string FPath;
  TMdbReaderLimits FLimits;
  pid_t FPid = -1;
  int FData = -1, FMessages = -1;
  std::string FBuffer;
  size_t FPos = 0;
  std::string FPending;
  int64_t FMessageBytes = 0;
  int64_t FMessageLines = 0;
  int FTable = -1;
  std::string FFileMessages;
  std::vector<std::pair<int, std::string>> FTableMessages;
  std::chrono::steady_clock::time_point FLastOutput;
};

namespace {

// Reads one record at the reader's current position, waiting for its bytes; false at the
// end of the data.
template <class F>
bool NextRecord(TMdbReaderProcess& reader, F&& parse) {
  for (;;) {
    try {
      mdbproto::Reader r(reader.Data(), reader.Pos());
      if (r.Has(1)) {
        parse(r);
        reader.Pos() = r.Pos();
        return true;
      }
    } catch (const mdbproto::Reader::Short&) {
      // Not a whole record yet: read more of the reader's output and try again.
    }
    if (!reader.Receive()) {
      if (reader.Pos() < reader.Data().size()) reader.Fail("the reader's output ends inside a record");
      return false;
    }
  }
}

TMdbColumn ReadColumn(mdbproto::Reader& r) {
  TMdbColumn c;
  c.Name = r.Str();
  c.Type = int(r.I64());
  c.Size = int(r.I64());
  c.Precision = int(r.I64());
  c.Scale = int(r.I64());
  const int64_t flags = r.I64();
  c.AutoNumber = flags & 1;
  c.GuidAuto = flags & 2;
  c.Required = flags & 4;
  c.HasDefault = flags & 8;
  c.DefaultValue = r.Str();
  c.Description = r.Str();
  return c;
}

}  // namespace

// ---- file ------------------------------------------------------------------------------

TMdbReaderLimits& TMdbFile::Limits() {
  static TMdbReaderLimits limits;
  return limits;
}

std::string TMdbFile::ReaderProgram() {
  auto runnable = [](const std::string& p) { return !p.empty() && ::access(p.c_str(), X_OK) == 0; };
  if (const char* env = std::getenv("TARVOSK_MDB_READER"); env && *env) {
    if (runnable(env)) return env;
    throw EAccessError(std::string("The Access reader ") + env + " (TARVOSK_MDB_READER) cannot be run");
  }
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::string beside = (self.parent_path() / "Tarvosk_mdbread").string();
    if (runnable(beside)) return beside;
  }
#ifdef TV_MDB_READER_PATH
  if (runnable(TV_MDB_READER_PATH)) return TV_MDB_READER_PATH;
#endif
  throw EAccessError(
      "The Access reader program Tarvosk_mdbread is missing: it belongs beside the program "
      "(or name it in TARVOSK_MDB_READER)");
}

TMdbFile::TMdbFile(const std::string& path, const std::string& password) : FPath(path) {
  const TMdbHeader header = ReadMdbHeader(path);
  // From Access 2010 on a database password encrypts the file.
  if (header.Encrypted && header.Version >= 3) throw EAccessError(EncryptedText(path));
  if (!header.Encrypted && !header.Password.empty() && header.Password != password) {
    throw EAccessError("The Access file " + path + " is protected by a database password: " +
                       (password.empty() ? std::string("no password was given")
                                         : std::string("the password given is not the file's")));
  }

  TMdbReaderProcess reader(path, {"catalog", path});
  std::vector<int> catalogueNumbers;  // of FTables, for the messages
  std::string error;
  bool complete = false;
  TMdbTableInfo* table = nullptr;
  TMdbIndex* index = nullptr;
  while (NextRecord(reader, [&](mdbproto::Reader& r) {
    switch (r.U8()) {
      case mdbproto::Version:
        FVersion = r.Str();
        FJet3 = r.I64() != 0;
        break;
      case mdbproto::Table: {
        TMdbTableInfo t;
        t.Name = r.Str();
        t.System = r.I64() != 0;
        t.Description = r.Str();
        t.RowCount = r.I64();
        FTables.push_back(std::move(t));
        table = &FTables.back();
        index = nullptr;
        break;
      }
      case mdbproto::Column:
        if (!table) throw mdbproto::Reader::Short();
        table->Columns.push_back(ReadColumn(r));
        break;
      case mdbproto::Index: {
        if (!table) throw mdbproto::Reader::Short();
        TMdbIndex x;
        x.Name = r.Str();
        const int64_t flags = r.I64();
        x.Primary = flags & 1;
        x.Unique = flags & 2;
        x.IgnoreNulls = flags & 4;
        x.Required = flags & 8;
        table->Indexes.push_back(std::move(x));
        index = &table->Indexes.back();
        break;
      }
      case mdbproto::IndexColumn: {
        TMdbIndexColumn c;
        c.Name = r.Str();
        c.Desc = r.I64() != 0;
        if (index) index->Columns.push_back(std::move(c));
        break;
      }
      case mdbproto::TableEnd:
        table = nullptr, index = nullptr;
        break;
      case mdbproto::Relationship: {
        TMdbRelationship rel;
        rel.Name = r.Str();
        rel.Table = r.Str();
        rel.ReferencedTable = r.Str();
        const int64_t flags = r.I64();
        rel.Enforced = flags & 1;
        rel.CascadeUpdate = flags & 2;
        rel.CascadeDelete = flags & 4;
        for (int64_t n = r.I64(); n > 0; --n) {
          rel.Columns.push_back(r.Str());
          rel.ReferencedColumns.push_back(r.Str());
        }
        FRelationships.push_back(std::move(rel));
        break;
      }
      case mdbproto::Query:
        FQueries.push_back(r.Str());
        break;
      case mdbproto::End:
        complete = true;
        break;
      case mdbproto::Error:
        error = r.Str();
        break;
      default:
        reader.Fail("the reader's output cannot be read");
    }
  })) {
  }
  const std::string ended = reader.Finish();
  if (!ended.empty() || !error.empty() || !complete) {
    std::string why = !error.empty() ? error : !ended.empty() ? ended : "the reader's output ends early";
    // A file encrypted in the Jet way shows as a catalogue that cannot be read.
    if (header.Encrypted) throw EAccessError(EncryptedText(path));
    if (why == "it is not an Access database or cannot be opened")
      throw EAccessError("The file " + path + " is not an Access database or cannot be read");
    const std::string messages = FirstLine(reader.AllMessages());
    if (!messages.empty()) why += "; the reader printed: " + messages;
    throw EAccessError(DamagedText(path, why));
  }
  // Messages before the first table or after the last concern the whole file.
  if (!reader.FileMessages().empty()) throw EAccessError(DamagedText(path, FirstLine(reader.FileMessages())));
  // The markers count catalogue entries; the tables are the table entries among them in order.
  size_t next = 0;
  for (const auto& [number, text] : reader.TableMessages()) {
    (void)number;
    if (next < FTables.size()) {
      if (!text.empty())
        for (const std::string& line : SplitString(TrimRight(text), '\n')) FTables[next].Warnings.push_back(Trim(line));
      ++next;
    }
  }
}

TMdbFile::~TMdbFile() = default;

std::vector<std::string> TMdbFile::TableNames(bool withSystem) const {
  std::vector<std::string> out;
  for (const TMdbTableInfo& t : FTables)
    if (withSystem || !t.System) out.push_back(t.Name);
  return out;
}

bool TMdbFile::HasTable(const std::string& name) const {
  for (const TMdbTableInfo& t : FTables)
    if (t.Name == name) return true;
  return false;
}

bool TMdbFile::IsSystemTable(const std::string& name) const {
  for (const TMdbTableInfo& t : FTables)
    if (t.Name == name) return t.System;
  return false;
}

const TMdbTableInfo& TMdbFile::ReadTable(const std::string& name) const {
  for (const TMdbTableInfo& t : FTables)
    if (t.Name == name) return t;
  throw EAccessError("Table " + name + " not found in Access file " + FPath);
}

// ---- rows ------------------------------------------------------------------------------

TMdbTableCursor::TMdbTableCursor(const TMdbFile& file, const std::string& table) : FFile(file), FTable(table) {
  const TMdbTableInfo& info = file.ReadTable(table);
  if (!info.Warnings.empty()) Damaged(info.Warnings.front());
  FReader = std::make_unique<TMdbReaderProcess>(file.Path(), std::vector<std::string>{"rows", file.Path(), table});
  bool header = false;
  std::string error;
  while (!header && NextRecord(*FReader, [&](mdbproto::Reader& r) {
    switch (r.U8()) {
      case mdbproto::Header: {
        FDeclaredRows = r.I64();
        const int64_t n = r.I64();
        for (int64_t i = 0; i < n; ++i) {
          if (r.U8() != mdbproto::Column) throw mdbproto::Reader::Short();
          FColumns.push_back(ReadColumn(r));
        }
        header = true;
        break;
      }
      case mdbproto::Error:
        error = r.Str();
        break;
      default:
        FReader->Fail("the reader's output cannot be read");
    }
  })) {
  }
  if (!header) {
    const std::string ended = FReader->Finish();
    Damaged(!error.empty() ? error : !ended.empty() ? ended : "the reader's output ends early");
  }
}

TMdbTableCursor::~TMdbTableCursor() = default;

void TMdbTableCursor::Damaged(const std::string& what) {
  FDone = true;
  if (FReader) FReader->Fail("table " + FTable + ": " + what);
  throw EAccessError(DamagedText(FFile.Path(), "table " + FTable + ": " + what));
}

bool TMdbTableCursor::Next(std::vector<Variant>& row) {
  if (FDone) return false;
  bool gotRow = false, end = false;
  int64_t endCount = 0;
  std::string error;
  const bool any = NextRecord(*FReader, [&](mdbproto::Reader& r) {
    switch (r.U8()) {
      case mdbproto::Row: {
        row.resize(FColumns.size());
        FValueErrors.assign(FColumns.size(), std::string());
        for (size_t i = 0; i < FColumns.size(); ++i) {
          switch (r.U8()) {
            case mdbproto::VDamaged:
              row[i] = Variant::Null();
              FValueErrors[i] = DamagedText(FFile.Path(), r.Str());
              break;
            case mdbproto::VNull:
              row[i] = Variant::Null();
              break;
            case mdbproto::VBool:
              row[i] = Variant(r.I64() != 0);
              break;
            case mdbproto::VInt:
              row[i] = Variant(r.I64());
              break;
            case mdbproto::VCurrency:
              row[i] = Variant::FromCurrency(r.I64());
              break;
            case mdbproto::VFloat:
              row[i] = Variant(r.F64());
              break;
            case mdbproto::VDate:
              row[i] = Variant::FromDate(r.F64());
              break;
            case mdbproto::VDecimal:
              row[i] = Variant::FromDecimal(r.Str());
              break;
            case mdbproto::VString:
              row[i] = Variant(r.Str());
              break;
            case mdbproto::VBytes: {
              const std::string b = r.Str();
              row[i] = Variant::FromBytes(std::vector<uint8_t>(b.begin(), b.end()));
              break;
            }
            default:
              FReader->Fail("the reader's output cannot be read");
          }
        }
        gotRow = true;
        break;
      }
      case mdbproto::End:
        end = true;
        endCount = r.I64();
        break;
      case mdbproto::Error:
        error = r.Str();
        break;
      default:
        FReader->Fail("the reader's output cannot be read");
    }
  });
  // A warning about this table fails it as soon as it is seen.
  if (FReader->HasMessages()) Damaged(FirstLine(FReader->AllMessages()));
  if (gotRow) {
    ++FRowsRead;
    if (FRowsRead > FDeclaredRows)
      Damaged("it holds " + std::to_string(FDeclaredRows) + " rows by its definition, but more can be read");
    return true;
  }
  const std::string ended = FReader->Finish();
  if (FReader->HasMessages()) Damaged(FirstLine(FReader->AllMessages()));
  if (!error.empty()) Damaged(error);
  if (!ended.empty()) Damaged(ended);
  if (!any || !end) Damaged("the reader's output ends early");
  FDone = true;
  if (endCount != FRowsRead || FRowsRead != FDeclaredRows)
    Damaged("it holds " + std::to_string(FDeclaredRows) + " rows by its definition, " + std::to_string(FRowsRead) +
            " could be read");
  return false;
}

TFieldType MdbFieldType(const TMdbColumn& col) {
  switch (col.Type) {
    case MdbType::Bool:
      return TFieldType::ftBoolean;
    case MdbType::Byte:
      return TFieldType::ftWord;
    case MdbType::Int:
      return TFieldType::ftSmallint;
    case MdbType::LongInt:
      return col.AutoNumber ? TFieldType::ftAutoInc : TFieldType::ftInteger;
    case MdbType::Complex:
      return TFieldType::ftInteger;
    case MdbType::BigInt:
      return TFieldType::ftLargeint;
    case MdbType::Money:
      return TFieldType::ftCurrency;
    case MdbType::Float:
    case MdbType::Double:
      return TFieldType::ftFloat;
    case MdbType::DateTime:
      return TFieldType::ftDateTime;
    case MdbType::Binary:
      return TFieldType::ftVarBytes;
    case MdbType::Text:
      return TFieldType::ftWideString;
    case MdbType::OLE:
      return TFieldType::ftBlob;
    case MdbType::Memo:
      return TFieldType::ftWideMemo;
    case MdbType::RepID:
      return TFieldType::ftGuid;
    case MdbType::Numeric:
      return TFieldType::ftFMTBcd;
    default:
      return TFieldType::ftUnknown;
  }
}
