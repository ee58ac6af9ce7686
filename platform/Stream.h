#pragma once
// Byte streams with the class library's semantics: TStream (abstract), TMemoryStream,
// TFileStream and TStringStream. Failures raise EStreamError descendants whose message
// holds the file path in double quotes and the system's error text.
#include <cstdint>
#include <string>
#include <vector>

#include "Exception.h"

class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EFCreateError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual void SetSize(int64_t newSize) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
  virtual int64_t Size();
  // Raise EReadError / EWriteError when fewer bytes move than asked.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  void WriteString(const std::string& s) { WriteBuffer(s.data(), static_cast<int64_t>(s.size())); }
  // Copies count bytes (all from the current position when 0) from source; returns the bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
  // The rest of the stream from the current position.
  std::string ReadAll();
};

class TMemoryStream : public TStream {
 public:
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void Clear();
  const uint8_t* Memory() const { return FData.data(); }
  std::string DataString() const { return std::string(FData.begin(), FData.end()); }
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// A stream over a std::string, for text in memory.
class TStringStream : public TMemoryStream {
 public:
  TStringStream() = default;
  explicit TStringStream(const std::string& s) {
    WriteString(s);
    SetPosition(0);
  }
};

enum TFileMode : uint32_t { fmCreate = 0xFFFF, fmOpenRead = 0x0000, fmOpenWrite = 0x0001, fmOpenReadWrite = 0x0002 };

// Unbuffered file stream over a POSIX descriptor. Created files get mode 0666 & ~umask
// unless a mode is given.
class TFileStream : public TStream {
 public:
  TFileStream(const std::string& path, uint32_t mode, int createPerms = 0666);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  const std::string& FileName() const { return FFileName; }
  int Handle() const { return FHandle; }
  // Flushes the file's data to the disk (fsync).
  void Flush();

 private:
  std::string FFileName;
  int FHandle = -1;
};

// Full path of a file name (relative names against the working folder).
std::string ExpandFileName(const std::string& path);
