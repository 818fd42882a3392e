/*
 * Makes the companion after the window's own creation and holds it weakly, as it closes itself.
 */
#include "skin/gtk/shadow_wnd_base.h"

#include "skin/gtk/shadow_wnd.h"

namespace ui {

ShadowWnd* ShadowWndBase::GetShadow() const { return shadow_.get(); }

void ShadowWndBase::OnCreated() {
  WindowImplBase::OnCreated();
  if (!IsComposited()) return;
  shadow_ = base::MakeWeakPtr(ShadowWnd::CreateFor(this));
}

}  // namespace ui
