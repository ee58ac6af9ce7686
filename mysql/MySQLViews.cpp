#include "MySQLViews.h"

#include "Exception.h"
#include "MetaFunx.h"
#include "MySQLRoutines.h"
#include "TextUtils.h"
#include "uTokenizer.h"

namespace {

bool IsNameToken(const TToken& t) {
  return t.Is(tkWord) || t.Is(tkIdentifier);
}

// A name token's text without back-quotes (doubled back-quotes made single).
std::string Unquoted(const std::string& text) {
  if (text.size() >= 2 && text.front() == '`' && text.back() == '`')
    return StringReplace(text.substr(1, text.size() - 2), "``", "`");
  return text;
}

bool IsKeyword(const TToken& t, const char* word) {
  return t.Is(tkKeyword) && SameText(t.Text, word);
}

std::string Crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

int32_t NumberOr0(const std::string& s) {
  return static_cast<int32_t>(StrToInt64Def(Trim(s), 0));
}

}  // namespace

// ---- text helpers ----

std::string TrimStatementEnd(const std::string& text) {
  size_t n = text.size();
  while (n > 0 && (static_cast<unsigned char>(text[n - 1]) <= 32 || text[n - 1] == ';')) --n;
  return text.substr(0, n);
}

std::string ReplaceNameInDefinition(const std::string& text, const std::string& oldName, const std::string& newName,
                                    const std::string& keyword) {
  TMySQLTokenizer tz(true, false);
  tz.SetText(text);
  while (!tz.IsEnd() && !(tz.Token().Is(tkKeyword) && SameText(tz.Token().Text, keyword))) tz.NextToken();
  if (tz.IsEnd()) return text;
  const std::string old = Unquoted(oldName);
  for (tz.NextToken(); !tz.IsEnd(); tz.NextToken()) {
    const TToken& t = tz.Token();
    if (IsNameToken(t) && !t.Is(tkKeyword) && SameText(Unquoted(t.Text), old)) {
      const size_t p = static_cast<size_t>(t.Position - 1);
      return text.substr(0, p) + newName + text.substr(p + t.Text.size());
    }
  }
  return text;
}

std::string ReplaceProcedureName(const std::string& text, const std::string& oldName, const std::string& newName) {
  return ReplaceNameInDefinition(text, oldName, newName, "PROCEDURE");
}
std::string ReplaceFunctionName(const std::string& text, const std::string& oldName, const std::string& newName) {
  return ReplaceNameInDefinition(text, oldName, newName, "FUNCTION");
}
std::string ReplaceViewName(const std::string& text, const std::string& oldName, const std::string& newName) {
  return ReplaceNameInDefinition(text, oldName, newName, "VIEW");
}

std::string DequoteIdentifiers(const std::string& text) {
  TMySQLTokenizer tz(true, false);
  tz.SetText(text);
  std::string out = text;
  long shift = 0;
  for (; !tz.IsEnd(); tz.NextToken()) {
    const TToken& t = tz.Token();
    if (!t.Is(tkQuoted) || !t.Is(tkIdentifier) || t.Text.empty() || t.Text[0] != '`') continue;
    const std::string plain = Unquoted(t.Text);
    const size_t p = static_cast<size_t>(t.Position - 1 + shift);
    out.replace(p, t.Text.size(), plain);
    shift += static_cast<long>(plain.size()) - static_cast<long>(t.Text.size());
  }
  return out;
}

