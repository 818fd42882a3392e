// The keyboard on sliders and lists: keys reach the focused control through the headless host's input.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/controls/label.h"
#include "skin/controls/list_box.h"
#include "skin/controls/slider.h"
#include "tests/skin_vocab/vocab_fixture.h"

namespace qvtest {
using namespace ui;
namespace {

class KeyboardTest : public VocabTest {
 protected:
  void Focus(Control* c) { host_->SetFocusControl(c); }
  void Key(unsigned key) { host_->input().KeyDown(key); }
  // Counts "select" events raised inside `list` and remembers their senders.
  void CountSelects(Box* list) {
    list->AttachBubbledEvent(EventType::kSelect, [this](EventArgs& e) {
      selects_.push_back(e.sender);
      return true;
    });
  }
  std::vector<Control*> selects_;
};

TEST_F(KeyboardTest, SliderMovesByStepAndJumpsToItsEnds) {
  struct Case {
    std::string attrs;
    unsigned key;
    int expected;
  };
  const Case cases[] = {
      {"", GDK_KEY_Left, 45},
      {"", GDK_KEY_Down, 45},
      {"", GDK_KEY_Right, 55},
      {"", GDK_KEY_Up, 55},
      {"", GDK_KEY_KP_Up, 55},
      {"", GDK_KEY_Home, 10},
      {"", GDK_KEY_End, 90},
      {R"(hor="false")", GDK_KEY_Up, 55},       // a vertical slider grows upwards too
      {R"(step="100")", GDK_KEY_Right, 90},     // held within min..max
      {R"(step="-5")", GDK_KEY_Right, 45},      // the step as written
      {"", GDK_KEY_a, 50},                      // other keys leave it
      {R"(value="90")", GDK_KEY_End, 90},      // already there: no change
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attrs + " key " + std::to_string(c.key));
    Build(R"(<HBox><Slider name="s" min="10" max="90" value="50" step="5" width="100" )" + c.attrs + "/></HBox>");
    auto* s = Find<Slider>("s");
    ASSERT_TRUE(s);
    int changes = 0;
    s->AttachEvent(EventType::kValueChange, [&](EventArgs&) {
      ++changes;
      return true;
    });
    const int before = s->GetValue();
    Focus(s);
    Key(c.key);
    EXPECT_EQ(s->GetValue(), c.expected);
    EXPECT_EQ(changes, c.expected != before ? 1 : 0);
  }

