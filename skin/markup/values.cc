/*
 * Turns attribute text into numbers, flags, colours, geometry and attribute lists without throwing
 * on malformed text. ParseIntPrefix is the base of the integer readers: ParseIntList steps through
 * a text with it, and the point, size and rectangle readers wrap that list. Single values fall
 * back to 0 or false, while the list-based readers return nullopt so that callers can keep a
 * default. MakeClassDefinition joins an element's attributes into the kind of text that
 * ParseAttributeList takes apart.
 */
#include "skin/markup/values.h"

#include <charconv>
#include <climits>

#include "base/utf8.h"

namespace ui::markup {
namespace {

bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Text after the number is left to the caller: " -12px" gives -12 and sets digits_end to 4. With
// no digits, even after a sign, the result and digits_end are both 0.
int ParseIntPrefix(std::string_view text, std::size_t* digits_end) {
  std::size_t i = 0;
  while (i < text.size() && IsNumberSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t first_digit = i;
  long long value = 0;
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  while (i < text.size() && IsDigit(text[i])) {
    // Once past the limit the value stops growing, so it cannot overflow, but the digits are still
    // consumed and digits_end stays right. The limit is INT_MAX + 1 because INT_MIN has that
    // magnitude.
    if (value <= kLimit) value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (digits_end) *digits_end = i == first_digit ? 0 : i;
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

int ParseInt(std::string_view text) { return ParseIntPrefix(text, nullptr); }

// The match is exact: "True" and "1" are false.
bool ParseBool(std::string_view text) { return text == "true"; }

// Any single character separates two numbers, and text after the last one is ignored. "4, 5" works
// because leading spaces are skipped, but "4 ,5" fails: the space is taken as the separator and
// ",5" has no digits in front.
std::optional<std::vector<int>> ParseIntList(std::string_view text, std::size_t count) {
  std::vector<int> numbers;
  numbers.reserve(count);
  std::size_t pos = 0;
  for (std::size_t k = 0; k < count; ++k) {
    // For "1" with two numbers wanted, pos is 2 after the first; substr would throw for a start
    // past the end.
    if (pos > text.size()) return std::nullopt;
    std::size_t end = 0;
    const int value = ParseIntPrefix(text.substr(pos), &end);
    if (end == 0) return std::nullopt;
    numbers.push_back(value);
    pos += end + 1;  // the one character that ends the number is the separator
  }
  return numbers;
}

std::optional<Point> ParsePoint(std::string_view text) {
  auto n = ParseIntList(text, 2);
  if (!n) return std::nullopt;
  return Point{(*n)[0], (*n)[1]};
}

std::optional<Size> ParseSize(std::string_view text) {
  auto n = ParseIntList(text, 2);
  if (!n) return std::nullopt;
  return Size{(*n)[0], (*n)[1]};
}

std::optional<Rect> ParseRect(std::string_view text) {
  auto n = ParseIntList(text, 4);
  if (!n) return std::nullopt;
  return Rect{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

double ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsNumberSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // from_chars takes no sign and no "0x"; hexadecimal and infinities have no place in a skin.
  double value = 0;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  // Testing the first character also rejects a second sign, as in "+-1", and words such as "inf"
  // that from_chars would accept.
  if (first == last || !(IsDigit(*first) || *first == '.')) return 0;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  // A number out of range for double gives 0, not the nearest limit.
  if (result.ec != std::errc()) return 0;
  return negative ? -value : value;
}

std::uint32_t ParseColorValue(std::string_view text) {
  const std::string_view digits = text.substr(base::utf8::PrefixBytes(text, 1));
  std::uint64_t value = 0;
  for (char c : digits) {
    const int d = HexDigit(c);
    // The first character that is not a hex digit ends the number, and the digits before it count.
    if (d < 0) break;
    value = value * 16 + static_cast<unsigned>(d);
    if (value > 0xFFFFFFFFull) value = 0x100000000ull;  // saturate; stays above the limit
  }
  return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

std::vector<XmlAttribute> ParseAttributeList(std::string_view list) {
  std::vector<XmlAttribute> pairs;
  std::size_t pos = 0;
  while (pos < list.size()) {
    const std::size_t eq = list.find('=', pos);
    // The quote must follow "=" directly. On any mismatch the loop ends and the pairs already read
    // are returned.
    if (eq == std::string_view::npos || eq + 1 >= list.size() || list[eq + 1] != '"') break;
    const std::size_t value_start = eq + 2;
    const std::size_t close = list.find('"', value_start);
    if (close == std::string_view::npos) break;
    pairs.push_back({std::string(list.substr(pos, eq - pos)), std::string(list.substr(value_start, close - value_start))});
    const std::size_t next = close + 1;
    if (next + 1 >= list.size() || list[next] != ' ') break;
    // Just one space is stepped over; a second one would become part of the next name.
    pos = next + 1;
  }
  return pairs;
}

// The parts are views into `text`, which must outlive them. Only the space separates; a tab stays
// inside a part.
std::vector<std::string_view> SplitSpaceSeparated(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) parts.push_back(text.substr(start, i - start));
  }
  return parts;
}

ClassDefinition MakeClassDefinition(const XmlElement& class_element) {
  ClassDefinition def;
  for (const XmlElementAttribute& a : class_element.attributes) {
    if (a.name == "name") {
      def.name = a.value;
    } else if (a.name == "value") {
      // The value is itself a list of attributes and is added as written. With name="btn",
      // value='font="2"' and width="30" in that order, the list becomes font="2" width="30".
      def.attribute_list += a.value;
    } else {
      def.attribute_list += ' ';
      // "value" is taken by the list above, so an attribute really called value is written as
      // "_value" and renamed here.
      def.attribute_list += a.name == "_value" ? std::string_view("value") : a.name;
      def.attribute_list += "=\"";
      def.attribute_list += a.value;
      def.attribute_list += '"';
    }
  }
  std::size_t lead = 0;
  while (lead < def.attribute_list.size() &&
         (def.attribute_list[lead] == ' ' || static_cast<unsigned char>(def.attribute_list[lead]) < 30)) {
    ++lead;
  }
  // An attribute written by the last branch starts with a space, which ParseAttributeList would
  // read as part of the first name.
  def.attribute_list.erase(0, lead);
  return def;
}

}  // namespace ui::markup