std::string FormatViewSelect(const std::string& text) {
  static const std::string kClauses = "SELECT,FROM,WHERE,ORDER,ORDERBY,HAVING,GROUP,GROUPBY,";
  auto isClause = [](const std::string& word) { return kClauses.find(word + ",") != std::string::npos; };
  TMySQLTokenizer tz(true, false);
  tz.SetText(text);
  std::string out = text;
  size_t offset = 0;
  bool inSelectList = false;
  int depth = 0;
  auto endOf = [](const TToken& t) { return static_cast<size_t>(t.Position - 1) + t.Text.size(); };
  while (!tz.IsEnd()) {
    const TToken tok = tz.Token();
    if (tok.Is(tkKeyword)) {
      if (SameText(tok.Text, "SELECT")) inSelectList = true;
      if (SameText(tok.Text, "FROM")) inSelectList = false;
      const std::string upper = UpperCase(tok.Text);
      if (isClause(upper)) {
        const size_t p1 = static_cast<size_t>(tok.Position - 1);
        tz.NextToken();
        size_t p2 = tz.IsEnd() ? endOf(tok) : static_cast<size_t>(tz.Token().Position - 1);
        if (!tz.IsEnd() && tz.Token().Is(tkKeyword) && isClause(upper + UpperCase(tz.Token().Text))) {
          const TToken second = tz.Token();
          tz.NextToken();
          p2 = tz.IsEnd() ? endOf(second) : static_cast<size_t>(tz.Token().Position - 1);
        }
        out.insert(p1 + offset, "\r\n  ");
        offset += 4;
        out.insert(p2 + offset, "\r\n    ");
        offset += 6;
        continue;
      }
    } else if (inSelectList && tok.Is(tkSymbol)) {
      if (tok.Text == "," && depth == 0) {
        tz.NextToken();
        const size_t p = tz.IsEnd() ? endOf(tok) : static_cast<size_t>(tz.Token().Position - 1);
        out.insert(p + offset, "\r\n    ");
        offset += 6;
        continue;
      }
      if (tok.Text == "(") ++depth;
      if (tok.Text == ")" && depth > 0) --depth;
    }
    tz.NextToken();
  }
  return out;
}

std::string RemoveViewQualifier(const std::string& text, const std::string& qualifier) {
  TMySQLTokenizer tz(true, false);
  tz.SetText(text);
  while (!tz.IsEnd() && !IsKeyword(tz.Token(), "VIEW")) tz.NextToken();
  if (tz.IsEnd()) return text;
  const std::string q = Unquoted(qualifier);
  for (tz.NextToken(); !tz.IsEnd(); tz.NextToken()) {
    const TToken t = tz.Token();
    if (!IsNameToken(t) || !SameText(Unquoted(t.Text), q)) continue;
    const TToken& next = tz.PeekToken();
    if (next.Is(tkSymbol) && next.Text == ".") {
      const size_t p = static_cast<size_t>(t.Position - 1);
      const size_t end = static_cast<size_t>(next.Position - 1) + 1;
      return text.substr(0, p) + text.substr(end);
    }
  }
  return text;
}

TMyDatabase* GetCollectionMyDatabase(const TCollection* collection) {
  auto* c = dynamic_cast<const TMetaItemsCollection*>(collection);
  return c ? dynamic_cast<TMyDatabase*>(c->GetDatabase()) : nullptr;
}

// ---- TMyMetaItem ----

TMyDatabase* TMyMetaItem::GetMyDatabase() const {
  return dynamic_cast<TMyDatabase*>(GetDatabase());
}

void TMyMetaItem::SetDefiner(const std::string& value) {
  if (value == FDefiner) return;
  FDefiner = value;
  AddModification(mk::Altered);
}

std::string TMyMetaItem::GetDropIfExistsSQL(const std::string&) const {
  return {};
}

void TMyMetaItem::GetDependencies(TMyDepList&, TMyDepList&, bool) {}

void TMyMetaItem::Assign(const TPersistent& source) {
  if (const auto* s = dynamic_cast<const TMyMetaItem*>(&source)) {
    FCreateDefinition = s->FCreateDefinition;
    FDefiner = s->FDefiner;
  }
  TMetaItem::Assign(source);
}

void TMyMetaItem::ApplyChanges() {
  if (TMyDatabase* db = GetMyDatabase()) {
    const std::string sql = GetAlterSQL();
    if (!Trim(sql).empty()) db->ExecuteScript(sql);
  }
  TMetaItem::ApplyChanges();
}

std::string TMyMetaItem::GetRestoreSQL() const {
  std::string out;
  const TModifyList& list = ChangeList();
  for (int i = 0; i < list.Count(); ++i)
    if (list[i]->Kind == mk::RestoreStatement) out += list[i]->Text + "\r\n";
  return out;
}

void TMyMetaItem::SetComment(const std::string& value) {
  if (value == FComment) return;
  FComment = value;
  AddModification(mk::Altered);
}

// ---- TMyView ----

TMyView::TMyView() : FFields(std::make_unique<TMyFields>(this)) {}

TMyView::~TMyView() {
  FDestroying = true;
  FFields.reset();
}

void TMyView::Assign(const TPersistent& source) {
  if (const auto* s = dynamic_cast<const TMyView*>(&source)) {
    ViewText = s->ViewText;
    FFields->Assign(*s->FFields);
  }
  TMyMetaItem::Assign(source);
}

