// The companion shadow window: a skin-described window behind its owner that draws the owner's shadow where a
// compositor can show translucent pixels. It never takes the mouse or the keyboard, follows its owner's position,
// visibility and stacking, and closes with it.
#pragma once

#include <string>
#include <vector>

#include "base/gobject_ptr.h"
#include "skin/gtk/window_impl_base.h"

namespace ui {

class ShadowWnd : public WindowImplBase {
 public:
  // Creates the companion for `owner`; nullptr when its skin cannot be read. The kit deletes it once closed.
  static ShadowWnd* CreateFor(WindowImplBase* owner);

  std::string GetWindowClassName() const override { return "ShadowWindow"; }
  // Places the companion around its owner, directly behind it, when the owner is visible.
  void FollowOwner();

 protected:
  std::string GetSkinFolder() override { return "shadow"; }
  std::string GetSkinFile() override { return "shadow.xml"; }
  void OnCreated() override;

 private:
  ShadowWnd() = default;
  void Watch(WindowImplBase* owner);

  base::WeakPtr<WindowImplBase> owner_;
  std::vector<base::SignalConnection> owner_signals_;
};

}  // namespace ui
