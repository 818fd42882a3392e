// The text field without a display: its attribute chain, input filtering, key rules and the text it draws itself.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "skin/controls/rich_edit.h"
#include "tests/support/skin_test.h"

namespace qvtest {
using namespace ui;
namespace {

const char kGlobal[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Global>
  <Font id="0" name="DejaVu Sans" size="14" default="true"/>
  <Font id="big" name="DejaVu Sans" size="20" bold="true"/>
  <TextColor name="black" value="#FF000000"/>
  <TextColor name="white" value="#FFFFFFFF"/>
  <TextColor name="prompt" value="#FF0000FF"/>
</Global>
)";

constexpr unsigned kCtrl = GDK_CONTROL_MASK;

TEST(EditInputFilter, TypedAndPastedTextIsHeldToTheRules) {
  struct Case {
    std::string text;
    int current;
    int limit;
    bool number;
    bool multiline;
    const char* want;
  } cases[] = {
      {"hello", 0, 32767, false, true, "hello"},
      {"a1b2c3", 0, 32767, true, true, "123"},
      {"١٢3", 0, 32767, true, true, "3"},               // digits of other scripts are not 0-9
      {"line1\r\nline2\rline3\n", 0, 32767, false, true, "line1\nline2\nline3\n"},
      {"first\nsecond", 0, 32767, false, false, "first"},  // one line only
      {"12\n34", 0, 32767, true, true, "1234"},
      {"abcdef", 3, 5, false, true, "ab"},                // cut at the limit
      {"abc", 5, 5, false, true, ""},
      {"äöü€x", 0, 3, false, true, "äöü"},                // characters, not bytes
      {"abc", 0, 40000, false, true, "abc"},              // never past the hard maximum
      {"a\xff" "b", 0, 32767, false, true, "a\xEF\xBF\xBD" "b"},  // invalid UTF-8 is made valid
      {std::string("a\0b", 3), 0, 32767, false, true, "a\xEF\xBF\xBD" "b"},  // a NUL would end the widget's text
      {std::string("1\0" "2", 3), 0, 32767, true, true, "12"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilterEditInput(c.text, c.current, c.limit, c.number, c.multiline), c.want) << c.text;
  }
  // The hard maximum holds whatever the limit says.
  const std::string big(40000, 'x');
  EXPECT_EQ(FilterEditInput(big, 0, 99999, false, true).size(), 32767u);
  EXPECT_EQ(FilterEditInput(big, 32760, 99999, false, true).size(), 7u);
}

TEST(EditInputFilter, AlignWordsAreSearchedInOrderAndLaterOnesWin) {
  using H = HorAlign;
  using V = VerAlign;
  struct Case {
    const char* value;
    EditAlign want;
  } cases[] = {
      {"left", {H::kLeft, V::kTop}},
      {"hcenter", {H::kCenter, V::kTop}},
      {"right vcenter", {H::kRight, V::kCenter}},
      {"bottom", {H::kLeft, V::kBottom}},
      {"center", {H::kLeft, V::kTop}},                 // not a word of the edit set
      {"right left", {H::kRight, V::kTop}},            // order of testing, not of writing
      {"xxhcenterxx", {H::kCenter, V::kTop}},          // found inside other text
      {"vcenter bottom top", {H::kLeft, V::kBottom}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseEditAlign(c.value, EditAlign{}), c.want) << c.value;
  }
  // Words not present leave the current alignment.
  EXPECT_EQ(ParseEditAlign("vcenter", {H::kRight, V::kBottom}), (EditAlign{H::kRight, V::kCenter}));
}

TEST(EditInputFilter, EnterRaisesReturnByTheTwoSettings) {
  struct Case {
    bool want_return_msg, want_ctrl;
    unsigned modifiers;
    bool event;
  } cases[] = {
      {false, false, 0, false},  {false, false, kCtrl, false}, {false, true, 0, false},
      {true, false, 0, true},    {true, false, kCtrl, false},  {true, true, 0, false},
      {true, true, kCtrl, true}, {true, false, GDK_SHIFT_MASK, true},
  };
  for (const Case& c : cases) {
    RichEdit edit;
    edit.SetNeedReturnMsg(c.want_return_msg);
    edit.SetReturnMsgWantCtrl(c.want_ctrl);
    EXPECT_EQ(edit.IsReturnKeyEvent(c.modifiers), c.event)
        << c.want_return_msg << c.want_ctrl << " mods " << c.modifiers;
  }
}

class EditLogicTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    Start(kGlobal, "edit_text=From the table\nedit_prompt=Your name\n");
  }
};