void TMyView::DoRefresh() {
  TMyMetaItem::DoRefresh();
  RefreshDefinition();
  FFields->Refresh();
}

void TMyView::RefreshCreateDefinition() {
  TMyDatabase* db = GetMyDatabase();
  if (!db || !db->GetConnected() || !db->SupportsViews()) return;
  const std::string sql = "SHOW CREATE VIEW " + QuoteMyName(db->GetName(), db) + "." + QuoteMyName(FName, db) + ";";
  const int rows = RunMyQuery(db, sql, 0, [&](TMyQuery& q, int) {
    FName = q.Fields(0).AsString();
    ViewText = q.Fields(1).AsString();
    FCreateDefinition = ViewText;
  });
  if (rows == 0) throw EMySQLMetaRefreshFail(FName, db->GetName());
}

std::string TMyView::GetDropSQL(const std::string& name) const {
  return "DROP VIEW " + QuoteMyName(name.empty() ? FName : name, GetMyDatabase()) + ";";
}

std::string TMyView::GetDropIfExistsSQL(const std::string& name) const {
  return "DROP VIEW IF EXISTS " + QuoteMyName(name.empty() ? FName : name, GetMyDatabase()) + ";";
}

void TMyView::SetName(const std::string& value) {
  if (value == FName) return;
  const std::string before = FName;
  TMyMetaItem::SetName(value);
  // quoted, so that a name that needs quotes keeps the statement valid
  if (!IsLoading()) ViewText = ReplaceViewName(ViewText, before, QuoteMyName(FName, GetMyDatabase()));
}

std::string TMyView::GetCreateSQL() const {
  std::string text;
  if (FCreateDefinition.empty() || ChangeList().Count() > 0) {
    text = ViewText;
  } else {
    TMyDatabase* db = GetMyDatabase();
    text = Crlf(FCreateDefinition);
    if (db && !db->UseQuotes) text = DequoteIdentifiers(text);
    if (text.find("\r\n") == std::string::npos) text = FormatViewSelect(text);
    if (db) text = RemoveViewQualifier(text, db->GetName());
  }
  return TrimStatementEnd(text) + ";";
}

std::string TMyView::GetAlterSQL() const {
  const TModifyList& list = ChangeList();
  if (list.HasKind(mk::Dropped)) return GetDropSQL(GetOldName());
  if (list.HasKind(mk::Created)) return GetCreateSQL();
  if (!list.HasKind(mk::DefinitionChanged) && !list.HasKind(mk::Altered)) {
    if (list.HasKind(mk::Rename)) return GetCreateSQL() + "\r\n" + GetDropSQL(GetOldName());
    return {};
  }
  std::string text = ViewText;
  TMySQLTokenizer tz(true, true);
  int insertAt = 0;
  try {
    tz.SetText(text);
    while (!IsKeyword(tz.Token(), "CREATE")) tz.NextToken();
    insertAt = tz.Token().Position + static_cast<int>(tz.Token().Text.size());
    const TToken& next = tz.NextToken();
    if (IsKeyword(next, "OR") && IsKeyword(tz.PeekToken(), "REPLACE")) insertAt = 0;
  } catch (const EAbort&) {
    // the end of the text ends the scan
  }
  if (insertAt > 0) text.insert(static_cast<size_t>(insertAt - 1), " OR REPLACE ");
  return TrimStatementEnd(text) + ";";
}

void TMyView::GetDependencies(TMyDepList& usedBy, TMyDepList& uses, bool) {
  TMyDatabase* db = GetMyDatabase();
  if (!db || !GetParentObject()) return;
  // what the view uses, each once; then the views and routines that use it
  GetDefinitionDependencies(&uses, this, db, 9);
  FindDefinitionUsers(usedBy, db, FName, 6);
}

void TMyViews::Read(bool namesOnly) {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (!db || !db->GetConnected() || !db->SupportsViews()) return;
  const std::string sql = db->SupportsFullTables() ? "SHOW FULL TABLES;" : "SHOW TABLES;";
  auto filter = [](TMyDatabase& d, TMyQuery& q) {
    return d.SupportsViews() && q.FieldCount() > 1 && SameText(q.Fields(1).AsString(), "VIEW");
  };
  TMyRowReader reader;
  if (!namesOnly) reader = [](TMetaObject* item, TMyQuery&) { item->Refresh(); };
  RefreshMyCollection(db, *this, sql, namesOnly, 0, filter, reader);
}

