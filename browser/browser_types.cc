/*
 * Reads a download's state from the engine on demand and passes the answers for downloads and file
 * choosers back to it. Each callback retains its engine object and gives at most one answer: the
 * first Continue or Cancel sets answered_, and later calls return early. The destructors call
 * Cancel, so a request nobody answered is cancelled.
 */
#include "browser/browser_types.h"

#include <utility>

namespace comp {

namespace {

// The engine's getters may return null, which std::string must not be built from.
std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

DownloadItem::DownloadItem(WebKitDownload* download) : download_(base::GObjectPtr<WebKitDownload>::Retain(download)) {}

std::string DownloadItem::url() const {
  WebKitURIRequest* request = download_ ? webkit_download_get_request(download_.get()) : nullptr;
  return request ? Str(webkit_uri_request_get_uri(request)) : std::string();
}

std::string DownloadItem::full_path() const {
  return download_ ? Str(webkit_download_get_destination(download_.get())) : std::string();
}

std::uint64_t DownloadItem::received_bytes() const {
  return download_ ? webkit_download_get_received_data_length(download_.get()) : 0;
}

std::uint64_t DownloadItem::total_bytes() const {
  // There is no response until the server has answered, so the size reads 0 until then.
  WebKitURIResponse* response = download_ ? webkit_download_get_response(download_.get()) : nullptr;
  return response ? webkit_uri_response_get_content_length(response) : 0;
}

BeforeDownloadCallback::BeforeDownloadCallback(WebKitDownload* download, std::string suggested_name)
    : download_(base::GObjectPtr<WebKitDownload>::Retain(download)), suggested_name_(std::move(suggested_name)) {}

BeforeDownloadCallback::~BeforeDownloadCallback() { Cancel(); }

void BeforeDownloadCallback::Continue(const std::string& path) {
  if (answered_ || !download_) return;
  std::string destination = path;
  // With path "/tmp/" and suggested name "a/b.pdf" the destination becomes "/tmp/b.pdf".
  if (!destination.empty() && destination.back() == '/') {
    // The suggested name comes from the server: keep only its last component.
    base::GCharPtr base_name(g_path_get_basename(suggested_name_.empty() ? "download" : suggested_name_.c_str()));
    destination += base_name.get();
  }
  // Must run before answered_ is set, or Cancel would return early and leave the download
  // undecided.
  if (destination.empty() || !g_path_is_absolute(destination.c_str())) {
    Cancel();
    return;
  }
  answered_ = true;
  webkit_download_set_destination(download_.get(), destination.c_str());
}

void BeforeDownloadCallback::Cancel() {
  if (answered_ || !download_) return;
  answered_ = true;
  webkit_download_cancel(download_.get());
}

FileDialogCallback::FileDialogCallback(WebKitFileChooserRequest* request)
    : request_(base::GObjectPtr<WebKitFileChooserRequest>::Retain(request)) {}

FileDialogCallback::~FileDialogCallback() { Cancel(); }

void FileDialogCallback::Continue(int, const std::vector<std::string>& file_paths) {
  if (answered_ || !request_) return;
  answered_ = true;
  // The pointers borrow from file_paths, which outlives the call; the null added last ends the
  // array.
  std::vector<const char*> files;
  for (const std::string& path : file_paths) files.push_back(path.c_str());
  files.push_back(nullptr);
  webkit_file_chooser_request_select_files(request_.get(), files.data());
}

void FileDialogCallback::Cancel() {
  if (answered_ || !request_) return;
  answered_ = true;
  webkit_file_chooser_request_cancel(request_.get());
}

}  // namespace comp
