// A modal message box: the only kind of message the kit shows (the missing-skin error, for one).
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace ui {

enum class MessageBoxIcon { kInfo, kWarning, kError };

// Shows `text` under `title` with an OK button and waits until it is dismissed. `owner` may be null. The text is
// shown as it is (no markup, no format directives).
void ShowMessageBox(GtkWindow* owner, const std::string& text, const std::string& title, MessageBoxIcon icon);

}  // namespace ui
