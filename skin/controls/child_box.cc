#include "skin/controls/child_box.h"

#include <map>
#include <memory>

#include "skin/core/global_manager.h"
#include "skin/markup/io.h"
#include "skin/markup/paths.h"
#include "skin/markup/xml_reader.h"
#include "skin/core/window_builder.h"

namespace ui {
namespace {

// A file whose ChildBox names the file again (or a longer cycle) must not build without end.
constexpr int kMaxNestedChildBoxes = 16;
thread_local int g_nesting = 0;

// Skin texts by resolved path. Skin work runs on the UI thread only.
std::map<std::string, std::string>& StoredTexts() {
  static std::map<std::string, std::string> texts;
  return texts;
}

// The XML text a file reference stands for, read once per file; empty when the file cannot be read.
std::string TextOf(const std::string& reference) {
  if (markup::IsXmlTextReference(reference)) return reference;
  const std::string path = markup::ResolveFileReference(reference, GlobalManager::GetResourcePath());
  auto& texts = StoredTexts();
  if (auto it = texts.find(path); it != texts.end()) return it->second;
  std::string bytes;
  if (markup::internal::ReadRegularFile(path, markup::kMaxXmlFileSize, &bytes) != markup::internal::FileReadStatus::kOk) {
    return {};
  }
  // Kept as XML text, which the builder knows by its first "<": the byte-order mark and leading blanks go.
  size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (start < bytes.size() && static_cast<unsigned char>(bytes[start]) <= 32) ++start;
  bytes.erase(0, start);
  if (!markup::IsXmlTextReference(bytes)) return {};
  return texts[path] = std::move(bytes);
}

}  // namespace

const AttributeTable& ChildBox::Attributes() {
  static constexpr AttributeEntry kEntries[] = {
      TextEntry<&ChildBox::SetChildXmlFile, &ChildBox::GetChildXmlFile>("xmlfile"),
  };
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &Box::Attributes());
  return kTable;
}

void ChildBox::SetWindow(WindowHost* window, Box* parent, bool init) {
  Box::SetWindow(window, parent, init);
  if (init && window && !parent && !inited_) {
    inited_ = true;
    Init();
  }
}

void ChildBox::Init() {
  Box::Init();
  if (xml_file_.empty()) return;
  std::unique_ptr<Control> built;
  // Held over the build and the adding: child boxes inside the result build their own files when they are added.
  ++g_nesting;
  if (g_nesting <= kMaxNestedChildBoxes) {
    const std::string text = TextOf(xml_file_);
    // Without a window: the file's own classes and the window's classes stay out of it.
    if (!text.empty()) built = WindowBuilder::CreateOwned(text, nullptr);
  }
  RemoveAll();
  if (built) Add(std::move(built));
  --g_nesting;
}

void ChildBox::ForgetStoredFiles() { StoredTexts().clear(); }

}  // namespace ui
