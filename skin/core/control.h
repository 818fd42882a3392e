// The base of every control of the window kit.
//
// This header fixes the part of the control interface that code outside skin/ relies on (the browser control
// derives from Control and overrides the placement, position, visibility and event hooks below). The kit extends
// it with everything else a control needs.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/weak_ptr.h"
#include "skin/core/attribute_table.h"
#include "skin/markup/geometry.h"
#include "skin/core/image.h"
#include "skin/core/render.h"

namespace ui {

class Box;
class Control;
class WindowHost;

enum class EventType {
  kNone,
  kSetFocus,
  kKillFocus,
  kMouseEnter,
  kMouseLeave,
  kMouseMove,
  kButtonDown,
  kButtonUp,
  kDoubleClick,
  kContextMenu,
  kScrollWheel,
  kKeyDown,
  kKeyUp,
  kChar,
  kClick,
  kSelect,
  kUnselect,
  kValueChange,
  kReturn,
  kTab,
  kWindowClose,
  kTextChange,
  kSysKey,
  kSetCursor,
  kMouseHover,
  kRButtonDown,
  kRButtonUp,
  kScrollChange,
  kAll,  // handlers attached for kAll see every event of the control
};

struct EventArgs {
  EventType type = EventType::kNone;
  Control* sender = nullptr;
  Point mouse;          // window client coordinates
  unsigned key = 0;     // GDK key value for key events
  unsigned modifiers = 0;
  int wheel_delta = 0;
  std::string text;     // typed text for kChar
};

// A handler answers false to stop the event (later handlers and bubbling do not run).
using EventHandler = std::function<bool(EventArgs&)>;

// The skin's event names ("buttondown", "all", ...); kNone for a name that binds to nothing.
EventType EventTypeFromSkinName(const std::string& name);

enum class ControlState { kNormal, kHot, kPushed, kDisabled };
enum class HorAlign { kLeft, kCenter, kRight };
enum class VerAlign { kTop, kCenter, kBottom };
enum class CursorType { kArrow, kHand, kIBeam };

// Width and height: a number of pixels, or one of these.
constexpr int kLengthStretch = -1;
constexpr int kLengthAuto = -2;
constexpr int kDefaultMaxLength = 9999999;
// Lengths from skins (sizes, margins, paddings, offsets) are held within this many pixels either way, so that
// layout arithmetic cannot overflow whatever a skin writes.
constexpr int kMaxSkinLength = 100000;
int ClampLength(int v);
Rect ClampLength(const Rect& r);

// Reads the state out of an attribute name of the form prefix + state word + suffix ("hotimage", "forepushedimage",
// "selecteddisabledcolor"); false for any other name. Builds no strings.
bool StateFromAttributeName(std::string_view name, std::string_view prefix, std::string_view suffix,
                            ControlState* out);

// An ARGB colour named in the skin, resolved through the colour table when drawn.
using ColorName = std::string;

// Images of the four states, plus an optional set used while a check box is selected.
struct StateImages {
  Image normal, hot, pushed, disabled;
  Image& For(ControlState s) {
    switch (s) {
      case ControlState::kHot: return hot;
      case ControlState::kPushed: return pushed;
      case ControlState::kDisabled: return disabled;
      default: return normal;
    }
  }
};
struct StateColors {
  ColorName normal, hot, pushed, disabled;
  const ColorName& For(ControlState s) const {
    switch (s) {
      case ControlState::kHot: return hot;
      case ControlState::kPushed: return pushed;
      case ControlState::kDisabled: return disabled;
      default: return normal;
    }
  }
};

// A group of attributes most controls leave unset (state colours, state images): a null pointer until a skin sets
// one of them, so that thousands of plain controls stay small. Once made, a group lives as long as its owner, so
// references into it stay valid.
template <typename Group>
class LazyGroup {
 public:
  // The group, or an empty one when nothing was set.
  const Group& get() const {
    static const Group kEmpty;
    return part_ ? *part_ : kEmpty;
  }
  // The group, made on first use.
  Group& Make() {
    if (!part_) part_ = std::make_unique<Group>();
    return *part_;
  }
  bool IsSet() const { return part_ != nullptr; }
  void swap(LazyGroup& other) noexcept { part_.swap(other.part_); }

