#include "StringList.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Exception.h"
#include "TextUtils.h"

TStringList::TStringList(std::initializer_list<std::string> lines) {
  for (const auto& l : lines) Add(l);
}

void TStringList::Assign(const TPersistent& source) {
  if (auto* s = dynamic_cast<const TStringList*>(&source)) {
    if (s == this) return;
    FItems = s->FItems;
    if (FSorted) Sort();
    return;
  }
  TPersistent::Assign(source);
}

static void CheckIndex(int i, int count) {
  if (i < 0 || i >= count) throw Exception("List index out of bounds (" + std::to_string(i) + ")");
}

const std::string& TStringList::Get(int i) const {
  CheckIndex(i, Count());
  return FItems[i].S;
}

void TStringList::Put(int i, const std::string& s) {
  CheckIndex(i, Count());
  if (FSorted) throw Exception("Operation not allowed on sorted list");
  FItems[i].S = s;
}

void* TStringList::Objects(int i) const {
  CheckIndex(i, Count());
  return FItems[i].Obj;
}

void TStringList::SetObject(int i, void* obj) {
  CheckIndex(i, Count());
  FItems[i].Obj = obj;
}

int TStringList::CompareStrings(const std::string& a, const std::string& b) const {
  if (FCaseSensitive) return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  return CompareText(a, b);
}

int TStringList::Add(const std::string& s) {
  return AddObject(s, nullptr);
}

int TStringList::AddObject(const std::string& s, void* obj) {
  if (!FSorted) {
    FItems.push_back({s, obj});
    return Count() - 1;
  }
  int idx;
  if (Find(s, idx)) {
    if (FDuplicates == TDuplicates::dupIgnore) return idx;
    if (FDuplicates == TDuplicates::dupError) throw Exception("String list does not allow duplicates");
  }
  FItems.insert(FItems.begin() + idx, {s, obj});
  return idx;
}

void TStringList::Insert(int i, const std::string& s) {
  if (FSorted) throw Exception("Operation not allowed on sorted list");
  if (i < 0 || i > Count()) CheckIndex(i, Count());
  FItems.insert(FItems.begin() + i, {s, nullptr});
}

void TStringList::Delete(int i) {
  CheckIndex(i, Count());
  FItems.erase(FItems.begin() + i);
}

void TStringList::Clear() {
  FItems.clear();
}

void TStringList::Exchange(int a, int b) {
  CheckIndex(a, Count());
  CheckIndex(b, Count());
  std::swap(FItems[a], FItems[b]);
}

void TStringList::AddStrings(const TStringList& other) {
  for (const auto& it : other.FItems) AddObject(it.S, it.Obj);
}

int TStringList::IndexOf(const std::string& s) const {
  if (FSorted) {
    int idx;
    return Find(s, idx) ? idx : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (CompareStrings(FItems[i].S, s) == 0) return i;
  return -1;
}

int TStringList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const auto& s = FItems[i].S;
    const size_t p = s.find(NameValueSeparator);
    if (p != std::string::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

int TStringList::IndexOfObject(const void* obj) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].Obj == obj) return i;
  return -1;
}

bool TStringList::Find(const std::string& s, int& index) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int c = CompareStrings(FItems[mid].S, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        if (FDuplicates != TDuplicates::dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

std::string TStringList::Names(int i) const {
  const auto& s = Get(i);
  const size_t p = s.find(NameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(int i) const {
  const auto& s = Get(i);
  const size_t p = s.find(NameValueSeparator);
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

std::string TStringList::Values(const std::string& name) const {
  const int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

void TStringList::SetValue(const std::string& name, const std::string& value) {
  const int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  const std::string line = name + NameValueSeparator + value;
  if (i < 0)
    Add(line);
  else if (FSorted) {
    Delete(i);
    Add(line);
  } else
    FItems[i].S = line;
}

std::string TStringList::Text() const {
  std::string out;
  for (const auto& it : FItems) {
    out += it.S;
    out += "\r\n";
  }
  return out;
}

void TStringList::SetText(const std::string& text) {
  Clear();
  size_t i = 0, start = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      Add(text.substr(start, i - start));
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = ++i;
    } else {
      ++i;
    }
  }
  if (start < text.size()) Add(text.substr(start));
}

std::string TStringList::DelimitedText(char delimiter, char quote) const {
  std::string out;
  for (int i = 0; i < Count(); ++i) {
    const auto& s = FItems[i].S;
    if (i) out += delimiter;
    bool needQuote = s.empty();
    for (char c : s)
      if (static_cast<unsigned char>(c) <= ' ' || c == delimiter || c == quote) needQuote = true;
    if (!needQuote) {
      out += s;
      continue;
    }
    out += quote;
    for (char c : s) {
      if (c == quote) out += quote;
      out += c;
    }
    out += quote;
  }
  return out;
}

void TStringList::SetDelimitedText(const std::string& text, char delimiter, char quote) {
  Clear();
  size_t i = 0;
  const size_t n = text.size();
  auto skipBlanks = [&] {
    while (i < n && static_cast<unsigned char>(text[i]) <= ' ' && text[i] != delimiter) ++i;
  };
  skipBlanks();
  while (i < n) {
    std::string item;
    if (text[i] == quote) {
      ++i;
      while (i < n) {
        if (text[i] == quote) {
          if (i + 1 < n && text[i + 1] == quote) {
            item += quote;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && text[i] != delimiter && static_cast<unsigned char>(text[i]) > ' ') item += text[i++];
    }
    Add(item);
    skipBlanks();
    if (i < n && text[i] == delimiter) {
      ++i;
      skipBlanks();
      if (i >= n) Add("");
    }
  }
}

std::string TStringList::CommaText() const {
  return DelimitedText(',', '"');
}
void TStringList::SetCommaText(const std::string& text) {
  SetDelimitedText(text, ',', '"');
}

void TStringList::SetSorted(bool v) {
  if (v && !FSorted) {
    FSorted = true;
    Sort();
  }
  FSorted = v;
}

void TStringList::SetCaseSensitive(bool v) {
  if (v == FCaseSensitive) return;
  FCaseSensitive = v;
  if (FSorted) Sort();
}

void TStringList::Sort() {
  std::stable_sort(FItems.begin(), FItems.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.S, b.S) < 0; });
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
  // Sort indexes with the caller's comparison, then permute.
  std::vector<int> idx(Count());
  for (int i = 0; i < Count(); ++i) idx[i] = i;
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
  std::vector<Item> sorted;
  sorted.reserve(FItems.size());
  for (int i : idx) sorted.push_back(FItems[i]);
  FItems.swap(sorted);
}

void TStringList::LoadFromFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw Exception("Cannot open file \"" + path + "\"");
  std::stringstream ss;
  ss << f.rdbuf();
  std::string text = ss.str();
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  SetText(text);
}

void TStringList::SaveToFile(const std::string& path) const {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw Exception("Cannot create file \"" + path + "\"");
  const std::string t = Text();
  f.write(t.data(), static_cast<std::streamsize>(t.size()));
  if (!f) throw Exception("Cannot write file \"" + path + "\"");
}

std::vector<std::string> TStringList::ToVector() const {
  std::vector<std::string> out;
  out.reserve(FItems.size());
  for (const auto& it : FItems) out.push_back(it.S);
  return out;
}

bool TStringList::operator==(const TStringList& o) const {
  return ToVector() == o.ToVector();
}