  // A disabled slider, and one that a "valuechange" handler removes, are left alone safely.
  Build(R"(<VBox name="box"><Slider name="s" value="50" enabled="false"/><Slider name="gone" value="50"/></VBox>)");
  auto* disabled = Find<Slider>("s");
  Focus(disabled);
  Key(GDK_KEY_Right);
  EXPECT_EQ(disabled->GetValue(), 50);
  auto* gone = Find<Slider>("gone");
  auto* box = Find<Box>("box");
  gone->AttachEvent(EventType::kValueChange, [box, gone](EventArgs&) {
    box->Remove(gone);
    return true;
  });
  Focus(gone);
  Key(GDK_KEY_Right);
  EXPECT_EQ(host_->FindControl("gone"), nullptr);
}

// Ten items of 20 pixels in a list 100 pixels high; item 6 is disabled, item 7 hidden.
std::string TenItems(const std::string& element) {
  std::string body = "<" + element + " name=\"l\">";
  for (int i = 0; i < 10; ++i) {
    const std::string size = element == "HListBox" ? "width=\"20\"" : "height=\"20\"";
    body += "<ListContainerElement name=\"e" + std::to_string(i) + "\" " + size +
            (i == 6 ? " enabled=\"false\"" : "") + (i == 7 ? " visible=\"false\"" : "") + "/>";
  }
  return body + "</" + element + ">";
}

TEST_F(KeyboardTest, ListKeysMoveTheSelectionAndScrollItIntoView) {
  struct Step {
    unsigned key;
    int selected;
    int scroll;  // scroll position along the list after the key
  };
  // Along a vertical list: Up/Down; a page is the items wholly in view less one (five, so four).
  const Step vertical[] = {
      {GDK_KEY_Down, 0, 0},       // nothing selected: the first item
      {GDK_KEY_Down, 1, 0},
      {GDK_KEY_Left, 1, 0},       // not along this list
      {GDK_KEY_Page_Down, 5, 20},  // 1 + 4; item 5 (100..120) shown at the bottom
      {GDK_KEY_Down, 8, 60},       // 6 disabled and 7 hidden are passed over; 8 lies at 140..160
      {GDK_KEY_End, 9, 80},
      {GDK_KEY_Down, 9, 80},       // at the end it stays
      {GDK_KEY_Page_Up, 5, 80},
      {GDK_KEY_Home, 0, 0},
      {GDK_KEY_Up, 0, 0},
  };
  // Across an HListBox: Left/Right, and the view's width for a page.
  const Step across[] = {
      {GDK_KEY_Right, 0, 0},
      {GDK_KEY_Down, 0, 0},
      {GDK_KEY_End, 9, 80},
      {GDK_KEY_Left, 8, 80},
      {GDK_KEY_Left, 5, 80},
      {GDK_KEY_Page_Up, 1, 20},
  };
  for (const std::string element : {"VListBox", "HListBox"}) {
    SCOPED_TRACE(element);
    const bool h = element == "HListBox";
    Build(TenItems(element), h ? Size{100, 40} : Size{40, 100});
    Control* list = Find("l");
    ASSERT_TRUE(list);
    CountSelects(static_cast<Box*>(list));
    Focus(list);
    size_t expected_events = 0;
    int last = -1;
    for (const Step& s : h ? std::vector<Step>(std::begin(across), std::end(across))
                           : std::vector<Step>(std::begin(vertical), std::end(vertical))) {
      SCOPED_TRACE("key " + std::to_string(s.key));
      Key(s.key);
      host_->Paint();
      const int sel = h ? static_cast<HListBox*>(list)->GetCurSel() : static_cast<VListBox*>(list)->GetCurSel();
      const Point pos = h ? static_cast<HListBox*>(list)->GetScrollPos() : static_cast<VListBox*>(list)->GetScrollPos();
      EXPECT_EQ(sel, s.selected);
      EXPECT_EQ(h ? pos.x : pos.y, s.scroll);
      if (sel != last) ++expected_events;
      last = sel;
      // One "select" per move, from the item now selected.
      ASSERT_EQ(selects_.size(), expected_events);
      EXPECT_EQ(selects_.back(), Find("e" + std::to_string(sel)));
    }
    selects_.clear();
  }
}

TEST_F(KeyboardTest, KeysFromAnItemMoveTheFocusWithTheSelection) {
  Build(TenItems("VListBox") + "", {40, 100});
  auto* l = Find<VListBox>("l");
  ASSERT_TRUE(l);
  // A click selects and focuses an item; the keys then come from it.
  host_->input().ButtonDown({10, 45});
  host_->input().ButtonUp({10, 45});
  EXPECT_EQ(l->GetCurSel(), 2);
  EXPECT_EQ(host_->GetFocusControl(), Find("e2"));
  Key(GDK_KEY_Down);
  EXPECT_EQ(l->GetCurSel(), 3);
  EXPECT_EQ(host_->GetFocusControl(), Find("e3"));
  // Space on the focused item selects it, as a click would: nothing changes here.
  Key(GDK_KEY_space);
  EXPECT_EQ(l->GetCurSel(), 3);

  // Keys of a control inside an item are its own: a slider there moves, the list does not.
  Build(R"(<VListBox name="l"><ListContainerElement name="a" height="20" selected="true">
             <Slider name="s" value="5" width="30"/></ListContainerElement>
             <ListContainerElement name="b" height="20"/></VListBox>)",
        {40, 100});
  Focus(Find("s"));
  Key(GDK_KEY_Down);
  EXPECT_EQ(Find<Slider>("s")->GetValue(), 4);
  EXPECT_EQ(Find<VListBox>("l")->GetCurSel(), 0);
}

TEST_F(KeyboardTest, TileListUpAndDownMoveByARow) {
  std::string body = R"(<TileListBox name="t" itemsize="30,20">)";
  for (int i = 0; i < 12; ++i) body += "<ListContainerElement name=\"e" + std::to_string(i) + "\"/>";
  Build(body + "</TileListBox>", {100, 40});  // three tiles a row, two rows in view
  auto* t = Find<TileListBox>("t");
  ASSERT_TRUE(t);
  Focus(t);
  Key(GDK_KEY_Right);
  Key(GDK_KEY_Right);
  EXPECT_EQ(t->GetCurSel(), 1);
  Key(GDK_KEY_Down);
  EXPECT_EQ(t->GetCurSel(), 4);
  Key(GDK_KEY_Page_Down);  // one row a page here (two in view, less one)
  EXPECT_EQ(t->GetCurSel(), 7);
  Key(GDK_KEY_Down);
  EXPECT_EQ(t->GetCurSel(), 10);
  EXPECT_EQ(t->GetScrollPos().y, 40);  // the fourth row (60..80) at the bottom of the view
  Key(GDK_KEY_Down);                   // no row below: it stays
  EXPECT_EQ(t->GetCurSel(), 10);
}

