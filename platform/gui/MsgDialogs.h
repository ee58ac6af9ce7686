#pragma once
// The programs' message dialogs: information, warning, error, yes/no questions, questions
// with a check box, dialogs with the caller's own buttons and a one-line input. Each
// routine builds the dialog in code, sizes it to its text and buttons, runs it through the
// dialog service (DialogService.h) and frees it. Callers pass texts already looked up with
// NamedText; the dialogs' own words (kind captions, standard buttons) are fixed here.
// UI thread only.
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QFontMetrics;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Selects the window caption and the icon.
enum class TDialogKind : uint8_t { dkWarning, dkError, dkInformation, dkConfirmation, dkCustom };

// Bit n of a button set is standard button n.
enum TDialogButton : int {
  dbYes,
  dbNo,
  dbOK,
  dbCancel,
  dbAbort,
  dbRetry,
  dbIgnore,
  dbAll,
  dbNoToAll,
  dbYesToAll,
  dbHelp
};
using TDialogButtons = uint16_t;
inline constexpr TDialogButtons mbOK = 1u << dbOK;
inline constexpr TDialogButtons mbYesNo = (1u << dbYes) | (1u << dbNo);
inline constexpr TDialogButtons mbOKCancel = (1u << dbOK) | (1u << dbCancel);

// Modal results; 0 means the button does not close the dialog.
inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
                     mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

struct TDialogButtonList {
  QStringList Captions;
  std::vector<int> Results;
  int DefaultIndex = -1;  // Enter
  int CancelIndex = -1;   // Esc
};

// The buttons of a set in bit order; Yes and OK make the default button (OK wins), No and
// Cancel the cancel button (Cancel wins).
TDialogButtonList MakeDialogButtons(TDialogButtons buttons);
// "Warning", "Error", "Information", "Confirm", or the application's name for the custom kind.
QString DialogKindCaption(TDialogKind kind);
// Width in pixels of the widest line of the text (lines end with CR LF, LF or CR).
int MaxTextLineWidth(const QFontMetrics& metrics, const QString& text);

// The geometry rules of a message dialog over measured sizes, free of widgets so that they
// can be checked without a screen. Sizes in pixels; the client area starts at 0, 0.
struct TMessageDlgLayout {
  // Inputs.
  int HorzMargin = 0;              // width of "W" in the dialog's font
  int VertMargin = 0;              // height of "W"
  bool HasIcon = false;            // 32 x 32 at HorzMargin, VertMargin
  std::vector<int> CaptionWidths;  // what each button caption needs, padding included
  int MinButtonHeight = 25;        // the style's own button height when taller
  int TextWidth = 0;               // the widest line of the text
  int ScreenWidth = 0;
  std::function<int(int)> LabelHeightForWidth;  // wrapped text height at a width

  // Results of PlaceText (the panel holds the text and any extras below it).
  int ClientWidth = 0, ClientHeight = 0;
  int PanelLeft = 0, PanelTop = 0, PanelHeight = 0;
  int LabelWidth = 0, LabelHeight = 0;
  int ButtonWidth = 0, ButtonHeight = 0, ButtonSpacing = 0, RowWidth = 0;
  // Results of PlaceButtons.
  int ButtonTop = 0, FirstButtonLeft = 0;

  int PanelWidth() const { return ClientWidth - PanelLeft - HorzMargin; }
  // Sizes the buttons and the text column; the label wraps at two thirds of the screen.
  void PlaceText();
  // Widens the client area to hold a text column of the given width (extras use it).
  void WidenTextColumn(int width);
  // Puts the button row under the panel (and the icon) and fixes the client height.
  void PlaceButtons();
};

class TMessageDlgForm : public QDialog {
  Q_OBJECT
 public:
  explicit TMessageDlgForm(QWidget* parent = nullptr);
  ~TMessageDlgForm() override;

  // Fills and sizes the dialog.
  virtual void SetupDialog(const QString& text, TDialogKind kind, const QStringList& captions,
                           const std::vector<int>& results, int defaultIndex, int cancelIndex);
  QLabel* MessageLabel() const { return FMessageLabel; }
  QLabel* Image() const { return FImage; }
  const std::vector<QPushButton*>& Buttons() const { return FButtons; }
  // The button with the caption (ampersands ignored); null when none.
  QPushButton* FindButton(const QString& caption) const;

 protected:
  // Adds controls under the text; may widen the dialog and grow the panel.
  virtual void LayoutExtras(TMessageDlgLayout& layout);
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;
  void showEvent(QShowEvent* event) override;

  QFrame* FTextPanel = nullptr;
  QLabel* FMessageLabel = nullptr;
  QLabel* FImage = nullptr;  // null for the custom kind
  int FHorzMargin = 0, FVertMargin = 0;
  std::vector<QPushButton*> FButtons;
  int FCancelIndex = -1;
  std::vector<int> FResults;
};

class TMessageCheckDlgForm : public TMessageDlgForm {
  Q_OBJECT
 public:
  TMessageCheckDlgForm(const QString& checkText, bool checked, QWidget* parent = nullptr);
  bool GetChecked() const;
  QCheckBox* CheckBox() const { return FCheckBox; }

 protected:
  void LayoutExtras(TMessageDlgLayout& layout) override;

 private:
  QCheckBox* FCheckBox;
  bool FChecked;
  QString FCheckText;
};

class TInputQueryDlgForm : public TMessageDlgForm {
  Q_OBJECT
 public:
  TInputQueryDlgForm(const QString& value, QWidget* parent = nullptr);
  QString GetValue() const;
  QLineEdit* Edit() const { return FEdit; }

 protected:
  void LayoutExtras(TMessageDlgLayout& layout) override;

 private:
  QString FValue;
  QLineEdit* FEdit;
};

std::unique_ptr<TMessageDlgForm> CreateMessageDlgForm(const QString& text, TDialogKind kind,
                                                      const QStringList& captions, const std::vector<int>& results,
                                                      int defaultIndex, int cancelIndex);
std::unique_ptr<TMessageCheckDlgForm> CreateMessageCheckDlgForm(const QString& text, TDialogKind kind,
                                                                const QStringList& captions,
                                                                const std::vector<int>& results, int defaultIndex,
                                                                int cancelIndex, const QString& checkText,
                                                                bool checked);

void ShowInfoMessage(const QString& text);
void ShowWarningMessage(const QString& text);
void ShowErrorMessage(const QString& text);
// True only when Yes closed the question (Esc and the close box give false).
bool ConfirmMessage(const QString& text);
bool ConfirmWarningMessage(const QString& text);
int ShowMessageDlg(const QString& text, TDialogKind kind, TDialogButtons buttons);
// The box's state is written back to checked whichever button closed the dialog.
int ShowMessageCheckDlg(const QString& text, TDialogKind kind, TDialogButtons buttons, const QString& checkText,
                        bool& checked);
// The caller's own buttons and results.
int ShowMessageDlgButtons(const QString& text, TDialogKind kind, const QStringList& captions,
                          const std::vector<int>& results, int defaultIndex, int cancelIndex);
// True when OK closed the dialog; only then is value replaced.
bool InputQueryDlg(const QString& caption, const QString& prompt, QString& value);
