#include "XMLStorage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "CryptFunx.h"
#include "Stream.h"
#include "TestEnv.h"
#include "TextUtils.h"
#include "XMLWriter.h"

namespace fs = std::filesystem;

namespace {

class TValues : public TXMLStorage {
 public:
  int Count = 0;
  double Ratio = 0;
  bool Flag = false;
  std::string Text;
  bool FailOnSave = false;
  const TPropTable* Published() const override {
    static const TPropTable t(nullptr, {
                                           Prop::Integer<TValues>("Count", &TValues::Count),
                                           Prop::Float<TValues>("Ratio", &TValues::Ratio),
                                           Prop::Boolean<TValues>("Flag", &TValues::Flag),
                                           Prop::String<TValues>(
                                               "Text",
                                               [](const TValues& v) {
                                                 if (v.FailOnSave) throw Exception("getter failed");
                                                 return v.Text;
                                               },
                                               [](TValues& v, const std::string& s) { v.Text = s; }),
                                       });
    return &t;
  }
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string Doc(const std::string& body) {
  return "<?xml version=\"1.0\" standalone =\"yes\"?>\r\n<Root>\r\n" + body + "</Root>\r\n";
}

TEST(XMLStorage, WritesTheDocumentFormAndReadsItBackInAnyLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  TValues v;
  v.Count = -7;
  v.Ratio = 0.5;
  v.Flag = true;
  v.Text = "Ums\xC3\xA4tze <&> \"q\"";
  TStringStream out;
  v.SaveToStream(out);
  EXPECT_EQ(out.DataString(), Doc("  <Count>-7</Count>\r\n  <Ratio>0.5</Ratio>\r\n  <Flag>True</Flag>\r\n"
                                  "  <Text>Ums\xC3\xA4tze &lt;&amp;&gt; \"q\"</Text>\r\n"));
  TValues back;
  TStringStream in(out.DataString());
  back.LoadFromStream(in);
  EXPECT_EQ(back.Count, -7);
  EXPECT_EQ(back.Ratio, 0.5);
  EXPECT_TRUE(back.Flag);
  EXPECT_EQ(back.Text, v.Text);
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (!comma) GTEST_LOG_(INFO) << "de_DE.UTF-8 locale not installed; checked in the C locale only";
}

TEST(XMLStorage, FloatTextIsGeneralFormatWith15Digits) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {2.5, "2.5"},
      {1e20, "1E20"},
      {0.0, "0"},
      {-0.001, "-0.001"},
      {1e-5, "0.00001"},
      {1.5e-6, "1.5E-6"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E15"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {-2.25e300, "-2.25E300"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(XMLFloatToStr(c.v), c.text);
    double back = 0;
    ASSERT_TRUE(XMLStrToFloat(c.text, back));
    EXPECT_NEAR(back, c.v, std::abs(c.v) * 1e-14);  // 15 digits: exact for short decimals only
  }
  double untouched = 7;
  for (const char* bad : {"", "abc", "1,5", "--1", "1.5x", "0x10"}) EXPECT_FALSE(XMLStrToFloat(bad, untouched)) << bad;
  EXPECT_EQ(untouched, 7);
}

TEST(XMLStorage, UnconvertibleOrEmptyValues) {
  const struct {
    const char* name;
    std::string body;
    int count;
    double ratio;
  } cases[] = {
      {"empty element reads as zero", "<Count></Count><Ratio></Ratio>", 0, 0.0},
      {"text that is no number leaves the value", "<Count>abc</Count><Ratio>1,5</Ratio>", 42, 4.5},
      {"out of 32-bit range leaves the value", "<Count>4294967296</Count>", 42, 4.5},
      {"absent elements leave the values", "<Other>1</Other>", 42, 4.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TValues v;
    v.Count = 42;
    v.Ratio = 4.5;
    TStringStream in(Doc(c.body));
    v.LoadFromStream(in);
    EXPECT_EQ(v.Count, c.count);
    EXPECT_EQ(v.Ratio, c.ratio);
  }
}

TEST(XMLStorage, EmptyAndBareDocumentsChangeNothing) {
  for (const std::string& text : {std::string(), Doc("")}) {
    TValues v;
    v.Count = 3;
    v.Text = "t";
    TStringStream in(text);
    EXPECT_NO_THROW(v.LoadFromStream(in));
    EXPECT_EQ(v.Count, 3);
    EXPECT_EQ(v.Text, "t");
  }
}

TEST(XMLStorage, MalformedOrTruncatedDocumentLeavesTheObjectUnchanged) {
  std::string good = Doc("  <Count>5</Count>\r\n  <Text>new</Text>\r\n");
  for (const std::string& text :
       {good.substr(0, good.size() - 10), good.substr(0, 40), StringReplace(good, "</Text>", "</Txt>")}) {
    SCOPED_TRACE(text);
    TValues v;
    v.Count = 1;
    v.Text = "old";
    TStringStream in(text);
    EXPECT_THROW(v.LoadFromStream(in), EXMLReaderException);
    EXPECT_EQ(v.Count, 1);
    EXPECT_EQ(v.Text, "old");
  }
}

class XMLStorageFile : public ::testing::Test {
 protected:
  std::string dir = testenv::MakeTempDir("xmlstorage");
};

TEST_F(XMLStorageFile, SaveCreatesFoldersAndAnOwnerOnlyFile) {
  std::string path = dir + "/a/b/c/p.xml";
  TValues v;
  v.Count = 9;
  v.SaveToFile(path);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  TValues back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.Count, 9);
}

TEST_F(XMLStorageFile, FailedSaveKeepsThePreviousFileAndLeavesNoTemporary) {
  std::string path = dir + "/p.xml";
  TValues v;
  v.Text = "first";
  v.SaveToFile(path);
  std::string before = ReadFile(path);
  v.Text = "second";
  v.FailOnSave = true;
  EXPECT_THROW(v.SaveToFile(path), Exception);
  EXPECT_EQ(ReadFile(path), before);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(XMLStorageFile, SaveReplacesAnExistingFileByRename) {
  std::string path = dir + "/p.xml";
  WriteFile(path, "old content");
  ::chmod(path.c_str(), 0644);
  struct stat before {};
  ::stat(path.c_str(), &before);
  TValues v;
  v.Text = "new";
  v.SaveToFile(path);
  struct stat after {};
  ::stat(path.c_str(), &after);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file renamed into place, not rewritten
  EXPECT_EQ(after.st_mode & 0777, 0600u);
  EXPECT_NE(ReadFile(path).find("<Text>new</Text>"), std::string::npos);
}

TEST_F(XMLStorageFile, MissingFileNamesTheFile) {
  TValues v;
  try {
    v.LoadFromFile(dir + "/missing.xml");
    FAIL();
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("missing.xml"), std::string::npos) << e.what();
  }
}

// What cannot be a document is refused before it is read: a device, a pipe, a folder, a
// file beyond the size limit; the object keeps its values.
TEST_F(XMLStorageFile, RefusesWhatIsNotARegularFileOfBoundedSize) {
  const std::string big = dir + "/big.xml";
  { std::ofstream f(big); }
  fs::resize_file(big, TXMLStorage::MaxFileSize + 1);  // sparse: no disk space used
  const std::string fifo = dir + "/pipe.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path, message;
  } cases[] = {
      {"/dev/zero", "\"/dev/zero\" is not a regular file"},
      {fifo, "pipe.xml\" is not a regular file"},
      {dir, "\" is not a regular file"},
      {big, "big.xml\" is larger than 64 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    TValues v;
    v.Count = 42;
    try {
      v.LoadFromFile(c.path);
      ADD_FAILURE() << "loaded";
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    EXPECT_EQ(v.Count, 42);
  }
}

TEST(GetStreamMD5, DigestFromTheCurrentPositionInUpperCase) {
  TStringStream s("xxabc");
  s.SetPosition(2);
  EXPECT_EQ(GetStreamMD5(s), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(GetStreamMD5(s), "D41D8CD98F00B204E9800998ECF8427E");  // at the end: no bytes
}

}  // namespace
