/*
 * Checks the XML reader from two sides: markup handed straight to ReadXmlText, and file references
 * handed to ReadXmlFile. A typical test reads a small input and looks at the success flag, the
 * error message, the error context or the element tree in the result. Failures are compared with
 * the kXmlError constants, so the tests fix which rule gets reported as well as the failure
 * itself. The file tests share a fixture that builds a theme folder inside a temporary directory
 * and resolves references against it.
 */
#include "skin/markup/xml_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace ui::markup {
namespace {

namespace fs = std::filesystem;

std::string Error(std::string_view text) { return ReadXmlText(text).error; }

TEST(XmlReaderTest, ReadsElementsAttributesAndChildrenInDocumentOrder) {
  // Blanks stand after "<" and "</", around "=" and before the ">" of an end tag, so the read
  // succeeds only if they are skipped there. A blank between "/" and ">" is different: the error
  // table below expects it to fail.
  const auto r = ReadXmlText(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!-- a window -->\n"
      "<Window size=\"400,300\" caption=\"0,0,0,30\">\n"
      "  <Class name=\"btn\" width=\"80\"/>\n"
      "  < VBox\tbkcolor = \"bk\" >text is ignored<Label name=\"l1\" text=\"a\nb  c\"/>\n"
      "    <Button name=\"b\"></Button >\n"
      "  </ VBox >\n"
      "</Window>\n");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(r.error.empty());
  const XmlElement& w = r.root;
  EXPECT_EQ(w.name, "Window");
  // The count is asserted, not just expected, because the indexing that follows would run past the
  // end of a shorter list.
  ASSERT_EQ(w.attributes.size(), 2u);
  EXPECT_EQ(w.attributes[0], (XmlElementAttribute{"size", "400,300"}));
  EXPECT_EQ(w.attributes[1], (XmlElementAttribute{"caption", "0,0,0,30"}));
  ASSERT_EQ(w.children.size(), 2u);
  EXPECT_EQ(w.children[0].name, "Class");
  const XmlElement& box = w.children[1];
  EXPECT_EQ(box.name, "VBox");
  ASSERT_NE(box.Attr("bkcolor"), nullptr);
  EXPECT_EQ(*box.Attr("bkcolor"), "bk");
  EXPECT_EQ(box.Attr("BkColor"), nullptr);  // names are case-sensitive
  ASSERT_EQ(box.children.size(), 2u);
  EXPECT_EQ(*box.children[0].Attr("text"), "a\nb  c");  // spaces and line breaks kept
  EXPECT_EQ(box.children[1].name, "Button");
  EXPECT_TRUE(box.children[1].children.empty());
}

TEST(XmlReaderTest, DecodesTheFiveEntitiesAndLeavesOthers) {
  const auto r = ReadXmlText(
      "<a v=\"&amp;&lt;&gt;&quot;&apos;\" w=\"x&nbsp;y &amp z&\" u=\"&amp;amp;\" c=\"&#65;\"/>");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(*r.root.Attr("v"), "&<>\"'");
  // Three near misses stay as written: a name outside the five, a known name without its
  // semicolon, and a lone ampersand as the last character of the value.
  EXPECT_EQ(*r.root.Attr("w"), "x&nbsp;y &amp z&");
  EXPECT_EQ(*r.root.Attr("u"), "&amp;");  // decoded once only
  EXPECT_EQ(*r.root.Attr("c"), "&#65;");
}

// Names and values point into the text the result holds: they stay valid when the result is moved or copied and
// the original goes, for short texts (held inside the string object) and for a file read as well.
TEST(XmlReaderTest, TheTreeLivesAsLongAsAResultThatHoldsItsText) {
  auto make_short = [] { return ReadXmlText("<a b=\"&lt;c\"/>"); };
  XmlReadResult moved = make_short();
  std::optional<XmlReadResult> original = make_short();
  // A short text kept inside the string object has a new address in the copy, so names and values
  // carried over unchanged would still point into the original, which the next line destroys.
  const XmlReadResult copy = *original;
  original.reset();
  for (const XmlReadResult* r : std::vector<const XmlReadResult*>{&moved, &copy}) {
    ASSERT_TRUE(r->ok);
    EXPECT_EQ(r->root.name, "a");
    EXPECT_EQ(*r->root.Attr("b"), "<c");
  }
  std::vector<XmlReadResult> many;
  for (int i = 0; i < 50; ++i) many.push_back(make_short());  // the vector moves its results as it grows
  EXPECT_EQ(*many.front().root.Attr("b"), "<c");

  // Held by pointer so that the directory can be destroyed halfway through the test, before the
  // tree is looked at.
  auto dir = std::make_unique<qvtest::TempDir>("qv-xml-owned");
  XmlReadResult from_file = ReadXmlFile(dir->Write("f.xml", "\xEF\xBB\xBF<Window t=\"&amp;x\"><Box/></Window>"), "");
  dir.reset();  // the result owns its text
  const XmlReadResult kept = std::move(from_file);
  ASSERT_TRUE(kept.ok) << kept.error;
  EXPECT_EQ(*kept.root.Attr("t"), "&x");
  EXPECT_EQ(kept.root.children.at(0).name, "Box");
}

TEST(XmlReaderTest, AttributesAfterTheSixtyFourthAreNotSeen) {
  std::string text = "<a";
  // Each value repeats the number in its name, so a64 reading "64" shows that the last attribute
  // kept was not overwritten by the one dropped after it.
  for (int i = 1; i <= 65; ++i) text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  text += "><b/></a>";
  const auto r = ReadXmlText(text);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.root.attributes.size(), kMaxXmlAttributes);
  EXPECT_EQ(*r.root.Attr("a64"), "64");
  EXPECT_EQ(r.root.Attr("a65"), nullptr);
  EXPECT_EQ(r.root.children.size(), 1u);  // the rest of the element is still read
}

