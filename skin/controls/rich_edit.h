// RichEdit: the text field of the window kit.
//
// A container (children share its area as in Box) that shows an editable text. In a window with a native
// container the text is a real GTK text widget placed on the control's text area (the rectangle less the padding
// and the border): a GtkTextView in a scrolled window for multi-line text, a GtkEntry for single-line and masked
// text. GTK gives caret, selection, clipboard and input methods; the kit draws the background, images, border,
// "focusedimage" and the prompt text under the transparent widget. Without a native container (preview, logic
// tests) the control keeps the text itself and draws it with Pango.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "skin/core/box.h"
#include "skin/core/native_parts.h"
#include "skin/core/render.h"

typedef struct _GtkWidget GtkWidget;

namespace ui {

// The most characters an edit holds.
constexpr int kRichEditMaxChars = 32767;
// The character shown for each character of a masked text.
constexpr char kRichEditMaskChar[] = "\u25CF";

struct EditAlign {
  HorAlign h = HorAlign::kLeft;
  VerAlign v = VerAlign::kTop;
  bool operator==(const EditAlign&) const = default;
};

// The words of an edit's "align" value: "left", "hcenter", "right", "top", "vcenter", "bottom", each found anywhere
// in the value, tested in that order so that later words win.
EditAlign ParseEditAlign(std::string_view value, EditAlign current);

// What of `text` may be inserted into an edit that holds `current_chars` characters (after the selection was
// removed): valid UTF-8, only the digits 0-9 when `number`, line breaks as "\n" when `multiline` and cut at the first
// line break otherwise, and no more characters than keep the text within `limit`.
std::string FilterEditInput(std::string_view text, int current_chars, int limit, bool number, bool multiline);

// The text as a masked field shows it: one mask character per character.
std::string MaskEditText(std::string_view text);

class RichEdit : public Box {
 public:
  RichEdit();
  ~RichEdit() override;

  std::string GetType() const override { return "RichEdit"; }

  void SetWindow(WindowHost* window, Box* parent, bool init = true) override;
  void SetPos(Rect rect, bool need_invalidate = true) override;
  void SetVisible(bool visible) override;
  void SetInternVisible(bool visible) override;
  void SetEnabled(bool enabled) override;
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  void HandleEvent(EventArgs& event) override;
  void ReleaseImages() override;
  void OnDisplayScaleChanged() override;

  // ---- Text ----
  std::string GetText() const;
  // Replaces the whole text (cut to the limit); the caret goes to the end. Raises no "textchange".
  void SetText(const std::string& text);
  // Sets the text to the language text of an id.
  void SetTextId(const std::string& id);
  int GetTextLength() const;
  // The text as drawn: masked in a password field.
  std::string GetDisplayText() const;
  int GetLimitText() const { return limit_; }
  // Characters the edit accepts; values outside 1..32767 mean 32767. Text already longer stays.
  void SetLimitText(int chars);

  // ---- Selection, in characters; `end` -1 means the end of the text ----
  void SetSel(int start, int end);
  void GetSel(int* start, int* end) const;
  void SetSelAll() { SetSel(0, -1); }
  void SetSelNone();
  std::string GetSelText() const;
  // Replaces the selection (or inserts at the caret) with `text`, within the limit; raises "textchange".
  void ReplaceSel(const std::string& text);
  // Clipboard operations as the keyboard does them (a masked field copies nothing). Without a native text widget
  // there is no clipboard: Copy and Paste do nothing, Cut removes the selection.
  void Copy();
  void Cut();
  void Paste();
  void Clear() { SetText(""); }

  // ---- Behaviour ----
  bool IsReadOnly() const { return read_only_; }
  void SetReadOnly(bool read_only);
  bool IsPassword() const { return password_; }
  void SetPassword(bool password);
  bool IsNumberOnly() const { return number_; }
  void SetNumberOnly(bool number);
  // The "multiline" setting; a masked field is single-line whatever it says.
  bool IsMultiLine() const { return multiline_; }
  bool IsEffectiveMultiLine() const { return multiline_ && !password_; }
  void SetMultiLine(bool multiline);
  bool IsWantTab() const { return want_tab_; }
  void SetWantTab(bool want);
  bool IsNeedReturnMsg() const { return want_return_msg_; }
  void SetNeedReturnMsg(bool want) { want_return_msg_ = want; }
  bool IsReturnMsgWantCtrl() const { return return_msg_want_ctrl_; }
  void SetReturnMsgWantCtrl(bool want) { return_msg_want_ctrl_ = want; }
  bool IsRich() const { return rich_; }
  void SetRich(bool rich) { rich_ = rich; }
  bool IsAutoVScroll() const { return auto_vscroll_; }
  bool IsAutoHScroll() const { return auto_hscroll_; }
  void SetAutoVScroll(bool on);
  void SetAutoHScroll(bool on);
  bool HasVScrollBar() const { return vscrollbar_; }
  bool HasHScrollBar() const { return hscrollbar_; }
  void EnableScrollBar(bool vertical, bool horizontal);
  // Whether Enter (or Ctrl+Enter) with these modifiers raises "return" instead of being typed.
  bool IsReturnKeyEvent(unsigned modifiers) const;

