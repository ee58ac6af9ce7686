/*
 * Connects the visual builder to a catalogue read through ODBC and keeps its SQL and the text box
 * below in step. Both public constructors end in the private one, which connects, picks the
 * dialect from the driver's product name, builds the widgets and then loads the catalogue. SQL
 * travels both ways: the button sends the typed text through LoadSQL, and the builder's
 * OnSQLUpdated brings its own text back through ShowSQL. The window owns the dialect and the
 * metadata provider and lends them to the builder as plain pointers, so the builder has to go
 * first.
 */
#include "zqQBDemoWindow.h"

#include <sqlite3.h>

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>
#include <stdexcept>

#include "DataSet.h"
#include "TextUtils.h"
#include "zqBaseSyntaxProvider.h"
#include "zqMetadata.h"
#include "zqMetadataContainer.h"
#include "zqOdbcMetadataProvider.h"
#include "zqQBWidget.h"
#include "zqQueryBuilder.h"
#include "zqSQLContext.h"
#include "zqUniversalSynProvider.h"

void CreateSampleDatabase(const QString& file) {
  sqlite3* db = nullptr;
  const std::string name = file.toStdString();
  if (sqlite3_open(name.c_str(), &db) != SQLITE_OK) {
    // A failed open can still leave a handle, which has to be closed; it is null only when memory
    // ran out. The message is copied before the close because its text belongs to the handle.
    const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("Cannot create the sample database " + name + ": " + message);
  }
  // No rows are inserted, as the builder needs only the catalogue. The references clauses matter:
  // LoadSQLiteRelations turns them into relations. With "if not exists" a second run over the same
  // file leaves its tables as they are.
  const char* script =
      "create table if not exists customers (id integer not null primary key, name varchar(60) not null, "
      "city varchar(40), email varchar(80));"
      "create table if not exists products (id integer not null primary key, title varchar(80) not null, "
      "price decimal(10,2));"
      "create table if not exists orders (id integer not null primary key, customer_id integer not null "
      "references customers(id), ordered_on date not null, shipped_on date);"
      "create table if not exists order_lines (order_id integer not null references orders(id), line integer "
      "not null, product_id integer not null references products(id), quantity integer not null, primary key "
      "(order_id, line));"
      "create view if not exists open_orders as select id, customer_id from orders where shipped_on is null;";
  char* error = nullptr;
  if (sqlite3_exec(db, script, nullptr, nullptr, &error) != SQLITE_OK) {
    // The error text is allocated by SQLite, so it is copied first and then given back with
    // sqlite3_free.
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    sqlite3_close(db);
    throw std::runtime_error("Cannot create the sample database " + name + ": " + message);
  }
  sqlite3_close(db);
}

namespace {

// A 14-pixel picture: a table (header and grid), a view (dashed), a procedure (a cog) or a
// query (a table with a Q).
QPixmap Picture(char kind) {
  QPixmap p(14, 14);
  p.fill(Qt::transparent);
  QPainter g(&p);
  // Any kind other than v and p, so both t and q, takes the blue ink of a table.
  const QColor ink = kind == 'v' ? QColor(30, 120, 60) : kind == 'p' ? QColor(150, 80, 20) : QColor(30, 70, 150);
  if (kind == 'p') {
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(ink, 2));
    g.drawEllipse(QRectF(3, 3, 8, 8));
    // Four lines through the centre (7, 7), turned by 0, 45, 90 and 135 degrees, stick out of the
    // circle as eight teeth. Save and restore make each turn start from the unrotated painter;
    // without them the angles would add up.
    for (int i = 0; i < 4; ++i) {
      g.save();
      g.translate(7, 7);
      g.rotate(45 * i);
      g.drawLine(QPointF(-6.5, 0), QPointF(6.5, 0));
      g.restore();
    }
    return p;
  }
  g.setPen(QPen(ink, 1, kind == 'v' ? Qt::DotLine : Qt::SolidLine));
  g.fillRect(1, 1, 12, 12, Qt::white);
  g.fillRect(1, 1, 12, 3, ink);
  // With a pen one pixel wide, a rectangle of 11 by 11 covers pixels 1 to 12, the same square the
  // white fill above takes.
  g.drawRect(1, 1, 11, 11);
  g.drawLine(1, 8, 12, 8);
  g.drawLine(6, 4, 6, 12);
  if (kind == 'q') {
    // The white patch wipes the grid from the lower right corner, so the Q has to be drawn after
    // the table.
    g.fillRect(7, 6, 7, 8, Qt::white);
    g.setPen(QPen(ink, 1.5));
    g.drawEllipse(QRectF(7.5, 6.5, 5, 5));
    g.drawLine(QPointF(11, 10.5), QPointF(13.5, 13.5));
  }
  return p;
}

}  // namespace

