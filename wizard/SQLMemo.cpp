/*
 * Colours SQL text in a QScintilla editor and finds names in it that act as links. Scintilla asks
 * the lexer to style a stretch of text; the lexer runs its highlighter line by line and stores the
 * state each line ends in, so that constructs spanning lines carry on. The memo's settings go into
 * that same highlighter and then recolour the text. For links, mouse moves and the Ctrl key keep
 * the name under the mouse in FLink, which a click reports, while Ctrl+Enter looks at the caret.
 * Scintilla positions are bytes from 0, cursor indexes are characters from 0, and the memo's own
 * text positions count from 1.
 */
#include "SQLMemo.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cmath>
#include <string>

// ---- TSQLLexer ----

TSQLLexer::TSQLLexer(QObject* parent) : QsciLexerCustom(parent) {}

// The names stand in the order of the Style enum. QScintilla sets up just the styles whose
// description is not empty, so a new style needs its name here at the matching place.
QString TSQLLexer::description(int style) const {
  static const char* const names[] = {"Default",    "Comment",           "Key word",  "Function", "Data type",
                                      "Identifier", "Quoted identifier", "String",    "Number",   "Symbol",
                                      "Variable",   "Hyperlink",         "Error line"};
  return style >= 0 && style < StyleCount ? names[style] : QString();
}

QColor TSQLLexer::defaultColor(int style) const {
  switch (style) {
    case Comment:
      return QColor(0x00, 0x80, 0x00);
    case KeyWord:
      return QColor(0x00, 0x00, 0x80);
    case Function:
      return QColor(0x80, 0x00, 0x80);
    case DataType:
      return QColor(0x00, 0x60, 0x90);
    case String:
      return QColor(0xa0, 0x20, 0x20);
    case Number:
      return QColor(0x80, 0x40, 0x00);
    case Variable:
      return QColor(0x00, 0x70, 0x70);
    case Link:
      return QColor(0x00, 0x00, 0xff);
    case ErrorLine:
      return Qt::white;
    default:
      return Qt::black;
  }
}

QColor TSQLLexer::defaultPaper(int style) const {
  if (style == ErrorLine) return QColor(0x80, 0x00, 0x00);
  return Qt::white;
}

QFont TSQLLexer::defaultFont(int style) const {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(10);
  if (style == KeyWord) f.setBold(true);
  if (style == Comment) f.setItalic(true);
  if (style == Link) f.setUnderline(true);
  return f;
}

// Carries the dark red paper on to the right edge of the view, so that a short error line shows as
// a full bar.
bool TSQLLexer::defaultEolFill(int style) const {
  return style == ErrorLine;
}

TSQLLexer::Style TSQLLexer::StyleOf(TSQLTokenKind kind) {
  switch (kind) {
    case TSQLTokenKind::tkComment:
      return Comment;
    case TSQLTokenKind::tkKey:
      return KeyWord;
    case TSQLTokenKind::tkFunction:
      return Function;
    case TSQLTokenKind::tkDatatype:
      return DataType;
    case TSQLTokenKind::tkIdentifier:
      return Identifier;
    case TSQLTokenKind::tkDelimitedIdentifier:
      return DelimitedIdentifier;
    case TSQLTokenKind::tkString:
      return String;
    case TSQLTokenKind::tkNumber:
      return Number;
    case TSQLTokenKind::tkSymbol:
      return Symbol;
    case TSQLTokenKind::tkVariable:
      return Variable;
    case TSQLTokenKind::tkLink:
      return Link;
    default:
      return Default;
  }
}

