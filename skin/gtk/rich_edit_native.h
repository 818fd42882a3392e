// The native part of the kit's text field: a GtkEntry (single-line, masked) or a GtkTextView (multi-line) on the
// window's native container. The window base makes it for its edits.
#pragma once

#include <memory>

typedef struct _GtkWidget GtkWidget;

namespace ui {

class RichEdit;
class RichEditNative;

std::unique_ptr<RichEditNative> MakeRichEditNative(RichEdit& edit, GtkWidget* container, bool multiline);

}  // namespace ui
