// Reading skin files: the XML dialect of the skin format into a small element tree.
//
// The reader works on the file's bytes as UTF-8. It keeps element names, attributes (in document order, at most
// kMaxXmlAttributes per element, entities decoded) and child elements; text content is checked but not kept,
// since nothing built from a skin uses it. Errors come back as values with the skin format's own messages.
//
// Names and values in the tree are views into one copy of the text that the read result holds (entities are
// decoded in that copy): a tree is valid as long as a read result that shares the text is alive.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ui::markup {

// A skin file must hold between 1 and this many bytes.
inline constexpr std::size_t kMaxXmlFileSize = 4194304;
// Attributes after this many in one element are not seen.
inline constexpr std::size_t kMaxXmlAttributes = 64;
// Elements nested deeper than this fail the read with kXmlErrorTooDeep: every consumer walks the tree
// recursively, so an unbounded depth would overflow the stack.
inline constexpr std::size_t kMaxXmlDepth = 256;
// How much of the text at the error position the result keeps, in characters.
inline constexpr std::size_t kXmlErrorContextChars = 49;

// The messages of a failed read.
inline constexpr std::string_view kXmlErrorOpening = "Error opening file";
inline constexpr std::string_view kXmlErrorEmpty = "File is empty";
inline constexpr std::string_view kXmlErrorTooLarge = "File too large";
inline constexpr std::string_view kXmlErrorReading = "Could not read file";
inline constexpr std::string_view kXmlErrorStartTag = "Expected start tag";
inline constexpr std::string_view kXmlErrorElementName = "Error parsing element name";
inline constexpr std::string_view kXmlErrorAttributes = "Error while parsing attributes";
inline constexpr std::string_view kXmlErrorAttributeValue = "Expected attribute value";
inline constexpr std::string_view kXmlErrorAttributeString = "Error while parsing attribute string";
inline constexpr std::string_view kXmlErrorStartTagClosing = "Expected start-tag closing";
inline constexpr std::string_view kXmlErrorEndTagStart = "Expected end-tag start";
inline constexpr std::string_view kXmlErrorUnmatchedClosing = "Unmatched closing tag";
inline constexpr std::string_view kXmlErrorTooDeep = "Elements nested too deeply";

// A name and value pair that owns its text (attribute lists, classes).
struct XmlAttribute {
  std::string name;
  std::string value;
  bool operator==(const XmlAttribute&) const = default;
};

// An attribute of an element in a read tree: views into the text of the read result.
struct XmlElementAttribute {
  std::string_view name;
  std::string_view value;  // entities decoded; otherwise as written, spaces and line breaks included
  bool operator==(const XmlElementAttribute&) const = default;
};

struct XmlElement {
  std::string_view name;
  std::vector<XmlElementAttribute> attributes;  // document order, at most kMaxXmlAttributes
  std::vector<XmlElement> children;             // child elements in document order

  // The value of the first attribute with exactly this name, or nullptr.
  const std::string_view* Attr(std::string_view attribute_name) const;
};

struct XmlReadResult {
  bool ok = false;
  XmlElement root;            // the first element of the text; empty when !ok
  std::string error;          // one of the kXmlError* messages; empty when ok
  std::string error_context;  // the first kXmlErrorContextChars characters of the text where the error was found
  // The text the names and values of `root` point into. Copies of the result share it.
  std::shared_ptr<const std::string> text;
};

// Reads XML text held in memory. A leading UTF-8 byte-order mark is skipped; a NUL byte ends the text; byte
// sequences that are not UTF-8 are replaced by U+FFFD, so every name and value in the tree is valid UTF-8.
XmlReadResult ReadXmlText(std::string_view bytes);

// Reads a skin file by file reference: a reference that starts with "<" is the XML text itself; an absolute path
// ("/...") is used as it is; any other path is taken relative to `resource_path` (see ResolveFileReference in
// skin/markup/paths.h). Files must hold 1..kMaxXmlFileSize bytes.
XmlReadResult ReadXmlFile(const std::string& file_reference, const std::string& resource_path);

}  // namespace ui::markup