TEST(XmlReaderTest, DuplicateAttributesStayInOrderAndAttrFindsTheFirst) {
  // Standard XML refuses a repeated attribute name; this reader keeps both. Callers that walk the
  // list see x twice, while a lookup by name gives "1" and never "3".
  const auto r = ReadXmlText("<a x=\"1\" y=\"2\" x=\"3\"/>");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.root.attributes.size(), 3u);
  EXPECT_EQ(r.root.attributes[2].value, "3");
  EXPECT_EQ(*r.root.Attr("x"), "1");
}

TEST(XmlReaderTest, CommentsAndProcessingInstructionsStandWhereElementsMay) {
  // The last comment inside the root ends after "a", and the "b -->" left over is passed over as
  // text, so the read still succeeds.
  const auto r = ReadXmlText(
      "<?pi?><!--c--><a><!-- inside --><b/><? pi ?><c/><!-- a->b --></a><!-- after -->");
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_EQ(r.root.children.size(), 2u);
  EXPECT_EQ(r.root.children[1].name, "c");
  // A comment ends at the first "->", so the rest of this one is text content.
  const auto cut = ReadXmlText("<a><!-- x->y <b/> --></a>");
  ASSERT_TRUE(cut.ok) << cut.error;
  // The <b/> written between the comment marks counts as a real child, because the comment was
  // already over at "x->".
  ASSERT_EQ(cut.root.children.size(), 1u);
  EXPECT_EQ(cut.root.children[0].name, "b");
}

TEST(XmlReaderTest, ByteOrderMarkIsSkipped) {
  // Left in place, the mark would be content before the first tag, like the "hello" that fails
  // with kXmlErrorStartTag in the error table.
  const auto with = ReadXmlText("\xEF\xBB\xBF<a x=\"1\"><b/></a>");
  const auto without = ReadXmlText("<a x=\"1\"><b/></a>");
  ASSERT_TRUE(with.ok) << with.error;
  EXPECT_EQ(with.root.name, without.root.name);
  EXPECT_EQ(with.root.attributes, without.root.attributes);
  EXPECT_EQ(with.root.children.size(), 1u);
}

