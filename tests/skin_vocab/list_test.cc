// Scroll bars, scrolling list boxes, list items as option buttons, tiles, the virtual list and the tree view.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "skin/controls/label.h"
#include "skin/controls/list_box.h"
#include "skin/controls/scrollbar.h"
#include "skin/controls/slider.h"
#include "skin/controls/tile_layout.h"
#include "tests/skin_vocab/vocab_fixture.h"

namespace qvtest {
using namespace ui;
namespace {

using ListTest = VocabTest;

// Five items of 40 pixels in a list 100 pixels high: 200 pixels of content, 100 to scroll.
std::string FiveItems(const std::string& list_attrs) {
  std::string body = "<VListBox name=\"l\" " + list_attrs + ">";
  for (int i = 0; i < 5; ++i) {
    body += "<ListContainerElement name=\"e" + std::to_string(i) + "\" height=\"40\" bkcolor=\"" +
            (i % 2 ? "green" : "red") + "\"/>";
  }
  return body + "</VListBox>";
}

TEST_F(ListTest, EachSetOfTheChainTakesItsOwnNames) {
  Build(R"(<VBox>
      <TileListBox name="t" scrollselect="true" vscrollunit="7" itemsize="20,10" columns="3" padding="1,2,3,4"
                   childmargin="2" bkcolor="red" columns="0"/>
      <ScrollBar name="s" hor="true" range="50" value="80" linesize="3" thumbminlength="5" showbutton1="false"
                 autohidescroll="false"/>
      <ScrollBar name="v"/>
      <VListBox name="l" vscrollbarstyle="width=&quot;10&quot; linesize=&quot;4&quot;" holdend="true"
                scrollbarfloat="false" defaultdisplayscrollbar="false" scrollbarpadding="1,1,1,1"/>
      <TreeView name="tv" indent="12" scrollselect="true" vscrollbar="true" padding="3,3,3,3"/>
    </VBox>)");
  auto* t = Find<TileListBox>("t");
  auto* s = Find<ScrollBar>("s");
  auto* v = Find<ScrollBar>("v");
  auto* l = Find<VListBox>("l");
  auto* tv = Find<TreeView>("tv");
  ASSERT_TRUE(t && s && v && l && tv);
  // list, scroll, tile, box, control: each name reaches the set that knows it; "columns" of 0 is ignored.
  EXPECT_TRUE(t->IsScrollSelect());
  EXPECT_EQ(t->GetVerticalScrollUnit(), 7);
  EXPECT_EQ(t->GetItemSize(), (Size{20, 10}));
  EXPECT_EQ(t->GetColumns(), 3);
  EXPECT_EQ(t->GetPadding(), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(t->GetChildMargin(), 2);
  EXPECT_EQ(t->GetBkColor(), "red");
  // A scroll bar: 16 x 0 by default, across when horizontal; the value is held within the range.
  EXPECT_EQ(v->GetFixedWidth(), 16);
  EXPECT_EQ(v->GetFixedHeight(), 0);
  EXPECT_EQ(s->GetFixedWidth(), 0);
  EXPECT_EQ(s->GetFixedHeight(), 16);
  EXPECT_EQ(s->GetScrollPos(), 50);
  EXPECT_EQ(s->GetLineSize(), 3);
  EXPECT_EQ(s->GetThumbMinLength(), 5);
  EXPECT_FALSE(s->IsShowButton1());
  EXPECT_FALSE(s->IsAutoHide());
  EXPECT_TRUE(v->IsAutoHide());
  // "vscrollbarstyle" turns the bar on and applies its list to it.
  ASSERT_NE(l->GetVerticalScrollBar(), nullptr);
  EXPECT_EQ(l->GetVerticalScrollBar()->GetFixedWidth(), 10);
  EXPECT_EQ(l->GetVerticalScrollBar()->GetLineSize(), 4);
  EXPECT_EQ(l->GetHorizontalScrollBar(), nullptr);
  EXPECT_TRUE(l->IsHoldEnd());
  EXPECT_FALSE(l->IsScrollBarFloat());
  EXPECT_EQ(l->GetScrollBarPadding(), (Rect{1, 1, 1, 1}));
  // tree, list, scroll, box.
  EXPECT_EQ(tv->GetIndent(), 12);
  EXPECT_TRUE(tv->IsScrollSelect());
  EXPECT_NE(tv->GetVerticalScrollBar(), nullptr);
  EXPECT_EQ(tv->GetPadding(), (Rect{3, 3, 3, 3}));
  // Names of other sets are not known here.
  EXPECT_FALSE(v->SetAttribute("padding", "1,1,1,1"));
  EXPECT_FALSE(t->SetAttribute("indent", "3"));
  EXPECT_FALSE(l->SetAttribute("itemsize", "3,3"));
}

TEST_F(ListTest, ItemsSelectLikeOptionsOneAtATime) {
  Build(R"(<HBox>
      <VListBox name="l">
        <ListContainerElement name="a" height="20" selected="true"/>
        <ListContainerElement name="b" height="20" selected="true"/>
        <ListContainerElement name="c" height="20"/>
      </VListBox>
      <VBox>
        <Option name="o1" group="g" selected="true"/>
        <Option name="o2" group="g" selected="true"/>
      </VBox>
      <VListBox name="g">
        <ListContainerElement name="g1" group="grp" height="20" selected="true"/>
        <ListContainerElement name="g2" group="grp" height="20" selected="true"/>
      </VListBox>
    </HBox>)");
  auto* l = Find<VListBox>("l");
  auto* a = Find<ListContainerElement>("a");
  auto* b = Find<ListContainerElement>("b");
  auto* c = Find<ListContainerElement>("c");
  ASSERT_TRUE(l && a && b && c);
  // Written selected twice, in a list or in a group: the later one ends selected.
  EXPECT_FALSE(a->IsSelected());
  EXPECT_TRUE(b->IsSelected());
  EXPECT_EQ(l->GetCurSel(), 1);
  EXPECT_FALSE(Find<Option>("o1")->IsSelected());
  EXPECT_TRUE(Find<Option>("o2")->IsSelected());
  EXPECT_FALSE(Find<ListContainerElement>("g1")->IsSelected());
  EXPECT_TRUE(Find<ListContainerElement>("g2")->IsSelected());
  // List items: left and vertically centred text, no touch input, stretch by default.
  EXPECT_EQ(a->GetTextStyle().flags, unsigned{TextStyle::kLeft | TextStyle::kVCenter | TextStyle::kSingleLine});
  EXPECT_FALSE(a->IsReceivePointer());
  EXPECT_EQ(a->GetFixedWidth(), kLengthStretch);

  std::vector<std::string> events;
  for (auto* item : {a, b, c}) {
    item->AttachSelect([&events, item](EventArgs&) {
      events.push_back("select " + item->GetName());
      return true;
    });
    item->AttachUnSelect([&events, item](EventArgs&) {
      events.push_back("unselect " + item->GetName());
      return true;
    });
  }
  // A click selects; the previously selected item unselects.
  host_->input().ButtonDown({10, 50});
  host_->input().ButtonUp({10, 50});
  EXPECT_TRUE(c->IsSelected());
  EXPECT_FALSE(b->IsSelected());
  EXPECT_EQ(events, (std::vector<std::string>{"select c", "unselect b"}));
  // Program code: the same rule.
  EXPECT_TRUE(l->SelectItem(0));
  EXPECT_EQ(l->GetCurSel(), 0);
  EXPECT_FALSE(c->IsSelected());
  EXPECT_FALSE(l->SelectItem(7));
}

TEST_F(ListTest, WheelScrollsByTheUnitAndHoldEndFollowsGrowth) {
  struct Case {
    std::string attrs;
    int wheel_delta;
    int expected_pos;
  };
  const Case cases[] = {
      {"", -120, 30},                      // one notch down, 30 pixels
      {"vscrollunit=\"10\"", -240, 20},    // two notches of 10
      {"", 120, 0},                        // up at the top stays at the top
      {"vscrollunit=\"500\"", -120, 100},  // never past the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attrs + " " + std::to_string(c.wheel_delta));
    Build(FiveItems(c.attrs), {100, 100});
    auto* l = Find<VListBox>("l");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->GetScrollRange(), (Size{0, 100}));
    host_->input().ScrollWheel({50, 50}, c.wheel_delta);
    EXPECT_EQ(l->GetScrollPos().y, c.expected_pos);
    // Items move up by the scroll position.
    EXPECT_EQ(Find("e1")->GetPos().top, 40 - c.expected_pos);
  }
  // Scrolled content paints where it now lies, clipped to the list.
  Build(FiveItems("") + "", {100, 100});
  auto* l = Find<VListBox>("l");
  l->SetScrollPos({0, 30});
  Paint();
  EXPECT_EQ(Rgb(50, 5), kRed);     // e0's last 10 pixels
  EXPECT_EQ(Rgb(50, 15), kGreen);  // e1 (40..80) now at 10..50
  EXPECT_EQ(Rgb(50, 99), kGreen);  // e3 at 90..130

  // holdend: at the end, growing content keeps the view at the end; elsewhere the position stays.
  for (bool hold : {true, false}) {
    SCOPED_TRACE(hold);
    Build(FiveItems(hold ? "holdend=\"true\"" : ""), {100, 100});
    auto* list = Find<VListBox>("l");
    list->SetScrollPos({0, 100});
    auto extra = std::make_unique<Control>();
    extra->SetFixedHeight(50);
    list->Add(std::move(extra));
    host_->Paint();
    EXPECT_EQ(list->GetScrollRange().cy, 150);
    EXPECT_EQ(list->GetScrollPos().y, hold ? 150 : 100);
  }
}

TEST_F(ListTest, ScrollBarPartsScrollTheListAndAutoHide) {
  Build(FiveItems(R"(vscrollbar="true" vscrollbarstyle="thumbnormalimage=&quot;file='img/blue.png' dest='0,0,1,1'&quot; button1normalimage=&quot;img/yellow.png&quot;")"),
        {100, 100});
  auto* l = Find<VListBox>("l");
  ScrollBar* bar = l->GetVerticalScrollBar();
  ASSERT_TRUE(l && bar);
  int changes = 0;
  l->AttachEvent(EventType::kScrollChange, [&](EventArgs&) {
    ++changes;
    return true;
  });
  // At the right edge, over the content (float), 16 wide; arrow squares at both ends.
  EXPECT_EQ(bar->GetPos(), (Rect{84, 0, 100, 100}));
  EXPECT_EQ(bar->Button1Rect(), (Rect{84, 0, 100, 16}));
  EXPECT_EQ(bar->Button2Rect(), (Rect{84, 84, 100, 100}));
  // The thumb's share of the 68-pixel track is the view's share of the content: 34, at least 30.
  EXPECT_EQ(bar->ThumbRect(), (Rect{84, 16, 100, 50}));
  EXPECT_EQ(Find("e0")->GetPos().right, 100);

  // Auto-hiding: not drawn until the mouse is over the list.
  Paint();
  EXPECT_EQ(Rgb(92, 30), kRed);
  host_->input().MouseMove({20, 20});
  Paint();
  EXPECT_EQ(Rgb(92, 30), kBlue);   // the thumb, at its own place whatever "dest" says
  EXPECT_EQ(Rgb(92, 8), kYellow);  // the first arrow

  InputRouter& in = host_->input();
  // The second arrow moves by "linesize" (8).
  in.MouseMove({92, 90});
  in.ButtonDown({92, 90});
  in.ButtonUp({92, 90});
  EXPECT_EQ(l->GetScrollPos().y, 8);
  EXPECT_EQ(bar->GetScrollPos(), 8);
  // A press on the track below the thumb moves by a page (the view's height).
  in.ButtonDown({92, 80});
  in.ButtonUp({92, 80});
  EXPECT_EQ(l->GetScrollPos().y, 100);
  // Dragging the thumb back to the top.
  const Rect thumb = bar->ThumbRect();
  in.ButtonDown({92, thumb.top + 2});
  in.MouseMove({92, 0});
  in.ButtonUp({92, 0});
  EXPECT_EQ(l->GetScrollPos().y, 0);
  EXPECT_EQ(changes, 3);
  // The mouse leaving the list hides the bar again.
  in.MouseMove({20, 20});
  in.MouseLeaveWindow();
  Paint();
  EXPECT_EQ(Rgb(92, 30), kRed);

  // A bar of its own shows while the mouse is over it.
  Build(R"(<HBox><ScrollBar name="own" height="100" thumbnormalimage="img/blue.png" railnormalimage="img/yellow.png"/>
           <Control/></HBox>)",
        {100, 100});
  Paint();
  EXPECT_EQ(Alpha(8, 20), 0);
  host_->input().MouseMove({8, 20});
  Paint();
  // Thumb 16..46 (30, the shortest); the 4 by 4 rail image centred on it.
  EXPECT_EQ(Rgb(8, 20), kBlue);
  EXPECT_EQ(Rgb(8, 31), kYellow);
  EXPECT_EQ(Rgb(3, 31), kBlue);
  // The wheel over it steps by lines (8).
  host_->input().ScrollWheel({8, 20}, -240);
  EXPECT_EQ(Find<ScrollBar>("own")->GetScrollPos(), 8);
  host_->input().MouseMove({50, 20});
  Paint();
  EXPECT_EQ(Alpha(8, 20), 0);

