// The native parts a control may ask its window host for: the window an open drop-down list lives in, and the
// native widget of a text field. The GTK window layer implements them; hosts without a native window make none.
#pragma once

#include <memory>
#include <string>

#include "base/weak_ptr.h"
#include "skin/markup/geometry.h"

typedef struct _GtkWidget GtkWidget;

namespace ui {

class Control;
class RichEdit;
enum class VerAlign;

// The native window an open drop-down list lives in. The combo's window host opens it
// (WindowHost::OpenDropDown) and deletes it after its native window has gone.
class ComboDropDown {
 public:
  virtual ~ComboDropDown() = default;
  // The list, taken back out of the window; nullptr when the window no longer holds it.
  virtual std::unique_ptr<Control> TakeList() = 0;
  // Takes the window down.
  virtual void Dismiss() = 0;
  // Reads null once the window object is deleted.
  virtual base::WeakPtr<ComboDropDown> GetWeakPtr() = 0;
};

// The native widget that takes the keys of an edit and shows its text while it is shown. The edit's window host
// makes it (WindowHost::MakeNativeEdit); without one the edit types and draws its text itself.
class RichEditNative {
 public:
  virtual ~RichEditNative() = default;
  // The container it lives on, and whether it is the multi-line kind.
  virtual GtkWidget* container() const = 0;
  virtual bool multiline() const = 0;
  // The widget that takes the keys.
  virtual GtkWidget* key_widget() const = 0;
  virtual std::string GetText() const = 0;
  virtual void SetText(const std::string text) = 0;
  virtual void GetSel(int* start, int* end) const = 0;
  virtual void SetSel(int start, int end) = 0;
  virtual void ReplaceSel(const std::string text) = 0;
  // "copy-clipboard", "cut-clipboard" or "paste-clipboard".
  virtual void Clipboard(const char* signal) = 0;
  virtual bool HasFocus() const = 0;
  // Takes the keyboard (when shown), keeping caret and selection.
  virtual void GrabFocus() = 0;
  // Gives the keyboard back to the window.
  virtual void ReleaseFocus() = 0;
  // Follows the edit's settings (read-only, password, keys) and look (font, colours).
  virtual void ApplyBehaviour(const RichEdit& edit) = 0;
  virtual void ApplyStyle(const RichEdit& edit) = 0;
  // Places the widget on `area` (window client coordinates) and shows or hides it.
  virtual void Place(const Rect& area, bool visible, VerAlign valign, int content_height) = 0;
};

}  // namespace ui