  // ---- Look ----
  const std::string& GetFont() const { return font_; }
  void SetFont(const std::string& font_id);
  const ColorName& GetTextColor() const { return text_color_; }
  void SetTextColor(const ColorName& color);
  const ColorName& GetDisabledTextColor() const { return disabled_text_color_; }
  void SetDisabledTextColor(const ColorName& color);
  const ColorName& GetCaretColor() const { return caret_color_; }
  void SetCaretColor(const ColorName& color);
  EditAlign GetAlign() const { return align_; }
  void SetAlign(EditAlign align);
  void SetFocusedImage(const std::string& descriptor);
  const Image& GetFocusedImage() const { return focused_image_; }

  // ---- Prompt ----
  bool IsPromptMode() const { return prompt_mode_; }
  void SetPromptMode(bool on);
  // The prompt text, else the language text of "prompttextid".
  std::string GetPromptText() const;
  void SetPromptText(const std::string& text);
  void SetPromptTextId(const std::string& id);
  const ColorName& GetPromptColor() const { return prompt_color_; }
  void SetPromptColor(const ColorName& color);
  // True while the prompt is drawn: prompt mode on, a prompt text, and no text.
  bool IsPromptShown() const;

  // The rectangle of the text: the control's rectangle less padding and border.
  Rect GetTextArea() const;
  // The GTK widget that takes the keys (entry or text view), or nullptr without one.
  GtkWidget* GetNativeWidget() const;

  // ---- For the native part ----
  // The native widget changed the text (typing, paste, IM): take it over and raise "textchange".
  void OnNativeTextChanged();
  // The native widget got the keyboard by GTK's own doing (a click, Tab): the kit's focus follows.
  void OnNativeFocusIn();
  // Keys pressed in the native widget; true when the edit handled them.
  bool OnNativeKey(unsigned keyval, unsigned modifiers);
  // The text colour for the current state, resolved.
  Argb CurrentTextColor() const;
  // True while the program, not the player, changes the text ("number" does not filter it).
  bool IsProgrammaticChange() const { return programmatic_; }

 protected:
  void OnAttributeApplied(AttributeEffect effect) override;
  void PaintStatusImage(cairo_t* cr) override;
  void PaintText(cairo_t* cr) override;

 private:
  // Creates, re-creates or drops the native widget to match the window and the single/multi-line choice.
  void UpdateNative();
  // Places and shows or hides the native widget by the control's area and visibility.
  void PlaceNative();
  // Gives the native widget the keyboard when it is shown and has not got it.
  void GrabNativeFocus();
  // Inserts text as typed: filtered, within the limit; raises "textchange" when anything changed.
  void InsertTyped(const std::string& text);
  void RaiseTextChange();
  TextOptions DrawOptions() const;

  std::unique_ptr<RichEditNative> native_;
  bool native_shown_ = false;

  std::string text_;
  int sel_start_ = 0;  // headless selection, in characters
  int sel_end_ = 0;
  int limit_ = kRichEditMaxChars;
  bool read_only_ = false;
  bool password_ = false;
  bool number_ = false;
  bool multiline_ = true;
  bool want_tab_ = true;
  bool want_return_msg_ = false;
  bool return_msg_want_ctrl_ = false;
  bool rich_ = false;
  bool auto_vscroll_ = false;
  bool auto_hscroll_ = false;
  bool vscrollbar_ = false;
  bool hscrollbar_ = false;

  std::string font_;
  ColorName text_color_;
  ColorName disabled_text_color_;
  ColorName caret_color_;
  EditAlign align_;
  Image focused_image_;

  bool prompt_mode_ = false;
  std::string prompt_text_;
  std::string prompt_text_id_;
  ColorName prompt_color_;

  // Set while the edit changes the native widget itself, so that its signals are not taken for user input.
  bool programmatic_ = false;
  bool syncing_focus_ = false;
  TextLayout text_layout_;
};

}  // namespace ui
