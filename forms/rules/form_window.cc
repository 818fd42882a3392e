/*
 * Connects the root of a window's skin to a single click handler and returns that handler's answer
 * to the skin as the event's result.
 */
#include "forms/rules/form_window.h"

#include <utility>

#include "skin/core/box.h"

namespace forms {

void AttachRootClicks(FormWindow& window, std::function<bool(const std::string& sender)> on_click) {
  auto* root = dynamic_cast<ui::Box*>(window.GetRoot());
  if (!root) return;
  root->AttachBubbledEvent(ui::EventType::kClick, [on_click = std::move(on_click)](ui::EventArgs& args) {
    return on_click(args.sender ? args.sender->GetName() : std::string());
  });
}

}  // namespace forms
