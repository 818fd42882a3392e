#include "skin/markup/xml_reader.h"

#include <array>
#include <cstring>
#include <iterator>

#include "skin/markup/io.h"
#include "skin/markup/paths.h"
#include "skin/markup/utf8.h"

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

// Appends `raw` with the five entities decoded; any other "&" stays as written.
void AppendDecoded(std::string_view raw, std::string* out) {
  out->reserve(raw.size());
  std::size_t i = 0;
  while (true) {
    const std::size_t amp = raw.find('&', i);
    if (amp == std::string_view::npos) {
      out->append(raw.substr(i));
      return;
    }
    out->append(raw.substr(i, amp - i));
    const std::string_view rest = raw.substr(amp);
    struct Entity {
      std::string_view name;
      char value;
    };
    static constexpr Entity kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::size_t taken = 0;
    for (const Entity& e : kEntities) {
      if (rest.starts_with(e.name)) {
        out->push_back(e.value);
        taken = e.name.size();
        break;
      }
    }
    if (taken == 0) {
      out->push_back('&');
      taken = 1;
    }
    i = amp + taken;
  }
}

class Parser {
 public:
  explicit Parser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  XmlReadResult Run() {
    XmlReadResult result;
    if (Parse(&result.root)) {
      result.ok = true;
    } else {
      result.root = XmlElement{};
      result.error.assign(error_);
      const std::string_view at(error_at_, end_ - error_at_);
      result.error_context.assign(at.substr(0, internal::Utf8PrefixBytes(at, kXmlErrorContextChars)));
    }
    return result;
  }

 private:
  struct PendingAttribute {
    std::string_view name;
    std::string_view raw_value;
    bool has_entity;
  };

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

  const char* Find(char c) const {
    return static_cast<const char*>(std::memchr(p_, c, end_ - p_));
  }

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
        const char* lt = p_ < end_ && *p_ == '<' ? p_ : Find('<');
        if (lt == nullptr) {
          p_ = end_;
          if (open.size() > 2) return Fail(kXmlErrorEndTagStart, p_);
          while (!open.empty()) Close(&open);
          return true;
        }
        p_ = lt;
      }
      const char* tag_start = p_;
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
      element->name.assign(name);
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
      const char* close = Find('"');
      if (close == nullptr) return Fail(kXmlErrorAttributeString, p_);
      if (pending_.size() < kMaxXmlAttributes) {
        const std::string_view raw(p_, close - p_);
        pending_.push_back({name, raw, raw.find('&') != std::string_view::npos});
      }
      p_ = close + 1;
    }
    if (!pending_.empty()) {
      element->attributes.reserve(pending_.size());
      for (const PendingAttribute& p : pending_) {
        if (p.has_entity) {
          XmlAttribute& a = element->attributes.emplace_back(XmlAttribute{std::string(p.name), {}});
          AppendDecoded(p.raw_value, &a.value);
        } else {
          element->attributes.push_back(XmlAttribute{std::string(p.name), std::string(p.raw_value)});
        }
      }
    }
    return true;
  }

  const char* p_;
  const char* end_;
  std::string_view error_;
  const char* error_at_ = nullptr;
  std::vector<PendingAttribute> pending_;
  std::vector<std::vector<XmlElement>> scratch_;
};

XmlReadResult Failure(std::string_view message) {
  XmlReadResult r;
  r.error.assign(message);
  return r;
}

}  // namespace

const std::string* XmlElement::Attr(std::string_view attribute_name) const {
  for (const XmlAttribute& a : attributes) {
    if (a.name == attribute_name) return &a.value;
  }
  return nullptr;
}

XmlReadResult ReadXmlText(std::string_view bytes) {
  if (bytes.starts_with(kBom)) bytes.remove_prefix(kBom.size());
  // A NUL ends the text, as it ends a C string.
  if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size())) {
    bytes = bytes.substr(0, static_cast<const char*>(nul) - bytes.data());
  }
  if (internal::IsValidUtf8(bytes)) return Parser(bytes).Run();
  const std::string valid = internal::MakeValidUtf8(bytes);
  return Parser(valid).Run();
}

XmlReadResult ReadXmlFile(const std::string& file_reference, const std::string& resource_path) {
  if (IsXmlTextReference(file_reference)) return ReadXmlText(file_reference);
  std::string bytes;
  switch (internal::ReadRegularFile(ResolveFileReference(file_reference, resource_path), kMaxXmlFileSize, &bytes)) {
    case internal::FileReadStatus::kOk:
      return ReadXmlText(bytes);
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
