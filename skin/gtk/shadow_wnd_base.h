// A window base with a companion shadow window (ShadowWnd), shown only where a compositor runs: without one,
// translucent pixels would show black.
#pragma once

#include <memory>

#include "skin/gtk/window_impl_base.h"

namespace ui {

class ShadowWnd;

class ShadowWndBase : public WindowImplBase {
 public:
  // The companion, or nullptr (no compositor, or gone).
  ShadowWnd* GetShadow() const;

 protected:
  void OnCreated() override;

 private:
  base::WeakPtr<ShadowWnd> shadow_;
};

}  // namespace ui
