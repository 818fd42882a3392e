/*
 * Renders a window and its control tree as one JSON object and stores it in a file.
 * WriteInspectFile builds the file name and calls InspectJson, which writes the window's own
 * members and hands the root to AppendControl; that recurses through the boxes, with the helpers
 * appending to the same string. Text passes through JsonString for quoting, except raw attribute
 * values, which go in as they are.
 */
#include "skin/core/tree_dump.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "skin/core/attribute_table.h"
#include "skin/core/box.h"
#include "skin/core/display_scale.h"

namespace ui {

namespace {

// The extra members of a control's node: the attributes its classes mark for the dump, read through their getters;
// a class's own entry hides a base class's entry of the same name.
void AppendInspectAttributes(std::string& out, const Control* c) {
  std::vector<std::string_view> seen;
  for (const AttributeTable* t = &c->GetAttributeTable(); t; t = t->next()) {
    for (const AttributeEntry& e : t->entries()) {
      if (!e.inspect || !e.get || std::find(seen.begin(), seen.end(), e.name) != seen.end()) continue;
      // Recorded before the empty check below, so an empty raw value still hides a base class's
      // entry of that name.
      seen.push_back(e.name);
      const std::string value = e.get(*c);
      if (e.kind == AttributeKind::kRaw && value.empty()) continue;  // nothing to report (no browser yet)
      out += ",";
      out += JsonString(std::string(e.name));
      out += ":";
      // A raw getter must return finished JSON, since its value goes in without quotes or escapes.
      out += e.kind == AttributeKind::kRaw ? value : JsonString(value);
    }
  }
}

void AppendRect(std::string& out, const Rect& r) {
  out += "{\"left\":" + std::to_string(r.left) + ",\"top\":" + std::to_string(r.top) +
         ",\"right\":" + std::to_string(r.right) + ",\"bottom\":" + std::to_string(r.bottom) +
         ",\"width\":" + std::to_string(r.width()) + ",\"height\":" + std::to_string(r.height()) + "}";
}

void AppendControl(std::string& out, const Control* c, Point origin, double scale, int depth) {
  out += "{\"element\":" + JsonString(c->GetType());
  out += ",\"name\":" + JsonString(c->GetName());
  out += ",\"class\":" + JsonString(c->GetClass());
  out += ",\"text\":" + JsonString(c->GetInspectText());
  out += ",\"rect\":";
  // Scaled first, then moved by the window's screen corner: left 10 at scale 1.5 in a window at
  // 200 becomes 215.
  AppendRect(out, ScaleRect(c->GetPos(), scale).Offset(origin.x, origin.y));
  out += std::string(",\"visible\":") + (c->IsVisible() ? "true" : "false");
  out += std::string(",\"enabled\":") + (c->IsEnabled() ? "true" : "false");
  AppendInspectAttributes(out, c);
  // Controls that are not boxes, and boxes at depth 256, get an empty array; the root is at depth
  // 0.
  out += ",\"children\":[";
  // Deep trees are cut rather than risking the stack.
  if (auto* box = dynamic_cast<const Box*>(c); box && depth < 256) {
    for (size_t i = 0; i < box->GetCount(); ++i) {
      if (i) out += ',';
      AppendControl(out, box->GetItemAt(i), origin, scale, depth + 1);
    }
  }
  out += "]}";
}

}  // namespace

std::string JsonString(const std::string& text) {
  const std::string valid = base::utf8::MakeValid(text);
  std::string out = "\"";
  out.reserve(valid.size() + 2);
  for (const char c : valid) {
    // As a signed char, a UTF-8 byte of 0x80 or more would be negative and count as a control
    // character; unsigned, it is copied unchanged.
    const auto ch = static_cast<unsigned char>(c);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch < 0x20 || ch == 0x7f) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", ch);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

std::string InspectJson(const InspectWindow& w, const Control* root) {
  std::string out = "{\"class_name\":" + JsonString(w.class_name);
  out += ",\"title\":" + JsonString(w.title);
  out += ",\"xid\":" + std::to_string(w.xid);
  out += ",\"rect\":";
  AppendRect(out, w.screen_rect);
  out += std::string(",\"visible\":") + (w.visible ? "true" : "false");
  out += ",\"root\":";
  if (root) AppendControl(out, root, {w.screen_rect.left, w.screen_rect.top}, w.scale, 0);
  else out += "null";
  out += "}\n";
  return out;
}

bool WriteInspectFile(const std::string& folder, const InspectWindow& w, const Control* root) {
  if (folder.empty()) return false;
  // The result is not checked here; when there is no folder to write to, the write below fails and
  // gives false.
  g_mkdir_with_parents(folder.c_str(), 0700);
  // The class name comes from code, but keep it from naming a path outside the folder.
  std::string safe_name = w.class_name;
  for (char& ch : safe_name) {
    if (ch == '/' || ch == '\\') ch = '_';
  }
  // The window id keeps windows of one class apart: class a/b with id 42 gives a_b-42.json.
  const std::string path = folder + "/" + safe_name + "-" + std::to_string(w.xid) + ".json";
  const std::string json = InspectJson(w, root);
  return g_file_set_contents(path.c_str(), json.data(), static_cast<gssize>(json.size()), nullptr);
}

}  // namespace ui