  // Not floating, the bar takes its room from the content; without auto-hide it stays drawn.
  Build(FiveItems(R"(scrollbarfloat="false" vscrollbarstyle="autohidescroll=&quot;false&quot; thumbnormalimage=&quot;img/blue.png&quot;")"),
        {100, 100});
  EXPECT_EQ(Find("e0")->GetPos().right, 84);
  Paint();
  EXPECT_EQ(Rgb(92, 30), kBlue);
  EXPECT_EQ(Alpha(92, 60), 0);  // beside the content, below the thumb: nothing
}

TEST_F(ListTest, ScrollSelectMovesTheSelectionAndShowsIt) {
  Build(FiveItems(R"(scrollselect="true")"), {100, 100});
  auto* l = Find<VListBox>("l");
  ASSERT_TRUE(l);
  int selects = 0;
  l->AttachBubbledEvent(EventType::kSelect, [&](EventArgs&) {
    ++selects;
    return true;
  });
  InputRouter& in = host_->input();
  for (int i = 0; i < 4; ++i) in.ScrollWheel({50, 50}, -120);
  EXPECT_EQ(l->GetCurSel(), 3);
  EXPECT_EQ(selects, 4);
  // The selected item scrolled into view: e3 (120..160) ends at the view's bottom.
  EXPECT_EQ(l->GetScrollPos().y, 60);
  in.ScrollWheel({50, 50}, 120);
  EXPECT_EQ(l->GetCurSel(), 2);
  in.ScrollWheel({50, 50}, 120);
  EXPECT_EQ(l->GetScrollPos().y, 40);  // e1 (40..80) scrolled back to the view's top
  for (int i = 0; i < 5; ++i) in.ScrollWheel({50, 50}, -120);
  EXPECT_EQ(l->GetCurSel(), 4);  // stops at the last item
}

TEST_F(ListTest, TilesFollowItemSizeAndColumns) {
  struct Case {
    std::string attrs;
    Rect third;  // where the third child lands
  };
  const Case cases[] = {
      {R"(itemsize="30,20")", {60, 0, 90, 20}},                     // as many as fit across 100: three
      {R"(itemsize="30,20" columns="2")", {0, 20, 30, 40}},         // two per row
      {R"(columns="4" childmargin="4")", {52, 0, 74, 22}},          // (100 - 3*4) / 4 = 22 square
      {R"(itemsize="30,20" columns="-1")", {60, 0, 90, 20}},        // ignored
      {R"(itemsize="30,20" padding="5,5,0,0")", {65, 5, 95, 25}},   // inside the padding
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attrs);
    Build("<TileBox " + c.attrs + "><Control/><Control/><Control name=\"x\"/><Control/></TileBox>", {100, 100});
    EXPECT_EQ(Find("x")->GetPos(), c.third);
  }
  // A tile list scrolls by rows: 7 tiles of 50 in rows of 2 are 200 pixels high in a view of 100.
  Build(R"(<TileListBox name="t" itemsize="50,50"><Control/><Control/><Control/><Control/><Control/><Control/>
           <Control name="last"/></TileListBox>)",
        {100, 100});
  auto* t = Find<TileListBox>("t");
  EXPECT_EQ(t->GetScrollRange(), (Size{0, 100}));
  host_->input().ScrollWheel({50, 50}, -120);
  EXPECT_EQ(Find("last")->GetPos(), (Rect{0, 150 - 30, 50, 200 - 30}));
}

