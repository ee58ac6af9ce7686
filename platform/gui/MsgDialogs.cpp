/*
 * Builds message dialogs in code, places their controls by arithmetic instead of Qt layouts, and
 * runs them through the dialog service. A Show routine turns a button set into captions and
 * results, creates a form, and calls SetupDialog, which measures the text and buttons, lets the
 * form add its own controls, and then places the button row. The layout steps share one
 * TMessageDlgLayout and depend on their order: text first, extras next, buttons last. Values are
 * read from a form after Exec returns, while the form still exists.
 */
#include "MsgDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "DialogService.h"

namespace {

// One standard button. The table is indexed by the TDialogButton value, so its order must follow
// that enum. Help carries mrNone, so a click on it leaves the dialog open.
struct TStandardButton {
  const char* Caption;
  int Result;
};
// In bit order.
const TStandardButton kStandardButtons[] = {
    {"&Yes", mrYes},     {"&No", mrNo},         {"OK", mrOk},    {"Cancel", mrCancel},      {"&Abort", mrAbort},
    {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll}, {"N&o to All", mrNoToAll}, {"Yes to &All", mrYesToAll},
    {"&Help", mrNone},
};

// A doubled ampersand stands for a visible one, so it is parked as character 1 while the single
// ones are removed: "Save && E&xit" becomes "Save & Exit".
QString WithoutAccelerators(QString caption) {
  caption.replace("&&", QString(QChar(0x1)));
  caption.remove('&');
  caption.replace(QChar(0x1), "&");
  return caption;
}

int ScreenWidth() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().width() : 1024;
}

}  // namespace

TDialogButtonList MakeDialogButtons(TDialogButtons buttons) {
  TDialogButtonList list;
  int n = 0;
  for (int bit = dbYes; bit <= dbHelp; ++bit) {
    if (!(buttons & (1u << bit))) continue;
    list.Captions << QString::fromUtf8(kStandardButtons[bit].Caption);
    list.Results.push_back(kStandardButtons[bit].Result);
    // The index is the position in the list, not the bit. mbOKCancel has bits 2 and 3 and gives
    // default 0 and cancel 1. Bits are visited upwards, so a later match replaces an earlier one.
    if (bit == dbYes || bit == dbOK) list.DefaultIndex = n;
    if (bit == dbNo || bit == dbCancel) list.CancelIndex = n;
    ++n;
  }
  return list;
}

QString DialogKindCaption(TDialogKind kind) {
  switch (kind) {
    case TDialogKind::dkWarning:
      return "Warning";
    case TDialogKind::dkError:
      return "Error";
    case TDialogKind::dkInformation:
      return "Information";
    case TDialogKind::dkConfirmation:
      return "Confirm";
    case TDialogKind::dkCustom:
      break;
  }
  return QApplication::applicationName();
}

