/*
 * Tests the translation of forms, from the text encoding and the language file up to whole dialogs
 * that switch language while open. The form tests share one pattern: write a small language file,
 * add it to a source as "name=path", connect a form's localizer to that source, and switch by
 * index, where -1 means the built-in texts. Most use a source of their own; the dialog test works
 * on the program-wide one and has to restore it. File and log contents are read back from disk, so
 * what was really written is checked.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "BaseDM.h"
#include "BaseF.h"
#include "MyEngine.h"
#include "OptionsF.h"
#include "QFormLocal.h"
#include "QLocalSource.h"
#include "QLocalUtils.h"
#include "WizardApplication.h"
#include "WizardTestSupport.h"

namespace {

using wizardtest::ReadFile;
using wizardtest::WriteFile;

// The encoded form is made of quoted runs with line breaks between them as #13 and #10, and a
// quote inside a run is doubled. A break at either end still has an empty run beside it, so "A\n"
// becomes "A"#10"".
TEST(LangStr, EncodesAndDecodesEveryText) {
  struct Case {
    const char* name;
    std::string text;
    std::string encoded;
  };
  const Case cases[] = {
      {"plain", "OK", "\"OK\""},
      {"a line break between two runs", "A\r\nB", "\"A\"#13#10\"B\""},
      {"a doubled quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a break at the start", "\r\nB", "\"\"#13#10\"B\""},
      {"a break at the end", "A\n", "\"A\"#10\"\""},
      {"a quote before a break", "A\"\r", "\"A\"\"\"#13\"\""},
      {"only breaks", "\r\n", "\"\"#13#10\"\""},
      {"empty", "", "\"\""},
      {"characters beyond ASCII and a hash", "Größe #1", "\"Größe #1\""},
  };
  // Each case is checked in both directions, so encoding and decoding cannot drift apart
  // unnoticed.
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeLangStr(c.text), c.encoded) << c.name;
    EXPECT_EQ(DecodeLangStr(c.encoded), c.text) << c.name;
  }
  // Text that is not in the encoded form, without quotes or with an unclosed one, comes back
  // unchanged, so a file edited by hand stays readable.
  EXPECT_EQ(DecodeLangStr("Hand written &OK"), "Hand written &OK");
  EXPECT_EQ(DecodeLangStr("\"unclosed"), "\"unclosed");
}

TEST(LanguageFile, ReadsSettingsAndEntries) {
  const std::string dir = testenv::MakeTempDir("lng");
  const std::string file = dir + "/Test.lng";
  // The file is deliberately uneven: a comment, values without quotes, an indented key, spaces
  // around the equals sign and a charset name in lower case.
  WriteFile(file,
            "; a comment\r\n[General Settings]\r\nLanguageName=Deutsch\r\nBiDiMode=7\r\nFontCharSet=russian_charset\r\n"
            "[fmOptions]\r\nCaption=\"Einstellungen\"\r\n  cbConfirmExit.Caption = \"Beenden bestätigen\"\r\n");
  TQLanguageSource source;
  source.Languages.Add("Deutsch=" + file);
  source.SetActiveLanguage(0);
  EXPECT_EQ(source.ActiveSettings().LanguageName(), "Deutsch");
  EXPECT_EQ(source.ActiveSettings().BiDiMode(), TQBiDiMode::bdLeftToRight) << "7 reads as left to right";
  EXPECT_EQ(source.ActiveSettings().FontCharSet(), 204);
  // Section and key are asked for in a different case than the file has them, so the lookup must
  // ignore case.
  source.SetSection("FMOPTIONS");
  EXPECT_EQ(source.ReadString("cbconfirmexit.caption", "x"), "Beenden bestätigen");
  // Only index 0 exists. The call is repeated below to compare the message, which EXPECT_THROW
  // does not do.
  EXPECT_THROW(source.SetActiveLanguage(1), EQLocalError);
  try {
    source.SetActiveLanguage(1);
  } catch (const EQLocalError& e) {
    EXPECT_STREQ(e.what(), "Index out of bounds (1)");
  }
  // A write goes to the file at once.
  source.ActiveSettings().SetLanguageName("Deutsch (Schweiz)");
  source.SetSection("fmAbout");
  source.WriteString("Caption", "Über\r\nTarvosk");
  // The source is still alive and nothing has been closed, so finding the new values here proves
  // that the write was not held back. A name read without quotes is written with them.
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("LanguageName=\"Deutsch (Schweiz)\""), std::string::npos) << text;
  EXPECT_NE(text.find("Caption=\"Über\"#13#10\"Tarvosk\""), std::string::npos) << text;
  // A number without a known name falls back to the default name.
  EXPECT_EQ(FontCharSetName(999), "DEFAULT_CHARSET");
}

class FormLocalizer : public wizardtest::ScratchHome {
 protected:
  // Puts the settings section in front of the body and returns the path. The path is the same on
  // every call, so a second call in one test overwrites the first file.
  std::string Lng(const std::string& body) {
    const std::string file = Home + "/Test.lng";
    WriteFile(file, "[General Settings]\nLanguageName=Test\n" + body);
    return file;
  }
};

// A small form with a frame: the localizer's own view of components.
class TestFrame : public TBaseFrame {
 public:
  TestFrame(QWidget* parent) : TBaseFrame(parent) {
    // The frame's object name becomes part of the key: its button is found as
    // EditFrame.bUndo.Caption.
    setObjectName("EditFrame");
    button = new QPushButton("Undo", this);
    button->setObjectName("bUndo");
  }
  QPushButton* button;
};

class TestForm : public TfmBase {
 public:
  TestForm() {
    // The object name is also the name of the form's section in the language file, here [fmTest].
    setObjectName("fmTest");
    setWindowTitle("Test form");
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    auto* inner = new QVBoxLayout(panel);
    label = new QLabel("Source database", panel);
    label->setObjectName("laSource");
    TQFormLocalizer::SetHint(label, "The database you copy from");
    // Has no text when the form is built; the tests use it to check that such a caption is neither
    // translated nor saved.
    empty = new QLabel(QString(), panel);
    empty->setObjectName("laFilledLater");
    combo = new QComboBox(panel);
    combo->setObjectName("cbMode");
    combo->addItems({"Insert New", "Update"});
    inner->addWidget(label);
    inner->addWidget(empty);
    inner->addWidget(combo);
    frame = new TestFrame(this);
    layout->addWidget(panel);
    layout->addWidget(frame);
    // The entries of the combo box are translated under the property name Items, which is added to
    // the localizer's list here. The call finds the form's member function, not the fixture class
    // of the same name.
    FormLocalizer()->PropNames.Add("Items");
  }
  QLabel *label, *empty;
  QComboBox* combo;
  TestFrame* frame;
};

TEST_F(FormLocalizer, SwitchesEveryTextOfAFormAndBack) {
  TQLanguageSource source;
  // Besides valid entries the file holds some that must do no harm: a caption for the empty label,
  // a colour and a control that does not exist. Items is a comma list in which an entry with a
  // space is quoted.
  source.Languages.Add("Test=" +
                       Lng("[fmTest]\nCaption=\"Testformular\"\nlaSource.Caption=\"Quelldatenbank\"\n"
                           "laSource.Hint=\"Die Datenbank, aus der kopiert wird\"\n"
                           "laFilledLater.Caption=\"nie\"\nlaSource.Color=\"clRed\"\nnoSuchControl.Caption=\"x\"\n"
                           "cbMode.Items=\"Neu einfügen\",Aktualisieren\n"
                           "EditFrame.bUndo.Caption=\"Rückgängig\"\n"));
  // Declared after the source and so destroyed before it; the localizer keeps working with the
  // source while the form lives.
  TestForm form;
  form.FormLocalizer()->SetSource(&source);
  source.SetActiveLanguage(0);
  EXPECT_EQ(form.windowTitle(), "Testformular");
  EXPECT_EQ(form.label->text(), "Quelldatenbank");
  EXPECT_EQ(form.label->toolTip(), "Die Datenbank, aus der kopiert wird");
  EXPECT_EQ(form.empty->text(), "") << "an empty built-in caption is not filled";
  EXPECT_EQ(form.combo->itemText(0), "Neu einfügen");
  EXPECT_EQ(form.combo->itemText(1), "Aktualisieren");
  EXPECT_EQ(form.frame->button->text(), "Rückgängig");
  // Switching to -1 must bring back each built-in text, the hint and the combo entries included.
  source.SetActiveLanguage(-1);
  EXPECT_EQ(form.windowTitle(), "Test form");
  EXPECT_EQ(form.label->text(), "Source database");
  EXPECT_EQ(form.label->toolTip(), "The database you copy from");
  EXPECT_EQ(form.combo->itemText(0), "Insert New");
  EXPECT_EQ(form.frame->button->text(), "Undo");
  // The remembered built-in texts are dropped once they have been restored, so a later switch
  // starts afresh.
  EXPECT_EQ(form.FormLocalizer()->Originals.Count(), 0);
}

TEST_F(FormLocalizer, AMissingOrBrokenLanguageFileKeepsTheBuiltInTexts) {
  const std::string broken = Home + "/Broken.lng";
  // In UTF-8 the byte E9 opens a sequence of three bytes, but the letter l that follows cannot
  // continue it, so the file is invalid.
  WriteFile(broken, "[fmTest]\nlaSource.Caption=\"Qu\xe9lle\"\n");  // Latin-1, not UTF-8
  TQLanguageSource source;
  source.Languages.Add("Missing=" + Home + "/nowhere/Missing.lng");
  source.Languages.Add("Broken=" + broken);
  TestForm form;
  form.FormLocalizer()->SetSource(&source);
  // Neither the missing file nor the broken one makes the switch throw; the form keeps its texts
  // and the reason goes to the log.
  source.SetActiveLanguage(0);
  EXPECT_EQ(form.label->text(), "Source database");
  source.SetActiveLanguage(1);
  EXPECT_EQ(form.label->text(), "Source database");
  // The log is closed before it is read, so that its lines are in the file.
  TLog::Close();
  const std::string log = ReadFile(Home + "/debug-log.txt");
  EXPECT_NE(log.find("Missing.lng\" not found"), std::string::npos) << log;
  EXPECT_NE(log.find("Broken.lng\" is not UTF-8 text"), std::string::npos) << log;
}

TEST_F(FormLocalizer, SavesAFormIntoALanguageFileThatReadsBack) {
  const std::string file = Home + "/Saved.lng";
  TQLanguageSource source;
  source.Languages.Add("Saved=" + file);
  // The file does not exist yet; Save below creates it.
  source.SetActiveLanguage(0);
  TestForm form;
  form.FormLocalizer()->SetSource(&source);
  // A line break and quotes are the characters that need encoding, so the text must pass through
  // both directions to come back equal.
  form.label->setText("Line one\nline \"two\"");
  form.FormLocalizer()->Save();
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("[fmTest]"), std::string::npos);
  EXPECT_NE(text.find("Caption=\"Test form\""), std::string::npos) << text;
  EXPECT_NE(text.find("EditFrame.bUndo.Caption=\"Undo\""), std::string::npos) << text;
  EXPECT_EQ(text.find("laFilledLater"), std::string::npos) << "empty texts are not written";
  // The label is changed after saving, so the last check can only succeed if the text comes from
  // the file and not from the widget.
  form.label->setText("changed");
  source.SetActiveLanguage(-1);
  source.SetActiveLanguage(0);
  EXPECT_EQ(form.label->text(), "Line one\nline \"two\"");
}

TEST_F(FormLocalizer, ADialogOfTheProgramFollowsTheProgramsLanguage) {
  TQLanguageSource& source = TdmBase::Instance().LanguageSource;
  // The source is shared by the whole program. The count is kept so that just the entries added
  // here are removed at the end.
  const int before = source.Languages.Count();
  TdmBase::Instance().SelectLanguageFile(
      Lng("[fmOptions]\nCaption=\"Einstellungen\"\ncbConfirmExit.Caption=\"Beenden bestätigen\"\n"
          "tsLogs.Caption=\"Protokolle\"\naOK.Caption=\"&Übernehmen\"\n"));
  {
    guitest::TScriptedDialogs dialogs;
    // The script acts as the user while Execute has the dialog open. The cast holds because
    // TfmOptions is the one dialog this test runs.
    dialogs.Then([](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), "Einstellungen");
      auto* options = static_cast<TfmOptions*>(&d);
      EXPECT_EQ(options->cbConfirmExit->text(), "Beenden bestätigen");
      // The tab has no entry of its own: it takes the translated Caption property of its page when
      // the language has been applied.
      EXPECT_EQ(options->pcOptions->tabText(1), "Protokolle");
      EXPECT_EQ(options->bOk->text(), "&Übernehmen");
      // Back to no language while the dialog is open: the built-in texts return.
      TdmBase::Instance().LanguageSource.SetActiveLanguage(-1);
      EXPECT_EQ(d.windowTitle(), "Options");
      EXPECT_EQ(options->pcOptions->tabText(1), "Logs");
      EXPECT_EQ(options->bOk->text(), "&OK");
      guitest::Click(d, "&Cancel");
    });
    TMyOptions options;
    TfmOptions form;
    // The script pressed Cancel, so Execute returns false.
    EXPECT_FALSE(form.Execute(options));
  }
  // No language is active when the entries are deleted, and the dialog is already gone with the
  // block above. Tests that run later then find the shared source as it was.
  source.SetActiveLanguage(-1);
  while (source.Languages.Count() > before) source.Languages.Delete(source.Languages.Count() - 1);
}

// laRemoved stands in two sections. The form has no such control, so its entry in [fmTest] goes,
// while the one in [fmOther] stays, because this form cannot tell what belongs to another.
TEST_F(FormLocalizer, CleanupDropsTheEntriesOfControlsThatAreGone) {
  const std::string file =
      Lng("[fmTest]\nCaption=\"Testformular\"\nlaSource.Caption=\"Quelle\"\nlaRemoved.Caption=\"weg\"\n"
          "[fmOther]\nlaRemoved.Caption=\"bleibt\"\n");
  TQLanguageSource source;
  source.Languages.Add("Test=" + file);
  TestForm form;
  form.FormLocalizer()->SetSource(&source);
  form.FormLocalizer()->CleanupLanguages();
  EXPECT_EQ(source.ActiveLanguage(), -1) << "the active language comes back";
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("laSource.Caption"), std::string::npos) << text;
  EXPECT_NE(text.find("Caption=\"Testformular\""), std::string::npos) << text;
  EXPECT_EQ(text.find("\"weg\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"bleibt\""), std::string::npos) << "other forms' sections stay";
}

// Both spellings are accepted, with a space or an equals sign. The option and its value are
// removed from the list, so that the project file is left as the only argument.
TEST(LanguageArgument, IsTakenOutOfTheArguments) {
  QStringList args = {"--language", "/tmp/de.lng", "project.xml"};
  EXPECT_EQ(TakeLanguageArgument(args), QString("/tmp/de.lng"));
  EXPECT_EQ(args, QStringList{"project.xml"});
  args = {"--language=/tmp/fr.lng"};
  EXPECT_EQ(TakeLanguageArgument(args), QString("/tmp/fr.lng"));
  EXPECT_TRUE(args.isEmpty());
  args = {"project.xml"};
  // A missing option is a normal case and gives no value; an option without its path is an error
  // and throws.
  EXPECT_EQ(TakeLanguageArgument(args), std::nullopt);
  args = {"--language"};
  EXPECT_THROW(TakeLanguageArgument(args), std::runtime_error);
}

// TfmBase already brings its own localizer, so creating one more for the same form must fail, as
// must one without a form. The message names the form by its object name.
TEST(FormLocalizerOwner, OneLocalizerPerForm) {
  EXPECT_THROW(TQFormLocalizer(nullptr), EQLocalError);
  TfmBase form;
  form.setObjectName("fmX");
  try {
    TQFormLocalizer second(&form);
    FAIL() << "a second localizer was accepted";
  } catch (const EQLocalError& e) {
    EXPECT_STREQ(e.what(), "'fmX' already contains instance of TQFormLocalizer class!");
  }
}

}  // namespace
