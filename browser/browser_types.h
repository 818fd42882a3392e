// What the browser control's events carry: small value types over the engine's objects, so that handlers of the
// windows read plain fields and answer through explicit callbacks.
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/gobject_ptr.h"
#include "browser/navigation_request.h"

namespace comp {

// A browser is one engine view.
using Browser = WebKitWebView;

// Addresses longer than this (the common browser limit, 2 MiB) are refused where they come in, before anything
// copies or reads them: a page cannot make the client copy, search or show an address of tens of megabytes.
inline constexpr std::size_t kMaxAddressLength = 2 * 1024 * 1024;

// The frame an event concerns. The engine's UI process sees frames only by name: navigation decisions carry the
// target frame's name (empty for the main frame, and also for an unnamed sub-frame, which therefore counts as
// main), address and load events concern the main frame only.
struct FrameInfo {
  bool is_main = true;
  std::string name;
};

// What was under the mouse when the context menu was asked for (before-context-menu, context-menu-command).
struct ContextMenuParams {
  // WebKitHitTestResultContext bits: DOCUMENT (the page or a frame), LINK, IMAGE, MEDIA, EDITABLE, SELECTION.
  unsigned type_flags = 0;
  std::string link_url;
  std::string image_url;
  std::string media_url;

  bool IsPageOrFrame() const { return (type_flags & WEBKIT_HIT_TEST_RESULT_CONTEXT_DOCUMENT) != 0; }
};

// A download as the download events see it.
class DownloadItem {
 public:
  explicit DownloadItem(WebKitDownload* download);
  std::string url() const;
  std::string full_path() const;  // local path of the destination, empty until chosen
  std::uint64_t received_bytes() const;
  std::uint64_t total_bytes() const;  // 0 when unknown
  bool is_complete() const { return complete_; }
  bool is_canceled() const { return failed_; }
  bool is_in_progress() const { return !complete_ && !failed_; }
  WebKitDownload* native() const { return download_.get(); }

 private:
  friend class BrowserHandler;
  base::GObjectPtr<WebKitDownload> download_;
  bool complete_ = false;
  bool failed_ = false;
};

// Answer of the before-download event: Continue starts the download into `path` (an absolute file path, or a
// folder to which the suggested name is appended when it ends in "/"). A callback dropped without Continue
// cancels the download.
class BeforeDownloadCallback {
 public:
  BeforeDownloadCallback(WebKitDownload* download, std::string suggested_name);
  ~BeforeDownloadCallback();
  BeforeDownloadCallback(const BeforeDownloadCallback&) = delete;
  BeforeDownloadCallback& operator=(const BeforeDownloadCallback&) = delete;
  void Continue(const std::string& path);
  void Cancel();

 private:
  base::GObjectPtr<WebKitDownload> download_;
  std::string suggested_name_;
  bool answered_ = false;
};

// Lets the download-updated event stop a running download.
class DownloadItemCallback {
 public:
  explicit DownloadItemCallback(WebKitDownload* download)
      : download_(base::GObjectPtr<WebKitDownload>::Retain(download)) {}
  void Cancel() { if (download_) webkit_download_cancel(download_.get()); }

 private:
  base::GObjectPtr<WebKitDownload> download_;
};

enum class FileDialogMode { kOpen, kOpenMultiple };

struct FileDialogParams {
  FileDialogMode mode = FileDialogMode::kOpen;
  std::string title;
  std::string default_path;
  std::vector<std::string> accept_filters;  // MIME types or extensions the page accepts
  int selected_filter = 0;
};

// Answer of the file-dialog event. A callback dropped without an answer cancels the choice.
class FileDialogCallback {
 public:
  explicit FileDialogCallback(WebKitFileChooserRequest* request);
  ~FileDialogCallback();
  FileDialogCallback(const FileDialogCallback&) = delete;
  FileDialogCallback& operator=(const FileDialogCallback&) = delete;
  void Continue(int selected_filter, const std::vector<std::string>& file_paths);
  void Cancel();

 private:
  friend class BrowserHandler;
  base::GObjectPtr<WebKitFileChooserRequest> request_;
  bool answered_ = false;
};

}  // namespace comp
