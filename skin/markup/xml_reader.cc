#include "skin/markup/xml_reader.h"

#include <array>
#include <cstring>
#include <iterator>

#include "skin/markup/io.h"
#include "skin/markup/paths.h"
#include "base/utf8.h"

namespace ui::markup {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Element and attribute names: letters, digits, "_" and ":". Bytes of multi-byte characters count as letters.
constexpr std::array<bool, 256> MakeNameTable() {
  std::array<bool, 256> t{};
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  t['_'] = true;
  t[':'] = true;
  for (int c = 0x80; c < 256; ++c) t[c] = true;
  return t;
}
constexpr std::array<bool, 256> kNameChar = MakeNameTable();

inline bool IsNameChar(char c) { return kNameChar[static_cast<unsigned char>(c)]; }
inline bool IsSpace(char c) { return static_cast<unsigned char>(c) <= 32; }

// Decodes the five entities of `raw` in place (decoding only shrinks the text) and returns the decoded length; any
// other "&" stays as written.
std::size_t DecodeInPlace(char* raw, std::size_t size) {
  struct Entity {
    std::string_view name;
    char value;
  };
  static constexpr Entity kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::size_t in = 0, out = 0;
  while (in < size) {
    if (raw[in] != '&') {
      raw[out++] = raw[in++];
      continue;
    }
    const std::string_view rest(raw + in, size - in);
    std::size_t taken = 1;
    char value = '&';
    for (const Entity& e : kEntities) {
      if (rest.starts_with(e.name)) {
        value = e.value;
        taken = e.name.size();
        break;
      }
    }
    raw[out++] = value;
    in += taken;
  }
  return out;
}

class Parser {
 public:
  // Parses `text` in place: entities are decoded where they stand, and the tree points into it.
  explicit Parser(std::string* text) : p_(text->data()), end_(text->data() + text->size()) {}

  XmlReadResult Run() {
    XmlReadResult result;
    if (Parse(&result.root)) {
      result.ok = true;
    } else {
      result.root = XmlElement{};
      result.error.assign(error_);
      const std::string_view at(error_at_, end_ - error_at_);
      result.error_context.assign(at.substr(0, base::utf8::PrefixBytes(at, kXmlErrorContextChars)));
    }
    return result;
  }

 private:
  bool Fail(std::string_view message, const char* at) {
    error_ = message;
    error_at_ = at;
    return false;
  }

  void SkipSpace() {
    while (p_ < end_ && IsSpace(*p_)) ++p_;
  }

  std::string_view TakeName() {
    const char* start = p_;
    while (p_ < end_ && IsNameChar(*p_)) ++p_;
    return std::string_view(start, p_ - start);
  }

  char* Find(char c) const { return static_cast<char*>(std::memchr(p_, c, end_ - p_)); }

  // Walks the whole text with an explicit stack of open elements; `root` gets the first top-level element.
  // The children of open element k are collected in scratch_[k] and moved into an exactly sized vector when it
  // closes, which spares the repeated growth of every child vector.
  bool Parse(XmlElement* root) {
    std::vector<XmlElement*> open;
    open.reserve(32);
    bool have_root = false;
    XmlElement later_top_level;  // elements after the root are checked, then dropped

    while (true) {
      if (open.empty()) {
        SkipSpace();
        if (p_ == end_) return have_root ? true : Fail(kXmlErrorStartTag, p_);
        if (*p_ != '<') return Fail(kXmlErrorStartTag, p_);
      } else {
        // Content: text is skipped. The text may end while the root or one of its children is open.
        SkipSpace();  // the usual content between tags; cheaper than a search call
        char* lt = p_ < end_ && *p_ == '<' ? p_ : Find('<');
        if (lt == nullptr) {
          p_ = end_;
          if (open.size() > 2) return Fail(kXmlErrorEndTagStart, p_);
          while (!open.empty()) Close(&open);
          return true;
        }
        p_ = lt;
      }
      char* tag_start = p_;
      ++p_;
      SkipSpace();

      if (p_ < end_ && *p_ == '/') {
        if (open.empty()) return Fail(kXmlErrorUnmatchedClosing, tag_start);
        ++p_;
        SkipSpace();
        const char* name_at = p_;
        if (TakeName() != open.back()->name) return Fail(kXmlErrorUnmatchedClosing, name_at);
        SkipSpace();
        if (p_ == end_ || *p_ != '>') return Fail(kXmlErrorUnmatchedClosing, p_);
        ++p_;
        Close(&open);
        continue;
      }

      if (p_ < end_ && (*p_ == '!' || *p_ == '?')) {
        // A comment runs to the first "->", a processing instruction to the first "?>".
        const std::string_view terminator = *p_ == '!' ? "->" : "?>";
        const std::string_view rest(p_ + 1, end_ - p_ - 1);
        const std::size_t at = rest.find(terminator);
        p_ = at == std::string_view::npos ? end_ : p_ + 1 + at + terminator.size();
        continue;
      }

      const char* name_at = p_;
      const std::string_view name = TakeName();
      if (p_ == end_ || name.empty()) return Fail(kXmlErrorElementName, name_at);
      if (open.size() >= kMaxXmlDepth) return Fail(kXmlErrorTooDeep, tag_start);

      XmlElement* element;
      if (!open.empty()) {
        // Stable while this element is open: its siblings are only added after it closes.
        element = &scratch_[open.size() - 1].emplace_back();
      } else if (!have_root) {
        element = root;
        have_root = true;
      } else {
        later_top_level = XmlElement{};
        element = &later_top_level;
      }
      element->name = name;
      if (!ParseAttributes(element)) return false;

      if (p_ < end_ && *p_ == '>') {
        ++p_;
        open.push_back(element);
        if (scratch_.size() < open.size()) scratch_.resize(open.size());
      } else if (end_ - p_ >= 2 && p_[0] == '/' && p_[1] == '>') {
        p_ += 2;
      } else {
        return Fail(kXmlErrorStartTagClosing, p_);
      }
    }
  }