TEST_F(EditLogicTest, AttributesOfTheEditSetThenTheBoxSetAndNeverTheScrollSet) {
  RichEdit edit;
  // Edit set.
  EXPECT_TRUE(edit.SetAttribute("text", "abc"));
  EXPECT_EQ(edit.GetText(), "abc");
  EXPECT_TRUE(edit.SetAttribute("font", "big"));
  EXPECT_EQ(edit.GetFont(), "big");
  EXPECT_TRUE(edit.SetAttribute("normaltextcolor", "  white"));
  EXPECT_EQ(edit.GetTextColor(), "white");
  EXPECT_TRUE(edit.SetAttribute("vscrollbar", "true"));
  EXPECT_TRUE(edit.HasVScrollBar());
  // Box set and control set behind it.
  EXPECT_TRUE(edit.SetAttribute("padding", "1,2,3,4"));
  EXPECT_EQ(edit.GetPadding(), (Rect{1, 2, 3, 4}));
  EXPECT_TRUE(edit.SetAttribute("childmargin", "7"));
  EXPECT_EQ(edit.GetChildMargin(), 7);
  EXPECT_TRUE(edit.SetAttribute("name", "user"));
  EXPECT_EQ(edit.GetName(), "user");
  EXPECT_TRUE(edit.SetAttribute("bkcolor", "white"));
  EXPECT_EQ(edit.GetBkColor(), "white");
  // The scroll set is not offered; neither is the label set's own vocabulary.
  for (const char* name : {"vscrollbarstyle", "hscrollbarstyle", "scrollbarpadding", "vscrollunit", "hscrollunit",
                           "scrollbarfloat", "defaultdisplayscrollbar", "holdend", "textpadding", "singleline",
                           "hottextcolor"}) {
    EXPECT_FALSE(edit.SetAttribute(name, "true")) << name;
  }
  EXPECT_TRUE(edit.HasVScrollBar());  // "vscrollbarstyle" did not reach anything
}

TEST_F(EditLogicTest, TrueFalseSettingsChangeOnlyForExactlyTrueOrFalse) {
  RichEdit edit;
  EXPECT_TRUE(edit.IsMultiLine());
  for (const char* v : {"yes", "True", "1", "", "false "}) {
    edit.SetAttribute("multiline", v);
    EXPECT_TRUE(edit.IsMultiLine()) << v;
  }
  edit.SetAttribute("multiline", "false");
  EXPECT_FALSE(edit.IsMultiLine());
  edit.SetAttribute("multiline", "no");
  EXPECT_FALSE(edit.IsMultiLine());
  edit.SetAttribute("multiline", "true");
  EXPECT_TRUE(edit.IsMultiLine());

  // The same rule for the other true/false settings; the plain booleans read anything but "true" as false.
  edit.SetAttribute("readonly", "true");
  edit.SetAttribute("readonly", "yes");
  EXPECT_TRUE(edit.IsReadOnly());
  edit.SetAttribute("password", "1");
  EXPECT_FALSE(edit.IsPassword());
  edit.SetAttribute("number", "true");
  edit.SetAttribute("number", "TRUE");
  EXPECT_TRUE(edit.IsNumberOnly());
  EXPECT_TRUE(edit.IsWantTab());
  edit.SetAttribute("wanttab", "yes");
  EXPECT_FALSE(edit.IsWantTab());
  edit.SetAttribute("wantreturnmsg", "true");
  EXPECT_TRUE(edit.IsNeedReturnMsg());
  edit.SetAttribute("wantreturnmsg", "on");
  EXPECT_FALSE(edit.IsNeedReturnMsg());

  // "promptmode" switches on for "true" only and is never switched off by a value.
  edit.SetAttribute("promptmode", "yes");
  EXPECT_FALSE(edit.IsPromptMode());
  edit.SetAttribute("promptmode", "true");
  edit.SetAttribute("promptmode", "false");
  EXPECT_TRUE(edit.IsPromptMode());
}