class Rows : public VirtualListProvider {
 public:
  size_t GetItemCount() const override { return count; }
  std::unique_ptr<Control> CreateRow() override {
    auto row = std::make_unique<ListContainerElement>();
    row->Add(std::make_unique<Label>());
    return row;
  }
  void FillRow(Control* row, size_t index) override {
    static_cast<Label*>(static_cast<Box*>(row)->GetItemAt(0))->SetText(std::to_string(index));
  }
  size_t count = 1000;
};

TEST_F(KeyboardTest, VirtualListSelectsItemsNotRows) {
  Build(R"(<VirtualListBox name="v"/>)", {100, 100});
  auto* v = Find<VirtualListBox>("v");
  ASSERT_TRUE(v);
  Rows rows;
  v->SetProvider(&rows, 20);
  host_->Paint();
  CountSelects(v);
  Focus(v);
  auto selected_rows = [&] {
    std::vector<int> shown;
    for (size_t i = 0; i < v->GetCount(); ++i) {
      auto* row = static_cast<ListContainerElement*>(v->GetItemAt(i));
      if (row->IsSelected() && row->IsVisible()) shown.push_back(v->GetRowItem(row));
    }
    return shown;
  };
  Key(GDK_KEY_Down);
  EXPECT_EQ(v->GetCurSel(), 0);
  Key(GDK_KEY_Page_Down);  // five rows in view: four a page
  EXPECT_EQ(v->GetCurSel(), 4);
  Key(GDK_KEY_Down);
  EXPECT_EQ(v->GetCurSel(), 5);
  EXPECT_EQ(v->GetScrollPos().y, 20);  // item 5 (100..120) at the bottom
  ASSERT_EQ(selects_.size(), 3u);
  EXPECT_EQ(v->GetRowItem(selects_.back()), 5);
  EXPECT_EQ(selected_rows(), std::vector<int>{5});
  Key(GDK_KEY_End);
  EXPECT_EQ(v->GetCurSel(), 999);
  EXPECT_EQ(v->GetScrollPos().y, v->GetScrollRange().cy);
  // Rows reused for other items show the selection of the item they show.
  EXPECT_EQ(selected_rows(), std::vector<int>{999});
  v->SetScrollPos({0, 0});
  EXPECT_TRUE(selected_rows().empty());
  EXPECT_EQ(v->GetCurSel(), 999);
  // Fewer items: a selection past the end goes.
  rows.count = 10;
  v->Refresh();
  host_->Paint();
  EXPECT_EQ(v->GetCurSel(), -1);
  Key(GDK_KEY_End);
  EXPECT_EQ(v->GetCurSel(), 9);
}

TEST(NavigationTargetTest, WhereEachKeyLeads) {
  auto all = [](int) { return true; };
  auto odd = [](int i) { return i % 2 == 1; };
  auto none = [](int) { return false; };
  struct Case {
    int cur, count, arrow, page, home_end;
    std::function<bool(int)> usable;
    int expected;
  };
  const Case cases[] = {
      {-1, 5, 1, 0, 0, all, 0},    // nothing selected: the first item
      {-1, 5, -1, 0, 0, all, 0},
      {-1, 5, 0, 0, 1, all, 4},    // End
      {2, 5, 1, 0, 0, all, 3},
      {4, 5, 1, 0, 0, all, -1},    // past the end: stays
      {0, 5, -1, 0, 0, all, -1},
      {1, 6, 1, 0, 0, odd, 3},     // unusable passed over
      {1, 9, 3, 0, 0, odd, 7},     // by whole steps (a tile column): 4 unusable, 7 usable
      {2, 10, 0, 4, 0, all, 6},
      {8, 10, 0, 4, 0, all, 9},    // a page as far as the list goes
      {8, 10, 0, 4, 0, odd, 9},
      {9, 10, 0, 4, 0, all, -1},
      {3, 10, 0, -4, 0, odd, 1},   // back from the page's end to the nearest usable
      {0, 10, 0, 0, -1, odd, 1},   // Home: the first usable
      {0, 10, 0, 0, 1, none, -1},
      {0, 0, 1, 0, 0, all, -1},    // empty list
      {5, 3, 1, 0, 0, all, 0},     // a selection out of range starts over
      {0, 10, 0, 0, 0, all, -1},   // not a navigation key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cur) + " " + std::to_string(c.arrow) + " " + std::to_string(c.page));
    EXPECT_EQ(NavigationTarget(c.cur, c.count, c.arrow, c.page, c.home_end, c.usable), c.expected);
  }
}

}  // namespace
}  // namespace qvtest