TEST_F(ListTest, ExtremeNumbersFromSkinsStayInRange) {
  Build(R"(<VBox>
      <Slider name="s" width="100" value="100" step="2147483647" min="-2147483648" max="2147483647"/>
      <VListBox name="l" height="40" vscrollunit="2147483647" hscrollunit="-2147483648" vscrollbar="true"
                vscrollbarstyle="linesize=&quot;2147483647&quot;">
        <Control height="100"/>
      </VListBox>
      <TileBox height="20" itemsize="5,5" childmargin="-5"><Control/><Control name="t2"/></TileBox>
    </VBox>)",
        {100, 100});
  auto* s = Find<Slider>("s");
  auto* l = Find<VListBox>("l");
  ASSERT_TRUE(s && l);
  host_->input().ScrollWheel({50, 5}, 120);
  EXPECT_EQ(s->GetValue(), 2147483647);
  host_->input().ScrollWheel({50, 5}, -120 * 1000);
  EXPECT_EQ(s->GetValue(), 0);  // one step down from the top of the range
  host_->input().ScrollWheel({50, 30}, -2147483647 - 1);
  EXPECT_EQ(l->GetScrollPos().y, 60);
  ScrollBar* bar = l->GetVerticalScrollBar();
  host_->input().MouseMove({95, 20});
  host_->input().ButtonDown({95, bar->Button1Rect().top + 1});
  host_->input().ButtonUp({95, bar->Button1Rect().top + 1});
  EXPECT_EQ(l->GetScrollPos().y, 0);
  Paint();
  EXPECT_GE(Find("t2")->GetPos().left, 0);
}

