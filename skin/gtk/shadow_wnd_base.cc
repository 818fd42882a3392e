#include "skin/gtk/shadow_wnd_base.h"

#include "skin/gtk/shadow_wnd.h"

namespace ui {

ShadowWnd* ShadowWndBase::GetShadow() const { return shadow_alive_.expired() ? nullptr : shadow_; }

void ShadowWndBase::OnCreated() {
  WindowImplBase::OnCreated();
  if (!IsComposited()) return;
  shadow_ = ShadowWnd::CreateFor(this);
  if (shadow_) shadow_alive_ = shadow_->GetWeakFlag();
}

}  // namespace ui
