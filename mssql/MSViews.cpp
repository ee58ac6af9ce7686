/*
 * Loads SQL Server views with their fields, indices and triggers, and scripts them as T-SQL. A
 * whole refresh fills the list, reads the details of all views in a few shared queries and routes
 * each row to its view by name and owner; a view refreshed alone runs its own queries from
 * LoadFromDataSet. Either way the first two pieces of a definition arrive with the view's row and
 * later ones are appended in colid order. Both paths end by stamping the sub-collections with one
 * tick.
 */
#include "MSViews.h"

#include "ADOBatchSql.h"
#include "DataSet.h"
#include "MSDatabase.h"
#include "MSItemText.h"
#include "MSProcedures.h"
#include "MSVersion.h"
#include "MetaFunx.h"
#include "TextUtils.h"

namespace {

const char* const kEncrypted = "/* encrypted */";

// Gives the collection and its items the same tick. The qualified TCollection::GetItem calls the
// base version directly, whatever a derived class declares.
void Stamp(TRefreshableMetaCollection& c, uint32_t tick) {
  c.RefreshTickFull = tick;
  c.RefreshTickNames = tick;
  c.RefreshCount = c.Count();
  for (int i = 0; i < c.Count(); ++i)
    if (auto* obj = dynamic_cast<TMetaObject*>(c.TCollection::GetItem(i))) obj->RefreshTick = tick;
}

// Has to run before rows are loaded again. After a Clear it also keeps LastMerged from pointing at
// an item that is gone.
void ResetPositions(TMSBaseSubObjCollection& c) {
  c.LoadPosition = 0;
  c.LastMerged = nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The view

TMSView::TMSView()
    : FFields(std::make_unique<TMSFields>(this, TMSFieldOwnerKind::View)),
      FIndices(std::make_unique<TMSIndices>(this)),
      FTriggers(std::make_unique<TMSTriggers>(this)),
      FGrants(std::make_unique<TMSItemWithGrants>(this)) {}

// The flag is set before the sub-collections go, and they go here, while the view is still whole,
// not in the member destruction after this body.
TMSView::~TMSView() {
  FDestroying = true;
  FTriggers.reset();
  FIndices.reset();
  FFields.reset();
}

// Setting the same text is no change, so it causes no ALTER VIEW.
void TMSView::SetDef(const std::string& value) {
  if (value == FDef) return;
  FDef = value;
  SetChanged(kMSAttributesAspect);
}

// Adds to the definition without marking a change, because loading is not an edit. For an
// encrypted view the placeholder stays as it is.
void TMSView::AppendPiece(const std::string& text) {
  if (!FEncrypted) FDef += text;
}

std::string TMSView::GetCreateStatement() const {
  return AppendGO(FDef);
}

// The view keeps ownership of the result; a kind that views do not have gives null.
TMSBaseSubObjCollection* TMSView::SubCollection(TMSSubObjectKind kind) const {
  switch (kind) {
    case TMSSubObjectKind::Fields:
      return FFields.get();
    case TMSSubObjectKind::Indices:
      return FIndices.get();
    case TMSSubObjectKind::Triggers:
      return FTriggers.get();
    default:
      return nullptr;
  }
}

void TMSView::GetGrantsSQL(std::string& text) {
  FGrants->GetGrantsSQL(text);
}

// The definition comes first because everything after it refers to the view.
std::string TMSView::GetCreateSQL() const {
  std::string text = GetCreateStatement();
  // SQL Server 7.0 has no extended properties, view indexes or INSTEAD OF triggers, so the
  // definition is the whole script there.
  if (!IsSQL2000OrLater(ServerVersion())) return text;
  if (!Trim(GetComment()).empty()) AppendStatement(text, GetCommentSQL(GetName(), true));
  for (int i = 0; i < FFields->Count(); ++i) {
    const TMSField* f = FFields->GetItem(i);
    if (!Trim(f->GetComment()).empty()) AppendStatement(text, f->GetCommentSQL(f->GetName(), true));
  }
  for (int i = 0; i < FTriggers->Count(); ++i) AppendStatement(text, FTriggers->GetItem(i)->GetCreateSQL());
  for (int i = 0; i < FIndices->Count(); ++i) AppendStatement(text, FIndices->GetItem(i)->GetCreateSQL());
  return text;
}

std::string TMSView::GetAlterSQL(const std::string& name) const {
  std::string text;
  if (AspectChanged(kMSAttributesAspect)) {
    text = CreateToAlter(GetCreateStatement());
    // ALTER VIEW drops the indexes of an indexed view, so they are all created again. Triggers
    // survive it and are not repeated.
    for (int i = 0; i < FIndices->Count(); ++i) AppendStatement(text, FIndices->GetItem(i)->GetCreateSQL());
  }
  // Independent of the definition: a changed comment alone gives a script without ALTER VIEW.
  if (IsSQL2000OrLater(ServerVersion()) && AspectChanged(0)) AppendStatement(text, GetCommentSQL(name, false));
  return text;
}

std::string TMSView::GetDropSQL(const std::string& name) const {
  return "DROP VIEW " + OwnerQualifiedName(name.empty() ? GetName() : name, Schema(), false) + "\r\nGO";
}

std::string TMSView::GetExtPropArgs(const std::string& name) const {
  TMSDatabase* db = Database();
  return ExtPropArgs(db ? db->GetOwnerWord() : "schema", Schema(), "view", name);
}

void TMSView::GetDependencies(TMSDependencyList& usedBy, TMSDependencyList& uses) {
  TMSItemWDef::GetDependencies(usedBy, uses);
  if (!HasDependencies()) return;
  const int v = ServerVersion();
  const bool sys = IsSQL2005OrLater(v);
  // Adds the user-defined types of the view's columns. A type counts as user-defined when its own
  // id differs from that of its system type; before 2005 dbo is given as the owner of each.
  RunDependencyQuery("SELECT t.name, CAST('T' AS char(2)) AS type, " +
                     std::string(sys ? "tu.name" : "CAST('dbo' AS sysname)") +
                     " AS usrname, c.name AS depcolname, CAST(0 AS bit) AS onobj FROM syscolumns c INNER" +
                     ObjectJoinText(v, "o", "c.id") + " INNER" + SchemaJoinText(v, "u", "o") +
                     (sys ? " INNER JOIN sys.types t ON c.xusertype = t.user_type_id AND t.system_type_id <> "
                            "t.user_type_id INNER JOIN sys.schemas tu ON tu.schema_id = t.schema_id"
                          : " INNER JOIN systypes t ON c.xusertype = t.xusertype AND t.xtype <> t.xusertype") +
                     " WHERE u.name = " + NQuoted(Schema()) + " AND o.name = " + NQuoted(GetName()));
}

bool TMSView::GetModified() const {
  return TMSItemWDef::GetModified() || FFields->GetModified() || FIndices->GetModified() || FTriggers->GetModified();
}

// Serves both kinds of refresh. During a bulk load it stops after the view's own row, since
// TMSViews::DoRefresh reads the rest for all views together.
void TMSView::LoadFromDataSet(TDataSet& row, bool) {
  const int v = ServerVersion();
  ObjectId = static_cast<int32_t>(RowInt(row, "id"));
  if (IsSQL2000OrLater(v)) LoadComment(RowText(row, "cmt"));
  FEncrypted = RowBool(row, "encrypted");
  const TField* second = row.FindField("text2");
  // A second piece means that there may be a third; without one the query for further pieces is
  // skipped.
  FMorePieces = second && !second->IsNull();
  if (FEncrypted) {
    FDef = kEncrypted;
  } else {
    const TField* text = row.FindField("text");
    // Only the first piece loses its leading line breaks. Those at the start of the second lie in
    // the middle of the definition and have to stay.
    FDef = StripLeadingCRLF(text && !text->IsNull() ? text->AsString() : std::string()) +
           (FMorePieces ? second->AsString() : std::string());
  }
  ResetPositions(*FFields);
  ResetPositions(*FIndices);
  ResetPositions(*FTriggers);
  if (IsBulkLoading()) return;
  auto* coll = dynamic_cast<TMSViews*>(GetCollection());
  TMSDatabase* db = Database();
  if (!coll || !db) return;
  // The pieces query starts at colid 3, so the two pieces taken from the row are not added twice.
  if (FMorePieces && !FEncrypted)
    db->RunQuery(coll->GetPiecesSQL(GetName(), Schema()),
                 [this](TDataSet& piece) { AppendPiece(piece.FieldByName("text").AsString()); });
  FFields->Refresh();
  if (SupportsViewIndexes(v)) {
    FIndices->Refresh();
    FTriggers->Refresh();
  }
  const uint32_t tick = MetaTickCount();
  Stamp(*FFields, tick);
  Stamp(*FIndices, tick);
  Stamp(*FTriggers, tick);
}

void TMSView::Assign(const TPersistent& source) {
  TMSItemWDef::Assign(source);
  // A source that is not a view passes on only what the base class can copy.
  auto* src = dynamic_cast<const TMSView*>(&source);
  if (!src) return;
  FFields->Assign(*src->FFields);
  FIndices->Assign(*src->FIndices);
  FTriggers->Assign(*src->FTriggers);
  FEncrypted = src->FEncrypted;
}

// ---------------------------------------------------------------------------------------
// The collection

TMSViews::TMSViews(TMSDatabase* database) : TMSBaseObjCollection(database, TMetaItemClass::Of<TMSView>()) {}

// Returns one row per view: the inner join takes piece 1 of the text, and the left join adds piece
// 2, so a view with a short definition stays in the result with text2 NULL.
std::string TMSViews::GetRefreshSQL(const std::string& name, const std::string& schema) const {
  const int v = ServerVersion();
  const std::string cmt = CommentValueText(v);
  std::string sql;
  if (IsSQL2005OrLater(v)) {
    sql = "SELECT o.object_id AS id, o.name, c.encrypted, c.text, c2.text AS text2, u.name AS owner, " + cmt +
          " AS cmt, pr.name AS principal FROM sys.objects o INNER JOIN syscomments c ON c.id = o.object_id AND "
          "c.colid = 1 INNER JOIN sys.schemas u ON u.schema_id = o.schema_id LEFT OUTER JOIN sys.database_principals "
          "pr ON pr.principal_id = o.principal_id LEFT OUTER JOIN syscomments c2 ON c2.id = o.object_id AND c2.colid "
          "= 2 AND c.number = c2.number LEFT OUTER JOIN sys.extended_properties p ON p.major_id = o.object_id AND "
          "p.minor_id = 0 AND p.name = 'MS_Description'";
  } else {
    sql = "SELECT o.id, o.name, o.status, c.encrypted, c.text, c2.text AS text2, u.name AS owner";
    if (IsSQL2000OrLater(v)) sql += ", " + cmt + " AS cmt";
    sql +=
        " FROM sysobjects o INNER JOIN syscomments c ON c.id = o.id AND c.colid = 1 LEFT OUTER JOIN syscomments c2 ON "
        "c2.id = o.id AND c2.colid = 2 AND c.number = c2.number INNER JOIN sysusers u ON u.uid = o.uid" +
        CommentJoinText(v, "o.id", "0", 0);
  }
  if (name.empty())
    sql += " WHERE o.type = 'V' ORDER BY o.name, u.name";
  else
    sql += " WHERE o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema);
  return sql + " OPTION (ROBUST PLAN)";
}

std::string TMSViews::GetPiecesSQL(const std::string& name, const std::string& schema) const {
  const int v = ServerVersion();
  std::string sql = "SELECT c.text";
  // The names are selected only when all views are asked for, because the rows then have to be
  // matched to their views.
  if (name.empty()) sql += ", o.name, u.name AS owner";
  sql += " FROM syscomments c INNER" + ObjectJoinText(v, "o", "c.id") + " INNER" + SchemaJoinText(v, "u", "o") +
         " WHERE c.colid > 2";
  // Ordering by colid alone mixes the rows of different views but keeps each view's pieces
  // ascending: a definition in four pieces gets 3 and then 4 appended to the two it has.
  if (name.empty())
    sql += " AND o.type = 'V' ORDER BY c.colid";
  else
    sql += " AND o.name = " + NQuoted(name) + " AND u.name = " + NQuoted(schema) + " ORDER BY c.colid";
  return sql + " OPTION (ROBUST PLAN)";
}

void TMSViews::Assign(const TPersistent& source) {
  if (auto* src = dynamic_cast<const TMSViews*>(&source))
    CopyCollectionItems(*this, *src);
  else
    TMSBaseObjCollection::Assign(source);
}

void TMSViews::DoRefresh() {
  TMSBaseObjCollection::DoRefresh();
  if (Count() == 0) return;
  TMSDatabase* db = Database();
  const int v = ServerVersion();
  for (int i = 0; i < Count(); ++i) {
    TMSView* view = GetItem(i);
    for (TMSBaseSubObjCollection* c : {static_cast<TMSBaseSubObjCollection*>(&view->Fields()),
                                       static_cast<TMSBaseSubObjCollection*>(&view->Indices()),
                                       static_cast<TMSBaseSubObjCollection*>(&view->Triggers())}) {
      // The queries below deliver the complete details of every view, so each one starts empty.
      c->Clear();
      ResetPositions(*c);
    }
  }
  // Serves only to reach the SQL getters: with empty names their queries cover all views.
  TMSView* first = GetItem(0);
  auto route = [&](const std::string& sql, const std::function<void(TMSView&, TDataSet&)>& handle) {
    // Holds the index of the last match, where the next search starts, because rows of one view
    // tend to follow each other. A row without a matching view leaves it unchanged.
    int hint = 0;
    db->RunQuery(sql, [&](TDataSet& row) {
      const int at = IndexOfMetaItemNear(*this, RowText(row, "tblname"), RowText(row, "uname"), hint);
      if (at < 0) return;
      hint = at;
      handle(*GetItem(at), row);
    });
  };

  // The columns of all views at once; when the server cannot answer that, view by view.
  std::string errors;
  try {
    route(first->Fields().GetRefreshSQL("", ""),
          [](TMSView& view, TDataSet& row) { view.Fields().LoadItemFromDataSet(row, false); });
  } catch (const EAbort&) {
    // An abort ends the refresh; it must not be taken for a server error and start the slower loop
    // below.
    throw;
  } catch (const std::exception&) {
    // Has to be false again on every way out of the loop, which is why it is also reset before the
    // abort is passed on.
    FOneByOne = true;
    int failed = 0;
    for (int i = 0; i < Count(); ++i) {
      TMSView* view = GetItem(i);
      try {
        view->Fields().Refresh();
      } catch (const EAbort&) {
        FOneByOne = false;
        throw;
      } catch (const std::exception& e) {
        // A failing view costs only its own columns; the loop goes on and collects the messages.
        errors += "View '" + PrefixName(view->GetName(), view->Schema(), ".") + "'. " + e.what() + ".\r\n";
        // Fourteen failures are tolerated; the fifteenth adds the closing note and leaves the
        // remaining views without columns.
        if (++failed >= 15) {
          errors += "\r\nRefresh is interrupted because of large number of errors.";
          break;
        }
      }
    }
    FOneByOne = false;
  }

  if (SupportsViewIndexes(v)) {
    route(first->Indices().GetRefreshSQL("", ""),
          [](TMSView& view, TDataSet& row) { view.Indices().LoadItemFromDataSet(row, false); });
    // Runs after the indices are loaded, since each row looks up its index by name within the
    // view; rows without one are skipped.
    route(IndexColumnsSQL(first->Indices(), "", true), [](TMSView& view, TDataSet& row) {
      const int at = view.Indices().IndexOfQualifiedName(RowText(row, "indname"));
      if (at >= 0) view.Indices().GetItem(at)->AddPartFromDataSet(row);
    });
    route(first->Triggers().GetRefreshSQL("", ""),
          [](TMSView& view, TDataSet& row) { view.Triggers().LoadItemFromDataSet(row, false); });
    // On these servers the trigger texts come in chunks from a query of their own, which needs the
    // triggers to be in place already.
    if (!IsSQL2005OrLater(v))
      db->RunQuery(GetDefinitionChunksSQL(first->Triggers(), "", ""), [this](TDataSet& row) {
        TMSView* view = Find(RowText(row, "tbl"), RowText(row, "owner"));
        TMSTrigger* trigger = view ? view->Triggers().FindByName(RowText(row, "name")) : nullptr;
        if (trigger) trigger->AppendDefinitionChunk(row);
      });
  }
  int hint = 0;
  // Uses its own hint, because the name columns differ from those that route reads.
  db->RunQuery(GetPiecesSQL("", ""), [&](TDataSet& row) {
    const int at = IndexOfMetaItemNear(*this, RowText(row, "name"), RowText(row, "owner"), hint);
    if (at < 0) return;
    hint = at;
    GetItem(at)->AppendPiece(row.FieldByName("text").AsString());
  });

  const uint32_t tick = MetaTickCount();
  for (int i = 0; i < Count(); ++i) {
    TMSView* view = GetItem(i);
    for (int j = 0; j < view->Indices().Count(); ++j) view->Indices().GetItem(j)->Parts().SetModified(false);
    // Parsing waits until here, when all chunks of a definition have been appended.
    for (int j = 0; j < view->Triggers().Count(); ++j) view->Triggers().GetItem(j)->ParseDefinition();
    for (TRefreshableMetaCollection* c : {static_cast<TRefreshableMetaCollection*>(&view->Fields()),
                                          static_cast<TRefreshableMetaCollection*>(&view->Indices()),
                                          static_cast<TRefreshableMetaCollection*>(&view->Triggers())}) {
      Stamp(*c, tick);
      for (int j = 0; j < c->Count(); ++j)
        if (auto* item = dynamic_cast<TMSBaseObject*>(c->TCollection::GetItem(j))) item->ResetChangeFlags();
    }
  }
  // The errors are reported last, after the change flags are cleared, so even when this throws the
  // views that did load stay usable and unmodified.
  SetModified(false);
  if (errors.empty()) return;
  if (OnRefreshErrors)
    OnRefreshErrors(errors);
  else
    throw EDatabaseError(errors);
}
