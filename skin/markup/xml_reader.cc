#include "skin/markup/xml_reader.h"

namespace ui::markup {

const std::string* XmlElement::Attr(std::string_view attribute_name) const {
  for (const XmlAttribute& a : attributes) {
    if (a.name == attribute_name) return &a.value;
  }
  return nullptr;
}

XmlReadResult ReadXmlText(std::string_view) { return {false, {}, std::string(kXmlErrorStartTag), {}}; }

XmlReadResult ReadXmlFile(const std::string&, const std::string&) {
  return {false, {}, std::string(kXmlErrorOpening), {}};
}

}  // namespace ui::markup
