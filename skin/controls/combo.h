// A drop-down list: the combo shows the text of its selected entry; a click opens a frameless window above the
// others that holds the entries in a list (a VListBox). Child controls written in a "Combo" (list items) become the
// entries of that list.
#pragma once

#include <memory>
#include <string>

#include "base/weak_ptr.h"
#include "skin/core/box.h"
#include "skin/core/native_parts.h"

namespace ui {

class Combo;
class VListBox;

// Default height of the drop-down list; a width of 0 means the combo's width.
constexpr int kDefaultDropBoxHeight = 150;

// Where the drop-down list of a combo at `combo` (screen coordinates) goes: below it, or above it with `popup_top`;
// on the other side when the chosen one lacks room and the other has it; always inside `work_area` (when that is
// not empty). A width or height of 0 or less takes the combo's width and kDefaultDropBoxHeight.
Rect PlaceDropBox(const Rect& combo, Size size, bool popup_top, const Rect& work_area);

class Combo : public Box {
 public:
  Combo();
  ~Combo() override;

  std::string GetType() const override { return "Combo"; }
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  void SetWindow(WindowHost* window, Box* parent, bool init = true) override;
  void SetVisible(bool visible) override;
  void SetInternVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  void HandleEvent(EventArgs& event) override;
  // Opens the drop-down list (or closes it when it is open).
  bool Activate() override;

  // ---- Entries: the children of the combo, held by its list ----
  bool Add(std::unique_ptr<Control> control) override;
  bool AddAt(std::unique_ptr<Control> control, size_t index) override;
  bool Remove(Control* control) override;
  void RemoveAll() override;
  size_t GetEntryCount() const;
  Control* GetEntryAt(size_t index) const;
  // Index of the selected entry, or -1.
  int GetCurSel() const;
  // Selects the entry at `index`; raises "select" on the combo when `trigger` is set and the selection changed.
  // False when there is no such list item.
  bool SelectItem(int index, bool trigger = true);
  // Moves the selection to the next (`step` 1) or previous (-1) usable entry, raising "select"; false at the end.
  bool SelectNext(int step);
  // The text of the selected entry ("" when none is selected or it holds no text).
  std::string GetText() const;
  // The list that holds the entries (in the drop-down window while it is open).
  VListBox* GetListBox() const { return list_; }

  // ---- The drop-down ----
  Size GetDropBoxSize() const { return drop_size_; }
  void SetDropBoxSize(Size size);
  bool IsPopupTop() const { return popup_top_; }
  void SetPopupTop(bool top) { popup_top_ = top; }
  // The "dropbox" attribute list, applied to the list when set.
  const std::string& GetDropBoxAttributeList() const { return drop_attributes_; }
  // Opens the drop-down window below (or above) the combo. False when the combo has no native window (headless
  // hosts), is hidden or disabled, or the list is open already.
  bool ShowDropDown();
  void CloseDropDown();
  bool IsDropDownOpen() const { return static_cast<bool>(drop_); }
  // The open drop-down window, or nullptr.
  ComboDropDown* GetDropDown() const;
  // The list comes back from the drop-down window (closed, or its native window went away).
  void TakeBackList(std::unique_ptr<Control> list);

 protected:
  void PaintText(cairo_t* cr) override;

 private:
  void OnEntrySelected();
  void PostClose();

  std::unique_ptr<VListBox> list_holder_;  // empty while the drop-down window holds the list
  VListBox* list_ = nullptr;               // the list, wherever it is held
  Size drop_size_{0, kDefaultDropBoxHeight};
  bool popup_top_ = false;
  std::string drop_attributes_;
  base::WeakPtr<ComboDropDown> drop_;
};

}  // namespace ui
