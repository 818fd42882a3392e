// The value syntaxes of skin attributes: integers, booleans, x,y pairs, l,t,r,b rectangles, decimal fractions,
// colour values of "TextColor", attribute lists, space-separated name lists and "Class" definitions.
//
// Colour names, font ids and text ids are plain texts (keys of the kit's tables) and need no parsing: an empty
// font id means the default font. Image descriptors are in image_descriptor.h, paths in paths.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "skin/markup/geometry.h"
#include "skin/markup/xml_reader.h"

namespace ui::markup {

// Integer: optional leading whitespace and sign, then decimal digits up to the first non-digit. No digits reads as 0.
// Values beyond the range of int are clamped.
int ParseInt(std::string_view text);

// As ParseInt; `*digits_end` gets the offset just past the last digit, or 0 when there were no digits.
int ParseIntPrefix(std::string_view text, std::size_t* digits_end);

// Boolean: exactly "true" is true; anything else ("True", "1", "yes") is false.
bool ParseBool(std::string_view text);

// `count` integers, each read from the character right after the one that ended the previous number, so numbers
// are separated by exactly one character (a comma in practice). Every number needs at least one digit; when one is
// missing the whole value is nullopt (the caller leaves its setting unchanged). Text after the last number is
// ignored.
std::optional<std::vector<int>> ParseIntList(std::string_view text, std::size_t count);

std::optional<Point> ParsePoint(std::string_view text);  // "x,y"
std::optional<Size> ParseSize(std::string_view text);    // "cx,cy"
std::optional<Rect> ParseRect(std::string_view text);    // "l,t,r,b"

// Decimal fraction ("heightpercent"): optional leading whitespace and sign, read as far as it forms a number
// ("0.9", "1e-1"); no number reads as 0.
double ParseDecimal(std::string_view text);

// ARGB colour value of a "TextColor": the first character is skipped whatever it is; the rest is read as a
// hexadecimal number up to the first non-hex character. "#FF102030" is opaque; "#102030" has alpha 0 (fully
// transparent). More than eight digits saturate to 0xFFFFFFFF.
std::uint32_t ParseColorValue(std::string_view text);

// An attribute list `name="value" name="value"`: each name runs to the next "=" (spaces included), then `="` must
// follow and the value runs to the next `"`; the next pair starts after exactly one space. At any mismatch the
// rest is ignored: the pairs before it are returned. Values are taken as written (no entities).
std::vector<XmlAttribute> ParseAttributeList(std::string_view list);

// Splits a list of names separated by spaces; runs of spaces count as one ("class", event "type", "receiver").
std::vector<std::string_view> SplitSpaceSeparated(std::string_view text);

// A "Class" element turned into its name and attribute list: "name" gives the name; "value" is appended unchanged
// with no separator; "_value" is appended as ` value="..."`; any other attribute n=v as ` n="v"`. Leading spaces
// and control characters (codes below 30) are then removed from the list. The caller stores it only when the name
// is not empty.
struct ClassDefinition {
  std::string name;
  std::string attribute_list;
};
ClassDefinition MakeClassDefinition(const XmlElement& class_element);

}  // namespace ui::markup