 private:
  std::unique_ptr<Group> part_;
};

class Animation;

class Control : public base::SupportWeakCallback {
 public:
  Control();
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The element name that makes this control ("Control", "Button", ...).
  virtual std::string GetType() const { return "Control"; }
  // True for controls that hold child controls (Box and everything derived from it).
  virtual bool IsContainer() const { return false; }
  // True for the button-like elements: the caption hit test leaves the mouse to them.
  virtual bool IsButtonLike() const { return false; }
  // The text this control shows, for the inspect dump; "" for controls without text.
  virtual std::string GetInspectText() const { return {}; }

  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  WindowHost* GetWindow() const { return window_; }
  Box* GetParent() const { return parent_; }

  // Places the control in a window under a parent container; runs Init once when `init` is set and a parent is
  // given. Called again when the control moves to another window.
  virtual void SetWindow(WindowHost* window, Box* parent, bool init = true);
  // Runs once, when the control first joins a window.
  virtual void Init();

  // Sets the control's rectangle in window client coordinates.
  virtual void SetPos(Rect rect, bool need_invalidate = true);
  const Rect& GetPos() const { return rect_; }

  // Own visibility, and the visibility a parent passes down; the control shows only when both are true.
  virtual void SetVisible(bool visible);
  virtual void SetInternVisible(bool visible);
  bool IsVisible() const { return visible_ && intern_visible_; }
  bool IsOwnVisible() const { return visible_; }

  // ---- Attributes ----
  // The attributes of this class (Control's own set), chained to nothing.
  static const AttributeTable& Attributes();
  // The table of the control's class, chained to the tables of its base classes: the order in which a name is
  // offered to the attribute sets.
  virtual const AttributeTable& GetAttributeTable() const;
  // Applies one skin attribute; false when no attribute set of this control knows the name.
  bool SetAttribute(std::string_view name, std::string_view value);
  // The value of an attribute in the skin's syntax; nullopt when no set reads that name back.
  std::optional<std::string> GetAttribute(std::string_view name) const;

  // Paints the part of the control inside `dirty` (window client coordinates).
  virtual void Paint(cairo_t* cr, const Rect& dirty);

  // Delivers an input or notification event to the control.
  virtual void HandleEvent(EventArgs& event);

  // Requests a repaint of the control's rectangle.
  void Invalidate();

  // ---- Attributes from lists and classes ----
  // Applies a list of pairs `a="1" b="2"`; stops at the first malformed pair.
  void ApplyAttributeList(std::string_view list);
  // Applies each class named (space separated): the global class table first, then the window's.
  void ApplyClasses(const std::string& names);
  const std::string& GetClass() const { return class_; }

  // ---- Size and placement ----
  int GetFixedWidth() const { return fixed_width_; }
  int GetFixedHeight() const { return fixed_height_; }
  void SetFixedWidth(int width);  // a pixel count, kLengthStretch or kLengthAuto; other negatives are ignored
  void SetFixedHeight(int height);
  int GetMinWidth() const { return min_width_; }
  int GetMinHeight() const { return min_height_; }
  int GetMaxWidth() const { return max_width_; }
  int GetMaxHeight() const { return max_height_; }
  void SetMinWidth(int v);
  void SetMinHeight(int v);
  void SetMaxWidth(int v);
  void SetMaxHeight(int v);
  const Rect& GetMargin() const { return margin_; }
  void SetMargin(const Rect& margin);
  HorAlign GetHorAlign() const { return halign_; }
  VerAlign GetVerAlign() const { return valign_; }
  void SetHorAlign(HorAlign a);
  void SetVerAlign(VerAlign a);
  bool IsFloat() const { return float_; }
  void SetFloat(bool f);
  Point GetRenderOffset() const { return render_offset_; }
  void SetRenderOffset(Point p);

  // The size the control would like, given the space on offer (used for "auto" sizes). The base answers its
  // fixed sizes, or 0 for auto and the available space for stretch.
  virtual Size EstimateSize(Size available);
  // Marks the control's size inputs as changed: its parent lays out again before the next paint.
  void Arrange();
  // Asks the window to lay out again (this control's own children changed).
  void RelayoutSelf();

