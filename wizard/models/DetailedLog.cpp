#include "DetailedLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CoreMeta.h"
#include "CryptFunx.h"
#include "DateTime.h"
#include "LogFunx.h"
#include "ProfileClasses.h"
#include "Stream.h"
#include "StringList.h"
#include "TextFunx.h"
#include "TextUtils.h"
#include "VersionInfo.h"

namespace {

const std::string kCRLF = "\r\n";

bool IsPasswordProperty(const std::string& name) {
  return name == "Password" || name == "AccessPwd" || name == "SSHPassword";
}

// The first bytes of the file, read while other programs may write it.
std::string ReadFileStart(const std::string& fileName, int64_t limit, bool& longer) {
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EFOpenError(Format("Cannot open file \"%s\". %s", fileName, std::strerror(errno)));
  std::string bytes;
  char buffer[4096];
  longer = false;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      throw EReadError(Format("Cannot read file \"%s\". %s", fileName, std::strerror(error)));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    if (static_cast<int64_t>(bytes.size()) > limit) {
      longer = true;
      bytes.resize(static_cast<size_t>(limit));
      break;
    }
  }
  ::close(fd);
  return bytes;
}

// The failed-SQL log is UTF-16LE with a byte-order mark; its text goes into the log as
// UTF-8 like the rest of the file. A piece cut in the middle of a character loses it.
std::string FailedSQLText(const std::string& bytes) {
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE)
    return bytes;
  std::u16string text;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    text.push_back(
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) text.pop_back();
  return Utf16ToUtf8(text);
}

}  // namespace

TDetailedLog::TDetailedLog() {
  // The password properties never reach the file; passwords inside other texts
  // (connection strings, statements) are masked in WriteString.
  OnSaveProperty = [](TPersistent&, const std::string& name, bool& accept) {
    if (IsPasswordProperty(name)) accept = false;
  };
}

// Every text value of the document comes through here, whatever object and whichever kind
// of property or list it comes from.
void TDetailedLog::WriteString(const std::string& name, const std::string& value) {
  TXMLStorage::WriteString(name, MaskPasswords(value));
}

const TPropTable* TDetailedLog::Published() const {
  using T = TDetailedLog;
  static const TPropTable t(
      nullptr, {
                   Prop::String<T>(
                       "Description", [](const T& o) { return o.FDescription; }, [](T&, const std::string&) {}),
                   Prop::String<T>("ProductName", &T::ProductName),
                   Prop::String<T>(
                       "ProductVersion", [](const T& o) { return o.FProductVersion; }, [](T&, const std::string&) {}),
                   Prop::String<T>(
                       "Date", [](const T& o) { return o.FDate; }, [](T&, const std::string&) {}),
                   Prop::Object<T>("Project", [](T& o) -> TPersistent* { return o.Project; }),
                   Prop::Object<T>("SourceDatabase", [](T& o) -> TPersistent* { return o.SourceDatabase; }),
               });
  return &t;
}

void TDetailedLog::BeforeSave() {
  FDescription = "Detailed log file. Please do not modify this file.";
  FProductVersion = GetFileVersion();
  FDate = FormatDateTime("yyyy-mm-dd hh:nn:ss", Now());
  TXMLStorage::BeforeSave();
}

std::string TDetailedLog::TruncationText() {
  return NamedText("sTextWasTruncated", std::string(47, '.') + "\r\nText was truncated!");
}

void TDetailedLog::WriteCommentBlock(TStream& stream, const TStringList& lines, const std::string& title) {
  stream.WriteString(kCRLF + "<!-- " + title);
  // Masked as one text: a statement's password may stand on a line after its key word.
  TStringList masked;
  masked.SetText(MaskPasswords(lines.Text()));
  int64_t total = 0;
  for (int i = 0; i < masked.Count(); ++i) {
    const std::string& line = masked[i];
    stream.WriteString(kCRLF + line);
    total += static_cast<int64_t>(line.size()) + 2;
    if (total > BlockLimit - 1 && i + 1 < masked.Count()) {
      stream.WriteString(kCRLF + TruncationText());
      break;
    }
  }
  stream.WriteString("-->");
}

void TDetailedLog::WriteSQLErrorsLog(TStream& stream) {
  bool longer = false;
  const std::string bytes = ReadFileStart(SQLErrorsLogFile, BlockLimit, longer);
  stream.WriteString(kCRLF + "<!-- SQL errors log" + kCRLF);
  stream.WriteString(MaskPasswords(FailedSQLText(bytes)));
  if (longer) stream.WriteString(kCRLF + TruncationText());
  stream.WriteString("-->");
}

void TDetailedLog::SaveToStream(TStream& stream) {
  const int64_t start = stream.Position();
  TXMLStorage::SaveToStream(stream);
  if (SQLScript) WriteCommentBlock(stream, *SQLScript, "SQL Script");
  if (TransferLog) WriteCommentBlock(stream, *TransferLog, "Transfer data log");
  if (!SQLErrorsLogFile.empty()) WriteSQLErrorsLog(stream);
  stream.SetPosition(start);
  const std::string digest = GetStreamMD5(stream);
  stream.Seek(0, TSeekOrigin::soEnd);
  stream.WriteString(kCRLF + digest);
}
