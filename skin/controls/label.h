// Text-bearing controls: the label set (text, textid, font, per-state text colours, padding, alignment, ellipsis,
// single line or wrapped, whole lines only) on top of a plain control (Label) or a container (LabelBox).
#pragma once

#include <memory>
#include <string>

#include "skin/core/box.h"
#include "skin/core/control.h"
#include "skin/core/render.h"

namespace ui {

template <typename Base>
class LabelTemplate : public Base {
 public:
  LabelTemplate();

  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  Size EstimateSize(Size available) override;

  // The text shown: "text", or when it is empty the language text of "textid" (looked up each time).
  std::string GetText() const;
  std::string GetInspectText() const override { return GetText(); }
  const std::string& GetUTF8TextRaw() const { return text_; }
  void SetText(const std::string& text);
  const std::string& GetTextId() const { return text_id_; }
  void SetTextId(const std::string& id);
  const std::string& GetFont() const { return font_; }
  void SetFont(const std::string& font_id);
  TextStyle GetTextStyle() const { return text_style_; }
  void SetTextStyle(TextStyle style);
  const Rect& GetTextPadding() const { return text_padding_; }
  void SetTextPadding(const Rect& r);
  bool IsSingleLine() const { return single_line_; }
  void SetSingleLine(bool s);
  void SetStateTextColor(ControlState s, const ColorName& c);
  const ColorName& GetStateTextColor(ControlState s) const { return text_colors_.get().For(s); }
  // The colour name used in a state, with the fallbacks of the label set.
  ColorName ResolveTextColorName(ControlState s) const;

 protected:
  void PaintText(cairo_t* cr) override;
  virtual ColorName CurrentTextColorName() const;

  std::string text_;
  std::string text_id_;
  std::string font_;
  TextStyle text_style_;
  Rect text_padding_;
  bool single_line_ = true;
  bool end_ellipsis_ = true;
  bool line_limit_ = false;
  LazyGroup<StateColors> text_colors_;
  bool disabled_text_color_set_ = false;
  // Made when the text is first measured or drawn: the items of a long list that never come into view need none.
  std::unique_ptr<TextLayout> text_layout_;
  TextLayout& Layout();
};

class Label : public LabelTemplate<Control> {
 public:
  Label();
  std::string GetType() const override { return "Label"; }
};

class LabelBox : public LabelTemplate<Box> {
 public:
  LabelBox();
  std::string GetType() const override { return "LabelBox"; }
};

// Parses the words of an "align" value into a text style (starting from `style`).
TextStyle ApplyAlignWords(TextStyle style, const std::string& value);

}  // namespace ui
