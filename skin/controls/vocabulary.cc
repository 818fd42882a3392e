// The kit's vocabulary in the element registry. This file is linked into every program that links the kit (see
// skin/CMakeLists.txt), so that its registration runs before main.
#include "skin/controls/button.h"
#include "skin/controls/child_box.h"
#include "skin/controls/circle_progress.h"
#include "skin/controls/combo.h"
#include "skin/controls/label.h"
#include "skin/controls/list_box.h"
#include "skin/controls/progress.h"
#include "skin/controls/rich_edit.h"
#include "skin/controls/scrollbar.h"
#include "skin/controls/slider.h"
#include "skin/controls/tile_layout.h"
#include "skin/core/element_registry.h"

namespace ui {
namespace {

// The constant exists for its initialiser: the lambda is called on the spot, so the registrations
// happen during static initialisation and no start-up function has to be called. Nothing here
// reads the value, hence the attribute against the unused warning. The order of initialisation
// between source files is not fixed, so static initialisers elsewhere must not count on these
// names being present.
[[maybe_unused]] const bool kVocabularyRegistered = [] {
  // Each line ties a name to the class behind it, and the two are spelled the same throughout. A
  // new control needs its header included above and a line here.
  RegisterElement<Label>("Label");
  RegisterElement<Button>("Button");
  RegisterElement<CheckBox>("CheckBox");
  RegisterElement<Option>("Option");
  RegisterElement<LabelBox>("LabelBox");
  RegisterElement<ButtonBox>("ButtonBox");
  RegisterElement<CheckBoxBox>("CheckBoxBox");
  RegisterElement<OptionBox>("OptionBox");
  RegisterElement<Progress>("Progress");
  RegisterElement<Slider>("Slider");
  RegisterElement<CircleProgress>("CircleProgress");
  RegisterElement<ScrollBar>("ScrollBar");
  RegisterElement<TileBox>("TileBox");
  RegisterElement<ListBox>("ListBox");
  RegisterElement<HListBox>("HListBox");
  RegisterElement<VListBox>("VListBox");
  RegisterElement<TileListBox>("TileListBox");
  RegisterElement<VirtualListBox>("VirtualListBox");
  RegisterElement<TreeView>("TreeView");
  RegisterElement<ListContainerElement>("ListContainerElement");
  RegisterElement<TreeNode>("TreeNode");
  RegisterElement<RichEdit>("RichEdit");
  RegisterElement<ChildBox>("ChildBox");
  RegisterElement<Combo>("Combo");
  return true;
}();

}  // namespace
}  // namespace ui
