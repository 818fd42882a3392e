// The builder: classes, "Include", skin events, the "Window" root, texts, fonts and colours, element handling.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "skin/controls/button.h"
#include "skin/controls/label.h"
#include "skin/core/box.h"
#include "skin/core/element_registry.h"
#include "skin/core/window_builder.h"
#include "tests/support/skin_test.h"

namespace qvtest {
using namespace ui;
namespace {

// A control registered as "Probe" that records the attributes it is offered, in order, before its control set
// takes them.
class Probe : public Control {
 public:
  std::string GetType() const override { return "Probe"; }
  static const AttributeTable& Attributes() {
    // Lookups reach these four entries before the Control table given to kTable as parent. A name
    // not listed here, such as width, still works through the parent but leaves no trace in seen.
    static constexpr AttributeEntry kEntries[] = {
        {"class", [](Control& c, std::string_view v) { Forward(c, "class", v); }},
        {"dataid", [](Control& c, std::string_view v) { Forward(c, "dataid", v); }},
        {"name", [](Control& c, std::string_view v) { Forward(c, "name", v); }},
        {"value", [](Control& c, std::string_view v) { Forward(c, "value", v); }},
    };
    // Built on the first call. Calling Control::Attributes() here also makes sure the parent table
    // exists by then, whatever order the binary's static objects are set up in.
    static const AttributeTable kTable(kEntries, &Control::Attributes());
    return kTable;
  }
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  std::vector<std::pair<std::string, std::string>> seen;

