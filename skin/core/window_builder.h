// Builds control trees from skin descriptions: the "Global" and "Window" roots, classes, "Include", control
// elements (made through the element registry), skin events.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "skin/core/global_manager.h"

namespace ui {

class Box;
class Control;
class WindowHost;

class WindowBuilder {
 public:
  // Builds a description for `window` (may be null). `file_reference` is XML text (first character "<"), an
  // absolute path, or a path relative to the resource path. Top-level controls go into `parent` when given;
  // when `root` is given, the first control element's attributes and children are applied to it and it is the
  // result. Returns the first top-level control, or nullptr when the file cannot be read or holds no control.
  // Without `parent` and `root` the result belongs to the caller (wrap it in a unique_ptr, or use CreateOwned).
  static Control* Create(const std::string& file_reference, WindowHost* window, Box* parent = nullptr,
                         Box* root = nullptr);
  // The same, giving ownership of a result that has no parent.
  static std::unique_ptr<Control> CreateOwned(const std::string& file_reference, WindowHost* window);
  // The reading error of the last failed Create on this thread ("" after a success): message and text at the fault.
  static const std::string& LastError();
};

}  // namespace ui