// ---- collations ----

const TPropTable* TMyCollation::Published() const {
  using C = TMyCollation;
  const auto ignore = [](C&, auto) {};
  static const TPropTable table(nullptr,
                                {
                                    Prop::String<C>(
                                        "Name", [](const C& c) { return c.Name(); }, ignore),
                                    Prop::String<C>(
                                        "Charset", [](const C& c) { return c.Charset; }, ignore),
                                    Prop::Boolean<C>(
                                        "DefaultForCharset", [](const C& c) { return c.DefaultForCharset; }, ignore),
                                    Prop::Boolean<C>(
                                        "Compiled", [](const C& c) { return c.Compiled; }, ignore),
                                    Prop::Integer<C>(
                                        "CollationId", [](const C& c) { return c.CollationId; }, ignore),
                                    Prop::Integer<C>(
                                        "SortLen", [](const C& c) { return c.SortLen; }, ignore),
                                });
  return &table;
}

void TMyCollation::Assign(const TPersistent& source) {
  if (const auto* s = dynamic_cast<const TMyCollation*>(&source)) {
    Charset = s->Charset;
    DefaultForCharset = s->DefaultForCharset;
    Compiled = s->Compiled;
    CollationId = s->CollationId;
    SortLen = s->SortLen;
  }
  TMetaItem::Assign(source);
}

void TMyCollation::DoRefresh() {
  TMetaItem::DoRefresh();
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (!db || !db->GetConnected() || !db->SupportsCollationList()) return;
  const std::string sql = "SHOW COLLATION LIKE " + MySQLStringLiteral(FName) + ";";
  int found = 0;
  RunMyQuery(db, sql, 0, [&](TMyQuery& q, int) {
    if (q.FieldByName("Collation").AsString() != FName) return;
    ++found;
    ReadRow(q, false);
  });
  if (found == 0) throw EMySQLMetaRefreshFail(FName, db->GetName());
}

void TMyCollation::ReadRow(TMyQuery& q, bool namesOnly) {
  FName = q.FieldByName("Collation").AsString();
  if (namesOnly) return;
  Charset = q.FieldByName("Charset").AsString();
  CollationId = NumberOr0(q.FieldByName("Id").AsString());
  DefaultForCharset = q.FieldByName("Default").AsString() == "Yes";
  Compiled = q.FieldByName("Compiled").AsString() == "Yes";
  SortLen = NumberOr0(q.FieldByName("Sortlen").AsString());
}

void TMyCollations::Read(bool namesOnly) {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (!db || !db->GetConnected()) return;
  Clear();
  if (!db->SupportsCollationList()) return;
  RunMyQuery(db, "show collation", 0, [&](TMyQuery& q, int) { Add()->ReadRow(q, namesOnly); });
}

std::string TMyCollations::GetCollationCharset(const std::string& name) const {
  const TMyCollation* c = FindByName(name);
  return c ? c->Charset : std::string();
}

void TMyCollations::GetCharsets(TStringList& strings, const std::string& collationName) const {
  strings.BeginUpdate();
  strings.Clear();
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (db && db->SupportsCollationList()) {
    for (int i = 0; i < Count(); ++i) {
      const TMyCollation* c = GetItem(i);
      if (!collationName.empty() && !SameText(c->Name(), collationName)) continue;
      if (strings.IndexOf(c->Charset) < 0) strings.Add(c->Charset);
    }
    strings.Sort();
  }
  strings.EndUpdate();
}

void TMyCollations::GetCollations(TStringList& strings, const std::string& charset) const {
  strings.Clear();
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (!db || !db->SupportsCollationList()) return;
  for (int i = 0; i < Count(); ++i)
    if (SameText(GetItem(i)->Charset, charset)) strings.Add(GetItem(i)->Name());
  strings.Sort();
}

std::string TMyCollations::GetDefaultCollation(const std::string& charset) const {
  auto* db = dynamic_cast<TMyDatabase*>(GetDatabase());
  if (!db || !db->SupportsCollationList()) return {};
  for (int i = 0; i < Count(); ++i)
    if (SameText(GetItem(i)->Charset, charset) && GetItem(i)->DefaultForCharset) return GetItem(i)->Name();
  return {};
}