void CheckSQLiteDatabase(const QString& file) {
  const std::string name = file.toStdString();
  sqlite3* db = nullptr;
  // Opening read-only never creates a missing file. SQLite may put off reading the file until the
  // first statement, so a successful open proves little and the query below does the real check.
  int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  // The catalogue is read once: a file that is no database fails here, not later in the
  // ODBC driver with a message that does not name it.
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error(name + " is not an SQLite database that can be read: " + message);
  }
  sqlite3_close(db);
}

std::unique_ptr<TzqBaseSyntaxProvider> DialectOfServer(const std::string& dbmsName) {
  // The driver's name of the product, by its start: DB2 names its platform after it
  // ("DB2/LINUXX8664"), Firebird's driver may add its version.
  static const char* const kDialects[][2] = {
      {"PostgreSQL", "TzqPGSQLSyntaxProvider"}, {"MySQL", "TzqMYSQLSyntaxProvider"},
      {"MariaDB", "TzqMYSQLSyntaxProvider"},    {"Microsoft SQL Server", "TzqMSSQLSyntaxProvider"},
      {"Oracle", "TzqOracleSyntaxProvider"},    {"Firebird", "TzqFirebirdSyntaxProvider"},
      {"InterBase", "TzqIBSyntaxProvider"},     {"DB2", "TzqDB2SyntaxProvider"},
      {"ACCESS", "TzqMSAccessSyntaxProvider"}};
  const std::string name = Trim(dbmsName);
  TzqSyntaxProvidersList& providers = TzqSyntaxProvidersList::Instance();
  for (const auto& d : kDialects) {
    // The table's name has to be the start of the driver's: "DB2/LINUXX8664" passes over the other
    // rows and matches "DB2". The class is then looked up among the registered providers; if it is
    // not registered, the search runs on and ends in the universal dialect, as it does for an
    // empty name.
    if (!StartsText(d[0], name)) continue;
    for (int i = 0; i < providers.Count(); ++i)
      if (providers.ClassNameAt(i) == d[1]) return providers.Create(i);
  }
  return std::make_unique<TzqUniversalSyntaxProvider>();
}

