#include "XMLStorage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Stream.h"
#include "TextUtils.h"
#include "XMLWriter.h"

namespace fs = std::filesystem;

namespace {

void SyncFolder(const fs::path& folder) {
  int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;  // the rename itself succeeded; a folder that cannot be opened is not synced
  ::fsync(dfd);
  ::close(dfd);
}

}  // namespace

// ---- float text ----

std::string XMLFloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  char buf[64];
  // d.dddddddddddddde[+-]xx: 15 significant digits, locale-independent
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
  std::string s(buf, res.ptr);
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t e = s.find('e');
  int exponent = std::atoi(s.c_str() + e + 1);
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  if (exponent >= -5 && exponent < 15) {
    if (exponent >= 0) {
      std::string intPart = digits.substr(0, std::min(digits.size(), static_cast<size_t>(exponent) + 1));
      intPart.append(static_cast<size_t>(exponent) + 1 - intPart.size(), '0');
      out += intPart;
      if (digits.size() > static_cast<size_t>(exponent) + 1)
        out += "." + digits.substr(static_cast<size_t>(exponent) + 1);
    } else {
      out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
  } else {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  }
  return out;
}

bool XMLStrToFloat(const std::string& text, double& value) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  std::string_view body = t;
  bool negative = false;
  if (body[0] == '+' || body[0] == '-') {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body.empty() || body[0] == '+' || body[0] == '-') return false;
  double v = 0;
  if (SameText(body, "NAN"))
    v = std::nan("");
  else if (SameText(body, "INF"))
    v = HUGE_VAL;
  else {
    auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return false;
  }
  value = negative ? -v : v;
  return true;
}

// ---- storage ----

TXMLStorage::TXMLStorage() = default;
TXMLStorage::~TXMLStorage() = default;

TXMLWriter& TXMLStorage::Writer() {
  if (!FWriter) throw Exception("XML storage: a value was written outside SaveToStream");
  return *FWriter;
}

TXMLReader& TXMLStorage::Reader() {
  if (!FReader) throw Exception("XML storage: a value was read outside LoadFromStream");
  return *FReader;
}

void TXMLStorage::BeginWriteNode(const std::string& name) {
  Writer().OpenElement(name);
}
void TXMLStorage::EndWriteNode(const std::string&) {
  Writer().CloseElement();
}
bool TXMLStorage::BeginReadNode(const std::string& name) {
  return Reader().OpenNode(name);
}
void TXMLStorage::EndReadNode(const std::string&) {
  Reader().CloseNode();
}

void TXMLStorage::WriteInteger(const std::string& name, int32_t value) {
  Writer().WriteElement(name, std::to_string(value));
}

void TXMLStorage::WriteFloat(const std::string& name, double value) {
  Writer().WriteElement(name, XMLFloatToStr(value));
}

void TXMLStorage::WriteString(const std::string& name, const std::string& value) {
  Writer().WriteElement(name, value);
}

bool TXMLStorage::ReadInteger(const std::string& name, int32_t& value) {
  std::string text;
  bool container = false;
  if (!Reader().ReadValue(name, text, container)) return false;
  if (container) {
    value = 0;
    return true;
  }
  int64_t v = 0;
  if (!TryStrToInt64(text, v) || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool TXMLStorage::ReadFloat(const std::string& name, double& value) {
  std::string text;
  bool container = false;
  if (!Reader().ReadValue(name, text, container)) return false;
  if (container) {
    value = 0.0;
    return true;
  }
  return XMLStrToFloat(text, value);
}

bool TXMLStorage::ReadString(const std::string& name, std::string& value) {
  value.clear();
  bool container = false;
  return Reader().ReadValue(name, value, container);
}

void TXMLStorage::LoadFromReader(TXMLReader&) {}

void TXMLStorage::LoadFromStream(TStream& stream) {
  TXMLReader reader(stream);
  reader.Parse();
  FReader = &reader;
  try {
    LoadFromReader(reader);
    Load();
  } catch (...) {
    FReader = nullptr;
    throw;
  }
  FReader = nullptr;
}

void TXMLStorage::SaveToStream(TStream& stream) {
  TXMLWriter writer(stream);
  writer.Indent = Indent;
  FWriter = &writer;
  try {
    writer.StartDocument();
    Save();
  } catch (...) {
    try {
      writer.EndDocument();
    } catch (...) {
      // the first failure is the one reported
    }
    FWriter = nullptr;
    throw;
  }
  FWriter = nullptr;
  writer.EndDocument();
}

void TXMLStorage::LoadFromFile(const std::string& fileName) {
  // Checked before opening, so that a pipe does not block the open, and again on the open
  // file, which may have been replaced meanwhile.
  auto check = [&](const struct stat& st, const std::string& path) {
    if (!S_ISREG(st.st_mode)) throw EFOpenError(Format("The file \"%s\" is not a regular file", path));
    if (st.st_size > MaxFileSize)
      throw EFOpenError(Format("The file \"%s\" is larger than %d MB and is not read", path, int(MaxFileSize >> 20)));
  };
  struct stat st {};
  if (::stat(fileName.c_str(), &st) == 0) check(st, ExpandFileName(fileName));
  TFileStream in(fileName, fmOpenRead);
  if (::fstat(in.Handle(), &st) == 0) check(st, in.FileName());
  LoadFromStream(in);
}

void TXMLStorage::SaveToFile(const std::string& fileName) {
  fs::path target(fileName);
  fs::path folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
      fs::create_directories(folder, ec);
      if (ec) throw EFCreateError(Format("Cannot create the folder \"%s\". %s", folder.string(), ec.message()));
    }
  }
  // A unique name beside the target, created with mode 0600.
  std::string tmp = fileName + ".tmp-XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) throw EFCreateError(Format("Cannot create file \"%s\". %s", tmp, std::strerror(errno)));
  ::close(fd);
  try {
    {
      TFileStream out(tmp, fmOpenReadWrite);
      SaveToStream(out);
      out.Flush();
    }
    if (::rename(tmp.c_str(), fileName.c_str()) != 0)
      throw EFCreateError(Format("Cannot replace file \"%s\". %s", fileName, std::strerror(errno)));
  } catch (...) {
    ::unlink(tmp.c_str());
    throw;
  }
  SyncFolder(folder);
}
