// Buttons: push button, check box and option, each on a plain control or as a container (…Box).
#pragma once

#include <string>

#include "skin/controls/label.h"

namespace ui {

// A push button: text centred, a click when the left button goes down and up on it, or on Enter/space with focus.
template <typename Base>
class ButtonTemplate : public LabelTemplate<Base> {
 public:
  ButtonTemplate();
  bool IsButtonLike() const override { return true; }
  void HandleEvent(EventArgs& event) override;
  bool Activate() override;

 protected:
  bool button_down_ = false;
};

class Button : public ButtonTemplate<Control> {
 public:
  std::string GetType() const override { return "Button"; }
};
class ButtonBox : public ButtonTemplate<Box> {
 public:
  std::string GetType() const override { return "ButtonBox"; }
};

// A two-state button: a click toggles "selected"; while selected it draws its selected images and colours.
template <typename Base>
class CheckBoxTemplate : public ButtonTemplate<Base> {
 public:
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  bool Activate() override;

  bool IsSelected() const { return selected_; }
  // Changes the state; raises "select" or "unselect" when it changes and `trigger` is set.
  virtual void Selected(bool selected, bool trigger = true);
  void SetSelectedStateImage(ControlState s, const std::string& descriptor);
  void SetSelectedStateColor(ControlState s, const ColorName& c);
  void SetSelectedTextColor(const ColorName& c);

 protected:
  void PaintStatusColor(cairo_t* cr) override;
  void PaintStatusImage(cairo_t* cr) override;
  ColorName CurrentTextColorName() const override;

  bool selected_ = false;
  LazyGroup<StateImages> selected_images_;
  LazyGroup<StateImages> selected_fore_images_;
  LazyGroup<StateColors> selected_colors_;
  ColorName selected_text_color_;
};

class CheckBox : public CheckBoxTemplate<Control> {
 public:
  std::string GetType() const override { return "CheckBox"; }
};
class CheckBoxBox : public CheckBoxTemplate<Box> {
 public:
  std::string GetType() const override { return "CheckBoxBox"; }
};

// What an option's group peers see of it.
class OptionGroupMember {
 public:
  virtual ~OptionGroupMember() = default;
  virtual void UnselectForGroup() = 0;
};

// An option button: a click selects it; options of one group in one window exclude each other.
template <typename Base>
class OptionTemplate : public CheckBoxTemplate<Base>, public OptionGroupMember {
 public:
  void UnselectForGroup() override { this->Selected(false, true); }
  ~OptionTemplate() override { LeaveGroup(); }
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  void SetWindow(WindowHost* window, Box* parent, bool init = true) override;
  bool Activate() override;
  void Selected(bool selected, bool trigger = true) override;

  const std::string& GetGroup() const { return group_; }
  void SetGroup(const std::string& group);

 private:
  void JoinGroup();
  void LeaveGroup();
  std::string group_;
  WindowHost* group_window_ = nullptr;
};

class Option : public OptionTemplate<Control> {
 public:
  std::string GetType() const override { return "Option"; }
};
class OptionBox : public OptionTemplate<Box> {
 public:
  std::string GetType() const override { return "OptionBox"; }
};

}  // namespace ui