 private:
  // Records first, then sets. The order matters for "class": its setter applies the class's own
  // attributes, which come back through this table, so "class" has to stand in seen before them.
  // The setter is looked up in Control's table, because Probe's own entry would call Forward again
  // without end. A name Control has no setter for is only recorded. The cast holds because these
  // entries are found only through Probe's table.
  static void Forward(Control& c, std::string_view name, std::string_view value) {
    static_cast<Probe&>(c).seen.emplace_back(name, value);
    if (const AttributeEntry* e = Control::Attributes().FindSetter(name)) e->set(c, value);
  }
};

// Registered for the whole test binary, as a layer above the kit registers its elements.
[[maybe_unused]] const bool kProbeRegistered = (RegisterElement<Probe>("Probe"), true);

// The global class "a" is 10 by 11, so a test can tell it from a window class of the same name
// with another width.
constexpr char kGlobal[] = R"(<?xml version="1.0"?>
<Global defaultfontcolor="black">
  <Font id="f" name="Sans" size="13" default="true"/>
  <TextColor name="black" value="#FF000000"/>
  <Class name="a" width="10" height="11"/>
</Global>)";

// A test calls Start first, for the global file and the texts, then Build, then Find. Find
// dereferences host_, so it needs a host from Build or one the test made itself.
class BuilderTest : public SkinTest {
 protected:
  // Builds XML text into a fresh host; the root is the first control.
  Control* Build(const std::string& xml) {
    // Replacing the host destroys the one before it, so control pointers and settings references
    // taken from an earlier Build must not be used after this.
    host_ = std::make_unique<HeadlessHost>();
    if (!host_->LoadSkin(xml, "")) return nullptr;
    return host_->root();
  }
  // The result is null both for an unknown name and for a control of another type. With the
  // default T, null therefore means the name was not found.
  template <typename T = Control>
  T* Find(const std::string& name) {
    return dynamic_cast<T*>(host_->FindControl(name));
  }
  std::unique_ptr<HeadlessHost> host_;
};

// Attributes and classes take effect in the order they are written, and the later one wins. For
// "ab", class a gives 10 by 11, then b overwrites the width with 20.
TEST_F(BuilderTest, ClassesApplyInWrittenOrderGlobalTableFirst) {
  Start(kGlobal);
  ASSERT_TRUE(Build(R"(<Window>
    <Class name="a" width="99"/>
    <Class name="b" width="20"/>
    <Class name="w" minwidth="7"/>
    <VBox>
      <Control name="ab" class="a b"/>
      <Control name="ba" class="b a"/>
      <Control name="before" width="5" class="a"/>
      <Control name="after" class="a" width="5"/>
      <Control name="own" class="w  missing"/>
    </VBox></Window>)"));
  // "a b": a then b; the global "a" hides the window's "a".
  EXPECT_EQ(Find("ab")->GetFixedWidth(), 20);
  // Class b sets no height, so the 11 left here shows that a was applied too and not replaced as a
  // whole.
  EXPECT_EQ(Find("ab")->GetFixedHeight(), 11);
  EXPECT_EQ(Find("ba")->GetFixedWidth(), 10);
  // The class comes after width="5" and overwrites it with 10. In "after" the order is reversed
  // and the control's own 5 stays.
  EXPECT_EQ(Find("before")->GetFixedWidth(), 10);
  EXPECT_EQ(Find("after")->GetFixedWidth(), 5);
  // A window-only class applies; an unknown name is ignored; runs of spaces count as one.
  EXPECT_EQ(Find("own")->GetMinWidth(), 7);
}

// A class is kept as attribute text: its pairs are joined, and the content of value is put in as
// it stands, to be read as further pairs. Whether a space separates two pairs therefore decides if
// the second one counts.
TEST_F(BuilderTest, ClassValueConcatenationAndUnderscoreValue) {
  Start("");
  ASSERT_TRUE(Build(R"(<Window>
    <Class name="glued" width="30" value="height=&quot;40&quot;"/>
    <Class name="spaced" value="height=&quot;40&quot;" width="30"/>
    <Class name="val" _value="7" dataid="d"/>
    <VBox>
      <Control name="glued" class="glued"/>
      <Control name="spaced" class="spaced"/>
      <Probe name="val" class="val"/>
    </VBox></Window>)"));
  // `width="30"height="40"`: the second pair is cut off by the missing space.
  EXPECT_EQ(Find("glued")->GetFixedWidth(), 30);
  // The height pair was lost, so the control keeps the default, stretch.
  EXPECT_EQ(Find("glued")->GetFixedHeight(), kLengthStretch);
  EXPECT_EQ(Find("spaced")->GetFixedWidth(), 30);
  // With value written first, the text becomes two properly separated pairs and both are read.
  EXPECT_EQ(Find("spaced")->GetFixedHeight(), 40);
  const auto& seen = Find<Probe>("val")->seen;
  // The control's own attributes come in written order, and the class's contents follow straight
  // after "class". There _value arrives as plain "value", which is how a class can set an
  // attribute whose name is otherwise taken by the raw text.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"name", "val"}, {"class", "val"}, {"value", "7"}, {"dataid", "d"}};
  EXPECT_EQ(seen, expected);
}

// Class x applies y, which names x again. Without a stop this would recurse until the stack runs
// out. The width of 3 shows that x still takes effect when the circle is cut.
TEST_F(BuilderTest, ClassesThatNameEachOtherDoNotRecurseForever) {
  Start("");
  ASSERT_TRUE(Build(R"(<Window><Class name="x" class="y" width="3"/><Class name="y" class="x"/>
    <Control name="c" class="x"/></Window>)"));
  EXPECT_EQ(Find("c")->GetFixedWidth(), 3);
}

TEST_F(BuilderTest, IncludeAddsCountCopiesInPlaceAndJoinsWindowClasses) {
  Start("");
  Write("parts/item.xml", R"(<Window><Class name="inc" height="9"/><Label name="item" text="i"/></Window>)");
  auto* root = Build(R"(<Window><HBox>
      <Label name="first"/>
      <Include source="parts/item.xml" count="3"/>
      <Include count="2"/>
      <Include source="parts/missing.xml"/>
      <Label name="last" class="inc"/>
    </HBox></Window>)");
  // Checked before the cast, since Build returns null when loading fails. The root is the HBox,
  // not the "Window" element, so the cast to Box holds.
  ASSERT_TRUE(root);
  auto* box = static_cast<Box*>(root);
  // One label, three copies and the last label make five. The Include without a source and the one
  // whose file is missing add nothing and do not fail the build. This has to be an ASSERT because
  // the lines below index up to 4.
  ASSERT_EQ(box->GetCount(), 5u);
  EXPECT_EQ(box->GetItemAt(0)->GetName(), "first");
  for (size_t i = 1; i <= 3; ++i) EXPECT_EQ(box->GetItemAt(i)->GetName(), "item");
  // The copies are separate controls, not one control listed three times.
  EXPECT_NE(box->GetItemAt(1), box->GetItemAt(2));
  EXPECT_EQ(box->GetItemAt(4)->GetName(), "last");
  // The included file's "Window" root brought its class into the window's table.
  EXPECT_EQ(Find("last")->GetFixedHeight(), 9);
}

TEST_F(BuilderTest, IncludeOfItselfStops) {
  Start("");
  // The file includes itself from inside its VBox, so each level would open another one. The test
  // asks only that loading ends and reports success.
  Write("loop.xml", R"(<Window><VBox><Label/><Include source="loop.xml"/></VBox></Window>)");
  // The host is made by hand because Build takes XML text, and this skin has to be loaded from its
  // file.
  host_ = std::make_unique<HeadlessHost>();
  EXPECT_TRUE(host_->LoadSkin(Path("loop.xml")));
}

TEST_F(BuilderTest, SkinEventsBindEveryTypeToEveryReceiver) {
  Start("");
  ASSERT_TRUE(Build(R"(<Window><VBox>
      <Button name="btn">
        <Event type="buttondown mouseleave" receiver="a b" applyattribute="text=&quot;hit&quot; dataid=&quot;x&quot;"/>
        <Event type="click" receiver="a" applyattribute="text=&quot;clicked&quot;"/>
      </Button>
      <Label name="a"/>
      <Label name="b"/>
    </VBox></Window>)"));
  auto* a = Find<Label>("a");
  auto* b = Find<Label>("b");
  auto* btn = Find("btn");
  // Two types times two receivers come from one Event element. Clearing both texts in each pass
  // means the second type has to set them itself and cannot pass on what the first one left.
  for (EventType t : {EventType::kButtonDown, EventType::kMouseLeave}) {
    a->SetText("");
    b->SetText("");
    btn->SendEvent(t);
    EXPECT_EQ(a->GetText(), "hit");
    EXPECT_EQ(b->GetText(), "hit");
    EXPECT_EQ(b->GetDataID(), "x");
  }
  // "click" is no skin event name: its handler never runs.
  a->SetText("");
  btn->SendEvent(EventType::kClick);
  EXPECT_EQ(a->GetText(), "");
}

// Both labels are named "t". A plain receiver name is looked up in the whole window, where the
// outer label comes first; "./" starts the search at the control that holds the Event.
TEST_F(BuilderTest, DotSlashReceiverLooksOnlyAmongDescendants) {
  Start("");
  ASSERT_TRUE(Build(R"(<Window><VBox>
      <Label name="t" text="outer"/>
      <HBox name="box">
        <Event type="mouseenter" receiver="./t" applyattribute="text=&quot;changed&quot;"/>
        <Event type="mouseleave" receiver="t" applyattribute="text=&quot;window&quot;"/>
        <Label name="t" text="inner"/>
      </HBox>
    </VBox></Window>)"));
  auto* box = Find<Box>("box");
  // Searching from the box gives the inner label, while Find asks the host and gets the outer one.
  auto* inner = static_cast<Label*>(box->FindSubControl("t"));
  auto* outer = Find<Label>("t");
  // If both lookups gave the same label, the checks below could not tell the two kinds of receiver
  // apart.
  ASSERT_NE(inner, outer);
  box->SendEvent(EventType::kMouseEnter);
  EXPECT_EQ(inner->GetText(), "changed");
  EXPECT_EQ(outer->GetText(), "outer");
  box->SendEvent(EventType::kMouseLeave);
  // The event was sent to the box, yet without "./" its own child "t" is passed over for the outer
  // label.
  EXPECT_EQ(outer->GetText(), "window");
}

// The order under test for one buttondown on btn: btn's own handlers, then the root's bubbled
// handler from the program, then the root's bubbled handler from the skin. Within one control the
// program's handlers run before the skin's, even when attached after the skin was built.
TEST_F(BuilderTest, BubbledSkinEventsRunAfterProgramHandlersAndOnlyOnContainers) {
  Start("");
  ASSERT_TRUE(Build(R"(<Window><VBox name="root">
      <BubbledEvent type="buttondown" receiver="log" applyattribute="text=&quot;skin&quot;"/>
      <Label name="log"/>
      <Label name="leaf"><BubbledEvent type="all" receiver="log" applyattribute="text=&quot;leaf&quot;"/></Label>
      <Button name="btn"><Event type="buttondown" receiver="log" applyattribute="dataid=&quot;own&quot;"/></Button>
    </VBox></Window>)"));
  auto* root = Find<Box>("root");
  auto* log = Find<Label>("log");
  std::vector<std::string> order;
  // Notes the log's text at the time of the call, which shows whether the skin's handler has
  // already run. Returning true lets the later handlers go on.
  root->AttachBubbledEvent(EventType::kButtonDown, [&](EventArgs& e) {
    order.push_back("program:" + e.sender->GetName() + ":" + log->GetText());
    return true;
  });
  Find("btn")->SendEvent(EventType::kButtonDown);
  // Nothing follows the last colon: the log was still empty, so the skin's "skin" text came
  // afterwards.
  EXPECT_EQ(order, std::vector<std::string>{"program:btn:"});
  EXPECT_EQ(log->GetText(), "skin");
  EXPECT_EQ(log->GetDataID(), "own");
  // A BubbledEvent inside a non-container binds nothing.
  log->SetText("");
  // The root's BubbledEvent listens for buttondown only, so a mouseenter that reaches the root
  // cannot change the log and blur the result.
  Find("leaf")->SendEvent(EventType::kMouseEnter);
  EXPECT_EQ(log->GetText(), "");

  // A program handler answering false keeps the skin's handlers and the bubbling from running.
  log->SetText("");
  log->SetDataID("");
  order.clear();
  // Attached after btn's skin Event but run before it. False stops that handler, so dataid stays
  // empty, and also the bubbling, so the root's two handlers are not reached.
  Find("btn")->AttachEvent(EventType::kButtonDown, [](EventArgs&) { return false; });
  Find("btn")->SendEvent(EventType::kButtonDown);
  EXPECT_EQ(log->GetDataID(), "");
  EXPECT_EQ(log->GetText(), "");
  EXPECT_TRUE(order.empty());
}

TEST_F(BuilderTest, WindowAttributesApplyInDocumentOrder) {
  Start("", "title=Quellvarn\n");
  struct Case {
    const char* root;
    // The expected initial size, with the shadow's margins included where the shadow is still
    // attached when the size is read.
    Size size;
  };
  // The default shadow adds 28 to each axis: 400 by 300 becomes 428 by 328, unless
  // shadowattached="false" comes first. Corners 1,2,3,4 add 1+3 and 2+4, giving 404 by 306. The
  // percentages fit a base height of 1040: half is 520, plus 28 is 548, and a tenth is 104, plus
  // 28 is 132. A mininfo written after heightpercent does not raise the height. In the last row
  // heightpercent replaces only the height, so the width stays 10 + 28 = 38.
  const Case cases[] = {
      {R"(<Window size="400,300" shadowattached="false">)", {428, 328}},
      {R"(<Window shadowattached="false" size="400,300">)", {400, 300}},
      {R"(<Window shadowcorner="1,2,3,4" size="400,300">)", {404, 306}},
      {R"(<Window mininfo="100,300" heightpercent="0.5">)", {0, 548}},
      {R"(<Window heightpercent="0.1" mininfo="0,300">)", {0, 132}},
      {R"(<Window size="10,20" mininfo="100,0" heightpercent="0.1">)", {38, 132}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root);
    // Each root string is only the opening tag, so the child and the closing tag are added here.
    ASSERT_TRUE(Build(std::string(c.root) + "<Control/></Window>"));
    EXPECT_EQ(host_->skin_state().settings.initial_size, c.size);
  }
  ASSERT_TRUE(Build(R"(<Window textid="title" caption="0,0,0,30" mininfo="100,0" maxinfo="0,500"
      sizebox="4,4,4,4" roundcorner="5,5" alphafixcorner="1,1,1,1" shadowimage="x.png" bogus="1"><Control/></Window>)"));
  const WindowSettings& s = host_->skin_state().settings;
  EXPECT_EQ(s.title, "Quellvarn");
  EXPECT_EQ(s.caption, (Rect{0, 0, 0, 30}));
  // The shadow's 28 goes on the width of 100 only; an axis given as 0 stays 0. The maximum follows
  // the same rule: 500 becomes 528 and its width stays 0.
  EXPECT_EQ(s.min_info, (Size{128, 0}));
  EXPECT_EQ(s.max_info, (Size{0, 528}));
  EXPECT_EQ(s.sizebox, (Rect{4, 4, 4, 4}));
  EXPECT_EQ(s.round_corner, (Size{5, 5}));
  EXPECT_EQ(s.alpha_fix_corner, (Rect{1, 1, 1, 1}));
  EXPECT_FALSE(s.shadow_default_image);
  // All nine attributes are kept in document order, the unknown "bogus" included. The list of
  // applied ones below has eight, without it.
  ASSERT_EQ(s.attributes.size(), 9u);
  EXPECT_EQ(s.attributes.front().first, "textid");
  const std::vector<std::string> applied = {"textid",       "caption",     "mininfo",    "maxinfo",
                                            "sizebox",      "roundcorner", "alphafixcorner", "shadowimage"};
  EXPECT_EQ(host_->applied_window_attributes(), applied);

  // Without a native window the root's attributes wait; classes still join the table.
  HeadlessHost bare("Bare", /*native=*/false);
  ASSERT_TRUE(bare.LoadSkin(R"(<Window size="1,1"><Class name="k" width="1"/><Control class="k"/></Window>)"));
  // LoadSkin succeeds all the same, and the width of 1 from class "k" shows that the class table
  // does not depend on the native window.
  EXPECT_FALSE(bare.skin_state().settings.size_set);
  EXPECT_EQ(bare.root()->GetFixedWidth(), 1);
}

TEST_F(BuilderTest, TextWinsOverTextIdWhichIsLookedUpWhenNeeded) {
  // The doubled backslash puts a backslash and an "n" into the text file, which the lookup turns
  // into a line break. A line starting with a semicolon is a comment, so the id ";c" finds
  // nothing.
  Start("", "hello=Hello\\nthere\n;c=comment\n");
  ASSERT_TRUE(Build(R"(<Window><VBox>
      <Label name="id" textid="hello"/>
      <Label name="both" text="own" textid="hello"/>
      <Label name="missing" textid="nope"/>
      <Label name="comment" textid=";c"/>
    </VBox></Window>)"));
  EXPECT_EQ(Find<Label>("id")->GetText(), "Hello\nthere");
  EXPECT_EQ(Find<Label>("both")->GetText(), "own");
  EXPECT_EQ(Find<Label>("missing")->GetText(), "");
  EXPECT_EQ(Find<Label>("comment")->GetText(), "");
  // With its own text gone, the label falls back to its textid, so the lookup happens when the
  // text is asked for and not once during the build.
  Find<Label>("both")->SetText("");
  EXPECT_EQ(Find<Label>("both")->GetText(), "Hello\nthere");
}

TEST_F(BuilderTest, FontsAndColoursFromTheGlobalFile) {
  Start(R"(<Global defaultfontcolor="main" disabledfontcolor="off" linkfontcolor="x">
      <Font name="Sans" size="10"/>
      <Font name="Serif" size="20" default="true"/>
      <Font id="1" name="Mono" size="30"/>
      <Font id="big" name="" size="40" default="true"/>
      <Font id="b" name="Sans" bold="true" italic="true" underline="true"/>
      <TextColor name="six" value="#112233"/>
      <TextColor name="eight" value="#FF112233"/>
      <TextColor name="eight" value="#80445566"/>
      <TextColor name="empty" value=""/>
    </Global>)");
  // A font without an id takes the number of fonts so far: Sans becomes "0" and Serif "1". That
  // makes the later id="1" a duplicate, which is dropped, and the nameless "big" is not added.
  ASSERT_EQ(GlobalManager::GetFontCount(), 3u);  // "0", "1", "b"
  EXPECT_EQ(GlobalManager::GetFont("0")->size, 10);
  EXPECT_EQ(GlobalManager::GetFont("1")->name, "Serif");  // the first definition of "1" stays
  EXPECT_EQ(GlobalManager::GetFont("")->name, "Serif");   // the default; a nameless font has no effect
  // No size was given, so the font takes 12.
  EXPECT_EQ(GlobalManager::GetFont("b")->size, 12);
  EXPECT_TRUE(GlobalManager::GetFont("b")->bold && GlobalManager::GetFont("b")->italic);
  EXPECT_EQ(GlobalManager::GetFont("big"), nullptr);
  // Six digits leave the alpha byte at 0. For colours the last definition of a name wins, as
  // "eight" shows, whereas for fonts the first one stays.
  EXPECT_EQ(GlobalManager::GetTextColor("six"), 0x00112233u);
  EXPECT_EQ(GlobalManager::GetTextColor("eight"), 0x80445566u);
  EXPECT_EQ(GlobalManager::GetTextColor("empty"), 0u);
  EXPECT_EQ(GlobalManager::GetTextColor("undefined"), 0u);
  // The default colours are kept as names. "main" has no TextColor in this file and is still
  // returned as written.
  EXPECT_EQ(GlobalManager::GetDefaultTextColor(), "main");
  EXPECT_EQ(GlobalManager::GetDefaultDisabledTextColor(), "off");
}

TEST_F(BuilderTest, ElementsTheKitDoesNotKnowGoToTheHook) {
  Start("");
  ASSERT_TRUE(Build(R"(<Window><VBox>
      <Probe name="made" width="5"/>
      <Unknown name="skipped"><Label name="inside"/></Unknown>
      <Label name="parent">
        <Event type="mouseenter" receiver="parent" applyattribute="text=&quot;bound&quot;"/>
        <Label name="child"/>
        <Label name="sibling"/>
      </Label>
      <Label name="after"/>
      <TextColor name="late" value="#FFFFFFFF"/>
    </VBox><Label name="second_top"/></Window>)"));
  EXPECT_NE(Find<Probe>("made"), nullptr);
  // Probe has no width entry of its own, so this 5 came through the parent table.
  EXPECT_EQ(Find("made")->GetFixedWidth(), 5);
  // An unknown element is skipped with everything inside it, so the label within it is not built
  // either.
  EXPECT_EQ(Find("skipped"), nullptr);
  EXPECT_EQ(Find("inside"), nullptr);
  // A child under a non-container stops the reading of that parent's children.
  EXPECT_EQ(Find("child"), nullptr);
  EXPECT_EQ(Find("sibling"), nullptr);
  // Only the children of "parent" were cut short; its siblings are still read.
  EXPECT_NE(Find("after"), nullptr);
  // The Event stands before the first child label, so it was bound before the reading of that
  // parent's children stopped.
  Find("parent")->SendEvent(EventType::kMouseEnter);
  EXPECT_EQ(Find<Label>("parent")->GetText(), "bound");
  // Only the first top-level control is the window's.
  EXPECT_EQ(Find("second_top"), nullptr);
  // A "TextColor" outside the "Global" root is passed over.
  EXPECT_EQ(GlobalManager::GetTextColor("late"), 0u);
}

TEST_F(BuilderTest, BuildsIntoAParentOrAnExistingRoot) {
  Start("");
  HeadlessHost host;
  host.SetRoot(std::make_unique<VBox>());
  auto* root = static_cast<Box*>(host.root());
  // With a parent, all top-level controls are added to it and the first one is returned. The host
  // owns the parent, so neither root nor first may be deleted here.
  Control* first = WindowBuilder::Create(R"(<Window><Label name="x"/><Label name="y"/></Window>)", &host,
                                         root);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetName(), "x");
  EXPECT_EQ(root->GetCount(), 2u);

  auto existing = std::make_unique<HBox>();
  // With an existing root, the first top-level element supplies attributes and children but no new
  // control: the HBox takes the VBox element's name and padding. The later label is dropped. The
  // test still owns the box, and result is only a second pointer to it.
  Control* result = WindowBuilder::Create(R"(<Window><VBox name="r" padding="1,2,3,4"><Label name="z"/></VBox>
      <Label name="ignored"/></Window>)", &host, nullptr, existing.get());
  EXPECT_EQ(result, existing.get());
  EXPECT_EQ(existing->GetName(), "r");
  EXPECT_EQ(existing->GetPadding(), (Rect{1, 2, 3, 4}));
  ASSERT_EQ(existing->GetCount(), 1u);
  EXPECT_EQ(existing->GetItemAt(0)->GetName(), "z");
}

TEST_F(BuilderTest, UnreadableOrControlFreeFilesBuildNothing) {
  Start("");
  struct Case {
    std::string reference;
    std::string error_prefix;
  };
  Write("empty.xml", "");
  Write("nocontrol.xml", R"(<Window size="1,1"><Class name="x"/></Window>)");
  Write("bad.xml", "<Window><Label text='single'/></Window>");
  // The empty prefix in the last row matches any error text, so a file with no control is checked
  // only for LoadSkin returning false.
  const Case cases[] = {{"missing.xml", "Error opening file"},
                        {"empty.xml", "File is empty"},
                        {"bad.xml", "Expected attribute value"},
                        {"nocontrol.xml", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reference);
    HeadlessHost host;
    EXPECT_FALSE(host.LoadSkin(c.reference));
    EXPECT_EQ(WindowBuilder::LastError().substr(0, c.error_prefix.size()), c.error_prefix);
  }
}

TEST_F(BuilderTest, TabBoxShowsTheSelectedOrFirstVisibleChild) {
  Start("");
  ASSERT_TRUE(Build(R"(<Window><VBox>
      <TabBox name="sel" selectedid="1"><Control name="s0"/><Control name="s1"/><Control name="s2"/></TabBox>
      <TabBox name="def"><Control name="d0" visible="false"/><Control name="d1"/><Control name="d2"/></TabBox>
    </VBox></Window>)"));
  // selectedid counts from 0, so 1 picks "s1" and the other two are hidden.
  EXPECT_EQ(Find<TabBox>("sel")->GetCurSel(), 1);
  EXPECT_FALSE(Find("s0")->IsVisible());
  EXPECT_TRUE(Find("s1")->IsVisible());
  EXPECT_FALSE(Find("s2")->IsVisible());
  // Without a selectedid the choice is the first child not marked invisible. "d0" is, so index 1
  // is selected.
  EXPECT_EQ(Find<TabBox>("def")->GetCurSel(), 1);
  EXPECT_TRUE(Find("d1")->IsVisible());
  EXPECT_FALSE(Find("d2")->IsVisible());
  EXPECT_TRUE(Find<TabBox>("def")->SelectItem(2));
  EXPECT_FALSE(Find("d1")->IsVisible());
  EXPECT_TRUE(Find("d2")->IsVisible());
  // Index 7 is past the three children, and SelectItem refuses it by returning false.
  EXPECT_FALSE(Find<TabBox>("def")->SelectItem(7));
}

TEST_F(BuilderTest, ControlAttributeValuesAndKeywords) {
  Start("");
  ASSERT_TRUE(Build(R"(<Window><VBox>
      <Control name="neg" width="-5" height="auto" minwidth="-3" halign="middle" valign="bottom"/>
      <Label name="lbl" width="stretch" nofocus="false" state="hot" bordersize="2" bordersize2="x"/>
      <Button name="btn" bordersize="1,2,3,4" state="disabled" alpha="300"/>
    </VBox></Window>)"));
  auto* neg = Find("neg");
  // A negative width reads as stretch, while a negative minimum width becomes -1 whatever its
  // size, here from -3.
  EXPECT_EQ(neg->GetFixedWidth(), kLengthStretch);
  EXPECT_EQ(neg->GetFixedHeight(), kLengthAuto);
  EXPECT_EQ(neg->GetMinWidth(), -1);
  // "middle" is not a horizontal keyword, so the alignment stays left.
  EXPECT_EQ(neg->GetHorAlign(), HorAlign::kLeft);
  EXPECT_EQ(neg->GetVerAlign(), VerAlign::kBottom);
  auto* lbl = Find("lbl");
  EXPECT_EQ(lbl->GetFixedWidth(), kLengthStretch);
  // The attribute was written with "false": its presence counts, not its value. SetFocus below is
  // then refused and the host has no focus control.
  EXPECT_TRUE(lbl->IsNoFocus());
  lbl->SetFocus();
  EXPECT_EQ(host_->GetFocusControl(), nullptr);
  EXPECT_EQ(lbl->GetState(), ControlState::kHot);
  EXPECT_EQ(lbl->GetHotAlpha(), 255);
  EXPECT_EQ(lbl->GetBorderWidth(), 2);
  auto* btn = Find("btn");
  // Four numbers set the sides separately and leave the single border width at 0; one number, as
  // on "lbl", sets that width.
  EXPECT_EQ(btn->GetBorderSize(), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(btn->GetBorderWidth(), 0);
  EXPECT_FALSE(btn->IsEnabled());
  // 300 is held at the top of the range, 255.
  EXPECT_EQ(btn->GetAlpha(), 255);
}

TEST_F(BuilderTest, DefaultSizesAndTextColourFallbacks) {
  Start(R"(<Global defaultfontcolor="main" disabledfontcolor="off"/>)");
  ASSERT_TRUE(Build(R"(<Window><VBox>
      <Button name="button"/>
      <ButtonBox name="buttonbox"/>
      <OptionBox name="optionbox"/>
      <Label name="plain"/>
      <Label name="hot" hottextcolor="h"/>
      <Label name="all" normaltextcolor="n" hottextcolor="h" pushedtextcolor="p" disabledtextcolor="d"/>
      <Label name="emptydisabled" normaltextcolor="n" disabledtextcolor=""/>
    </VBox></Window>)"));
  EXPECT_EQ(Find("button")->GetFixedWidth(), kLengthAuto);
  EXPECT_EQ(Find("buttonbox")->GetFixedWidth(), kLengthStretch);
  EXPECT_EQ(Find("optionbox")->GetFixedHeight(), kLengthStretch);
  struct Case {
    const char* name;
    const char *normal, *hot, *pushed, *disabled;
  };
  // Pushed falls back to hot, hot to normal, and normal to the global default. Disabled goes its
  // own way: when the attribute is absent it takes the global disabled colour, but when present
  // and empty it takes the normal one, so "emptydisabled" gives "n" and not "off".
  const Case cases[] = {
      {"plain", "main", "main", "main", "off"},
      {"hot", "main", "h", "h", "off"},
      {"all", "n", "h", "p", "d"},
      {"emptydisabled", "n", "n", "n", "n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* label = Find<Label>(c.name);
    EXPECT_EQ(label->ResolveTextColorName(ControlState::kNormal), c.normal);
    EXPECT_EQ(label->ResolveTextColorName(ControlState::kHot), c.hot);
    EXPECT_EQ(label->ResolveTextColorName(ControlState::kPushed), c.pushed);
    EXPECT_EQ(label->ResolveTextColorName(ControlState::kDisabled), c.disabled);
  }
}

// The words are applied from left to right to the flags already there, so the result depends on
// both the start value and the order.
TEST(AlignWords, FlagsChangeInWordOrder) {
  using S = TextStyle;
  struct Case {
    const char* value;
    unsigned start;
    unsigned expected;
  };
  // "vcenter" also turns on kCenter, so "right vcenter" ends with both kRight and kCenter. "right"
  // and "left" clear the centring flags and kSingleLine, while "top" and "bottom" add kSingleLine.
  // "leftish" counts as left, and a word that matches nothing leaves the flags alone.
  const Case cases[] = {
      {"center", S::kLeft | S::kTop, S::kCenter},
      {"vcenter", S::kLeft | S::kTop, S::kCenter | S::kVCenter | S::kSingleLine},
      {"right vcenter", S::kLeft, S::kRight | S::kCenter | S::kVCenter | S::kSingleLine},
      {"right", S::kCenter | S::kVCenter | S::kSingleLine, S::kRight},
      {"left", S::kCenter | S::kVCenter | S::kSingleLine, S::kLeft},
      {"bottom", S::kVCenter, S::kBottom | S::kSingleLine},
      {"top", S::kBottom, S::kTop | S::kSingleLine},
      {"leftish", S::kRight, S::kLeft},
      {"nothing", S::kRight, S::kRight},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ApplyAlignWords(TextStyle{c.start}, c.value).flags, c.expected);
  }
}

}  // namespace
}  // namespace qvtest
