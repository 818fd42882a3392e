#include "platform/code_page.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>

#include "base/utf8.h"

namespace platform {
namespace {

// True for the names iconv knows UTF-8 by.
bool IsUtf8Name(std::string_view name) {
  auto equals = [&](std::string_view other) {
    return name.size() == other.size() && std::equal(name.begin(), name.end(), other.begin(), [](char a, char b) {
             return (a >= 'a' && a <= 'z' ? static_cast<char>(a - 'a' + 'A') : a) == b;
           });
  };
  return equals("UTF-8") || equals("UTF8");
}

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

std::string CurrentCodePage() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && *codeset ? codeset : "UTF-8";
}

std::string CodePageToUtf8(std::string_view bytes, const std::string& code_page) {
  std::string name = code_page;
  if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) name = "CP" + name;
  // iconv's UTF-8 decoder lets sequences above U+10FFFF through (even five- and six-byte forms), so UTF-8 is read
  // by our rules.
  if (IsUtf8Name(name)) return base::utf8::MakeValid(bytes);
  Iconv cd("UTF-8", name.c_str());
  if (!cd.ok()) return base::utf8::MakeValid(bytes);

  std::string out;
  std::string in(bytes);
  char* in_ptr = in.data();
  size_t in_left = in.size();
  char buffer[256];
  while (in_left > 0) {
    char* out_ptr = buffer;
    size_t out_left = sizeof buffer;
    const size_t rc = iconv(cd.get(), &in_ptr, &in_left, &out_ptr, &out_left);
    out.append(buffer, static_cast<size_t>(out_ptr - buffer));
    if (rc != static_cast<size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ: a byte that starts no character; EINVAL: a character cut off at the end.
    out += base::utf8::kReplacement;
    ++in_ptr;
    --in_left;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
  }
  // Some of iconv's decoders (UCS-4 among them) pass code points above U+10FFFF on as well.
  return base::utf8::IsValid(out) ? out : base::utf8::MakeValid(out);
}

}  // namespace platform