TEST_F(EditLogicTest, TextAndTextIdEachSetTheTextLaterWins) {
  RichEdit edit;
  edit.SetAttribute("text", "own");
  edit.SetAttribute("textid", "edit_text");
  EXPECT_EQ(edit.GetText(), "From the table");
  edit.SetAttribute("text", "own again");
  EXPECT_EQ(edit.GetText(), "own again");
  edit.SetAttribute("textid", "no_such_id");
  EXPECT_EQ(edit.GetText(), "");

  edit.SetAttribute("prompttextid", "edit_prompt");
  EXPECT_EQ(edit.GetPromptText(), "Your name");
  edit.SetAttribute("prompttext", "Given");
  EXPECT_EQ(edit.GetPromptText(), "Given");
}

TEST_F(EditLogicTest, ProgramOperationsKeepTextSelectionAndLimit) {
  RichEdit edit;
  std::vector<std::string> changes;
  edit.AttachEvent(EventType::kTextChange, [&](EventArgs&) {
    changes.push_back(edit.GetText());
    return true;
  });
  edit.SetText("hello world");
  EXPECT_TRUE(changes.empty());  // the program's own text raises nothing
  edit.SetSel(6, -1);
  EXPECT_EQ(edit.GetSelText(), "world");
  edit.ReplaceSel("there");
  EXPECT_EQ(edit.GetText(), "hello there");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], "hello there");
  edit.SetSel(9, 2);  // reversed ends are put in order
  int s = -1, e = -1;
  edit.GetSel(&s, &e);
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 9);

  edit.SetLimitText(8);
  edit.SetSel(-1, -1);
  edit.SetSelNone();
  edit.SetSel(11, 11);
  edit.ReplaceSel("!!!");  // full already
  EXPECT_EQ(edit.GetText(), "hello there");
  edit.SetText("123456789012");
  EXPECT_EQ(edit.GetText(), "12345678");
  edit.SetLimitText(0);
  EXPECT_EQ(edit.GetLimitText(), kRichEditMaxChars);
  edit.SetLimitText(100000);
  EXPECT_EQ(edit.GetLimitText(), kRichEditMaxChars);
  edit.SetText(std::string(40000, 'z'));
  EXPECT_EQ(edit.GetTextLength(), kRichEditMaxChars);

  // Single-line keeps the first line of what it is given.
  edit.SetMultiLine(false);
  edit.SetText("one\ntwo");
  EXPECT_EQ(edit.GetText(), "one");
  edit.SetMultiLine(true);
  edit.SetText("one\ntwo");
  EXPECT_EQ(edit.GetText(), "one\ntwo");
  edit.SetMultiLine(false);
  EXPECT_EQ(edit.GetText(), "one");

  // A password shows masks; the text stays what it is.
  edit.SetPassword(true);
  edit.SetText("päss");
  EXPECT_EQ(edit.GetText(), "päss");
  EXPECT_EQ(edit.GetDisplayText(), "\u25CF\u25CF\u25CF\u25CF");
  // The inspect dump reads the drawn text only.
  EXPECT_EQ(edit.GetAttribute("edit_text"), "\u25CF\u25CF\u25CF\u25CF");
  EXPECT_EQ(edit.GetAttribute("password"), "true");
}

