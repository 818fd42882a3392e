/*
 * Builds a self-contained HTML document for a failed page: style and script are inline, so showing
 * it needs no further request. ErrorPageTextIdsFor only names the language strings; they have to
 * be looked up before BuildErrorPageHtml, which takes finished texts. Values that vary reach the
 * script through data- attributes, so kScript stays a constant and no text is ever pasted into
 * script code. Nothing is kept between calls.
 */
#include "browser/error_page.h"

#include <string_view>

namespace comp {

namespace {

// Covers both kinds of quote, so the result fits in attribute values as well as in element text.
// One pass over the input means the ampersand of an entity just written is not escaped again.
// UTF-8 text passes through unchanged, since no byte of a multi-byte character equals one of these
// five.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

bool IsWebAddress(std::string_view url) {
  auto starts = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      // Only the address is folded to lower case, so a prefix passed in must already be lower
      // case.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  return starts("http://") || starts("https://");
}

// The look of the login and game windows: deep blue panels, gold accents, the golden main button.
constexpr char kStyle[] = R"(
html,body{margin:0;height:100%;background:#10142a;color:#e8ecf5;
  font:14px "WenQuanYi Micro Hei","Noto Sans CJK SC",sans-serif;-webkit-user-select:none;user-select:none}
body{display:flex;align-items:center;justify-content:center;
  background:radial-gradient(ellipse at top,#1e2548 0%,#10142a 60%,#070a18 100%)}
.card{box-sizing:border-box;width:min(420px,88%);padding:22px 24px 20px;border:1px solid #7b6a3d;border-radius:8px;
  background:rgba(21,26,54,.92);box-shadow:0 6px 24px rgba(0,0,0,.45);text-align:center}
.mark{width:40px;height:40px;margin:0 auto 10px;border-radius:50%;border:2px solid #f0c070;color:#f0c070;
  font:bold 24px/40px sans-serif}
h1{margin:0 0 10px;font-size:18px;color:#f0c070;font-weight:bold}
p{margin:0 0 16px;line-height:1.6;color:#c9d1ea}
button{min-width:140px;padding:8px 22px;border:0;border-radius:6px;cursor:pointer;font:bold 15px inherit;
  font-family:inherit;color:#2a1d05;background:linear-gradient(#ffe3a3,#f0b454);box-shadow:0 0 10px rgba(240,192,112,.35)}
button:hover{background:linear-gradient(#fff0c8,#f5c26a)}
button:focus{outline:2px solid #ffe3a3;outline-offset:2px}
button:active{background:linear-gradient(#e9b860,#d99a3a)}
.note{margin:12px 0 0;font-size:12px;color:#8d97b5;min-height:1em}
)";

// Counts the client's own retry down; the client reloads the page itself, the script only shows when.
constexpr char kScript[] = R"(
(function(){
  var b=document.getElementById('retry');
  b.addEventListener('click',function(){
    var u=b.getAttribute('data-url');
    if(u){location.replace(u);}else{location.reload();}
  });
  var n=document.getElementById('note');
  var left=parseInt(n.getAttribute('data-seconds'),10);
  if(!(left>0))return;
  var show=function(){
    n.textContent=left>0?n.getAttribute('data-template').replace('#',String(left)):n.getAttribute('data-waiting');
  };
  show();
  var t=setInterval(function(){left--;show();if(left<=0)clearInterval(t);},1000);
})();
)";

}  // namespace

ErrorPageTextIds ErrorPageTextIdsFor(PageErrorKind kind) {
  switch (kind) {
    case PageErrorKind::kUnreachable:
      return {"STRID_ERROR_PAGE_UNREACHABLE_TITLE", "STRID_ERROR_PAGE_UNREACHABLE"};
    case PageErrorKind::kNameNotResolved:
      return {"STRID_ERROR_PAGE_NAME_TITLE", "STRID_ERROR_PAGE_NAME"};
    case PageErrorKind::kConnectionReset:
      return {"STRID_ERROR_PAGE_RESET_TITLE", "STRID_ERROR_PAGE_RESET"};
    case PageErrorKind::kTimeout:
      return {"STRID_ERROR_PAGE_TIMEOUT_TITLE", "STRID_ERROR_PAGE_TIMEOUT"};
    case PageErrorKind::kCertificate:
      return {"STRID_ERROR_PAGE_CERTIFICATE_TITLE", "STRID_ERROR_PAGE_CERTIFICATE"};
    case PageErrorKind::kCrashed:
      return {"STRID_ERROR_PAGE_CRASHED_TITLE", "STRID_ERROR_PAGE_CRASHED"};
    case PageErrorKind::kOther:
      // Leaves the switch for the general texts below, which also serve a value outside the enum.
      break;
  }
  return {"STRID_ERROR_PAGE_OTHER_TITLE", "STRID_ERROR_PAGE_OTHER"};
}

std::string BuildErrorPageHtml(PageErrorKind kind, const ErrorPageTexts& texts, const std::string& retry_url,
                               std::optional<std::chrono::milliseconds> retry_in) {
  // Rounds up to whole seconds, so a short wait still counts down: 1 ms gives 1, 1500 ms gives 2,
  // 2000 ms stays 2. At 0 the script returns before it writes any note.
  const long long seconds =
      retry_in ? std::chrono::duration_cast<std::chrono::seconds>(*retry_in + std::chrono::milliseconds(999)).count()
               : 0;
  std::string html;
  html += "<!DOCTYPE html><html><head><meta charset=\"utf-8\">";
  html += "<meta name=\"viewport\" content=\"width=device-width\"><title>" + Escape(texts.title) + "</title>";
  html += "<style>";
  html += kStyle;
  html += "</style></head><body data-error=\"";
  // Goes in unescaped, so the kind names must stay free of quotes and markup.
  html += PageErrorKindName(kind);
  html += "\"><div class=\"card\"><div class=\"mark\">!</div><h1>" + Escape(texts.title) + "</h1><p>" +
          Escape(texts.message) + "</p>";
  // Escaping would leave a "javascript:" address intact for location.replace to run, hence the
  // scheme check. An empty data-url counts as false in the script.
  html += "<button id=\"retry\" type=\"button\" autofocus data-url=\"" + (IsWebAddress(retry_url) ? Escape(retry_url) : "") +
          "\">" + Escape(texts.retry) + "</button>";
  // With 3 seconds the note shows 3, 2, 1 and then the waiting text.
  html += "<div class=\"note\" id=\"note\" data-seconds=\"" + std::to_string(seconds) + "\" data-template=\"" +
          Escape(texts.auto_retry) + "\" data-waiting=\"" + Escape(texts.waiting) + "\"></div>";
  // The script looks up the button and the note as soon as it runs, so it must come after both.
  html += "</div><script>";
  html += kScript;
  html += "</script></body></html>";
  return html;
}

}  // namespace comp
