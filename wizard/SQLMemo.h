#pragma once
// TSQLMemo: the program's SQL editor (QScintilla) with the highlighter of SQLSyn: key
// words, strings, comments, quoted names by dialect; an error line drawn white on dark
// red until the next edit; with a link list, Ctrl-hover shows link names and Ctrl+click or
// Ctrl+Enter reports them (OnLink); the token under a position; pixel to text position and
// selection of a character range of the whole text (the database script page uses them).
// Text is UTF-8; lines are kept with LF. UI thread only.
#include <Qsci/qscilexercustom.h>
#include <Qsci/qsciscintilla.h>

#include "SQLSyn.h"
#include "StringList.h"

// The QScintilla lexer over TSQLSyn.
class TSQLLexer : public QsciLexerCustom {
  Q_OBJECT
 public:
  enum Style {
    Default,
    Comment,
    KeyWord,
    Function,
    DataType,
    Identifier,
    DelimitedIdentifier,
    String,
    Number,
    Symbol,
    Variable,
    Link,
    ErrorLine,
    StyleCount
  };
  explicit TSQLLexer(QObject* parent = nullptr);
  const char* language() const override { return "SQL"; }
  QString description(int style) const override;
  QColor defaultColor(int style) const override;
  QColor defaultPaper(int style) const override;
  QFont defaultFont(int style) const override;
  bool defaultEolFill(int style) const override;
  void styleText(int start, int end) override;

  TSQLSyn& Syn() { return FSyn; }
  const TSQLSyn& Syn() const { return FSyn; }
  // 1-based; -1 none.
  void SetErrorLine(int line) { FErrorLine = line; }
  static Style StyleOf(TSQLTokenKind kind);

 private:
  void StyleLine(int line, TSQLRange& range);
  TSQLSyn FSyn;
  int FErrorLine = -1;
};

class TSQLMemo : public QsciScintilla {
  Q_OBJECT
 public:
  explicit TSQLMemo(QWidget* parent = nullptr);

  TSQLDialect SQLDialect() const { return FLexer->Syn().SQLDialect; }
  void SetSQLDialect(TSQLDialect dialect);
  int SQLLangDialect() const { return FLexer->Syn().SQLLangDialect; }
  void SetSQLLangDialect(int dialect);
  TSQLLexer& Lexer() const { return *FLexer; }

  // The line drawn as the error line (1-based); -1 none. Any edit sets it back to -1.
  int ErrorLine() const { return FErrorLine; }
  void SetErrorLine(int line);

  // Names kept with the memo for its owner; setting them repaints, nothing else reads them.
  const TStringList& Exclude() const { return FExclude; }
  void SetExclude(const TStringList& names);
  // The colours a debug line would be drawn in (the selection colour and white by default).
  // The memo has no debug line of its own, so nothing is drawn in them.
  struct TDebugLineColor {
    QColor Background;
    QColor Foreground;
  };
  const TDebugLineColor& DebugLineColor() const { return FDebugLineColor; }
  void SetDebugLineColor(const TDebugLineColor& colors);

  // The names reported by Ctrl-hover and Ctrl+click; none: links are off.
  void SetLinks(const std::vector<std::string>& links);
  // The link name under the mouse or caret while Ctrl is held; empty for none.
  const std::string& CurrentLink() const { return FLink; }

  // The text as lines, and replaced by lines.
  TStringList GetLines() const;
  void SetLines(const TStringList& lines);

  // The 1-based column and row of a client pixel position.
  QPoint PixelToTextPos(int x, int y) const;
  // Selects length bytes from the 1-based offset start of the whole text, where every line
  // counts its length plus 2 for its line break; the caret goes to the end.
  void SelectTextRange(int start, int length);
  // The token at a 1-based column and row (x = column, y = row).
  std::string GetTokenAt(QPoint position, bool allowDotted) const;
  std::string GetWordAtCaret(bool allowDotted) const;

 signals:
  void OnLink(const QString& name);

 protected:
  virtual void DoLink(const std::string& name);
  virtual std::string NormalizeName(const std::string& name) const;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // The link at a 1-based text position: the dotted token first where names have two
  // parts, then the plain token; empty when neither is a link.
  std::string LinkAt(QPoint position) const;
  void UpdateLinkAt(const QPoint& pixel, Qt::KeyboardModifiers modifiers);
  TSQLLexer* FLexer;
  int FErrorLine = -1;
  std::string FLink;
  TStringList FExclude;
  TDebugLineColor FDebugLineColor;
};
