#pragma once
// A small line-oriented XML writer and the matching reader of the storage's document
// form: elements with text content and nested elements only (no attributes, comments,
// CDATA, character references or encodings). Text goes through byte for byte (UTF-8 in
// memory, UTF-8 in the file). A writer serves one document, a reader one load; each is
// used by one thread.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Exception.h"
#include "StringList.h"

class TStream;

// Writes the document line by line (one write per line) to a stream it does not own;
// the stream's write errors travel on.
class TXMLWriter {
 public:
  explicit TXMLWriter(TStream& stream);
  TXMLWriter(const TXMLWriter&) = delete;
  TXMLWriter& operator=(const TXMLWriter&) = delete;

  bool Indent = true;

  // The declaration line, then the root element opened.
  void StartDocument();
  void OpenElement(const std::string& name);
  // Closes the innermost open element; nothing when none is open.
  void CloseElement();
  // One line <name>escaped value</name>.
  void WriteElement(const std::string& name, const std::string& value);
  // Closes every open element, the root included.
  void EndDocument();
  int Depth() const { return FOpen.Count(); }

 private:
  void WriteLine(const std::string& line);
  TStream& FStream;
  TStringList FOpen;
  std::string FRootName = "Root";
};

// One element of a parsed document. Owns its children; lookup by name ignores ASCII
// letter case and finds the first child of that name.
class TXMLNode {
 public:
  TXMLNode(std::string name, TXMLNode* parent) : Name(std::move(name)), Parent(parent) {}
  TXMLNode(const TXMLNode&) = delete;
  TXMLNode& operator=(const TXMLNode&) = delete;
  ~TXMLNode();

  std::string Name;
  std::string Value;      // unescaped text; empty for a container
  bool HasValue = false;  // read with text content
  TXMLNode* Parent;

  int ChildCount() const { return static_cast<int>(FChildren.size()); }
  TXMLNode* Child(int i) const { return FChildren.at(static_cast<size_t>(i)).get(); }
  TXMLNode* Find(const std::string& name) const;
  TXMLNode* AddChild(const std::string& name);
  // Frees all descendants without recursion.
  void Clear();

 private:
  std::vector<std::unique_ptr<TXMLNode>> FChildren;
  std::unordered_map<std::string, TXMLNode*> FIndex;  // upper-cased name -> first child
};

// A malformed document. Line and position are 1-based; the position counts bytes on
// its line, a line feed starts the next line.
class EXMLReaderException : public Exception {
 public:
  EXMLReaderException(const std::string& message, std::string text, int line, int position)
      : Exception(message), Text(std::move(text)), Line(line), Position(position) {}
  std::string Text;
  int Line;
  int Position;
};

// "Wrong char "%s" in line %d at position %d."
class EXMLReaderWrongChar : public EXMLReaderException {
 public:
  EXMLReaderWrongChar(const std::string& text, int line, int position);
};

// "Wrong element "%s" in line %d at position %d."
class EXMLReaderWrongElement : public EXMLReaderException {
 public:
  EXMLReaderWrongElement(const std::string& text, int line, int position);
};

// The document ends before its root element is closed (a truncated file):
// "Unexpected end of document in line %d at position %d: %s."
class EXMLReaderUnexpectedEnd : public EXMLReaderException {
 public:
  EXMLReaderUnexpectedEnd(const std::string& text, int line, int position);
};

// Reads a whole document into a node tree, then answers the storage's lookups.
class TXMLReader {
 public:
  // Takes everything from the stream's current position to its end.
  explicit TXMLReader(TStream& stream);
  TXMLReader(const TXMLReader&) = delete;
  TXMLReader& operator=(const TXMLReader&) = delete;
  ~TXMLReader();

  // Builds the tree; raises an EXMLReaderException on malformed or truncated input.
  // Content that is empty or blank gives an empty tree without error.
  void Parse();
  // A child of the node being read becomes the node being read; false when absent.
  bool OpenNode(const std::string& name);
  // Back to the parent of the node being read.
  void CloseNode();
  // The named child's value; isContainer when it was read without text. False when absent.
  bool ReadValue(const std::string& name, std::string& value, bool& isContainer);

  TXMLNode& RootNode() { return *FRoot; }

 private:
  void LineAndPosition(size_t offset, int& line, int& position) const;
  std::string FContent;
  std::string FRootName = "Root";
  std::unique_ptr<TXMLNode> FRoot;
  TXMLNode* FCurrent = nullptr;  // the node being read while loading
};