// Styles one line with its line break. range goes in as the state the line starts in and comes out
// as the state it ends in. The caller must have checked that there is an editor.
void TSQLLexer::StyleLine(int line, TSQLRange& range) {
  QsciScintilla* e = editor();
  const long lineStart = e->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line);
  const long lineEnd = e->SendScintilla(QsciScintilla::SCI_GETLINEENDPOSITION, line);
  // The end is the start of the next line, or the end of the text for the last line, so the break
  // is styled too. Scintilla fills the rest of the error line by the style found there.
  const long next = line + 1 < e->lines() ? e->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, line + 1)
                                          : e->SendScintilla(QsciScintilla::SCI_GETLENGTH);
  const int length = static_cast<int>(lineEnd - lineStart);
  // SCI_GETTEXTRANGE adds a terminating zero, which needs the extra byte and is cut off again
  // afterwards.
  QByteArray bytes(length + 1, '\0');
  if (length > 0) e->SendScintilla(QsciScintilla::SCI_GETTEXTRANGE, lineStart, lineEnd, bytes.data());
  bytes.truncate(length);
  startStyling(lineStart);
  if (line + 1 == FErrorLine) {
    // The error line has one style throughout, but it is still highlighted for its end state.
    // Without that, a comment opened in it would not carry on into the lines below.
    TSQLRange ignored = range;
    FSyn.Highlight(std::string_view(bytes.constData(), bytes.size()), ignored);
    range = ignored;
    setStyling(static_cast<int>(next - lineStart), ErrorLine);
    return;
  }
  const std::vector<TSQLToken> tokens = FSyn.Highlight(std::string_view(bytes.constData(), bytes.size()), range);
  int done = 0;
  for (const TSQLToken& t : tokens) {
    // setStyling continues where the last call stopped, so gaps must be filled. With a token of
    // length 6 at 0 and the next at 7, byte 6 gets Default. This needs tokens in ascending order
    // without overlap.
    if (t.Start > done) setStyling(t.Start - done, Default);
    setStyling(t.Length, StyleOf(t.Kind));
    done = t.Start + t.Length;
  }
  if (next - lineStart > done) setStyling(static_cast<int>(next - lineStart - done), Default);
}

void TSQLLexer::styleText(int start, int end) {
  QsciScintilla* e = editor();
  if (!e) return;
  const int firstLine = static_cast<int>(e->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, start));
  const int lastLine = static_cast<int>(e->SendScintilla(QsciScintilla::SCI_LINEFROMPOSITION, end));
  const int lineCount = e->lines();
  // The state a line starts in is kept as the state of the line before it.
  TSQLRange range = firstLine > 0
                        ? static_cast<TSQLRange>(e->SendScintilla(QsciScintilla::SCI_GETLINESTATE, firstLine - 1))
                        : TSQLRange::rsNone;
  for (int line = firstLine; line < lineCount; ++line) {
    // The old state has to be read before it is overwritten below. If the last requested line ends
    // in the state it had before, styling stops there; otherwise the next line is styled and
    // compared in the same way, if need be to the end of the text.
    const int before = static_cast<int>(e->SendScintilla(QsciScintilla::SCI_GETLINESTATE, line));
    StyleLine(line, range);
    e->SendScintilla(QsciScintilla::SCI_SETLINESTATE, line, static_cast<long>(range));
    // Past the requested lines, go on only while the state handed down changes.
    if (line >= lastLine && before == static_cast<int>(range)) break;
  }
}

// ---- TSQLMemo ----

TSQLMemo::TSQLMemo(QWidget* parent) : QsciScintilla(parent), FLexer(new TSQLLexer(this)) {
  // The lexer and the position arithmetic below count UTF-8 bytes, which are Scintilla's positions
  // only in this mode.
  setUtf8(true);
  setEolMode(EolUnix);
  setLexer(FLexer);
  setTabWidth(4);
  setIndentationsUseTabs(false);
  setAutoIndent(true);
  setMarginType(0, NumberMargin);
  setMarginLineNumbers(0, true);
  setMarginWidth(0, "00000");
  setFrameShape(QFrame::NoFrame);
  setCaretLineVisible(false);
  // Without tracking, moves arrive only while a button is held, and hovering would find no links.
  viewport()->setMouseTracking(true);
  FDebugLineColor = {palette().color(QPalette::Highlight), QColor(Qt::white)};
  // Any edit clears the error line before other handlers see the change.
  connect(this, &QsciScintilla::textChanged, this, [this] {
    // Recolouring does not change the text, so this does not call itself again. The test spares a
    // full recolouring on each keystroke. Replacing the text counts as an edit, so an error line
    // has to be set after the text.
    if (FErrorLine != -1) SetErrorLine(-1);
  });
}

// The dialect can change the tokens of any line, so the whole text is styled again.
void TSQLMemo::SetSQLDialect(TSQLDialect dialect) {
  FLexer->Syn().SQLDialect = dialect;
  recolor();
}

void TSQLMemo::SetSQLLangDialect(int dialect) {
  FLexer->Syn().SQLLangDialect = dialect;
  recolor();
}

void TSQLMemo::SetErrorLine(int line) {
  // Zero and negative numbers become -1. The lexer holds its own copy, which must be set before
  // recolouring because StyleLine compares against it.
  FErrorLine = line > 0 ? line : -1;
  FLexer->SetErrorLine(FErrorLine);
  recolor();
}