// Each line is measured alone because the advance of a whole text would add its lines together. An
// empty text gives 0.
int MaxTextLineWidth(const QFontMetrics& metrics, const QString& text) {
  QString normal = text;
  normal.replace("\r\n", "\n");
  normal.replace('\r', '\n');
  int widest = 0;
  for (const QString& line : normal.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

// With margins 10 and 16, an icon, two narrow captions, text 200 wide and a screen of 1200:
// spacing is 5, the panel starts at 52, buttons are 75 by 30 and the row is 155 wide. The client
// width is the larger of 175 and 262, so 262, which leaves the label 200.
void TMessageDlgLayout::PlaceText() {
  ButtonSpacing = HorzMargin / 2;
  PanelLeft = HasIcon ? HorzMargin + 32 + HorzMargin : HorzMargin;
  PanelTop = VertMargin;
  ButtonHeight = std::max({static_cast<int>(VertMargin * 1.9), 25, MinButtonHeight});
  ButtonWidth = 75;
  // All buttons get the width of the widest caption, at least 75.
  for (int w : CaptionWidths) ButtonWidth = std::max(ButtonWidth, w);
  const int count = static_cast<int>(CaptionWidths.size());
  // Without the test for zero, an empty row would get a negative width.
  RowWidth = count == 0 ? 0 : count * ButtonWidth + (count - 1) * ButtonSpacing;
  const int smallest = std::max(RowWidth + 2 * HorzMargin, 50);
  const int textWidth = std::min(TextWidth, ScreenWidth * 2 / 3);
  ClientWidth = std::max(smallest, PanelLeft + textWidth + HorzMargin);
  // PanelWidth() is derived from ClientWidth and PanelLeft, so both must be set by now. When the
  // button row is wider than the text, the label gets the extra room.
  LabelWidth = PanelWidth();
  LabelHeight = LabelHeightForWidth ? LabelHeightForWidth(LabelWidth) : 0;
  PanelHeight = LabelHeight;
}

// Sets the width outright, so callers compare with PanelWidth() first. The text may wrap into
// fewer lines, so its height is measured again; PanelHeight is left for the caller to set.
void TMessageDlgLayout::WidenTextColumn(int width) {
  ClientWidth = PanelLeft + width + HorzMargin;
  LabelWidth = PanelWidth();
  LabelHeight = LabelHeightForWidth ? LabelHeightForWidth(LabelWidth) : LabelHeight;
}

void TMessageDlgLayout::PlaceButtons() {
  ButtonTop = PanelTop + PanelHeight + VertMargin;
  if (HasIcon) ButtonTop = std::max(ButtonTop, VertMargin + 32 + VertMargin);
  FirstButtonLeft = (ClientWidth - RowWidth) / 2;
  ClientHeight = ButtonTop + ButtonHeight + VertMargin;
}

// ---- TMessageDlgForm ----

TMessageDlgForm::TMessageDlgForm(QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setLayoutDirection(QApplication::layoutDirection());
  // The font must be set before the margins are taken from its metrics; SetupDialog measures with
  // the same font.
  setFont(QApplication::font());
  const QFontMetrics metrics(font());
  FHorzMargin = metrics.horizontalAdvance('W');
  FVertMargin = metrics.height();
  // The label and the controls of derived forms are children of this frame, so their positions are
  // relative to the panel, not to the window.
  FTextPanel = new QFrame(this);
  FTextPanel->setFrameShape(QFrame::NoFrame);
  FTextPanel->setObjectName("TextPanel");
  FMessageLabel = new QLabel(FTextPanel);
  // The scripted test dialogs look the message up by this object name.
  FMessageLabel->setObjectName("Message");
  FMessageLabel->setWordWrap(true);
  // Texts with characters such as "<" appear literally instead of being read as markup.
  FMessageLabel->setTextFormat(Qt::PlainText);
  FMessageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  FMessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

TMessageDlgForm::~TMessageDlgForm() = default;

// Kept out of the constructor because it calls the virtual LayoutExtras, which would not reach a
// derived form from there. Call it once per form: buttons are appended to FButtons and a new icon
// label is made each time.
void TMessageDlgForm::SetupDialog(const QString& text, TDialogKind kind, const QStringList& captions,
                                  const std::vector<int>& results, int defaultIndex, int cancelIndex) {
  setWindowTitle(DialogKindCaption(kind));
  // SP_CustomBase serves here as the mark for "no icon".
  QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
  switch (kind) {
    case TDialogKind::dkWarning:
      icon = QStyle::SP_MessageBoxWarning;
      break;
    case TDialogKind::dkError:
      icon = QStyle::SP_MessageBoxCritical;
      break;
    case TDialogKind::dkInformation:
      icon = QStyle::SP_MessageBoxInformation;
      break;
    case TDialogKind::dkConfirmation:
      icon = QStyle::SP_MessageBoxQuestion;
      break;
    case TDialogKind::dkCustom:
      break;
  }
  if (icon != QStyle::SP_CustomBase) {
    FImage = new QLabel(this);
    FImage->setObjectName("Image");
    FImage->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(32, 32));
  }

  QString shown = text;
  // The pair goes first; otherwise CR LF would turn into two line feeds and show a blank line.
  shown.replace("\r\n", "\n");
  shown.replace('\r', '\n');
  FMessageLabel->setText(shown);

  FResults = results;
  FCancelIndex = cancelIndex;
  const QFontMetrics metrics(font());
  TMessageDlgLayout layout;
  layout.HorzMargin = FHorzMargin;
  layout.VertMargin = FVertMargin;
  layout.HasIcon = FImage != nullptr;
  // A few pixels more than the measured advance, so that the label's own wrapping keeps a
  // line that fits on one line.
  layout.TextWidth = MaxTextLineWidth(metrics, shown) + 4;
  layout.ScreenWidth = ScreenWidth();
  // Measures the label's current text, so the text must be set before PlaceText runs.
  layout.LabelHeightForWidth = [this](int width) { return FMessageLabel->heightForWidth(width); };
  for (int i = 0; i < captions.size(); ++i) {
    auto* button = new QPushButton(captions[i], this);
    button->setObjectName(QString("Button%1").arg(i));
    // The padding is two halves of the margin, each rounded down: a margin of 11 adds 10. The
    // style's size hint wins when it is larger.
    const int textNeed = metrics.horizontalAdvance(WithoutAccelerators(captions[i])) + 2 * (FHorzMargin / 2);
    layout.CaptionWidths.push_back(std::max(textNeed, button->sizeHint().width()));
    layout.MinButtonHeight = std::max(layout.MinButtonHeight, button->sizeHint().height());
    // A caption without a matching result gets mrNone, so its button does not close the dialog.
    const int result = i < static_cast<int>(results.size()) ? results[i] : mrNone;
    connect(button, &QPushButton::clicked, this, [this, result] {
      if (result != mrNone) done(result);
    });
    if (i == defaultIndex) {
      button->setDefault(true);
    }
    FButtons.push_back(button);
  }
  layout.PlaceText();
  FMessageLabel->setGeometry(0, 0, layout.LabelWidth, layout.LabelHeight);
  // Extras may widen the text column and change the label's height, so the label is placed again
  // afterwards. PlaceButtons has to wait too, as the row goes below the grown panel.
  LayoutExtras(layout);
  FMessageLabel->setGeometry(0, 0, layout.LabelWidth, layout.LabelHeight);
  layout.PlaceButtons();
  if (FImage) FImage->setGeometry(FHorzMargin, FVertMargin, 32, 32);
  FTextPanel->setGeometry(layout.PanelLeft, layout.PanelTop, layout.PanelWidth(), layout.PanelHeight);
  int left = layout.FirstButtonLeft;
  for (QPushButton* button : FButtons) {
    button->setGeometry(left, layout.ButtonTop, layout.ButtonWidth, layout.ButtonHeight);
    left += layout.ButtonWidth + layout.ButtonSpacing;
  }
  // Nothing rearranges the controls after this point, so the window must keep its size.
  setFixedSize(layout.ClientWidth, layout.ClientHeight);
  // An index outside the list, such as -1, puts the focus on the first button.
  if (defaultIndex >= 0 && defaultIndex < static_cast<int>(FButtons.size()))
    FButtons[defaultIndex]->setFocus();
  else if (!FButtons.empty())
    FButtons.front()->setFocus();
}

// Both captions are stripped before comparing, so "No to All" finds "N&o to All". With equal
// captions the first button is returned.
QPushButton* TMessageDlgForm::FindButton(const QString& caption) const {
  for (QPushButton* b : FButtons)
    if (WithoutAccelerators(b->text()) == WithoutAccelerators(caption)) return b;
  return nullptr;
}

// The plain form adds nothing. An override must set PanelHeight to cover its controls, or the
// button row will overlap them.
void TMessageDlgForm::LayoutExtras(TMessageDlgLayout&) {}

// Esc is caught here because QDialog would answer it with reject(), which closes the dialog even
// when it has no cancel button. Clicking the button gives that button's own result: mrNo in a
// Yes/No question.
void TMessageDlgForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // Esc presses the cancel button; without one it does nothing.
    if (FCancelIndex >= 0 && FCancelIndex < static_cast<int>(FButtons.size())) FButtons[FCancelIndex]->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The window's close box.
void TMessageDlgForm::reject() {
  // QDialog's own version would return 0, which is mrNone here. The result is mrCancel even when
  // the dialog has no Cancel button, so callers of a Yes/No question must expect it besides mrYes
  // and mrNo.
  done(mrCancel);
}

// Centres on the primary screen at each show, wherever the parent window is.
void TMessageDlgForm::showEvent(QShowEvent* event) {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(event);
}

// ---- TMessageCheckDlgForm ----

TMessageCheckDlgForm::TMessageCheckDlgForm(const QString& checkText, bool checked, QWidget* parent)
    : TMessageDlgForm(parent), FCheckBox(new QCheckBox(FTextPanel)), FChecked(checked), FCheckText(checkText) {
  // The box's text and initial state are applied in LayoutExtras, so GetChecked() is meaningful
  // only after SetupDialog.
  FCheckBox->setObjectName("CheckBox");
}

bool TMessageCheckDlgForm::GetChecked() const {
  return FCheckBox->isChecked();
}

void TMessageCheckDlgForm::LayoutExtras(TMessageDlgLayout& layout) {
  FCheckBox->setText(FCheckText);
  FCheckBox->setChecked(FChecked);
  // A check text 300 wide needs 340. On a screen 1200 wide the limit is 800, so a panel of 200 is
  // widened to 340.
  const int needed = MaxTextLineWidth(QFontMetrics(font()), FCheckText) + 40;
  int width = layout.PanelWidth();
  if (layout.PanelWidth() <= needed) {
    width = std::min(needed, layout.ScreenWidth * 2 / 3);
    layout.WidenTextColumn(width);
  }
  // Read after the widening, which may have changed the label's height. A label 16 high, a margin
  // of 16 and a box 20 high give a panel of 52.
  const int top = layout.LabelHeight + layout.VertMargin;
  const int height = FCheckBox->sizeHint().height();
  FCheckBox->setGeometry(0, top, width, height);
  layout.PanelHeight = top + height;
}

// ---- TInputQueryDlgForm ----

TInputQueryDlgForm::TInputQueryDlgForm(const QString& value, QWidget* parent)
    : TMessageDlgForm(parent), FValue(value), FEdit(new QLineEdit(FTextPanel)) {
  FEdit->setObjectName("Edit");
}

QString TInputQueryDlgForm::GetValue() const {
  return FEdit->text();
}

void TInputQueryDlgForm::LayoutExtras(TMessageDlgLayout& layout) {
  // The edit field gets at least 250 pixels, however short the prompt is.
  if (layout.PanelWidth() < 250) layout.WidenTextColumn(250);
  const int height = FEdit->sizeHint().height();
  FEdit->setGeometry(0, layout.LabelHeight, layout.LabelWidth, height);
  FEdit->setText(FValue);
  // The panel grows by the field's height, which keeps the buttons below it.
  layout.PanelHeight = std::max(layout.LabelHeight, layout.LabelHeight + height);
}

// ---- routines ----

std::unique_ptr<TMessageDlgForm> CreateMessageDlgForm(const QString& text, TDialogKind kind,
                                                      const QStringList& captions, const std::vector<int>& results,
                                                      int defaultIndex, int cancelIndex) {
  // Without an active window the parent is null and the dialog stands alone.
  auto form = std::make_unique<TMessageDlgForm>(QApplication::activeWindow());
  form->SetupDialog(text, kind, captions, results, defaultIndex, cancelIndex);
  return form;
}

std::unique_ptr<TMessageCheckDlgForm> CreateMessageCheckDlgForm(const QString& text, TDialogKind kind,
                                                                const QStringList& captions,
                                                                const std::vector<int>& results, int defaultIndex,
                                                                int cancelIndex, const QString& checkText,
                                                                bool checked) {
  auto form = std::make_unique<TMessageCheckDlgForm>(checkText, checked, QApplication::activeWindow());
  form->SetupDialog(text, kind, captions, results, defaultIndex, cancelIndex);
  return form;
}

int ShowMessageDlg(const QString& text, TDialogKind kind, TDialogButtons buttons) {
  const TDialogButtonList list = MakeDialogButtons(buttons);
  auto form = CreateMessageDlgForm(text, kind, list.Captions, list.Results, list.DefaultIndex, list.CancelIndex);
  return DialogService().Exec(*form);
}

int ShowMessageCheckDlg(const QString& text, TDialogKind kind, TDialogButtons buttons, const QString& checkText,
                        bool& checked) {
  const TDialogButtonList list = MakeDialogButtons(buttons);
  auto form = CreateMessageCheckDlgForm(text, kind, list.Captions, list.Results, list.DefaultIndex, list.CancelIndex,
                                        checkText, checked);
  const int result = DialogService().Exec(*form);
  // Closing only hides the form, so the box can still be read after Exec.
  checked = form->GetChecked();
  return result;
}

// Results pair with captions by position; -1 as an index means no default or no cancel button.
int ShowMessageDlgButtons(const QString& text, TDialogKind kind, const QStringList& captions,
                          const std::vector<int>& results, int defaultIndex, int cancelIndex) {
  auto form = CreateMessageDlgForm(text, kind, captions, results, defaultIndex, cancelIndex);
  return DialogService().Exec(*form);
}

void ShowInfoMessage(const QString& text) {
  // An OK-only set has no cancel button, so Esc does nothing; OK or the close box ends the dialog.
  ShowMessageDlg(text, TDialogKind::dkInformation, mbOK);
}
void ShowWarningMessage(const QString& text) {
  ShowMessageDlg(text, TDialogKind::dkWarning, mbOK);
}
void ShowErrorMessage(const QString& text) {
  ShowMessageDlg(text, TDialogKind::dkError, mbOK);
}
bool ConfirmMessage(const QString& text) {
  return ShowMessageDlg(text, TDialogKind::dkConfirmation, mbYesNo) == mrYes;
}
bool ConfirmWarningMessage(const QString& text) {
  return ShowMessageDlg(text, TDialogKind::dkWarning, mbYesNo) == mrYes;
}

bool InputQueryDlg(const QString& caption, const QString& prompt, QString& value) {
  const TDialogButtonList list = MakeDialogButtons(mbOKCancel);
  TInputQueryDlgForm form(value, QApplication::activeWindow());
  form.SetupDialog(prompt, TDialogKind::dkCustom, list.Captions, list.Results, list.DefaultIndex, list.CancelIndex);
  // SetupDialog has set the application's name as title and given the focus to OK, so the caption
  // and the focus on the field must come after it.
  form.setWindowTitle(caption);
  form.Edit()->setFocus();
  if (DialogService().Exec(form) != mrOk) return false;
  // An empty entry confirmed with OK counts as an answer: value becomes empty and the result is
  // true.
  value = form.GetValue();
  return true;
}
