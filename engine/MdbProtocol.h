#pragma once
// What the Access reader program (Tarvosk_mdbread) and the Access source (MdbAccess) say to
// each other through the reader's data pipe: records of a one-byte tag and fields, numbers
// as 8 little-endian bytes, texts as an 8-byte length and their bytes. The reader writes,
// the source reads; anything the reader or libmdb prints goes elsewhere (its messages).
// Header only; one thread per writer or reader.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace mdbproto {

// Records of the catalogue ("catalog FILE") and of the rows of a table ("rows FILE TABLE").
enum Tag : uint8_t {
  Version = 'V',       // text, Jet 3 flag
  Table = 'T',         // name, system flag, description, declared row count
  Column = 'C',        // of the last table
  Index = 'I',         // of the last table
  IndexColumn = 'K',   // of the last index
  TableEnd = 't',      // the last table is complete
  Relationship = 'R',  // name, tables, enforced and cascade flags, column pairs
  Query = 'Q',         // name of a saved select query
  Header = 'H',        // rows: declared row count, column count, then one Column record each
  Row = 'r',           // rows: one value per column
  End = 'E',           // the output is complete; rows: the number of rows read
  Error = 'X',         // the reader failed: message
};

// Kinds of a row value. VDamaged: a value the file does not give back whole, with a text
// saying what is wrong with it.
enum ValueKind : uint8_t { VNull, VBool, VInt, VFloat, VCurrency, VDecimal, VDate, VString, VBytes, VDamaged };

// Marker lines on the message channel, so that messages can be told apart by the table
// they came with: "\x01" + table number + "\n" before a table, "\x02\n" after it.
constexpr char TableMarkStart = '\x01';
constexpr char TableMarkEnd = '\x02';

class Writer {
 public:
  explicit Writer(int fd) : FFd(fd) {}
  void U8(uint8_t v) { FBuf.push_back(char(v)); }
  void I64(int64_t v) {
    for (int i = 0; i < 8; ++i) FBuf.push_back(char(uint64_t(v) >> (8 * i)));
  }
  void F64(double v) {
    int64_t bits;
    std::memcpy(&bits, &v, 8);
    I64(bits);
  }
  void Str(std::string_view s) {
    I64(int64_t(s.size()));
    FBuf.append(s.data(), s.size());
  }
  void Bytes(const void* data, size_t size) {
    I64(int64_t(size));
    FBuf.append(static_cast<const char*>(data), size);
  }
  // Writes what is buffered once it holds more than the given bytes; false when the pipe
  // is closed.
  bool Flush(size_t above = 0) {
    if (FBuf.size() <= above) return true;
    size_t done = 0;
    while (done < FBuf.size()) {
      const ssize_t n = ::write(FFd, FBuf.data() + done, FBuf.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += size_t(n);
    }
    FBuf.clear();
    return true;
  }

 private:
  int FFd;
  std::string FBuf;
};

// Reads the fields of records from bytes received so far; Need says how many more bytes a
// read needs, so that the caller can wait for them.
class Reader {
 public:
  explicit Reader(const std::string& data, size_t pos = 0) : FData(data), FPos(pos) {}
  bool Has(size_t n) const { return FData.size() - FPos >= n; }
  size_t Pos() const { return FPos; }
  uint8_t U8() {
    Require(1);
    return uint8_t(FData[FPos++]);
  }
  int64_t I64() {
    Require(8);
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(uint8_t(FData[FPos + size_t(i)])) << (8 * i);
    FPos += 8;
    return int64_t(v);
  }
  double F64() {
    const int64_t bits = I64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  std::string Str() {
    const int64_t n = I64();
    if (n < 0) throw Short();
    Require(size_t(n));
    std::string s = FData.substr(FPos, size_t(n));
    FPos += size_t(n);
    return s;
  }
  // Thrown when the record is not complete yet.
  struct Short {};

 private:
  void Require(size_t n) const {
    if (!Has(n)) throw Short();
  }
  const std::string& FData;
  size_t FPos;
};

}  // namespace mdbproto