// Keys the window routes to a focused edit without a native widget.
TEST_F(EditLogicTest, KeysTypedWithoutANativeWidgetFollowTheEditRules) {
  HeadlessHost host;
  ASSERT_TRUE(host.LoadSkin(R"(<Window size="300,200"><VBox>
      <RichEdit name="e" height="40" wantreturnmsg="true" wanttab="false"/>
      <RichEdit name="n" height="40" number="true" multiline="false"/>
      <RichEdit name="r" height="40" readonly="true" text="fixed"/>
    </VBox></Window>)"));
  host.Layout({300, 200});
  auto* e = dynamic_cast<RichEdit*>(host.FindControl("e"));
  auto* n = dynamic_cast<RichEdit*>(host.FindControl("n"));
  auto* r = dynamic_cast<RichEdit*>(host.FindControl("r"));
  ASSERT_TRUE(e && n && r);
  int returns = 0, tabs = 0;
  e->AttachEvent(EventType::kReturn, [&](EventArgs&) { return ++returns, true; });
  e->AttachEvent(EventType::kTab, [&](EventArgs&) { return ++tabs, true; });

  host.input().ButtonDown({10, 10});
  host.input().ButtonUp({10, 10});
  EXPECT_EQ(host.GetFocusControl(), e);
  for (const char* c : {"a", "b"}) host.input().Char(c);
  host.input().KeyDown(GDK_KEY_Return);
  host.input().KeyDown(GDK_KEY_Return, kCtrl);
  host.input().KeyDown(GDK_KEY_Tab);
  host.input().Char("c");
  EXPECT_EQ(e->GetText(), "ab\nc");
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(tabs, 1);
  host.input().KeyDown(GDK_KEY_BackSpace);
  EXPECT_EQ(e->GetText(), "ab\n");

  host.SetFocusControl(n);
  for (const char* c : {"4", "x", "2", " "}) host.input().Char(c);
  EXPECT_EQ(n->GetText(), "42");
  host.input().KeyDown(GDK_KEY_Return);  // typed, but a single line takes no break
  EXPECT_EQ(n->GetText(), "42");

  host.SetFocusControl(r);
  host.input().Char("x");
  host.input().KeyDown(GDK_KEY_BackSpace);
  EXPECT_EQ(r->GetText(), "fixed");
}

TEST_F(EditLogicTest, DrawsItsTextMaskedOrThePromptWithoutANativeWidget) {
  HeadlessHost host;
  ASSERT_TRUE(host.LoadSkin(R"(<Window size="200,120"><VBox bkcolor="white">
      <RichEdit name="plain" height="40" normaltextcolor="black" multiline="false" text="Secret"/>
      <RichEdit name="masked" height="40" normaltextcolor="black" password="true" text="Secret"/>
      <RichEdit name="prompt" height="40" promptmode="true" prompttext="Name" promptcolor="prompt"
                normaltextcolor="black" padding="4,4,4,4"/>
    </VBox></Window>)"));
  host.Layout({200, 120});
  host.Paint();
  // Pixels of one band close to a colour (text edges are blended with the white background).
  auto ink = [&](int top, uint32_t color) {
    int n = 0;
    for (int y = top; y < top + 40; ++y) {
      for (int x = 0; x < 200; ++x) {
        const uint32_t p = host.PixelAt(x, y);
        bool near = true;
        for (int shift : {0, 8, 16}) {
          near = near && std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((color >> shift) & 0xFF)) < 64;
        }
        n += near;
      }
    }
    return n;
  };
  auto rows = [&](int top) {
    std::vector<uint32_t> px;
    for (int y = top; y < top + 40; ++y) {
      for (int x = 0; x < 200; ++x) px.push_back(host.PixelAt(x, y));
    }
    return px;
  };
  EXPECT_GT(ink(0, 0xFF000000), 0);
  EXPECT_GT(ink(40, 0xFF000000), 0);
  const auto plain = rows(0);
  const auto masked = rows(40);
  EXPECT_NE(plain, masked);
  // The masked field draws exactly what a field holding the mask characters draws.
  auto* p = dynamic_cast<RichEdit*>(host.FindControl("plain"));
  ASSERT_TRUE(p);
  p->SetText(MaskEditText("Secret"));
  host.Paint();
  EXPECT_EQ(rows(0), masked);

  // The prompt shows in its colour while the edit is empty, and goes with the first character.
  EXPECT_GT(ink(80, 0xFF0000FF), 0);
  auto* pr = dynamic_cast<RichEdit*>(host.FindControl("prompt"));
  ASSERT_TRUE(pr);
  pr->SetText("x");
  host.Paint();
  EXPECT_EQ(ink(80, 0xFF0000FF), 0);
  EXPECT_GT(ink(80, 0xFF000000), 0);
}

TEST_F(EditLogicTest, FocusedImageShowsOnlyWhileTheEditHasTheFocus) {
  WritePng("focus.png", 8, 8, [](cairo_t* cr) { Fill(cr, 0, 0, 8, 8, 0xFF0000); });
  HeadlessHost host;
  ASSERT_TRUE(host.LoadSkin(R"(<Window size="100,80"><VBox bkcolor="white">
      <RichEdit name="e" height="40" focusedimage="file='focus.png' dest='0,0,8,8'"/>
      <Button name="b" height="40"/>
    </VBox></Window>)"));
  host.Layout({100, 80});
  host.Paint();
  EXPECT_EQ(host.PixelAt(2, 2), 0xFFFFFFFFu);
  host.input().ButtonDown({50, 20});
  host.input().ButtonUp({50, 20});
  ASSERT_EQ(host.GetFocusControl(), host.FindControl("e"));
  host.Paint();
  EXPECT_EQ(host.PixelAt(2, 2), 0xFFFF0000u);
  host.input().ButtonDown({50, 60});
  host.input().ButtonUp({50, 60});
  host.Paint();
  EXPECT_EQ(host.PixelAt(2, 2), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace qvtest