TEST(XmlReaderTest, TextMayEndWhileTheRootOrOneOfItsChildrenIsOpen) {
  struct Case {
    const char* text;
    bool ok;
  };
  // What counts is how many elements are still open when the text ends: one or two pass, three
  // fail. "<a><b><c/>" leaves a and b open and passes; "<a><b><c>" leaves three open and fails.
  const Case cases[] = {
      {"<a>", true},
      {"<a><b x=\"1\">text", true},
      {"<a><b><c/>", true},
      {"<a><b></b><c>", true},
      {"<a><b><c>", false},
      {"<a><b><c><d/>", false},
  };
  for (const Case& c : cases) {
    const auto r = ReadXmlText(c.text);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(r.error, kXmlErrorEndTagStart) << c.text;
    }
  }
  // An accepted unfinished text still gives its whole tree: b hangs under a, and c under b,
  // although neither a nor b was closed.
  const auto r = ReadXmlText("<a><b x=\"1\"><c/>");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.root.children.size(), 1u);
  EXPECT_EQ(r.root.children[0].children.size(), 1u);
}

TEST(XmlReaderTest, EachErrorHasItsMessageAndTheTextWhereItWasFound) {
  struct Case {
    const char* text;
    std::string_view error;
    // The rest of the input from the place where reading stopped. The inputs here are all shorter
    // than the limit on the context, so none is cut.
    const char* context;
  };
  // The context tells how far the reader got. In "<a b c="1"/>" it has taken b, wants "=" and
  // stops at c. End tag names must match in full: "<ab></a>" and "<a></ab>" both fail, with the
  // context at the closing name.
  const Case cases[] = {
      {"", kXmlErrorStartTag, ""},
      {"  \n ", kXmlErrorStartTag, ""},
      {"<!-- only a comment -->", kXmlErrorStartTag, ""},
      {"hello<a/>", kXmlErrorStartTag, "hello<a/>"},
      {"<a/> trailing", kXmlErrorStartTag, "trailing"},
      {"<Window", kXmlErrorElementName, "Window"},
      {"<a><", kXmlErrorElementName, ""},
      {"<a><=\"x\"/></a>", kXmlErrorElementName, "=\"x\"/></a>"},
      {"<a b></a>", kXmlErrorAttributes, "></a>"},
      {"<a b c=\"1\"/>", kXmlErrorAttributes, "c=\"1\"/>"},
      {"<a b-c=\"1\"/>", kXmlErrorAttributes, "-c=\"1\"/>"},
      {"<a b='1'/>", kXmlErrorAttributeValue, "'1'/>"},
      {"<a b=", kXmlErrorAttributeValue, ""},
      {"<a b=\"1/>", kXmlErrorAttributeString, "1/>"},
      {"<a b=\"1\"", kXmlErrorStartTagClosing, ""},
      {"<a b=\"1\" / >", kXmlErrorStartTagClosing, "/ >"},
      {"<a><b><c></d></c></b></a>", kXmlErrorUnmatchedClosing, "d></c></b></a>"},
      {"<ab></a>", kXmlErrorUnmatchedClosing, "a>"},
      {"<a></ab>", kXmlErrorUnmatchedClosing, "ab>"},
      {"<a></a x>", kXmlErrorUnmatchedClosing, "x>"},
      {"<a></a", kXmlErrorUnmatchedClosing, ""},
      {"</a>", kXmlErrorUnmatchedClosing, "</a>"},
      {"<a><b><c>", kXmlErrorEndTagStart, ""},
  };
  for (const Case& c : cases) {
    const auto r = ReadXmlText(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
    EXPECT_EQ(r.error_context, c.context) << c.text;
    // Some inputs fail only after good elements, as "<a/> trailing" does, so this shows that no
    // partial tree is handed out.
    EXPECT_TRUE(r.root.name.empty() && r.root.children.empty()) << "a failed read builds nothing: " << c.text;
  }
}

TEST(XmlReaderTest, ErrorContextIsTheFirstFortyNineCharacters) {
  std::string tail;
  for (int i = 0; i < 30; ++i) tail += "\xE4\xB8\xAD";  // 30 three-byte characters
  tail += std::string(40, 'x');
  const auto r = ReadXmlText("<a b='" + tail);
  EXPECT_EQ(r.error, kXmlErrorAttributeValue);
  // Appended rather than "'" + substr(...): GCC 12 at -O3 takes the insert at the front for an overlapping copy
  // (-Wrestrict, a false alarm).
  std::string expected = "'";
  // The quote, 30 three-byte characters and 18 of the x make 1 + 30 + 18 = 49 characters in 109
  // bytes. A limit counted in bytes would give a different text.
  expected += tail.substr(0, 30 * 3 + 18);
  EXPECT_EQ(r.error_context, expected);
}

TEST(XmlReaderTest, NulEndsTheTextAndInvalidUtf8BecomesReplacementCharacters) {
  // The length is given because a view built from the plain literal would stop at the NUL. It
  // covers 10 bytes of markup, the NUL and 7 bytes of garbage, which would otherwise fail as
  // trailing content.
  const auto nul = ReadXmlText(std::string_view("<a x=\"1\"/>\0garbage", 18));
  EXPECT_TRUE(nul.ok) << nul.error;
  const auto bad = ReadXmlText("<a x=\"\xFF\xC3(\xED\xA0\x80\"><b\xC0/></a>");
  ASSERT_TRUE(bad.ok) << bad.error;
  // One replacement stands for each bad byte, not for each bad sequence: FF gives one, C3 without
  // its second byte gives one, "(" is kept, and the encoded surrogate ED A0 80 gives three.
  EXPECT_EQ(*bad.root.Attr("x"), "\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(bad.root.children.at(0).name, "b\xEF\xBF\xBD");
}

TEST(XmlReaderTest, NamesTakeLettersDigitsUnderscoreColonAndNonAsciiLetters) {
  const auto r = ReadXmlText("<x:Box_1 d:a_2=\"v\"><\xE7\xAA\x97 \xE5\x90\x8D=\"w\"/></x:Box_1>");
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.root.name, "x:Box_1");
  EXPECT_EQ(*r.root.Attr("d:a_2"), "v");
  EXPECT_EQ(*r.root.children.at(0).Attr("\xE5\x90\x8D"), "w");
}

TEST(XmlReaderTest, LaterTopLevelElementsAreCheckedButNotKept) {
  const auto r = ReadXmlText("<a/><b><c/></b>");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.root.name, "a");
  EXPECT_TRUE(r.root.children.empty());
  // An error in a later top-level element fails the whole read, even though that element would
  // have been dropped.
  EXPECT_EQ(Error("<a/><b x></b>"), kXmlErrorAttributes);
}