  // Closes the innermost open element: its collected children become its own.
  void Close(std::vector<XmlElement*>* open) {
    std::vector<XmlElement>& collected = scratch_[open->size() - 1];
    if (!collected.empty()) {
      open->back()->children.assign(std::make_move_iterator(collected.begin()),
                                    std::make_move_iterator(collected.end()));
      collected.clear();
    }
    open->pop_back();
  }

  // Reads attributes up to the ">" or "/" that ends the start tag; leaves p_ there.
  bool ParseAttributes(XmlElement* element) {
    pending_.clear();
    while (true) {
      SkipSpace();
      if (p_ == end_ || *p_ == '>' || *p_ == '/') break;
      const std::string_view name = TakeName();
      SkipSpace();
      if (p_ == end_ || *p_ != '=') return Fail(kXmlErrorAttributes, p_);
      ++p_;
      SkipSpace();
      if (p_ == end_ || *p_ != '"') return Fail(kXmlErrorAttributeValue, p_);
      ++p_;
      char* close = Find('"');
      if (close == nullptr) return Fail(kXmlErrorAttributeString, p_);
      if (pending_.size() < kMaxXmlAttributes) {
        // The value lies behind the reading position from here on, so it can be decoded where it stands.
        std::size_t size = close - p_;
        if (std::memchr(p_, '&', size) != nullptr) size = DecodeInPlace(p_, size);
        pending_.push_back({name, std::string_view(p_, size)});
      }
      p_ = close + 1;
    }
    if (!pending_.empty()) element->attributes.assign(pending_.begin(), pending_.end());
    return true;
  }

  char* p_;
  char* end_;
  std::string_view error_;
  const char* error_at_ = nullptr;
  std::vector<XmlElementAttribute> pending_;
  std::vector<std::vector<XmlElement>> scratch_;
};

XmlReadResult Failure(std::string_view message) {
  XmlReadResult r;
  r.error.assign(message);
  return r;
}

}  // namespace

const std::string_view* XmlElement::Attr(std::string_view attribute_name) const {
  for (const XmlElementAttribute& a : attributes) {
    if (a.name == attribute_name) return &a.value;
  }
  return nullptr;
}

namespace {

// Reads text the result may keep: the byte-order mark and anything from a NUL on are cut off, text that is not
// UTF-8 is mended, and the tree is made in place.
XmlReadResult ReadOwnedText(std::string text) {
  if (std::string_view(text).starts_with(kBom)) text.erase(0, kBom.size());
  // A NUL ends the text, as it ends a C string.
  if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
    text.resize(static_cast<const char*>(nul) - text.data());
  }
  if (!base::utf8::IsValid(text)) text = base::utf8::MakeValid(text);
  // Held by pointer: the tree points into the characters, which must not move with the result.
  auto owned = std::make_shared<std::string>(std::move(text));
  XmlReadResult result = Parser(owned.get()).Run();
  if (result.ok) result.text = std::move(owned);
  return result;
}

}  // namespace

XmlReadResult ReadXmlText(std::string_view bytes) { return ReadOwnedText(std::string(bytes)); }

XmlReadResult ReadXmlFile(const std::string& file_reference, const std::string& resource_path) {
  if (IsXmlTextReference(file_reference)) return ReadXmlText(file_reference);
  std::string bytes;
  switch (internal::ReadRegularFile(ResolveFileReference(file_reference, resource_path), kMaxXmlFileSize, &bytes)) {
    case internal::FileReadStatus::kOk:
      return ReadOwnedText(std::move(bytes));
    case internal::FileReadStatus::kCannotOpen:
      return Failure(kXmlErrorOpening);
    case internal::FileReadStatus::kEmpty:
      return Failure(kXmlErrorEmpty);
    case internal::FileReadStatus::kTooLarge:
      return Failure(kXmlErrorTooLarge);
    case internal::FileReadStatus::kShortRead:
      break;
  }
  return Failure(kXmlErrorReading);
}

}  // namespace ui::markup