void TSQLMemo::SetExclude(const TStringList& names) {
  FExclude.Assign(names);
  viewport()->update();
}

void TSQLMemo::SetDebugLineColor(const TDebugLineColor& colors) {
  FDebugLineColor = colors;
  viewport()->update();
}

void TSQLMemo::SetLinks(const std::vector<std::string>& links) {
  FLexer->Syn().SetLinks(links);
  recolor();
}

TStringList TSQLMemo::GetLines() const {
  TStringList lines;
  QString all = text();
  if (all.endsWith('\n')) all.chop(1);
  // Looks at the full text again to tell two cases apart: an empty text gives no lines, but a
  // single line break, already cut to nothing above, gives one empty line. "a\nb\n" gives two
  // lines.
  if (all.isEmpty() && text().isEmpty()) return lines;
  for (const QString& line : all.split('\n')) {
    QString l = line;
    if (l.endsWith('\r')) l.chop(1);
    lines.Add(l.toStdString());
  }
  return lines;
}

void TSQLMemo::SetLines(const TStringList& lines) {
  QStringList parts;
  for (int i = 0; i < lines.Count(); ++i) parts << QString::fromStdString(lines[i]);
  // setText also clears the undo history, so the replacement cannot be undone.
  setText(parts.join('\n'));
}

QPoint TSQLMemo::PixelToTextPos(int x, int y) const {
  auto* self = const_cast<TSQLMemo*>(this);
  // The advance of one character of the text's font, measured over many so that a width
  // of 7.8 pixels is not taken as 7.
  static const std::string probe(100, 'W');
  const double charWidth = std::max(
      1.0, self->SendScintilla(SCI_TEXTWIDTH, static_cast<unsigned long>(TSQLLexer::Default), probe.c_str()) / 100.0);
  const int lineHeight = std::max(1, static_cast<int>(self->SendScintilla(SCI_TEXTHEIGHT, 0ul)));
  // The x position includes the margins, so their widths are taken off.
  int gutter = 0;
  for (int m = 0; m < 5; ++m) gutter += static_cast<int>(self->SendScintilla(SCI_GETMARGINWIDTHN, m));
  const int xOffset = static_cast<int>(self->SendScintilla(SCI_GETXOFFSET));
  // With characters 8 wide, margins of 40 and no scrolling, x = 42 gives (42 + 8 - 42) / 8 = 1,
  // the first column. x = 46 gives 1.5 and rounds to 2: from its middle on, a character counts as
  // the next column.
  const double raw = (x + xOffset + charWidth - gutter - 2) / charWidth;
  // Rounds halves away from zero on both sides. A point in the margins can give column 0 or less,
  // which GetTokenAt accepts.
  const int column = static_cast<int>(raw < 0 ? -std::floor(-raw + 0.5) : std::floor(raw + 0.5));
  const int row = y / lineHeight + static_cast<int>(self->SendScintilla(SCI_GETFIRSTVISIBLELINE)) + 1;
  return QPoint(column, row);
}

void TSQLMemo::SelectTextRange(int start, int length) {
  auto position = [this](int offset) {
    // offset is 1-based; each line counts its byte length plus 2.
    int total = 0;
    const int count = lines();
    for (int line = 0; line < count; ++line) {
      const long lineStart = SendScintilla(SCI_POSITIONFROMLINE, line);
      const long lineEnd = SendScintilla(SCI_GETLINEENDPOSITION, line);
      const int len = static_cast<int>(lineEnd - lineStart);
      // The first line whose end reaches the offset takes it, and the last line takes whatever
      // lies beyond. The two places counted for a break are clamped to the line's end: in "ab",
      // offsets 3 and 4 both give column 2.
      if (total + len + 2 >= offset || line == count - 1) {
        const int column = std::clamp(offset - total - 1, 0, len);
        return std::pair<int, long>(line, lineStart + column);
      }
      total += len + 2;
    }
    return std::pair<int, long>(0, 0);
  };
  const auto [startLine, startPos] = position(start);
  const auto [endLine, endPos] = position(start + length);
  (void)startLine;
  (void)endLine;
  SendScintilla(SCI_SETSEL, startPos, endPos);
  SendScintilla(SCI_SCROLLCARET);
}

