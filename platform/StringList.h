#pragma once
// TStringList: an ordered list of UTF-8 lines with an optional object tag per line,
// Delphi semantics: Sorted with Duplicates rule, CaseSensitive, Name=Value lines,
// Text (lines joined with CR LF when written, any line end when read) and CommaText.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Persistent.h"

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TPersistent {
 public:
  TStringList() = default;
  TStringList(std::initializer_list<std::string> lines);
  std::string ClassName() const override { return "TStringList"; }
  void Assign(const TPersistent& source) override;

  int Count() const { return static_cast<int>(FItems.size()); }
  const std::string& operator[](int i) const { return Get(i); }
  const std::string& Get(int i) const;
  void Put(int i, const std::string& s);
  void* Objects(int i) const;
  void SetObject(int i, void* obj);

  // Returns the index the line went to; -1 when dupIgnore dropped it. dupError raises.
  int Add(const std::string& s);
  int AddObject(const std::string& s, void* obj);
  void Insert(int i, const std::string& s);
  void Delete(int i);
  void Clear();
  void Exchange(int a, int b);
  void AddStrings(const TStringList& other);

  int IndexOf(const std::string& s) const;
  int IndexOfName(const std::string& name) const;
  int IndexOfObject(const void* obj) const;
  // Binary search in a sorted list: true when found, index is the match or the insert position.
  bool Find(const std::string& s, int& index) const;

  std::string Names(int i) const;
  std::string ValueFromIndex(int i) const;
  std::string Values(const std::string& name) const;
  // Empty value deletes the line, as in Delphi.
  void SetValue(const std::string& name, const std::string& value);

  std::string Text() const;
  void SetText(const std::string& text);
  std::string CommaText() const;
  void SetCommaText(const std::string& text);
  std::string DelimitedText(char delimiter = ',', char quote = '"') const;
  void SetDelimitedText(const std::string& text, char delimiter = ',', char quote = '"');

  bool Sorted() const { return FSorted; }
  void SetSorted(bool v);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates d) { FDuplicates = d; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool v);
  char NameValueSeparator = '=';

  void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() {
    if (FUpdateCount > 0) --FUpdateCount;
  }

  // Throw Exception naming the file when it cannot be read or written; text is UTF-8.
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

  std::vector<std::string> ToVector() const;
  bool operator==(const TStringList& o) const;

 private:
  int CompareStrings(const std::string& a, const std::string& b) const;
  struct Item {
    std::string S;
    void* Obj = nullptr;
  };
  std::vector<Item> FItems;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  int FUpdateCount = 0;
};
