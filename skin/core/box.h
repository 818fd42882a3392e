// Containers: Box (children share its whole area), HBox (left to right), VBox (top to bottom), TabBox (one child
// shown at a time). A container owns its children.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/weak_ptr.h"
#include "skin/core/control.h"

namespace ui {

class Box : public Control {
 public:
  Box();
  ~Box() override;

  std::string GetType() const override { return "Box"; }
  bool IsContainer() const override { return true; }

  void SetWindow(WindowHost* window, Box* parent, bool init = true) override;
  void SetPos(Rect rect, bool need_invalidate = true) override;
  void SetInternVisible(bool visible) override;
  void SetVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  void Paint(cairo_t* cr, const Rect& dirty) override;
  Size EstimateSize(Size available) override;
  Control* FindControlAt(Point pt) override;

  // ---- Children ----
  // Adds at the end (or at `index`); false when the container refuses (the caller keeps ownership then).
  virtual bool Add(std::unique_ptr<Control> control);
  virtual bool AddAt(std::unique_ptr<Control> control, size_t index);
  // Removes and destroys a child.
  virtual bool Remove(Control* control);
  // Takes a child out without destroying it.
  std::unique_ptr<Control> Release(Control* control);
  virtual void RemoveAll();
  size_t GetCount() const { return items_.size(); }
  Control* GetItemAt(size_t index) const { return index < items_.size() ? items_[index].get() : nullptr; }
  int GetItemIndex(const Control* control) const;

  // Finds a descendant by name (depth first, in child order), or nullptr.
  Control* FindSubControl(const std::string& name) const;
  // Calls `f` for this box's descendants, depth first; stops when `f` answers true.
  bool ForEachDescendant(const std::function<bool(Control*)>& f) const;

  // ---- Layout settings ----
  const Rect& GetPadding() const { return padding_; }
  void SetPadding(const Rect& padding);
  int GetChildMargin() const { return child_margin_; }
  void SetChildMargin(int margin);
  bool IsMouseChildEnabled() const { return mouse_child_; }
  void SetMouseChildEnabled(bool e) { mouse_child_ = e; }

  // ---- Bubbled events ----
  // Program handlers for events of this box and of every control inside it.
  void AttachBubbledEvent(EventType type, EventHandler handler);
  // Handlers bound by the skin's "BubbledEvent" elements; they run after the program's bubbled handlers.
  void AttachXmlBubbledEvent(EventType type, EventHandler handler);
  // Runs the bubbled handlers for an event raised inside; false when a program handler stopped it.
  bool FireBubbledHandlers(EventArgs& args);

  void ReleaseImages() override;
  void OnDisplayScaleChanged() override;

  // Lays out again before the next paint even when the rectangle is unchanged.
  void MarkLayoutDirty() { layout_dirty_ = true; }
  bool IsLayoutDirty() const { return layout_dirty_; }

 protected:
  void PaintChildren(cairo_t* cr, const Rect& dirty) override;
  // Places the children inside `rect`; the free layout of Box: each child by its own size, alignment and margin.
  virtual void ArrangeChildren(const Rect& rect);
  // Places one child inside `area` by its size (fixed, auto, stretch with limits), margin and alignment.
  void PlaceInArea(Control* child, const Rect& area);
  // Gives a child the rectangle its layout chose; every layout places its children through here, so that a box
  // that shows only part of its content (the scrolling boxes) can defer the inner layout of what is out of view.
  virtual void PlaceChild(Control* child, const Rect& rect) { child->SetPos(rect); }
  // The child's width/height for the given space, limits applied (margins excluded from `avail`).
  static Size ChildSize(Control* child, Size avail);
  // Float children are placed by their margin and alignment whatever the layout.
  void ArrangeFloat(Control* child, const Rect& area);
  Rect PaddedRect(const Rect& rect) const;
  // A child was added (TabBox hides all but the shown one).
  virtual void OnChildAdded(Control* child);

  std::vector<std::unique_ptr<Control>> items_;
  Rect padding_;
  int child_margin_ = 0;
  bool mouse_child_ = true;
  bool layout_dirty_ = true;
  std::map<EventType, std::vector<EventHandler>> bubbled_handlers_;
  std::map<EventType, std::vector<EventHandler>> xml_bubbled_handlers_;

 protected:
  // The content size of a box that lays its children out in a row (`horizontal`) or a column: the sizes along the
  // flow add up with the child margin between them, the largest across it wins.
  Size EstimateFlowSize(Size available, bool horizontal);
  // Lays the children out in a row (`horizontal`) or a column: fixed and automatic lengths first, the stretching
  // children share the rest within their limits; across the flow each child sits by its alignment.
  void ArrangeFlow(const Rect& rect, bool horizontal);
};

class HBox : public Box {
 public:
  std::string GetType() const override { return "HBox"; }
  Size EstimateSize(Size available) override;

 protected:
  void ArrangeChildren(const Rect& rect) override;
};

class VBox : public Box {
 public:
  std::string GetType() const override { return "VBox"; }
  Size EstimateSize(Size available) override;

 protected:
  void ArrangeChildren(const Rect& rect) override;
};

class Animation;

// Shows one child at a time. With "fadeswitch" a switch is animated: the child that leaves slides out and fades
// while the new one slides in from the side of its index; a child with show/hide animations of its own ("fadealpha",
// "fadeinoutxfromleft", ...) uses those instead. Switching again while a switch runs first completes the running one.
class TabBox : public Box {
 public:
  TabBox();
  ~TabBox() override;
  std::string GetType() const override { return "TabBox"; }
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  bool Remove(Control* control) override;
  void RemoveAll() override;
  void FinishAnimations() override;

  int GetCurSel() const { return cur_sel_; }
  // Shows the child at `index` and hides the others; false for an index out of range.
  bool SelectItem(int index);
  bool SelectItem(const std::string& name);
  bool IsFadeSwitch() const { return fade_switch_; }
  void SetFadeSwitch(bool fade) { fade_switch_ = fade; }
  // True while a switch animation of the box itself runs.
  bool IsSwitching() const;

 protected:
  void OnChildAdded(Control* child) override;

  int cur_sel_ = -1;
  bool fade_switch_ = false;

 private:
  // A child that the box slides during a switch, with what it had before, to give back at the end.
  struct Sliding {
    base::WeakPtr<Control> control;
    bool entering = false;
    Point offset;
    int alpha = 255;
  };
  void StepSwitch(int progress);
  // Ends the running switch: offsets and opacity back, the leaving children hidden.
  void EndSwitch();

  std::unique_ptr<Animation> switch_animation_;
  std::vector<Sliding> sliding_;
  int switch_direction_ = 1;  // 1: the new child comes in from the right
};

// Distributes `total` pixels over items with fixed sizes and stretch shares bounded by min/max. A pure function,
// so that the flow layouts can be checked on their own. `fixed[i]` >= 0 is a fixed size; -1 marks a stretch item.
std::vector<int> DistributeLength(int total, const std::vector<int>& fixed, const std::vector<int>& min,
                                  const std::vector<int>& max);

}  // namespace ui
