// Controls beyond the kit core: progress bars, sliders, scroll bars, list boxes, tiles and trees.
#pragma once

#include <memory>
#include <string>

namespace ui {

class Control;

// Makes the control of one of these element names; nullptr for any other name.
std::unique_ptr<Control> CreateExtendedControl(const std::string& element);

}  // namespace ui