TEST(XmlReaderTest, NestingBeyondTheLimitFailsInsteadOfOverflowingTheStack) {
  std::string ok_text, deep_text;
  // Each round wraps the text in one more element, so it ends exactly at the limit, which still
  // passes; one more level fails.
  for (std::size_t i = 0; i < kMaxXmlDepth; ++i) ok_text = "<a>" + ok_text + "</a>";
  EXPECT_TRUE(ReadXmlText(ok_text).ok);
  EXPECT_EQ(Error("<a>" + ok_text + "</a>"), kXmlErrorTooDeep);
  // These tags are never closed, so the depth error has to be raised on the way down, before the
  // end of the text is reached.
  for (int i = 0; i < 1000000; ++i) deep_text += "<a>";
  EXPECT_EQ(Error(deep_text), kXmlErrorTooDeep);
}

class XmlFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(resource_path_ + "cef"); }

  // The stream is a temporary, closed at the end of the statement, so the bytes are written out
  // before a test reads the file. The folder must already exist.
  void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // The order of these three members matters: each is initialised from the one before it.
  qvtest::TempDir temp_{"qv-markup"};
  const fs::path dir_ = temp_.path();
  const std::string resource_path_ = dir_.string() + "/themes/default/";
};

TEST_F(XmlFileTest, ResolvesTheThreeFormsOfFileReference) {
  Write(resource_path_ + "cef/basic.xml", "<Window name=\"relative\"/>");
  Write(dir_.string() + "/abs.xml", "<Window name=\"absolute\"/>");

  const auto relative = ReadXmlFile("cef/basic.xml", resource_path_);
  ASSERT_TRUE(relative.ok) << relative.error;
  EXPECT_EQ(*relative.root.Attr("name"), "relative");

  // A backslash is an ordinary file name character on Linux, so this finds the file only if it is
  // turned into a slash.
  const auto backslash = ReadXmlFile("cef\\basic.xml", resource_path_);
  EXPECT_TRUE(backslash.ok) << backslash.error;

  const auto absolute = ReadXmlFile(dir_.string() + "/abs.xml", resource_path_);
  ASSERT_TRUE(absolute.ok) << absolute.error;
  EXPECT_EQ(*absolute.root.Attr("name"), "absolute");

  // The folder does not exist, so success means that the reference itself was taken as markup.
  const auto text = ReadXmlFile("<Window name=\"text\"/>", "/nonexistent/");
  ASSERT_TRUE(text.ok) << text.error;
  EXPECT_EQ(*text.root.Attr("name"), "text");
}

