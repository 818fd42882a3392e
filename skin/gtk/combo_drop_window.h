// The drop-down window of a combo: a frameless window above every other that holds the combo's list while it is
// open. The window base opens it for its combos.
#pragma once

#include <memory>

namespace ui {

class Combo;
class ComboDropDown;
class Control;

// Opens the drop-down window of `combo` with `list` in it, at the combo's place on its monitor's work area; nullptr
// when the combo's window has no native window, with the list left in `list`.
ComboDropDown* OpenComboDropDown(Combo& combo, std::unique_ptr<Control>& list);

}  // namespace ui