TEST_F(ListTest, ItemsOutOfViewAreLaidOutWhenTheyComeIntoView) {
  // 200 items of 20 pixels, each with a label inset by its margin, in a view 100 pixels high.
  std::string body = R"(<VListBox name="l">)";
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    body += R"(<ListContainerElement name="e)" + n + R"(" height="20" bkcolor=")" + (i % 2 ? "green" : "red") +
            R"("><Label name="t)" + n + R"(" text="x" width="stretch" height="stretch" margin="5,2,5,2" bkcolor="blue"/>)" +
            "</ListContainerElement>";
  }
  Build(body + "</VListBox>", {100, 100});
  auto* l = Find<VListBox>("l");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->GetScrollRange().cy, 3900);
  auto inside = [this](int i) {
    const Rect item = Find("e" + std::to_string(i))->GetPos();
    return Find("t" + std::to_string(i))->GetPos() == Rect{item.left + 5, item.top + 2, item.right - 5, item.bottom - 2};
  };
  EXPECT_TRUE(inside(0));
  EXPECT_TRUE(inside(4));
  // Far items have their own place at once (selection and scrolling rely on it).
  EXPECT_EQ(Find("e150")->GetPos(), (Rect{0, 3000, 100, 3020}));
  // Scrolled into view, an item's inside follows it: hit testing and pixels find the label there.
  l->SetScrollPos({0, 3000});
  host_->Paint();
  EXPECT_TRUE(inside(150));
  EXPECT_EQ(host_->root()->FindControlAt({50, 10}), Find("t150"));
  Paint();
  EXPECT_EQ(Rgb(2, 10), kRed);
  EXPECT_EQ(Rgb(50, 10), kBlue);
  // What left the view took its inside with it: nothing of item 0 stays where the view shows.
  EXPECT_TRUE(inside(0));
  EXPECT_LT(Find("t0")->GetPos().bottom, 0);
  // Selecting a far item by program code scrolls to it and lays it out.
  l->SelectItem(40);
  host_->Paint();
  EXPECT_EQ(Find("e40")->GetPos(), (Rect{0, 0, 100, 20}));
  EXPECT_TRUE(inside(40));
  // A size change inside a far item is laid out when that item is shown.
  Find("t100")->SetMargin({1, 1, 1, 1});
  host_->Paint();
  l->SetScrollPos({0, 2000});
  host_->Paint();
  EXPECT_EQ(Find("t100")->GetPos(), (Rect{1, 1, 99, 19}));
}

