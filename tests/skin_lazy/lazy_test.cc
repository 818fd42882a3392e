// Attributes a control holds only once a skin sets them behave as if always there: defaults while unset, values
// once set, copies independent of the original; state attribute names are read exactly.
#include <gtest/gtest.h>

#include <string>

#include "skin/controls/button.h"
#include "skin/core/image.h"
#include "skin/controls/label.h"

namespace ui {
namespace {

// The blocks run on the same objects, so each depends on the state the one before left: unset,
// set, copied, moved, cleared. An unset image has to answer every getter used here with defaults.
TEST(LazyImageTest, EmptySetCopiedAndCleared) {
  Image image;
  EXPECT_TRUE(image.empty());
  EXPECT_EQ(image.descriptor(), "");
  EXPECT_EQ(image.attrs(), ImageAttributes{});
  EXPECT_EQ(image.Load(""), nullptr);
  EXPECT_EQ(image.data(), nullptr);
  EXPECT_FALSE(image.IsPlaying());
  EXPECT_FALSE(image.AdvanceFrame());
  // With no image data the index is dropped, so 3 reads back as 0.
  image.set_current_frame(3);
  EXPECT_EQ(image.current_frame(), 0u);

  image.SetDescriptor("file='a.png' fade='100'");
  // Setting a descriptor alone ends the empty state. The test creates no a.png, so nothing here
  // relies on pixels being loaded.
  ASSERT_FALSE(image.empty());
  EXPECT_EQ(image.attrs().file, "a.png");
  EXPECT_EQ(image.attrs().fade, 100);

  // If the copy shared its storage with the original, writing b.png to it would show up in image
  // too.
  Image copy = image;
  copy.SetDescriptor("b.png");
  EXPECT_EQ(image.attrs().file, "a.png");
  EXPECT_EQ(copy.attrs().file, "b.png");
  // This assignment goes over a copy that already holds b.png, so the old contents have to be
  // replaced, not just filled in.
  copy = image;
  EXPECT_EQ(copy.descriptor(), image.descriptor());

  // Only the target of the move is checked. The test makes no promise about what copy holds
  // afterwards.
  Image moved = std::move(copy);
  EXPECT_EQ(moved.attrs().file, "a.png");

  image.Clear();
  EXPECT_TRUE(image.empty());
  EXPECT_EQ(image.attrs(), ImageAttributes{});
  // An empty descriptor ends in the same state as Clear(): empty, with default attributes.
  moved.SetDescriptor("");
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(moved.attrs(), ImageAttributes{});
}

// A name matches when it is exactly prefix, state word and suffix, in the same case. For
// "forepushedimage", taking off "fore" and "image" leaves "pushed", which gives kPushed.
TEST(StateAttributeNameTest, ReadsOnlyExactNames) {
  struct Case {
    const char* name;
    const char* prefix;
    const char* suffix;
    bool found;
    ControlState state;
  };
  const Case cases[] = {
      {"hotimage", "", "image", true, ControlState::kHot},
      {"normalcolor", "", "color", true, ControlState::kNormal},
      {"forepushedimage", "fore", "image", true, ControlState::kPushed},
      {"selecteddisabledcolor", "selected", "color", true, ControlState::kDisabled},
      {"selectedforehotimage", "selectedfore", "image", true, ControlState::kHot},
      // The fore set is not the back set with a longer word.
      {"selectedforehotimage", "selected", "image", false, ControlState::kNormal},
      {"image", "", "image", false, ControlState::kNormal},
      {"hotimag", "", "image", false, ControlState::kNormal},
      {"Hotimage", "", "image", false, ControlState::kNormal},
      {"hotimagex", "", "image", false, ControlState::kNormal},
      {"", "", "", false, ControlState::kNormal},
  };
  for (const auto& c : cases) {
    // The state is compared only for rows that match, so kNormal in the other rows is a filler and
    // says nothing about the output after a failed call.
    ControlState st = ControlState::kNormal;
    EXPECT_EQ(StateFromAttributeName(c.name, c.prefix, c.suffix, &st), c.found) << c.name << " / " << c.prefix;
    if (c.found) {
      EXPECT_EQ(st, c.state) << c.name;
    }
  }
}

TEST(LazyGroupTest, UnsetStateAttributesReadEmptyAndSetOnesStick) {
  CheckBox check;
  EXPECT_EQ(check.GetStateColor(ControlState::kHot), "");
  EXPECT_TRUE(check.GetBkImage().empty());
  EXPECT_TRUE(check.GetDataID().empty());
  EXPECT_EQ(check.GetUserData(), nullptr);

  // SetAttribute returns whether the name was accepted, so these checks cover the routing of each
  // name, and the getters below cover where the value went.
  EXPECT_TRUE(check.SetAttribute("hotcolor", "blue"));
  EXPECT_TRUE(check.SetAttribute("pushedimage", "p.png"));
  EXPECT_TRUE(check.SetAttribute("selectedhotcolor", "red"));
  EXPECT_TRUE(check.SetAttribute("selectedforenormalimage", "s.png"));
  EXPECT_TRUE(check.SetAttribute("hottextcolor", "green"));
  EXPECT_TRUE(check.SetAttribute("dataid", "d1"));
  // Starting with "selected" is not enough: no state word follows in the first name, and the
  // second has a letter after its suffix.
  EXPECT_FALSE(check.SetAttribute("selectedbogus", "x"));
  EXPECT_FALSE(check.SetAttribute("selectedhotimagex", "x"));

  EXPECT_EQ(check.GetStateColor(ControlState::kHot), "blue");
  // A colour set for one state does not spill over: the normal state still reads as empty.
  EXPECT_EQ(check.GetStateColor(ControlState::kNormal), "");
  EXPECT_EQ(check.GetStateImage(ControlState::kPushed).attrs().file, "p.png");
  EXPECT_TRUE(check.GetStateImage(ControlState::kNormal).empty());
  EXPECT_EQ(check.GetStateTextColor(ControlState::kHot), "green");
  EXPECT_EQ(check.GetDataID(), "d1");

  // Selecting swaps the selected colours in only while painting: the state colours read back unchanged.
  check.Selected(true, false);
  EXPECT_EQ(check.GetStateColor(ControlState::kHot), "blue");
}

TEST(LazyGroupTest, HandlersAttachedLaterStillRun) {
  Label label;
  int clicks = 0;
  // Sending with no handler attached also returns true, so the result alone cannot show that a
  // handler ran. The click counter does that.
  EXPECT_TRUE(label.SendEvent(EventType::kClick));
  label.AttachClick([&](EventArgs&) {
    ++clicks;
    return true;
  });
  EXPECT_TRUE(label.SendEvent(EventType::kClick));
  EXPECT_EQ(clicks, 1);
  // Detaching goes by event type. The count staying at 1 after the next send proves the handler is
  // gone.
  label.DetachEvent(EventType::kClick);
  EXPECT_TRUE(label.SendEvent(EventType::kClick));
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace ui
