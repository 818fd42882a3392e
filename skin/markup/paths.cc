/*
 * Builds file paths for skin data by plain joining and then reduces them to one normal form.
 * ResolveFileReference and ResolveImagePath differ only in the base they put before a relative
 * path; both end in NormalizePath, which works on the text alone and does not look at the disk.
 */
#include "skin/markup/paths.h"

#include <vector>

namespace ui::markup {

std::string WithTrailingSlash(std::string_view folder) {
  std::string out(folder);
  // An empty folder stays empty; a slash would turn a relative path into an absolute one.
  if (!out.empty() && out.back() != '/' && out.back() != '\\') out.push_back('/');
  return out;
}

std::string MakeResourcePath(std::string_view resource_root, std::string_view theme_folder) {
  // No separator is put between the parts: "skins" and "blue" give "skinsblue/", so the root must
  // bring its own slash.
  std::string joined(resource_root);
  joined.append(theme_folder);
  return WithTrailingSlash(joined);
}

bool IsXmlTextReference(std::string_view reference) { return !reference.empty() && reference.front() == '<'; }

namespace {

bool IsAbsolute(std::string_view path) { return !path.empty() && (path.front() == '/' || path.front() == '\\'); }

}  // namespace

std::string ResolveFileReference(std::string_view reference, std::string_view resource_path) {
  if (IsAbsolute(reference)) return NormalizePath(reference);
  std::string joined(resource_path);
  joined.append(reference);
  return NormalizePath(joined);
}

std::string ResolveImagePath(std::string_view image_path, std::string_view resource_path,
                             std::string_view window_resource_path) {
  if (IsAbsolute(image_path)) return NormalizePath(image_path);
  std::string joined(resource_path);
  // The folders need their closing slash here too: "res/", "cef/" and "../a.png" give "res/a.png".
  joined.append(window_resource_path);
  joined.append(image_path);
  return NormalizePath(joined);
}

std::string NormalizePath(std::string_view path) {
  const bool absolute = IsAbsolute(path);
  std::vector<std::string_view> segments;
  std::size_t leading_parents = 0;  // ".." that climb above the start of a relative path
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = i;
    while (j < path.size() && path[j] != '/' && path[j] != '\\') ++j;
    const std::string_view segment = path.substr(i, j - i);
    if (segment.empty() || segment == ".") {
      // skipped
    } else if (segment == "..") {
      if (!segments.empty()) {
        segments.pop_back();
      } else if (!absolute) {
        // Counted only while no segment is left to remove, so "../a/../../b" gives "../../b".
        ++leading_parents;
      }
    } else {
      segments.push_back(segment);
    }
    i = j + 1;
  }
  std::string out;
  // Trailing slashes are not restored: "a/b/" gives "a/b", and "a/.." gives an empty string.
  out.reserve(path.size());
  if (absolute) out.push_back('/');
  for (std::size_t k = 0; k < leading_parents; ++k) out.append("../");
  for (std::size_t k = 0; k < segments.size(); ++k) {
    if (k > 0) out.push_back('/');
    out.append(segments[k]);
  }
  if (!absolute && out.size() >= 3 && segments.empty()) out.pop_back();  // "../" alone becomes ".."
  return out;
}

}  // namespace ui::markup