class Numbers : public VirtualListProvider {
 public:
  size_t GetItemCount() const override { return count; }
  std::unique_ptr<Control> CreateRow() override {
    ++rows_made;
    return std::make_unique<Label>();
  }
  void FillRow(Control* row, size_t index) override {
    ++fills;
    static_cast<Label*>(row)->SetText(std::to_string(index));
  }
  size_t count = 1000;
  int rows_made = 0;
  int fills = 0;
};

TEST_F(ListTest, VirtualListMakesRowsForTheViewOnly) {
  Build(R"(<VirtualListBox name="v" vscrollbar="true"/>)", {100, 100});
  auto* v = Find<VirtualListBox>("v");
  ASSERT_TRUE(v);
  Numbers numbers;
  v->SetProvider(&numbers, 20);
  host_->Paint();
  EXPECT_EQ(numbers.rows_made, 7);
  EXPECT_EQ(v->GetCount(), 7u);
  EXPECT_EQ(v->GetScrollRange(), (Size{0, 20000 - 100}));
  v->SetScrollPos({0, 505});
  // Row 0 now shows item 25, placed at 25*20 - 505 = -5.
  EXPECT_EQ(v->GetRowItem(v->GetItemAt(0)), 25);
  EXPECT_EQ(static_cast<Label*>(v->GetItemAt(0))->GetText(), "25");
  EXPECT_EQ(v->GetItemAt(0)->GetPos().top, -5);
  EXPECT_EQ(numbers.rows_made, 7);
  // Fewer items than rows: the rest are hidden; the position is held within the new range.
  numbers.count = 3;
  v->Refresh();
  host_->Paint();
  EXPECT_EQ(v->GetScrollPos().y, 0);
  EXPECT_TRUE(v->GetItemAt(2)->IsVisible());
  EXPECT_FALSE(v->GetItemAt(3)->IsVisible());
  v->SetProvider(nullptr, 20);
  EXPECT_EQ(v->GetCount(), 0u);
}

