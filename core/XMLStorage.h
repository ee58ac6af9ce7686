#pragma once
// TXMLStorage: the property storage over the XML writer and reader. A class that wants
// an XML form derives from it and publishes its data, or attaches itself as the
// StoredObject of a short-lived TXMLStorage. Loading parses the whole document before any
// property is touched, so a malformed or truncated file leaves the object as it was.
// Saving to a file writes a temporary file beside it (mode 0600), syncs it and renames it
// into place. One thread at a time.
#include <cstdint>
#include <string>

#include "CommonStorage.h"

class TStream;
class TXMLReader;
class TXMLWriter;

class TXMLStorage : public TBaseStorage {
 public:
  TXMLStorage();
  ~TXMLStorage() override;
  std::string ClassName() const override { return "TXMLStorage"; }

  bool Indent = true;  // handed to the writer

  // The largest file LoadFromFile reads.
  static constexpr int64_t MaxFileSize = int64_t(64) << 20;

  // Raises Exception naming the file when it cannot be opened, is not a regular file or is
  // larger than MaxFileSize, and the reader's EXMLReaderException on a malformed or
  // truncated document.
  void LoadFromFile(const std::string& fileName);
  // Reads from the stream's current position to its end.
  virtual void LoadFromStream(TStream& stream);
  // Creates missing folders; the previous file stays intact until the new one is complete.
  // SaveToStream gets a file stream that can also be read and repositioned.
  void SaveToFile(const std::string& fileName);
  virtual void SaveToStream(TStream& stream);

 protected:
  // Called after parsing, before the properties are read.
  virtual void LoadFromReader(TXMLReader& reader);

  void BeginWriteNode(const std::string& name) override;
  void EndWriteNode(const std::string& name) override;
  bool BeginReadNode(const std::string& name) override;
  void EndReadNode(const std::string& name) override;
  void WriteInteger(const std::string& name, int32_t value) override;
  void WriteFloat(const std::string& name, double value) override;
  void WriteString(const std::string& name, const std::string& value) override;
  bool ReadInteger(const std::string& name, int32_t& value) override;
  bool ReadFloat(const std::string& name, double& value) override;
  bool ReadString(const std::string& name, std::string& value) override;

 private:
  TXMLWriter& Writer();
  TXMLReader& Reader();
  TXMLWriter* FWriter = nullptr;  // only during a save
  TXMLReader* FReader = nullptr;  // only during a load
};

// The float text of the document: general format, 15 significant digits, "." as the
// decimal separator whatever the locale ("2.5", "1E20", "-0.001").
std::string XMLFloatToStr(double value);
// Reads that form (and any plain decimal or exponent form); false when it does not convert.
bool XMLStrToFloat(const std::string& text, double& value);