TEST_F(XmlFileTest, SizeBoundsAndUnreadableFiles) {
  // A valid skin padded with trailing whitespace to an exact size.
  auto padded = [](std::size_t size) {
    // Blanks after the root are allowed, so the size alone decides the outcome. The byte order
    // mark counts towards it.
    std::string bytes = "\xEF\xBB\xBF<Window/>";
    bytes.resize(size, ' ');
    return bytes;
  };
  Write(resource_path_ + "max.xml", padded(kMaxXmlFileSize));
  Write(resource_path_ + "over.xml", padded(kMaxXmlFileSize + 1));
  Write(resource_path_ + "empty.xml", "");
  Write(resource_path_ + "one.xml", "<");
  fs::create_directories(resource_path_ + "folder.xml");
  const std::string fifo = resource_path_ + "fifo.xml";
  // Opening a FIFO that has no writer normally blocks, so a reader that opened it like a plain
  // file would hang this test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  EXPECT_TRUE(ReadXmlFile("max.xml", resource_path_).ok);
  struct Case {
    const char* reference;
    std::string_view error;
  };
  // A single "<" is not treated as empty: it reaches the parser and fails there for want of a
  // name. A folder and a FIFO give the same error as a missing file.
  const Case cases[] = {
      {"over.xml", kXmlErrorTooLarge},   {"empty.xml", kXmlErrorEmpty},       {"one.xml", kXmlErrorElementName},
      {"missing.xml", kXmlErrorOpening}, {"folder.xml", kXmlErrorOpening},    {"fifo.xml", kXmlErrorOpening},
  };
  for (const Case& c : cases) {
    const auto r = ReadXmlFile(c.reference, resource_path_);
    EXPECT_FALSE(r.ok) << c.reference;
    EXPECT_EQ(r.error, c.error) << c.reference;
  }
}

TEST_F(XmlFileTest, FileThatGivesFewerBytesThanItsSizeCannotBeRead) {
  // sysfs attributes report a size of one page and give only their short text.
  for (const char* path : {"/sys/devices/system/cpu/online", "/sys/kernel/profiling", "/sys/power/state"}) {
    struct stat st;
    // Passes over candidates that are absent, not regular, unreadable or of size zero; a size of
    // zero cannot promise more bytes than the file gives.
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0 || access(path, R_OK) != 0) continue;
    EXPECT_EQ(ReadXmlFile(path, resource_path_).error, kXmlErrorReading) << path;
    return;
  }
  GTEST_SKIP() << "no sysfs attribute to read";
}

TEST_F(XmlFileTest, FileWithByteOrderMarkReadsTheSameAsWithout) {
  Write(resource_path_ + "bom.xml", "\xEF\xBB\xBF<Window size=\"1,2\"><HBox/></Window>");
  const auto r = ReadXmlFile("bom.xml", resource_path_);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.root.name, "Window");
  EXPECT_EQ(r.root.children.size(), 1u);
}

}  // namespace
}  // namespace ui::markup
