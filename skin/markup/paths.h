// Paths in skin data: file references, the resource path and image paths. Paths use "/"; a "\" written in skin
// data is read as "/".
#pragma once

#include <string>
#include <string_view>

namespace ui::markup {

// `folder` with a "/" appended unless it is empty or already ends in "/" or "\".
std::string WithTrailingSlash(std::string_view folder);

// resource root + theme folder, ending in "/": the base of relative skin-file and image paths.
std::string MakeResourcePath(std::string_view resource_root, std::string_view theme_folder);

// True when `reference` is XML text itself (its first byte is "<").
bool IsXmlTextReference(std::string_view reference);

// The file named by a skin-file reference that is not XML text: an absolute path unchanged, a relative one
// appended to `resource_path`; then normalised (NormalizePath).
std::string ResolveFileReference(std::string_view reference, std::string_view resource_path);

// The file named by an image path: absolute unchanged, relative appended to resource path + window resource path;
// then normalised. "../public/bk/bk_shadow.png" in the window folder "cef" names <resource path>public/bk/bk_shadow.png.
std::string ResolveImagePath(std::string_view image_path, std::string_view resource_path,
                             std::string_view window_resource_path);

// Turns every "\" into "/", runs of "/" into one, and removes "." segments and ".." segments with the segment
// before them (a ".." at the start of a relative path stays; at the root of an absolute path it is dropped).
// Images are shared by this normalised path.
std::string NormalizePath(std::string_view path);

}  // namespace ui::markup