  // ---- State ----
  ControlState GetState() const { return state_; }
  void SetState(ControlState s);
  bool IsEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  bool IsMouseEnabled() const { return mouse_enabled_; }
  void SetMouseEnabled(bool e) { mouse_enabled_ = e; }
  bool IsKeyboardEnabled() const { return keyboard_enabled_; }
  void SetKeyboardEnabled(bool e) { keyboard_enabled_ = e; }
  bool IsNoFocus() const { return no_focus_; }
  void SetNoFocus() { no_focus_ = true; }
  bool IsFocused() const;
  void SetFocus();
  bool IsContextMenuUsed() const { return menu_; }
  bool IsCacheUsed() const { return cache_; }
  bool IsReceivePointer() const { return receive_pointer_; }
  CursorType GetCursorType() const { return cursor_; }
  int GetAlpha() const { return alpha_; }
  void SetAlpha(int alpha);
  // 0..255: how far the hot state has faded in over the normal state.
  int GetHotAlpha() const { return hot_alpha_; }
  bool IsHotFadeOn() const { return fade_hot_; }

  // ---- Texts and data ----
  std::string GetToolTipText() const;  // the tooltip text, else the language text of "tooltiptextid"
  void SetToolTipText(const std::string& t) { extras_.Make().tooltip_text = t; }
  const std::string& GetDataID() const { return extras_.get().data_id; }
  void SetDataID(const std::string& d) { extras_.Make().data_id = d; }
  void SetUserData(std::shared_ptr<void> data) { extras_.Make().user_data = std::move(data); }
  const std::shared_ptr<void>& GetUserData() const { return extras_.get().user_data; }

  // ---- Look ----
  const ColorName& GetBkColor() const { return bk_color_; }
  void SetBkColor(const ColorName& c);
  void SetStateColor(ControlState s, const ColorName& c);
  const ColorName& GetStateColor(ControlState s) const { return state_colors_.get().For(s); }
  Image& GetBkImage() { return bk_image_; }
  void SetBkImage(const std::string& descriptor);
  void SetStateImage(ControlState s, const std::string& descriptor);
  void SetForeStateImage(ControlState s, const std::string& descriptor);
  Image& GetStateImage(ControlState s) { return state_images_.Make().For(s); }
  // Per-side border widths (the four-number form of "bordersize" and the side attributes).
  const Rect& GetBorderSize() const { return border_size_; }
  void SetBorderSize(const Rect& r);
  // Width of the border drawn all round, following "borderround" (the one-number form); resets the sides.
  int GetBorderWidth() const { return border_width_; }
  void SetBorderSize(int all);
  const ColorName& GetBorderColor() const { return border_color_; }
  void SetBorderColor(const ColorName& c);
  Size GetBorderRound() const { return border_round_; }
  void SetBorderRound(Size s);
  // The resource path of the control's window, used to resolve relative image paths.
  std::string GetWindowResourcePath() const;

  // ---- Events ----
  // Program handlers for the control's own events; kAll sees every event.
  void AttachEvent(EventType type, EventHandler handler);
  void AttachClick(EventHandler h) { AttachEvent(EventType::kClick, std::move(h)); }
  void AttachSelect(EventHandler h) { AttachEvent(EventType::kSelect, std::move(h)); }
  void AttachUnSelect(EventHandler h) { AttachEvent(EventType::kUnselect, std::move(h)); }
  // Handlers bound by the skin's "Event" elements; they run after the program's handlers, and only when those
  // answered true.
  void AttachXmlEvent(EventType type, EventHandler handler);
  void DetachEvent(EventType type);
  // Raises an event from this control: its handlers, then the bubbled handlers of every ancestor up to the root.
  // False when a handler stopped it. The control may be destroyed by a handler.
  bool SendEvent(EventArgs& args);
  bool SendEvent(EventType type);

  // ---- Hit testing ----
  // The deepest visible, enabled, mouse-taking control at `pt` (window client coordinates), or nullptr.
  virtual Control* FindControlAt(Point pt);
  // A button's action (a click by mouse or keyboard); false when the control cannot act now.
  virtual bool Activate();
  virtual bool IsActivatable() const { return IsVisible() && IsEnabled(); }

  // ---- Animations ----
  bool IsFadeAlpha() const { return fade_alpha_; }
  bool HasShowHideAnimation() const;
  // Shows or hides with the show/hide animations the skin switched on ("fadealpha", "fadewidth", ...); without any
  // it behaves as SetVisible.
  void SetFadeVisible(bool visible);
  // Runs pending animations to their end (tests and callers that need the final state at once). Controls that
  // animate more than their own show/hide and hot fades (a tab box's switch) finish those too.
  virtual void FinishAnimations();
  // Lets go of the decoded images this control and its children draw, and of its cached drawing, for a window that
  // stays hidden a long time; the next paint decodes them again.
  virtual void ReleaseImages();
  // The window's display scale changed: controls that place native children or hold drawings made at the old
  // scale bring them up to date.
  virtual void OnDisplayScaleChanged();

