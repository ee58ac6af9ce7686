/*
 * Puts a single block of memory between callers and a file, used at one moment for pending writes
 * and at another for read-ahead. Write drops unread bytes first, while Read, Seek and SetSize
 * flush pending ones first, so the file pointer is put right before the block changes its role.
 */
#include "QuickFileStream.h"

#include <cstring>

TQuickFileStream::TQuickFileStream(const std::string& fileName, int bufferSize, uint32_t mode, int createPerms)
    : FFile(fileName, mode, createPerms),
      FBuffer(new char[bufferSize > 0 ? bufferSize : 1]),
      FBufferSize(bufferSize > 0 ? bufferSize : 1) {}

TQuickFileStream::~TQuickFileStream() {
  try {
    FlushBuffer();
  } catch (...) {
    // A destructor cannot report; callers that need the error call FlushBuffer first.
  }
}

void TQuickFileStream::FlushBuffer() {
  if (FWriteCount <= 0) return;
  const int64_t n = FWriteCount;
  // Cleared before the write, so that bytes whose write throws are not written again by the
  // destructor's flush.
  FWriteCount = 0;
  ++FFileWrites;
  FFile.WriteBuffer(FBuffer.get(), n);
}

void TQuickFileStream::DropReadAhead() {
  // The file pointer is ahead of the caller: with 8 bytes read and 3 handed out it goes back by 5.
  if (FReadCount > FReadPos) FFile.Seek(FReadPos - FReadCount, TSeekOrigin::soCurrent);
  FReadCount = 0;
  FReadPos = 0;
}

int64_t TQuickFileStream::Write(const void* buffer, int64_t count) {
  DropReadAhead();
  if (count <= 0) return 0;
  if (count <= FBufferSize - FWriteCount) {
    std::memcpy(FBuffer.get() + FWriteCount, buffer, static_cast<size_t>(count));
    FWriteCount += count;
    return count;
  }
  // What does not fit goes out behind the pending bytes without passing through the buffer;
  // flushing first keeps the order.
  FlushBuffer();
  ++FFileWrites;
  FFile.WriteBuffer(buffer, count);
  return count;
}

int64_t TQuickFileStream::Read(void* buffer, int64_t count) {
  FlushBuffer();
  if (count <= 0) return 0;
  char* out = static_cast<char*>(buffer);
  int64_t done = 0;
  const int64_t held = FReadCount - FReadPos;
  if (held > 0) {
    const int64_t n = std::min(held, count);
    std::memcpy(out, FBuffer.get() + FReadPos, static_cast<size_t>(n));
    FReadPos += n;
    done = n;
  }
  const int64_t rest = count - done;
  if (rest <= 0) return done;
  if (rest < FBufferSize) {
    FReadCount = FFile.Read(FBuffer.get(), FBufferSize);
    FReadPos = 0;
    // Near the end of the file FReadCount can be less than rest, and the result is then short.
    const int64_t n = std::min(rest, FReadCount);
    std::memcpy(out + done, FBuffer.get(), static_cast<size_t>(n));
    FReadPos = n;
    return done + n;
  }
  FReadCount = FReadPos = 0;
  return done + FFile.Read(out + done, rest);
}

int64_t TQuickFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  FlushBuffer();
  if (origin == TSeekOrigin::soCurrent && FReadCount > FReadPos) {
    // The file pointer stands after the read-ahead; the logical position is FReadPos into it.
    offset -= FReadCount - FReadPos;
  }
  FReadCount = FReadPos = 0;
  return FFile.Seek(offset, origin);
}

void TQuickFileStream::SetSize(int64_t newSize) {
  FlushBuffer();
  DropReadAhead();
  FFile.SetSize(newSize);
}
