/*
 * Reads image descriptors and turns their optional rectangles into real ones for a given control
 * or image. ParseImageDescriptor sets the file name from the whole text, then
 * ApplyImageDescriptorItems walks the items and hands each non-empty value to ApplyItem. Numbers
 * that cannot be read are handled field by field, so a bad item does not stop those after it.
 * DestIn and SourceIn apply the result when the image is placed.
 */
#include "skin/markup/image_descriptor.h"

#include <climits>

#include "skin/markup/values.h"

namespace ui::markup {
namespace {

bool IsSpace(char c) { return static_cast<unsigned char>(c) <= 32; }

// An unsigned number as the C library reads one: a "-" wraps around, a number too big saturates.
std::uint32_t ParseUnsigned(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  std::uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - '0');
    // Leaving here keeps the 64-bit value from overflowing on long input, and it comes before the
    // sign is applied, so a huge negative number also gives the maximum.
    if (value > UINT32_MAX) return UINT32_MAX;
  }
  const auto v = static_cast<std::uint32_t>(value);
  return negative ? 0u - v : v;
}

// A rectangle of four numbers where any -1 stands for "the default".
std::optional<Rect> ParseOptionalRect(std::string_view value, const std::optional<Rect>& previous) {
  // There are three outcomes: unreadable text keeps the previous value, a -1 in any place clears
  // it, and four other numbers replace it.
  const auto rect = ParseRect(value);
  if (!rect) return previous;
  if (rect->left == -1 || rect->top == -1 || rect->right == -1 || rect->bottom == -1) return std::nullopt;
  return rect;
}

void ApplyItem(std::string_view name, std::string_view value, ImageDescriptor* d) {
  if (name == "file" || name == "res") {
    d->file.assign(value);
  } else if (name == "destscale") {
    d->dest_scale = ParseBool(value);
  } else if (name == "dest") {
    d->dest = ParseOptionalRect(value, d->dest);
  } else if (name == "source") {
    d->source = ParseOptionalRect(value, d->source);
  } else if (name == "corner") {
    if (const auto rect = ParseRect(value)) d->corner = *rect;
  } else if (name == "fade") {
    // Only the low eight bits count: "300" becomes 44, and "-1" wraps to 255.
    d->fade = static_cast<std::uint8_t>(ParseUnsigned(value) & 0xFF);
  } else if (name == "xtiled") {
    d->xtiled = ParseBool(value);
  } else if (name == "ytiled") {
    d->ytiled = ParseBool(value);
  } else if (name == "playcount") {
    d->play_count = ParseInt(value);
  }
}

}  // namespace

namespace {

// Skin numbers can be anything up to the int range; positions saturate instead of overflowing.
int AddClamped(int a, int b) {
  const long long sum = static_cast<long long>(a) + b;
  return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace

Rect ImageDescriptor::DestIn(const Rect& control_rect) const {
  if (!dest) return control_rect;
  // Both corners are measured from the control's top-left. A dest of 5,5,25,25 in a control at
  // 100,50 gives 105,55,125,75, whatever the control's size.
  return {AddClamped(control_rect.left, dest->left), AddClamped(control_rect.top, dest->top),
          AddClamped(control_rect.left, dest->right), AddClamped(control_rect.top, dest->bottom)};
}

Rect ImageDescriptor::SourceIn(const Size& image_size) const {
  const Rect whole{0, 0, image_size.cx, image_size.cy};
  if (!source) return whole;
  // A source wholly outside the image gives the all-zero Rect.
  return source->Intersect(whole);
}

void ApplyImageDescriptorItems(std::string_view items, ImageDescriptor* descriptor) {
  std::size_t pos = 0;
  const std::size_t size = items.size();
  while (true) {
    while (pos < size && IsSpace(items[pos])) ++pos;
    const std::size_t name_start = pos;
    while (pos < size && items[pos] != '=' && !IsSpace(items[pos])) ++pos;
    const std::string_view name = items.substr(name_start, pos - name_start);
    while (pos < size && IsSpace(items[pos])) ++pos;
    if (pos >= size || items[pos] != '=') return;
    ++pos;
    while (pos < size && IsSpace(items[pos])) ++pos;
    if (pos >= size || items[pos] != '\'') return;
    ++pos;
    const std::size_t close = items.find('\'', pos);
    if (close == std::string_view::npos) return;
    const std::string_view value = items.substr(pos, close - pos);
    if (!value.empty()) ApplyItem(name, value, descriptor);
    pos = close + 1;
    // A space must follow the closing quote directly, with more text after it. Further spaces are
    // then skipped at the top of the loop.
    if (pos + 1 >= size || items[pos] != ' ') return;
    ++pos;
  }
}

ImageDescriptor ParseImageDescriptor(std::string_view text) {
  ImageDescriptor d;
  // For a plain path such as "bk.png" the item reader finds no "=" and returns at once, so this
  // value stays. Items without file or res also leave the whole text here.
  d.file.assign(text);
  ApplyImageDescriptorItems(text, &d);
  return d;
}

}  // namespace ui::markup