TEST_F(ListTest, TreeViewAcceptsNodesAndShowsNone) {
  Build(R"(<VBox bkcolor="blue">
      <TreeView name="tv" height="50">
        <TreeNode name="n1" height="20" bkcolor="red">
          <TreeNode name="n2" height="10" bkcolor="green"/>
        </TreeNode>
        <TreeNode name="n3" height="20" bkcolor="red"/>
      </TreeView>
    </VBox>)",
        {100, 100});
  auto* tv = Find<TreeView>("tv");
  ASSERT_TRUE(tv);
  EXPECT_EQ(tv->GetCount(), 0u);
  ASSERT_EQ(tv->GetNodeCount(), 2u);
  // A node inside a node is an ordinary child of it.
  auto* n1 = dynamic_cast<TreeNode*>(tv->GetNodeAt(0));
  ASSERT_TRUE(n1);
  EXPECT_EQ(n1->GetCount(), 1u);
  EXPECT_EQ(n1->GetItemAt(0)->GetType(), "TreeNode");
  EXPECT_EQ(n1->GetItemAt(0)->GetParent(), n1);
  EXPECT_FALSE(n1->IsVisible());
  EXPECT_EQ(host_->FindControl("n3"), nullptr);
  Paint();
  for (int y : {5, 25, 45}) EXPECT_EQ(Rgb(50, y), kBlue) << y;
  host_->input().ButtonDown({50, 5});
  host_->input().ButtonUp({50, 5});
  EXPECT_FALSE(n1->IsSelected());
}

}  // namespace
}  // namespace qvtest