 protected:
  friend class Box;
  friend class Animation;
  // Painting steps, in drawing order.
  virtual void PaintBkColor(cairo_t* cr);
  virtual void PaintBkImage(cairo_t* cr);
  virtual void PaintStatusColor(cairo_t* cr);
  virtual void PaintStatusImage(cairo_t* cr);
  virtual void PaintText(cairo_t* cr);
  virtual void PaintBorder(cairo_t* cr);
  // Everything the control draws inside its rectangle, in order; `clip` limits the children.
  void PaintContent(cairo_t* cr, const Rect& clip);
  // Draws the control from its off-screen copy ("cache"), making the copy first when it is stale; false when the
  // control is too large for one.
  bool PaintFromCache(cairo_t* cr);
  // Children of containers, painted after the text and before the border.
  virtual void PaintChildren(cairo_t* cr, const Rect& dirty) { (void)cr; (void)dirty; }
  // Draws one image descriptor at the control's rectangle (or its "dest"), faded by `alpha` (0..255).
  bool DrawImage(cairo_t* cr, Image& image, int alpha = 255);
  // The rectangle the control draws into (its position plus the render offset and show/hide animation).
  Rect GetPaintRect() const;
  // Hooks for subclasses.
  virtual void OnStateChanged() {}
  // Runs after an attribute of any set took effect, with the entry's effects (controls with native parts follow
  // the change).
  virtual void OnAttributeApplied(AttributeEffect effect) { (void)effect; }
  // Runs the control's own handlers; false when stopped.
  bool FireOwnHandlers(EventArgs& args);
  // Starts or stops the hot fade towards `target` (0 or 255).
  void StartHotFade(bool to_hot);
  // Animated images drawn by this control move on by their frame delays while the control is shown.
  void ScheduleImageFrames();
  void OnImageFrameTimer();

  std::string name_;
  WindowHost* window_ = nullptr;
  Box* parent_ = nullptr;
  Rect rect_;
  bool visible_ = true;
  bool intern_visible_ = true;
  bool inited_ = false;

  std::string class_;
  int fixed_width_ = kLengthStretch;
  int fixed_height_ = kLengthStretch;
  int min_width_ = -1, min_height_ = -1;
  int max_width_ = kDefaultMaxLength, max_height_ = kDefaultMaxLength;
  Rect margin_;
  HorAlign halign_ = HorAlign::kLeft;
  VerAlign valign_ = VerAlign::kTop;
  bool float_ = false;
  Point render_offset_;

  ControlState state_ = ControlState::kNormal;
  bool enabled_ = true;
  bool mouse_enabled_ = true;
  bool keyboard_enabled_ = true;
  bool no_focus_ = false;
  bool menu_ = false;
  bool cache_ = false;
  bool receive_pointer_ = true;
  CursorType cursor_ = CursorType::kArrow;
  int alpha_ = 255;
  int hot_alpha_ = 0;
  bool fade_hot_ = false;
  bool fade_alpha_ = false;
  bool fade_width_ = false, fade_height_ = false;
  bool fade_from_left_ = false, fade_from_right_ = false, fade_from_top_ = false, fade_from_bottom_ = false;
  // Progress of the show/hide animation: 0 hidden, 255 shown.
  int show_progress_ = 255;

  // Attributes and handlers few controls get, kept apart so that a control without them stays small.
  struct Extras {
    std::string tooltip_text, tooltip_text_id, data_id;
    std::shared_ptr<void> user_data;
    ColorName bk_color1;
    std::map<EventType, std::vector<EventHandler>> handlers;
    std::map<EventType, std::vector<EventHandler>> xml_handlers;
  };
  LazyGroup<Extras> extras_;

  ColorName bk_color_;
  LazyGroup<StateColors> state_colors_;
  Image bk_image_;
  LazyGroup<StateImages> state_images_;
  LazyGroup<StateImages> fore_state_images_;
  Rect border_size_;
  int border_width_ = 0;
  ColorName border_color_;
  Size border_round_;

  std::unique_ptr<Animation> hot_animation_;
  std::unique_ptr<Animation> show_animation_;
  bool need_parent_layout_ = true;
  CairoSurfacePtr cache_surface_;
  bool cache_dirty_ = true;
  std::vector<Image*> playing_images_;
  bool frame_timer_pending_ = false;
};

}  // namespace ui
