#pragma once
// TQuickFileStream: a file stream with one large buffer that serves either pending
// writes or read-ahead, never both. The import engine writes the SQL script file and the
// failed-SQL log through it. One thread at a time.
#include <memory>
#include <string>

#include "Stream.h"

class TQuickFileStream : public TStream {
 public:
  // Mode fmCreate creates or truncates (read/write); any other mode opens an existing file.
  // createPerms applies to created files (0600 for files that may hold statements with data).
  TQuickFileStream(const std::string& fileName, int bufferSize, uint32_t mode, int createPerms = 0600);
  ~TQuickFileStream() override;
  TQuickFileStream(const TQuickFileStream&) = delete;
  TQuickFileStream& operator=(const TQuickFileStream&) = delete;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t newSize) override;
  // Writes out pending bytes (raises EWriteError on failure).
  void FlushBuffer();

  const std::string& FileName() const { return FFile.FileName(); }
  // Number of write calls that reached the file (for tests of the buffering rule).
  int FileWrites() const { return FFileWrites; }

 private:
  void DropReadAhead();
  TFileStream FFile;
  std::unique_ptr<char[]> FBuffer;
  int64_t FBufferSize;
  int64_t FWriteCount = 0;
  int64_t FReadCount = 0;
  int64_t FReadPos = 0;
  int FFileWrites = 0;
};
