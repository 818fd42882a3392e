// Element names of skin files mapped to the factories of their controls: the builder makes every control through
// it. The kit's vocabulary registers itself; other layers add their elements once at start-up (the browser layer's
// "CefControl").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ui {

class Control;

class ElementRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Control>()>;

  // Registers `element`; a later registration of the same name replaces the earlier one.
  static void Register(std::string_view element, Factory factory);
  static void Unregister(std::string_view element);
  // A new control for `element`, or nullptr when no factory is registered for it.
  static std::unique_ptr<Control> Create(std::string_view element);
  static bool IsRegistered(std::string_view element);
};

// Registers `T` under `element` (a control class with a default constructor).
template <typename T>
void RegisterElement(std::string_view element) {
  ElementRegistry::Register(element, [] { return std::unique_ptr<Control>(std::make_unique<T>()); });
}

}  // namespace ui
