#pragma once
// TTextBuffer: a stream whose bytes are one std::string that a writer may append to and
// shorten directly, so that text is formatted in place instead of being built elsewhere and
// copied in (the row extractor formats rows straight into the import engine's block stream).
// After changing Text() the writer calls TextChanged, which puts the stream's position at
// its end.
#include <string>

class TTextBuffer {
 public:
  virtual ~TTextBuffer() = default;
  virtual std::string& Text() = 0;
  virtual void TextChanged() = 0;
};