QString MaskedConnectionString(const QString& text) {
  QString out = text;
  // The first group keeps the separator, the key and the equals sign; the second is the value. The
  // braced form is tried first because such a value may hold semicolons: "UID=a;PWD={x;y};DSN=d"
  // becomes "UID=a;PWD=***;DSN=d". A key has to start the string or follow a semicolon, so a
  // longer key that merely ends in PWD is left alone.
  static const QRegularExpression password(QStringLiteral("((?:^|;)\\s*(?:PWD|Password)\\s*=)(\\{[^}]*\\}|[^;]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
  out.replace(password, QStringLiteral("\\1***"));
  return out;
}

TzqQBDemoWindow::TzqQBDemoWindow(const QString& databaseFile)
    : TzqQBDemoWindow("Driver=SQLite3;Database=" + databaseFile.toStdString() + ";", databaseFile, true) {}

// The full string goes to the provider, the masked one to the window title.
TzqQBDemoWindow::TzqQBDemoWindow(const TOdbcSource& source)
    : TzqQBDemoWindow(source.ConnectionString.toStdString(), MaskedConnectionString(source.ConnectionString), false) {}

TzqQBDemoWindow::TzqQBDemoWindow(const std::string& connectionString, const QString& caption, bool sqlite)
    : FMetadata(std::make_unique<TzqOdbcMetadataProvider>(connectionString)), FSQLite(sqlite) {
  // The connection has to stand before DbmsName is asked, and the dialect chosen from that name is
  // needed before the builder is set up.
  FMetadata->Connect();
  FSyntax = DialectOfServer(FMetadata->DbmsName());
  // A second view of the object FSyntax owns, null when the dialect cannot read a catalogue;
  // LoadCatalogue checks for that.
  FCatalogue = dynamic_cast<TzqCatalogueDialect*>(FSyntax.get());
  setWindowTitle("Query builder - " + caption);
  auto* central = new QSplitter(Qt::Vertical, this);
  FBuilder = new TzqQueryBuilderWidget(central);
  auto* bottom = new QWidget(central);
  auto* layout = new QVBoxLayout(bottom);
  layout->setContentsMargins(4, 4, 4, 4);
  FSQLText = new QPlainTextEdit(bottom);
  FSQLText->setObjectName("SQLText");
  QFont mono("Monospace");
  mono.setStyleHint(QFont::TypeWriter);
  FSQLText->setFont(mono);
  auto* load = new QPushButton("Load SQL", bottom);
  FMessage = new QLabel(bottom);
  FMessage->setObjectName("Message");
  FMessage->setWordWrap(true);
  auto* row = new QHBoxLayout;
  row->addWidget(FMessage, 1);
  row->addWidget(load);
  layout->addWidget(FSQLText, 1);
  layout->addLayout(row);
  central->addWidget(FBuilder);
  central->addWidget(bottom);
  central->setStretchFactor(0, 4);
  central->setStretchFactor(1, 1);
  setCentralWidget(central);
  resize(1100, 760);

  TzqQueryBuilder& qb = FBuilder->Builder();
  qb.SetSyntaxProvider(FSyntax.get());
  qb.SetMetadataProvider(FMetadata.get());
  // Pictures of the object kinds for the windows and both trees.
  auto images = std::make_shared<TzqImages>(14);
  const int table = images->Add(Picture('t')), view = images->Add(Picture('v'));
  const int procedure = images->Add(Picture('p')), query = images->Add(Picture('q'));
  FBuilder->SetImages(images);
  qb.AddObjectFormOptions().SetImageIndex(0, table);
  qb.AddObjectFormOptions().SetImageIndex(1, view);
  qb.AddObjectFormOptions().SetImageIndex(2, procedure);
  qb.AddObjectFormOptions().SetImageIndex(4, query);
  // Kinds 0 and 3 share the table picture, 1 takes the view and 2 the procedure, for user and
  // system objects alike.
  for (int kind : {0, 1, 2, 3}) {
    const int image = kind == 1 ? view : kind == 2 ? procedure : table;
    qb.TreeOptionsMetadata().SetUserImageIndex(kind, image);
    qb.TreeOptionsMetadata().SetSystemImageIndex(kind, image);
  }
  qb.TreeOptions().SetTreeWidth(220);
  qb.TreeOptionsMetadata().SetTreeWidth(170);
  qb.TreeOptions().SetQueriesImageIndex(query);
  qb.TreeOptions().SetFromObjImageIndex(table);
  LoadCatalogue();
  // Set only after the catalogue is loaded, so loading does not reach ShowSQL through it; the call
  // at the end fills the text box for the first time.
  qb.OnSQLUpdated = [this] { ShowSQL(); };
  connect(load, &QPushButton::clicked, this, [this] { LoadSQL(FSQLText->toPlainText()); });
  ShowSQL();
}

TzqQBDemoWindow::~TzqQBDemoWindow() {
  // The hook is cleared first so that the dying builder cannot call ShowSQL. The builder is
  // deleted here because Qt would delete it as a child only in the base destructor, after FSyntax
  // and FMetadata are gone.
  FBuilder->Builder().OnSQLUpdated = nullptr;
  delete FBuilder;
  FBuilder = nullptr;
}

void TzqQBDemoWindow::LoadCatalogue() {
  TzqQueryBuilder& qb = FBuilder->Builder();
  TzqSQLContext& ctx = *qb.SQLContext();
  TzqMetadataContainer& container = *qb.MetadataContainer();
  FMetadata->Connect();
  // Objects come before relations, since a relation is attached to objects already in the
  // container.
  if (FCatalogue) FCatalogue->LoadMetadataObjects(ctx, container, nullptr, nullptr);
  if (FSQLite)
    LoadSQLiteRelations();
  else if (FCatalogue)
    FCatalogue->LoadMetadataRelations(ctx, container, nullptr, nullptr);
  container.RebuildHash();
  container.MarkObjectsModified();
  if (FBuilder->MetadataTree()) FBuilder->ApplyMetadataTreeOptions();
}

void TzqQBDemoWindow::LoadSQLiteRelations() {
  TzqQueryBuilder& qb = FBuilder->Builder();
  TzqSQLContext& ctx = *qb.SQLContext();
  TzqMetadataContainer& container = *qb.MetadataContainer();
  // The SQLite catalogue has no foreign key view: each table's keys are read by PRAGMA,
  // with the referenced table as the key side of the relation.
  for (int i = 0; i < container.GetCount(); ++i) {
    TzqMetadataObject* child = container.GetItem(i);
    // The fields have to be there before the loop below can change the case rule of their names.
    child->EnsureFieldsLoaded();
    // SQLite compares names without regard to case: the catalogue's names are taken as
    // written without quotes, so that a query's names find them in any letter case.
    child->Name().SetCaseSensitive(false);
    child->RebuildFullName();
    for (int f = 0; f < child->GetFields().GetCount(); ++f) {
      TSQLQualifiedName& name = child->GetFields().GetField(f)->Name();
      for (int p = 0; p < name.PartCount(); ++p)
        if (auto* id = dynamic_cast<TastTokenIdentifier*>(name.Part(p))) id->SetCaseSensitive(false);
    }
    // Views and other kinds stop here: they needed the case rule above but have no foreign keys to
    // read.
    if (child->Kind() != TzqObjectKind::Table) continue;
    std::unique_ptr<TDataSet> keys =
        FMetadata->OpenQuery("pragma foreign_key_list(\"" + child->GetObjectName() + "\")");
    // Each row gives one relation with one pair of fields. For the sample's orders table,
    // customers becomes the parent with key field id, and orders the child with field customer_id:
    // one customer, many orders.
    for (keys->First(); !keys->Eof(); keys->Next()) {
      auto parentName = NewNode<TSQLQualifiedName>(&ctx);
      parentName->AppendParsedIdentifier(keys->FieldByName("table").AsString());
      TzqMetadataObject* parent = container.FindObject(*parentName);
      // A referenced table that is not in the container is passed over and the remaining keys are
      // still read.
      if (!parent) continue;
      TzqMetadataRelation* r = parent->GetRelations().Add();
      r->SetChildName(&child->Name());
      auto key = NewNode<TSQLQualifiedName>(&ctx), from = NewNode<TSQLQualifiedName>(&ctx);
      key->AppendParsedIdentifier(keys->FieldByName("to").AsString());
      from->AppendParsedIdentifier(keys->FieldByName("from").AsString());
      r->KeyFields().Add(*key);
      r->ChildFields().Add(*from);
      r->SetKeyCardinality(crOne);
      r->SetChildCardinality(crMany);
    }
  }
}

bool TzqQBDemoWindow::LoadSQL(const QString& text) {
  try {
    FBuilder->SetSQL(text.toStdString());
    FMessage->setText(QString());
    return true;
  } catch (const std::exception& e) {
    // The pair \r\n is replaced before the single \r: the other way round, "a\r\nb" would keep its
    // \n after the space.
    FMessage->setText(QString::fromStdString(e.what()).replace("\r\n", " ").replace('\r', ' '));
    return false;
  }
}

QString TzqQBDemoWindow::Message() const {
  return FMessage->text();
}

// Errors end here as a message, since this runs from the builder's own callback; the text box then
// keeps what it showed before.
void TzqQBDemoWindow::ShowSQL() {
  try {
    FSQLText->setPlainText(QString::fromStdString(FBuilder->SQL()));
  } catch (const std::exception& e) {
    FMessage->setText(QString::fromStdString(e.what()));
  }
}
