// A modal message box, the program's only kind of message: the kit's missing-skin error and the missing engine
// folder.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace platform {

enum class MessageBoxIcon { kNone, kInfo, kWarning, kError };

// Shows `text` under `title` with an OK button and waits until it is dismissed. `owner` may be null (the box is
// then centred on the screen). The text is shown as it is (no markup, no format directives).
void ShowMessageBox(GtkWindow* owner, const std::string& text, const std::string& title, MessageBoxIcon icon);

}  // namespace platform