std::string TSQLMemo::GetTokenAt(QPoint position, bool allowDotted) const {
  const int row = position.y() - 1;
  if (row < 0 || row >= lines()) return std::string();
  QString line = text(row);
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  if (line.isEmpty()) return std::string();
  const QByteArray bytes = line.toUtf8();
  // A new highlighter with the memo's dialects but not its links or line states: the token is
  // judged from this line alone, whatever was left open above it.
  TSQLSyn syn;
  syn.SQLDialect = SQLDialect();
  syn.SQLLangDialect = SQLLangDialect();
  // The 1-based column counts characters; the token rules count bytes.
  const int column = QString(line.left(std::max(0, position.x() - 1))).toUtf8().size();
  // For column 5 of "é = x", the four characters before it take five bytes, so the byte column is
  // 5, counted from 0.
  return GetTokenAtColumn(syn, std::string_view(bytes.constData(), bytes.size()), column, allowDotted).Text;
}

std::string TSQLMemo::GetWordAtCaret(bool allowDotted) const {
  int line = 0, index = 0;
  getCursorPosition(&line, &index);
  return GetTokenAt(QPoint(index + 1, line + 1), allowDotted);
}

std::string TSQLMemo::NormalizeName(const std::string& name) const {
  bool quoted = false;
  return FLexer->Syn().NormalizeName(name, quoted);
}

std::string TSQLMemo::LinkAt(QPoint position) const {
  if (FLexer->Syn().Links().empty()) return std::string();
  // The dotted name comes first so that a link to the full name wins over one to the part under
  // the position.
  if (HasTwoPartNames(SQLDialect())) {
    const std::string dotted = NormalizeName(GetTokenAt(position, true));
    if (FLexer->Syn().IsLink(dotted)) return dotted;
  }
  const std::string plain = NormalizeName(GetTokenAt(position, false));
  return FLexer->Syn().IsLink(plain) ? plain : std::string();
}

void TSQLMemo::DoLink(const std::string& name) {
  emit OnLink(QString::fromStdString(name));
}

void TSQLMemo::UpdateLinkAt(const QPoint& pixel, Qt::KeyboardModifiers modifiers) {
  // Cleared first, so that releasing Ctrl or moving off a name also drops the old link.
  FLink.clear();
  if (!FLexer->Syn().Links().empty() && (modifiers & Qt::ControlModifier))
    FLink = LinkAt(PixelToTextPos(pixel.x(), pixel.y()));
  int gutter = 0;
  for (int m = 0; m < 5; ++m) gutter += static_cast<int>(SendScintilla(SCI_GETMARGINWIDTHN, m));
  viewport()->setCursor(!FLink.empty() ? Qt::PointingHandCursor
                                       : (pixel.x() > gutter ? Qt::IBeamCursor : Qt::ArrowCursor));
}

void TSQLMemo::mouseMoveEvent(QMouseEvent* event) {
  // The base class sets its own cursor shape while handling the move, so the link's shape has to
  // be set after it.
  QsciScintilla::mouseMoveEvent(event);
  UpdateLinkAt(event->position().toPoint(), event->modifiers());
}

void TSQLMemo::mousePressEvent(QMouseEvent* event) {
  if (!FLink.empty() && event->button() == Qt::LeftButton) {
    // DoLink takes a reference, and a handler of the signal may cause mouse events that change
    // FLink, so a copy is passed. The base class does not see the press, and the caret stays where
    // it was.
    const std::string link = FLink;
    DoLink(link);
    return;
  }
  QsciScintilla::mousePressEvent(event);
}

void TSQLMemo::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::ControlModifier &&
      !FLexer->Syn().Links().empty()) {
    int line = 0, index = 0;
    getCursorPosition(&line, &index);
    const std::string link = LinkAt(QPoint(index + 1, line + 1));
    // While there are links, Ctrl+Enter is used up here even if the caret is on none of them;
    // without links it goes to the editor.
    if (!link.empty()) DoLink(link);
    return;
  }
  QsciScintilla::keyPressEvent(event);
  // Shows or drops the link without a mouse move. Whether an event for the Ctrl key itself already
  // counts Ctrl among its modifiers depends on the platform, so the flag is added here and removed
  // on release.
  if (event->key() == Qt::Key_Control)
    UpdateLinkAt(viewport()->mapFromGlobal(QCursor::pos()), event->modifiers() | Qt::ControlModifier);
}

void TSQLMemo::keyReleaseEvent(QKeyEvent* event) {
  QsciScintilla::keyReleaseEvent(event);
  if (event->key() == Qt::Key_Control)
    UpdateLinkAt(viewport()->mapFromGlobal(QCursor::pos()), event->modifiers() & ~Qt::ControlModifier);
}
