// The combo without a display: its entries, selection, text, attribute sets, drawing, and where its list goes.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>

#include "skin/controls/combo.h"
#include "skin/controls/label.h"
#include "skin/controls/list_box.h"
#include "tests/skin_interact/logic_fixture.h"

namespace qvtest {
using namespace ui;
namespace {

using ComboTest = LogicTest;

constexpr char kCombo[] = R"(<VBox>
    <Combo name="c" height="30" bkcolor="white" vscrollbar="true" dropboxsize="120,90" popuptop="true"
           dropbox="vscrollbar=&quot;true&quot; bkcolor=&quot;green&quot; vscrollunit=&quot;7&quot;">
      <ListContainerElement name="e0" text="one" height="20"/>
      <ListContainerElement name="e1" text="two" height="20" selected="true" textpadding="6,0,0,0"/>
      <ListContainerElement name="e2" text="three" height="20"/>
      <Event type="select" receiver="note" applyattribute="text=&quot;picked&quot;"/>
    </Combo>
    <Label name="note"/>
    <Combo name="bare" vscrollbar="true"/>
  </VBox>)";

TEST_F(ComboTest, ChildrenAreTheEntriesOfTheList) {
  Build(kCombo);
  auto* c = Find<Combo>("c");
  ASSERT_NE(c, nullptr);
  // The entries live in the list, not in the combo's own layout.
  EXPECT_EQ(c->GetCount(), 0u);
  ASSERT_EQ(c->GetEntryCount(), 3u);
  EXPECT_EQ(c->GetEntryAt(1)->GetName(), "e1");
  EXPECT_EQ(c->GetEntryAt(1)->GetParent(), c->GetListBox());
  EXPECT_EQ(c->GetCurSel(), 1);
  EXPECT_EQ(c->GetText(), "two");
  // combo set: the list gets "dropbox"; size and side are kept.
  VListBox* list = c->GetListBox();
  EXPECT_NE(list->GetVerticalScrollBar(), nullptr);
  EXPECT_EQ(list->GetVerticalScrollUnit(), 7);
  EXPECT_EQ(list->GetBkColor(), "green");
  EXPECT_EQ(c->GetDropBoxSize(), (Size{120, 90}));
  EXPECT_TRUE(c->IsPopupTop());
  // "vscrollbar" on a combo is taken and changes nothing; the box and control sets still see their names.
  auto* bare = Find<Combo>("bare");
  EXPECT_EQ(bare->GetListBox()->GetVerticalScrollBar(), nullptr);
  EXPECT_EQ(bare->GetDropBoxSize(), (Size{0, kDefaultDropBoxHeight}));
  EXPECT_FALSE(bare->IsPopupTop());
  EXPECT_EQ(c->GetFixedHeight(), 30);
  EXPECT_EQ(bare->GetCurSel(), -1);
  EXPECT_EQ(bare->GetText(), "");
}

TEST_F(ComboTest, SelectionRaisesSelectOnTheComboOnlyWhenItChanges) {
  Build(kCombo);
  auto* c = Find<Combo>("c");
  int selects = 0;
  c->AttachSelect([&](EventArgs& e) {
    EXPECT_EQ(e.sender, c);
    return ++selects, true;
  });
  EXPECT_TRUE(c->SelectItem(2));
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(c->GetText(), "three");
  EXPECT_FALSE(static_cast<ListContainerElement*>(c->GetEntryAt(1))->IsSelected());
  // The skin's Event on the combo ran after the program's handler.
  EXPECT_EQ(Find<Label>("note")->GetText(), "picked");
  EXPECT_TRUE(c->SelectItem(2));
  EXPECT_EQ(selects, 1);
  EXPECT_FALSE(c->SelectItem(9));
  EXPECT_FALSE(c->SelectItem(-1));
  EXPECT_TRUE(c->SelectItem(0, false));
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(c->GetCurSel(), 0);
  // An entry selected by itself (as a click in the drop-down does) is the combo's selection; a closed list's
  // entries are not shown and take no clicks.
  EXPECT_FALSE(c->GetEntryAt(1)->Activate());
  static_cast<ListContainerElement*>(c->GetEntryAt(1))->Selected(true);
  EXPECT_EQ(selects, 2);
  EXPECT_EQ(c->GetText(), "two");
}

TEST_F(ComboTest, ArrowKeysStepThroughUsableEntries) {
  Build(R"(<VBox><Combo name="c" height="30">
      <ListContainerElement text="a"/><ListContainerElement text="off" enabled="false"/>
      <ListContainerElement text="gone" visible="false"/><ListContainerElement text="d"/>
    </Combo></VBox>)");
  auto* c = Find<Combo>("c");
  int selects = 0;
  c->AttachSelect([&](EventArgs&) { return ++selects, true; });
  // None selected: Down takes the first, Up the last.
  EXPECT_TRUE(c->SelectNext(-1));
  EXPECT_EQ(c->GetText(), "d");
  // Keys reach the combo once a press gave it the focus; disabled and hidden entries are passed over.
  const Rect r = c->GetPos();
  host_->input().ButtonDown({r.left + 3, r.top + 3});
  host_->input().ButtonUp({r.left + 3, r.top + 3});
  EXPECT_TRUE(host_->input().KeyDown(GDK_KEY_Up));
  EXPECT_EQ(c->GetText(), "a");
  EXPECT_FALSE(c->SelectNext(-1));
  EXPECT_TRUE(host_->input().KeyDown(GDK_KEY_Down));
  EXPECT_EQ(c->GetText(), "d");
  EXPECT_FALSE(c->SelectNext(1));
  EXPECT_EQ(selects, 3);
}

TEST_F(ComboTest, EntriesAddedAndRemovedByProgramCode) {
  Build(kCombo);
  auto* c = Find<Combo>("c");
  auto entry = std::make_unique<ListContainerElement>();
  entry->SetText("zero");
  ASSERT_TRUE(c->AddAt(std::move(entry), 0));
  EXPECT_EQ(c->GetEntryCount(), 4u);
  EXPECT_EQ(c->GetCurSel(), 2);
  EXPECT_EQ(c->GetText(), "two");
  auto selected = std::make_unique<ListContainerElement>();
  selected->SetText("last");
  selected->Selected(true, false);
  ASSERT_TRUE(c->Add(std::move(selected)));
  // An entry that comes selected takes the selection.
  EXPECT_EQ(c->GetCurSel(), 4);
  EXPECT_EQ(c->GetText(), "last");
  EXPECT_TRUE(c->Remove(c->GetEntryAt(4)));
  EXPECT_EQ(c->GetCurSel(), -1);
  EXPECT_EQ(c->GetText(), "");
  EXPECT_FALSE(c->Remove(Find("note")));
  c->RemoveAll();
  EXPECT_EQ(c->GetEntryCount(), 0u);
  EXPECT_FALSE(c->SelectItem(0));
}

using ComboPaintTest = ComboTest;

TEST_F(ComboPaintTest, HeadlessComboDrawsItsTextAndOpensNothing) {
  Build(kCombo);
  auto* c = Find<Combo>("c");
  Paint();
  const Rect r = c->GetPos();
  ASSERT_FALSE(r.IsEmpty());
  // The selected entry's text, after the entry's padding; nothing drawn before it.
  EXPECT_GT(DarkPixels({r.left + 6, r.top, r.right, r.bottom}), 10);
  EXPECT_EQ(DarkPixels({r.left, r.top, r.left + 6, r.bottom}), 0);
  // A press on it opens no window where there is none; the combo stays usable.
  host_->input().ButtonDown({r.left + 5, r.top + 5});
  host_->input().ButtonUp({r.left + 5, r.top + 5});
  EXPECT_FALSE(c->IsDropDownOpen());
  EXPECT_FALSE(c->ShowDropDown());
  EXPECT_EQ(c->GetDropDown(), nullptr);
  c->CloseDropDown();
  c->RemoveAll();
  Paint();
  EXPECT_EQ(DarkPixels(r), 0);
}

TEST(PlaceDropBoxTest, BelowAboveFlippedAndKeptOnTheWorkArea) {
  const Rect work{0, 0, 1000, 800};
  const Rect combo{100, 200, 250, 230};
  struct Case {
    const char* what;
    Rect combo;
    Size size;
    bool top;
    Rect work;
    Rect expected;
  } cases[] = {
      {"below, combo width", combo, {0, 150}, false, work, {100, 230, 250, 380}},
      {"above", combo, {120, 90}, true, work, {100, 110, 220, 200}},
      {"no room below: above", {100, 700, 250, 730}, {0, 150}, false, work, {100, 550, 250, 700}},
      {"no room above: below", {100, 20, 250, 50}, {0, 150}, true, work, {100, 50, 250, 200}},
      {"room on neither side: held inside", {100, 300, 250, 500}, {0, 400}, false, work, {100, 400, 250, 800}},
      {"held left of the right edge", {950, 200, 990, 230}, {200, 100}, false, work, {800, 230, 1000, 330}},
      {"held right of the left edge", {-50, 200, 100, 230}, {0, 100}, false, work, {0, 230, 150, 330}},
      {"larger than the work area", combo, {5000, 5000}, false, work, {0, 0, 1000, 800}},
      {"work area offset", {10, 10, 60, 30}, {50, 40}, true, {0, 24, 1000, 800}, {10, 30, 60, 70}},
      {"no work area: unbounded", {-50, 700, 0, 730}, {0, 150}, false, Rect{}, {-50, 730, 0, 880}},
      {"zero height takes the default", combo, {0, 0}, false, work, {100, 230, 250, 230 + kDefaultDropBoxHeight}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PlaceDropBox(c.combo, c.size, c.top, c.work), c.expected);
  }
}

}  // namespace
}  // namespace qvtest
