// A container filled from another skin file ("xmlfile") when it joins its window.
#pragma once

#include <string>

#include "skin/core/box.h"

namespace ui {

class ChildBox : public Box {
 public:
  std::string GetType() const override { return "ChildBox"; }
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  // A child box that is a window's root joins its window without a parent; it builds its file then too.
  void SetWindow(WindowHost* window, Box* parent, bool init = true) override;
  // Builds the file as a description without a window: its first top-level control becomes the only child, and
  // when nothing is built the box is left empty. Controls built so see the global class table only.
  void Init() override;

  const std::string& GetChildXmlFile() const { return xml_file_; }
  void SetChildXmlFile(const std::string& file_reference) { xml_file_ = file_reference; }

  // A file is read once and its text kept, by resolved path, for every further ChildBox that names it; this
  // forgets the kept texts (a skin changed on disk is read again).
  static void ForgetStoredFiles();

 private:
  std::string xml_file_;
};

}  // namespace ui
