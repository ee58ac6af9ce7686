#include "XMLWriter.h"

#include "CommonStorage.h"
#include "Stream.h"
#include "TextUtils.h"

// ---- writer ----

TXMLWriter::TXMLWriter(TStream& stream) : FStream(stream) {}

void TXMLWriter::WriteLine(const std::string& line) {
  if (line.empty()) return;
  std::string out;
  size_t depth = Indent ? static_cast<size_t>(FOpen.Count()) : 0;
  out.reserve(depth * 2 + line.size() + 2);
  out.append(depth * 2, ' ');
  out += line;
  out += "\r\n";
  FStream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

void TXMLWriter::StartDocument() {
  WriteLine("<?xml version=\"1.0\" standalone =\"yes\"?>");
  OpenElement(FRootName);
}

void TXMLWriter::OpenElement(const std::string& name) {
  WriteLine("<" + name + ">");
  FOpen.Add(name);
}

void TXMLWriter::CloseElement() {
  if (FOpen.Count() == 0) return;
  std::string name = FOpen[FOpen.Count() - 1];
  FOpen.Delete(FOpen.Count() - 1);
  WriteLine("</" + name + ">");
}

void TXMLWriter::WriteElement(const std::string& name, const std::string& value) {
  WriteLine("<" + name + ">" + EscapeXMLText(value) + "</" + name + ">");
}

void TXMLWriter::EndDocument() {
  while (FOpen.Count() > 0) CloseElement();
}

// ---- node ----

TXMLNode::~TXMLNode() {
  Clear();
}

void TXMLNode::Clear() {
  FIndex.clear();
  std::vector<std::unique_ptr<TXMLNode>> pending = std::move(FChildren);
  FChildren.clear();
  while (!pending.empty()) {
    std::unique_ptr<TXMLNode> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->FChildren) pending.push_back(std::move(child));
    node->FChildren.clear();
    node->FIndex.clear();
  }
}

TXMLNode* TXMLNode::Find(const std::string& name) const {
  auto it = FIndex.find(UpperCase(name));
  return it == FIndex.end() ? nullptr : it->second;
}

TXMLNode* TXMLNode::AddChild(const std::string& name) {
  FChildren.push_back(std::make_unique<TXMLNode>(name, this));
  TXMLNode* node = FChildren.back().get();
  FIndex.emplace(UpperCase(name), node);
  return node;
}

// ---- exceptions ----

EXMLReaderWrongChar::EXMLReaderWrongChar(const std::string& text, int line, int position)
    : EXMLReaderException(Format("Wrong char \"%s\" in line %d at position %d.", text, line, position), text, line,
                          position) {}

EXMLReaderWrongElement::EXMLReaderWrongElement(const std::string& text, int line, int position)
    : EXMLReaderException(Format("Wrong element \"%s\" in line %d at position %d.", text, line, position), text, line,
                          position) {}

EXMLReaderUnexpectedEnd::EXMLReaderUnexpectedEnd(const std::string& text, int line, int position)
    : EXMLReaderException(Format("Unexpected end of document in line %d at position %d: %s.", line, position, text),
                          text, line, position) {}

// ---- reader ----

namespace {

// The character at offset as message text; invisible or invalid ones as a code.
std::string CharText(const std::string& s, size_t offset) {
  size_t next = offset;
  char32_t cp = NextUtf8(s, next);
  if (cp == 0xFFFD && !(next - offset == 3 && s.compare(offset, 3, "\xEF\xBF\xBD") == 0))
    return Format("0x%02X", static_cast<unsigned>(static_cast<unsigned char>(s[offset])));
  if (cp == 0xFEFF || (cp >= 0x7F && cp < 0xA0)) return Format("U+%04X", static_cast<unsigned>(cp));
  return s.substr(offset, next - offset);
}

}  // namespace

TXMLReader::TXMLReader(TStream& stream)
    : FContent(stream.ReadAll()), FRoot(std::make_unique<TXMLNode>("Root", nullptr)) {
  FCurrent = FRoot.get();
}

TXMLReader::~TXMLReader() = default;

void TXMLReader::LineAndPosition(size_t offset, int& line, int& position) const {
  line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset && i < FContent.size(); ++i)
    if (FContent[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  position = static_cast<int>(offset - lineStart) + 1;
}

void TXMLReader::Parse() {
  const std::string& s = FContent;
  const size_t n = s.size();
  size_t i = 0;
  while (i < n && static_cast<unsigned char>(s[i]) <= 32) ++i;
  if (i >= n) return;  // nothing there: an empty tree

  auto root = std::make_unique<TXMLNode>(FRootName, nullptr);
  TXMLNode* building = root.get();
  bool inside = false;
  bool closed = false;
  int line = 0, pos = 0;
  auto endError = [&](const std::string& what) {
    LineAndPosition(n, line, pos);
    throw EXMLReaderUnexpectedEnd(what, line, pos);
  };
  auto notClosed = [&]() { return "the element \"" + building->Name + "\" is not closed"; };

  while (!closed) {
    while (i < n && static_cast<unsigned char>(s[i]) <= 32) ++i;
    if (i >= n) break;
    if (s[i] != '<') {
      LineAndPosition(i, line, pos);
      throw EXMLReaderWrongChar(CharText(s, i), line, pos);
    }
    const size_t tagStart = i;
    size_t gt = s.find('>', i + 1);
    if (gt == std::string::npos) endError(inside ? notClosed() : "a tag is not finished");
    std::string tag = s.substr(i + 1, gt - i - 1);
    i = gt + 1;
    if (tag.empty()) {
      LineAndPosition(tagStart, line, pos);
      throw EXMLReaderWrongElement("<>", line, pos);
    }
    if (tag[0] == '/') {
      if (!inside) continue;
      std::string name = tag.substr(1);
      if (SameText(name, FRootName)) {
        closed = true;
        break;
      }
      if (building == root.get() || !SameText(building->Name, name)) {
        LineAndPosition(tagStart, line, pos);
        throw EXMLReaderWrongElement(name, line, pos);
      }
      building = building->Parent;
      continue;
    }
    if (!inside) {
      if (SameText(tag, FRootName)) inside = true;
      continue;  // the declaration and anything else before the root
    }
    if (i < n && s[i] == '<') {
      building = building->AddChild(tag);
      continue;
    }
    size_t lt = s.find('<', i);
    if (lt == std::string::npos) {
      building = building->AddChild(tag);
      endError(notClosed());
    }
    TXMLNode* node = building->AddChild(tag);
    node->HasValue = true;
    node->Value = UnescapeXMLText(std::string_view(s).substr(i, lt - i));
    building = node;
    i = lt;
  }
  if (!closed) endError(inside ? notClosed() : "no \"" + FRootName + "\" element was found");
  FRoot = std::move(root);
  FCurrent = FRoot.get();
}

bool TXMLReader::OpenNode(const std::string& name) {
  if (!FCurrent) return false;
  TXMLNode* child = FCurrent->Find(name);
  if (!child) return false;
  FCurrent = child;
  return true;
}

void TXMLReader::CloseNode() {
  if (!FCurrent || FCurrent == FRoot.get() || !FCurrent->Parent) throw Exception("Internal error: Can't close node!");
  FCurrent = FCurrent->Parent;
}

bool TXMLReader::ReadValue(const std::string& name, std::string& value, bool& isContainer) {
  if (!FCurrent) throw Exception("Internal error: FCurrentOpenedNode is nil!!!");
  TXMLNode* child = FCurrent->Find(name);
  if (!child) {
    value.clear();
    isContainer = false;
    return false;
  }
  value = child->Value;
  isContainer = !child->HasValue;
  return true;
}
