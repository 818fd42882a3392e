// The base control: its place in the window and in its parent's layout (SetPos to EstimateSize), its states and
// their colours and images, painting from the background to the border (Paint to PaintBorder, animated images
// included), its events (AttachEvent to HandleEvent), and showing and hiding with a fade. About 730 lines, because
// every control of the kit is all of these at once; its attribute table is in control_attributes.cc.
#include "skin/core/control.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "base/thread_manager.h"
#include "skin/core/animation.h"
#include "skin/core/box.h"
#include "skin/core/global_manager.h"
#include "skin/markup/values.h"
#include "skin/core/render.h"
#include "skin/core/window_host.h"

namespace ui {
namespace {

// Full-range duration; StartHotFade scales it down by the distance still to cover, so reversing a
// half-finished fade takes about half as long.
constexpr int kHotFadeMs = 150;
constexpr int kShowFadeMs = 200;
// Classes may name classes; a cycle must not recurse without end.
constexpr int kMaxClassDepth = 16;
// Counts nested ApplyClasses calls on this thread. A class list can set an attribute that applies
// further classes, so the depth has to outlive a single call and be given back when each one
// returns.
thread_local int g_class_depth = 0;

int ClampAlpha(int v) { return std::clamp(v, 0, 255); }

// A class is applied to every control that names it, often to thousands alike (the items of a list): each distinct
// attribute list is parsed once. Only the UI thread builds controls.
constexpr size_t kMaxParsedLists = 256;
using ParsedList = std::shared_ptr<const std::vector<markup::XmlAttribute>>;

// Returns a shared list rather than a reference into the cache. Applying a list can parse others
// and reach the size limit, which empties the whole cache, while the caller is still walking its
// own list. The map is deliberately left undestroyed at exit and has no lock, so it must stay on
// the UI thread.
ParsedList ParsedAttributeList(const std::string& list) {
  static auto* cache = new std::unordered_map<std::string, ParsedList>();
  if (auto it = cache->find(list); it != cache->end()) return it->second;
  if (cache->size() >= kMaxParsedLists) cache->clear();
  auto parsed = std::make_shared<const std::vector<markup::XmlAttribute>>(markup::ParseAttributeList(list));
  cache->emplace(list, parsed);
  return parsed;
}

}  // namespace

// Cuts the prefix and suffix off an attribute name and matches what is left against the four state
// words. With an empty prefix and the suffix "color", "hotcolor" leaves "hot" and gives kHot. On
// failure `out` is left as it was, so callers must test the result first.
bool StateFromAttributeName(std::string_view name, std::string_view prefix, std::string_view suffix,
                            ControlState* out) {
  static constexpr std::pair<std::string_view, ControlState> kStates[] = {{"normal", ControlState::kNormal},
                                                                           {"hot", ControlState::kHot},
                                                                           {"pushed", ControlState::kPushed},
                                                                           {"disabled", ControlState::kDisabled}};
  // The size test comes first for two reasons: it demands at least one character between the
  // affixes, and it keeps the unsigned subtraction below from wrapping when prefix and suffix
  // would overlap in a short name.
  if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
    return false;
  }
  const std::string_view word = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  for (const auto& [state_word, state] : kStates) {
    if (word == state_word) {
      *out = state;
      return true;
    }
  }
  return false;
}

// Limits lengths in both directions, so that later sums and products of skin values stay in a
// manageable range. Negative lengths pass through, which means setters that cannot take them must
// reject them separately.
int ClampLength(int v) { return std::clamp(v, -kMaxSkinLength, kMaxSkinLength); }
Rect ClampLength(const Rect& r) {
  return {ClampLength(r.left), ClampLength(r.top), ClampLength(r.right), ClampLength(r.bottom)};
}

// The lookup is exact and case-sensitive. An unknown name gives kNone, which the caller has to
// tell apart from a real event.
EventType EventTypeFromSkinName(const std::string& name) {
  static const std::unordered_map<std::string, EventType> kNames = {
      {"all", EventType::kAll},
      {"keydown", EventType::kKeyDown},
      {"keyup", EventType::kKeyUp},
      {"char", EventType::kChar},
      {"syskey", EventType::kSysKey},
      {"setfocus", EventType::kSetFocus},
      {"killfocus", EventType::kKillFocus},
      {"setcursor", EventType::kSetCursor},
      {"mousemove", EventType::kMouseMove},
      {"mouseenter", EventType::kMouseEnter},
      {"mouseleave", EventType::kMouseLeave},
      {"mousehover", EventType::kMouseHover},
      {"buttondown", EventType::kButtonDown},
      {"buttonup", EventType::kButtonUp},
      {"rbuttondown", EventType::kRButtonDown},
      {"doubleclick", EventType::kDoubleClick},
      {"select", EventType::kSelect},
      {"unselect", EventType::kUnselect},
      {"menu", EventType::kContextMenu},
      {"scrollwheel", EventType::kScrollWheel},
      {"scrollchange", EventType::kScrollChange},
      {"valuechange", EventType::kValueChange},
      {"return", EventType::kReturn},
      {"tab", EventType::kTab},
      {"windowclose", EventType::kWindowClose},
  };
  auto it = kNames.find(name);
  return it == kNames.end() ? EventType::kNone : it->second;
}

Control::Control() = default;

// Tells the window that this control is going, while the pointer still identifies it. By now the
// derived parts are already destroyed, so the window must not expect overridden methods to run.
Control::~Control() {
  if (window_) window_->ControlRemoved(this);
}

// Can be called again when a control moves to another window or parent, but Init runs once in its
// lifetime. It waits for a call with both `init` and a parent, so a control without a parent stays
// uninitialised.
void Control::SetWindow(WindowHost* window, Box* parent, bool init) {
  window_ = window;
  parent_ = parent;
  if (init && parent && !inited_) {
    // Set before Init, so that a SetWindow call made from inside Init does not start it a second
    // time.
    inited_ = true;
    Init();
  }
}

void Control::Init() {}

void Control::SetPos(Rect rect, bool need_invalidate) {
  // Cleared before the equality test, because being placed answers the layout request even when
  // the rectangle comes out the same.
  need_parent_layout_ = false;
  if (rect == rect_) return;
  // The old area is invalidated before the change and the new one after it; with one of them
  // missing, a moved control would leave its former image behind or not appear in its new place.
  if (need_invalidate) Invalidate();
  rect_ = rect;
  if (need_invalidate) Invalidate();
}

void Control::SetVisible(bool visible) {
  // A direct call overrides a running fade. Stopping it and resetting the progress happen before
  // the equality test, so that a control already visible but half faded is drawn in full from its
  // next paint on.
  if (show_animation_) show_animation_->Stop();
  show_progress_ = 255;
  if (visible_ == visible) return;
  // Repaint the area while the control still covers it.
  if (!visible) Invalidate();
  visible_ = visible;
  Arrange();
}

void Control::SetInternVisible(bool visible) {
  if (intern_visible_ == visible) return;
  intern_visible_ = visible;
  if (!visible && window_) {
    // A hidden control can hold neither focus nor capture.
    if (window_->GetFocusControl() == this) window_->SetFocusControl(nullptr);
  }
}

void Control::Invalidate() {
  // Off-screen copies of this control and of its ancestors no longer show it as it is.
  cache_dirty_ = true;
  // The whole parent chain is marked, even when this control is hidden or has no window, because
  // an ancestor's copy contains its descendants' pixels. Stopping at the parent would let a cached
  // grandparent go on showing old content.
  for (Box* p = parent_; p; p = p->GetParent()) p->cache_dirty_ = true;
  if (window_ && IsVisible() && !rect_.IsEmpty()) {
    Rect r = rect_.Offset(render_offset_.x, render_offset_.y);
    window_->Invalidate(r);
  }
}

// Requests a new layout rather than doing one. Each ancestor is marked because a changed size here
// can alter the automatic size of the boxes above, and a box whose rectangle stays equal would
// otherwise have no reason to place its children again.
void Control::Arrange() {
  need_parent_layout_ = true;
  for (Box* p = parent_; p; p = p->GetParent()) p->MarkLayoutDirty();
  if (window_) window_->NeedLayout();
  Invalidate();
}

void Control::RelayoutSelf() {
  // Arrange marks just the ancestors. A container whose own settings changed, such as its padding,
  // must also mark itself or its children would keep their old places.
  if (IsContainer()) static_cast<Box*>(this)->MarkLayoutDirty();
  Arrange();
}

// ---- Attributes ----

const AttributeTable& Control::GetAttributeTable() const { return Attributes(); }

// Finds the setter through the virtual table, so a derived control's attributes are reachable from
// here. The value is stored first, then the repaint and layout effects follow, and the hook runs
// last and sees the new value. False means the name is unknown; it says nothing about whether the
// value was valid.
bool Control::SetAttribute(std::string_view name, std::string_view value) {
  const AttributeEntry* entry = GetAttributeTable().FindSetter(name);
  if (!entry) return false;
  entry->set(*this, value);
  if (HasEffect(entry->effect, AttributeEffect::kRepaint)) Invalidate();
  if (HasEffect(entry->effect, AttributeEffect::kRelayout)) RelayoutSelf();
  OnAttributeApplied(entry->effect);
  return true;
}

std::optional<std::string> Control::GetAttribute(std::string_view name) const {
  const AttributeEntry* entry = GetAttributeTable().FindGetter(name);
  if (!entry) return std::nullopt;
  return entry->get(*this);
}

void Control::ApplyAttributeList(std::string_view list) {
  for (const auto& attr : markup::ParseAttributeList(list)) SetAttribute(attr.name, attr.value);
}

// Applies the named classes from left to right, so when two set the same attribute the later one
// wins. The names are recorded even when the depth limit stops them from being applied.
void Control::ApplyClasses(const std::string& names) {
  class_ = names;
  if (g_class_depth >= kMaxClassDepth) return;
  ++g_class_depth;
  for (auto name : markup::SplitSpaceSeparated(names)) {
    if (const std::string* list = GlobalManager::GetClassAttributes(std::string(name), window_)) {
      // Held, not borrowed: applying may replace the table entry.
      const auto parsed = ParsedAttributeList(*list);
      for (const auto& attr : *parsed) SetAttribute(attr.name, attr.value);
    }
  }
  --g_class_depth;
}

// ---- Size and placement ----

void Control::SetFixedWidth(int width) {
  // The two special lengths are negative, so they are let through by name while other negative
  // values are ignored and the old width kept. The clamp below is for positive values and leaves
  // the special ones intact.
  if (width < 0 && width != kLengthStretch && width != kLengthAuto) return;
  if (width > 0) width = ClampLength(width);
  if (fixed_width_ == width) return;
  fixed_width_ = width;
  Arrange();
}

void Control::SetFixedHeight(int height) {
  if (height < 0 && height != kLengthStretch && height != kLengthAuto) return;
  if (height > 0) height = ClampLength(height);
  if (fixed_height_ == height) return;
  fixed_height_ = height;
  Arrange();
}

void Control::SetMinWidth(int v) {
  v = ClampLength(v);
  if (v < 0 || min_width_ == v) return;
  min_width_ = v;
  Arrange();
}
void Control::SetMinHeight(int v) {
  v = ClampLength(v);
  if (v < 0 || min_height_ == v) return;
  min_height_ = v;
  Arrange();
}
void Control::SetMaxWidth(int v) {
  // Limited from above alone: a negative maximum is refused in the next line and leaves the
  // previous limit in force.
  v = std::min(v, kDefaultMaxLength);
  if (v < 0 || max_width_ == v) return;
  max_width_ = v;
  Arrange();
}
void Control::SetMaxHeight(int v) {
  v = std::min(v, kDefaultMaxLength);
  if (v < 0 || max_height_ == v) return;
  max_height_ = v;
  Arrange();
}
void Control::SetMargin(const Rect& margin_in) {
  const Rect margin = ClampLength(margin_in);
  if (margin_ == margin) return;
  margin_ = margin;
  Arrange();
}
void Control::SetHorAlign(HorAlign a) {
  if (halign_ == a) return;
  halign_ = a;
  Arrange();
}
void Control::SetVerAlign(VerAlign a) {
  if (valign_ == a) return;
  valign_ = a;
  Arrange();
}
void Control::SetFloat(bool f) {
  if (float_ == f) return;
  float_ = f;
  Arrange();
}
// Moves the drawn image without touching rect_, so no layout is requested. Invalidate uses the
// current offset, hence one call for the area being left and one for the area being entered.
void Control::SetRenderOffset(Point p) {
  Invalidate();
  render_offset_ = {ClampLength(p.x), ClampLength(p.y)};
  Invalidate();
}

// Ignores the available space and reports fixed lengths. Stretch and automatic lengths are
// negative markers, not sizes, so they count as 0 here; a control with content of its own has to
// override this to report it.
Size Control::EstimateSize(Size) {
  return {std::max(fixed_width_, 0), std::max(fixed_height_, 0)};
}

// ---- State ----

void Control::SetState(ControlState s) {
  // Returning early keeps OnStateChanged to real changes, so repeated mouse events do not trigger
  // it again.
  if (state_ == s) return;
  state_ = s;
  OnStateChanged();
  Invalidate();
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The state is reset rather than restored: a control that was hot or pushed when disabled comes
  // back as normal and becomes hot again with the next mouse enter.
  state_ = enabled ? ControlState::kNormal : ControlState::kDisabled;
  hot_alpha_ = 0;
  if (!enabled && window_ && window_->GetFocusControl() == this) window_->SetFocusControl(nullptr);
  OnStateChanged();
  Invalidate();
}

bool Control::IsFocused() const { return window_ && window_->GetFocusControl() == this; }

void Control::SetFocus() {
  if (no_focus_ || !keyboard_enabled_ || !window_) return;
  window_->SetFocusControl(this);
}

void Control::SetAlpha(int alpha) {
  alpha_ = ClampAlpha(alpha);
  Invalidate();
}

// Moves hot_alpha_ towards 255 or 0 from wherever it is now, so a pointer that leaves during the
// fade-in causes no jump. Without fading, a running animation is stopped first, since its next
// step would overwrite the value set here.
void Control::StartHotFade(bool to_hot) {
  const int target = to_hot ? 255 : 0;
  if (!fade_hot_) {
    if (hot_animation_) hot_animation_->Stop();
    hot_alpha_ = target;
    Invalidate();
    return;
  }
  if (!hot_animation_) hot_animation_ = std::make_unique<Animation>();
  const int from = hot_alpha_;
  // Time is proportional to the remaining distance: from 102 to 255 there are 153 steps, so 150 *
  // 153 / 255 = 90 ms. When the value is already at its target the result would be 0, and the
  // lower bound makes it 1.
  const int ms = std::max(1, kHotFadeMs * std::abs(target - from) / 255);
  hot_animation_->Start(from, target, ms, [this](int v) {
    hot_alpha_ = v;
    Invalidate();
  });
}

std::string Control::GetToolTipText() const {
  const Extras& extras = extras_.get();
  // Literal text takes precedence over the text id, which is looked up at each call and so follows
  // a change in the language strings.
  if (!extras.tooltip_text.empty()) return extras.tooltip_text;
  return GlobalManager::GetLanguageString(extras.tooltip_text_id);
}

// ---- Look ----

void Control::SetBkColor(const ColorName& c) {
  bk_color_ = c;
  Invalidate();
}
void Control::SetStateColor(ControlState s, const ColorName& c) {
  // Make() creates the colour group on first use, so controls without state colours do not carry
  // one. States other than hot, pushed and disabled write the normal colour.
  switch (s) {
    case ControlState::kHot: state_colors_.Make().hot = c; break;
    case ControlState::kPushed: state_colors_.Make().pushed = c; break;
    case ControlState::kDisabled: state_colors_.Make().disabled = c; break;
    default: state_colors_.Make().normal = c; break;
  }
  Invalidate();
}
void Control::SetBkImage(const std::string& descriptor) {
  bk_image_.SetDescriptor(descriptor);
  Invalidate();
}
void Control::SetStateImage(ControlState s, const std::string& descriptor) {
  state_images_.Make().For(s).SetDescriptor(descriptor);
  Invalidate();
}
void Control::SetForeStateImage(ControlState s, const std::string& descriptor) {
  fore_state_images_.Make().For(s).SetDescriptor(descriptor);
  Invalidate();
}
void Control::SetBorderSize(const Rect& r) {
  border_size_ = ClampLength(r);
  Invalidate();
}
void Control::SetBorderSize(int all) {
  border_width_ = std::clamp(all, 0, kMaxSkinLength);
  border_size_ = Rect{};
  Invalidate();
}
void Control::SetBorderColor(const ColorName& c) {
  border_color_ = c;
  Invalidate();
}
void Control::SetBorderRound(Size s) {
  border_round_ = {ClampLength(s.cx), ClampLength(s.cy)};
  Invalidate();
}

std::string Control::GetWindowResourcePath() const {
  return window_ ? window_->skin_state().window_resource_path : std::string();
}

// ---- Painting ----

Rect Control::GetPaintRect() const {
  Rect r = rect_;
  if (show_progress_ >= 255) return r;
  const int p = show_progress_;
  // The left and top edges stay fixed while the size grows with the progress: a width of 200 at
  // progress 51 gives 200 * 51 / 255 = 40 visible pixels. rect_ itself is unchanged, so layout and
  // content keep their full size.
  if (fade_width_) r.right = r.left + r.width() * p / 255;
  if (fade_height_) r.bottom = r.top + r.height() * p / 255;
  return r;
}

void Control::Paint(cairo_t* cr, const Rect& dirty_in) {
  if (!IsVisible() || rect_.IsEmpty()) return;
  Rect dirty = dirty_in;
  int ox = render_offset_.x, oy = render_offset_.y;
  if (show_progress_ < 255) {
    const int hidden = 255 - show_progress_;
    // Slides are added to the render offset. With a width of 200 and a progress of 51, 204 parts
    // of 255 are hidden, so a slide from the left shifts drawing by -160; at full progress the
    // shift is gone.
    if (fade_from_left_) ox -= rect_.width() * hidden / 255;
    if (fade_from_right_) ox += rect_.width() * hidden / 255;
    if (fade_from_top_) oy -= rect_.height() * hidden / 255;
    if (fade_from_bottom_) oy += rect_.height() * hidden / 255;
  }
  // The dirty area arrives in the parent's coordinates, but drawing below happens after a
  // translation by (ox, oy). Shifting it the other way lets it be intersected with the control's
  // own, untranslated rectangle.
  dirty = dirty.Offset(-ox, -oy);
  const Rect paint_rect = GetPaintRect();
  const Rect clip = paint_rect.Intersect(dirty);
  if (clip.IsEmpty()) return;

  cairo_save(cr);
  cairo_translate(cr, ox, oy);
  cairo_rectangle(cr, clip.left, clip.top, clip.width(), clip.height());
  cairo_clip(cr);
  int alpha = alpha_;
  if (fade_alpha_ && show_progress_ < 255) alpha = alpha * show_progress_ / 255;
  const bool group = alpha < 255;
  // With partial opacity the control and its children are drawn into a group and blended once.
  // Applying the alpha to each part separately would let the background show through the text and
  // children on top of it.
  if (group) cairo_push_group(cr);
  if (cache_ && PaintFromCache(cr)) {
    // Drawn from the off-screen copy.
  } else {
    PaintContent(cr, clip);
  }
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, alpha / 255.0);
  }
  cairo_restore(cr);
}

// Draws from back to front, in full opacity, for both the screen and the off-screen copy. The
// round clip covers background, text and children, and is lifted before the border so that it does
// not cut into the outline.
void Control::PaintContent(cairo_t* cr, const Rect& clip) {
  const bool rounded = border_round_.cx > 0 && border_round_.cy > 0;
  if (rounded) {
    cairo_save(cr);
    ClipRoundRect(cr, rect_, border_round_);
  }
  PaintBkColor(cr);
  PaintBkImage(cr);
  PaintStatusColor(cr);
  PaintStatusImage(cr);
  PaintText(cr);
  PaintChildren(cr, clip);
  if (rounded) cairo_restore(cr);
  PaintBorder(cr);
}

void Control::OnDisplayScaleChanged() {
  // The copy was made for the old pixel density. It is dropped here, and the next cached paint
  // makes one for the new scale.
  cache_surface_.reset();
  cache_dirty_ = true;
}

// Draws the control from its off-screen copy, rebuilding it first if it is missing, outdated, or
// of another size or scale. False means nothing was drawn and Paint must draw the content
// directly, which happens for very large controls or when the surface cannot be created.
bool Control::PaintFromCache(cairo_t* cr) {
  // Very large controls are not worth a copy of their own.
  constexpr int kMaxCachePixels = 4096 * 4096;
  // The copy has the target's pixels, so that a scaled window does not show it stretched.
  const double scale = std::clamp(DeviceScaleOf(cr), 0.25, 8.0);
  // Rounded up so that the last partial pixel has room: a width of 101 at scale 1.25 is 126.25
  // pixels and gets 127.
  const int w = static_cast<int>(std::ceil(rect_.width() * scale));
  const int h = static_cast<int>(std::ceil(rect_.height() * scale));
  // Widened before multiplying, because the product of two large int sizes could overflow and slip
  // under the limit.
  if (static_cast<long long>(w) * h > kMaxCachePixels) return false;
  double cached_scale = 0, unused = 0;
  if (cache_surface_) cairo_surface_get_device_scale(cache_surface_.get(), &cached_scale, &unused);
  if (!cache_surface_ || cache_dirty_ || cairo_image_surface_get_width(cache_surface_.get()) != w ||
      cairo_image_surface_get_height(cache_surface_.get()) != h || cached_scale != scale) {
    cache_surface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(cache_surface_.get()) != CAIRO_STATUS_SUCCESS) {
      cache_surface_.reset();
      return false;
    }
    // With the device scale set, the content is drawn in the same logical units as on screen. The
    // translation below then brings the control's top left corner to the copy's origin.
    cairo_surface_set_device_scale(cache_surface_.get(), scale, scale);
    cairo_t* c = cairo_create(cache_surface_.get());
    cairo_translate(c, -rect_.left, -rect_.top);
    // The full rectangle is painted, not just the dirty part, because the copy will also serve
    // later paints of other areas.
    PaintContent(c, rect_);
    cairo_destroy(c);
    cache_dirty_ = false;
  }
  cairo_set_source_surface(cr, cache_surface_.get(), rect_.left, rect_.top);
  cairo_paint(cr);
  return true;
}

// Loads the image on demand at the target's scale, so images of controls that are not painted need
// not be loaded. The result matters to PaintStatusImage: false, for an empty, invisible or
// unloadable image, makes it fall back to the normal one.
bool Control::DrawImage(cairo_t* cr, Image& image, int alpha) {
  if (image.empty() || alpha <= 0) return false;
  ImageData* data = image.Load(GetWindowResourcePath(), DeviceScaleOf(cr));
  if (!data) return false;
  ui::DrawImage(cr, *data, image.current_frame(), image.attrs(), rect_, alpha);
  // Animation starts from painting. The search keeps an image from being listed twice, since each
  // entry is advanced once per timer tick and a repeated paint would otherwise speed it up.
  if (image.IsPlaying() &&
      std::find(playing_images_.begin(), playing_images_.end(), &image) == playing_images_.end()) {
    playing_images_.push_back(&image);
    ScheduleImageFrames();
  }
  return true;
}

void Control::ScheduleImageFrames() {
  // One timer serves the playing images of the control, so a paint that comes while it is pending
  // must not post another.
  if (frame_timer_pending_ || playing_images_.empty()) return;
  int delay = 0;
  for (Image* image : playing_images_) {
    if (ImageData* d = image->data()) {
      // The lower bound keeps an image with a zero or tiny frame delay from repainting the control
      // without pause. A delay still 0 after the loop means that no listed image has data, and no
      // timer is posted.
      const int ms = std::max(20, d->frame_delay_ms(image->current_frame()));
      delay = delay == 0 ? ms : std::min(delay, ms);
    }
  }
  if (delay == 0) return;
  // The task is tied weakly to this control, because the control may be destroyed during the delay
  // and the lambda uses its members.
  frame_timer_pending_ = base::ThreadManager::PostWeakDelayedTask(
      base::kUiThreadId, *this, [this] { OnImageFrameTimer(); }, std::chrono::milliseconds(delay));
}

void Control::OnImageFrameTimer() {
  frame_timer_pending_ = false;
  // Images that stop playing leave the list; the next paint of a hidden control starts them again.
  std::vector<Image*> still;
  for (Image* image : playing_images_) {
    if (image->AdvanceFrame()) still.push_back(image);
  }
  playing_images_ = std::move(still);
  Invalidate();
  if (IsVisible()) {
    ScheduleImageFrames();
  } else {
    playing_images_.clear();
  }
}

void Control::PaintBkColor(cairo_t* cr) {
  if (bk_color_.empty()) return;
  const Argb from = GlobalManager::GetTextColor(bk_color_);
  // A second background colour turns the plain fill into a gradient from the first one; without a
  // first colour the method has already returned and the second has no effect.
  if (const ColorName& to = extras_.get().bk_color1; !to.empty()) {
    FillGradient(cr, rect_, from, GlobalManager::GetTextColor(to));
  } else {
    FillRect(cr, rect_, from);
  }
}

void Control::PaintBkImage(cairo_t* cr) { DrawImage(cr, bk_image_); }

void Control::PaintStatusColor(cairo_t* cr) {
  if (!state_colors_.IsSet()) return;
  const StateColors& c = state_colors_.get();
  // A disabled or pushed colour replaces the others and ends the method. If the matching one is
  // not set, drawing falls through to the normal colour.
  if (state_ == ControlState::kDisabled || !enabled_) {
    if (!c.disabled.empty()) {
      FillRect(cr, rect_, GlobalManager::GetTextColor(c.disabled));
      return;
    }
  } else if (state_ == ControlState::kPushed && !c.pushed.empty()) {
    FillRect(cr, rect_, GlobalManager::GetTextColor(c.pushed));
    return;
  }
  if (!c.normal.empty()) FillRect(cr, rect_, GlobalManager::GetTextColor(c.normal));
  // The hot colour is laid over the normal one with the fade's opacity, so the two blend during
  // the transition: hot_alpha_ 102 draws it at 0.4.
  if (!c.hot.empty() && enabled_ && hot_alpha_ > 0) {
    SetSourceArgb(cr, GlobalManager::GetTextColor(c.hot), hot_alpha_ / 255.0);
    cairo_rectangle(cr, rect_.left, rect_.top, rect_.width(), rect_.height());
    cairo_fill(cr);
  }
}

void Control::PaintStatusImage(cairo_t* cr) {
  auto paint_set = [&](StateImages& set) {
    if (state_ == ControlState::kDisabled || !enabled_) {
      if (DrawImage(cr, set.disabled)) return;
    } else if (state_ == ControlState::kPushed) {
      if (DrawImage(cr, set.pushed)) return;
    }
    DrawImage(cr, set.normal);
    // The hot image fades in over the normal one; a pushed control without a pushed image shows it fully.
    if (enabled_) {
      const int a = state_ == ControlState::kPushed ? 255 : hot_alpha_;
      if (a > 0) DrawImage(cr, set.hot, a);
    }
  };
  // Tested first because Make() would create the group for a control that has no state images. The
  // foreground set goes second and therefore lies on top.
  if (state_images_.IsSet()) paint_set(state_images_.Make());
  if (fore_state_images_.IsSet()) paint_set(fore_state_images_.Make());
}

void Control::PaintText(cairo_t*) {}

void Control::PaintBorder(cairo_t* cr) {
  if (border_color_.empty()) return;
  const Argb color = GlobalManager::GetTextColor(border_color_);
  if (border_width_ > 0) {
    // Rounded corners apply to the uniform border width; borders with a size per side are drawn as
    // straight sides.
    if (border_round_.cx > 0 && border_round_.cy > 0) {
      DrawRoundBorder(cr, rect_, border_width_, border_round_, color);
    } else {
      DrawBorderSides(cr, rect_, {border_width_, border_width_, border_width_, border_width_}, color);
    }
  } else if (border_size_ != Rect{}) {
    DrawBorderSides(cr, rect_, border_size_, color);
  }
}

// ---- Events ----

void Control::AttachEvent(EventType type, EventHandler handler) {
  // Handlers for one type accumulate and run in the order they were attached. An empty handler is
  // dropped here, because calling it later would throw.
  if (handler) extras_.Make().handlers[type].push_back(std::move(handler));
}

void Control::AttachXmlEvent(EventType type, EventHandler handler) {
  if (handler) extras_.Make().xml_handlers[type].push_back(std::move(handler));
}

void Control::DetachEvent(EventType type) {
  if (extras_.IsSet()) extras_.Make().handlers.erase(type);
}

// Runs the program's handlers, which can stop the event, then those of the skin, whose answers are
// ignored. In both tables handlers for the exact type come before the catch-all ones. False means
// stopped or that this control was destroyed, so the caller must not touch it without checking a
// weak pointer.
bool Control::FireOwnHandlers(EventArgs& args) {
  if (!extras_.IsSet()) return true;
  // Once made, the part lives as long as the control: the tables stay put while handlers run.
  Extras& extras = extras_.Make();
  auto self = base::MakeWeakPtr(this);
  auto run = [&](std::map<EventType, std::vector<EventHandler>>& table, EventType type, bool may_stop) -> int {
    auto it = table.find(type);
    if (it == table.end()) return 1;
    // A copy: a handler may attach more handlers or destroy this control.
    const auto list = it->second;
    for (const auto& h : list) {
      const bool go_on = h(args);
      // Checked after each call and before anything else, because the handler may have destroyed
      // this control and with it the tables. The local copy of the list is still valid, and -1
      // passes the news out.
      if (!self) return -1;
      if (may_stop && !go_on) return 0;
    }
    return 1;
  };
  for (EventType t : {args.type, EventType::kAll}) {
    // An event of type kAll has already been served by the first pass; without the break its
    // handlers would run twice.
    if (t == EventType::kAll && args.type == EventType::kAll) break;
    const int r = run(extras.handlers, t, true);
    if (r <= 0) return false;
  }
  for (EventType t : {args.type, EventType::kAll}) {
    if (t == EventType::kAll && args.type == EventType::kAll) break;
    if (run(extras.xml_handlers, t, false) < 0) return false;
  }
  return true;
}

bool Control::SendEvent(EventArgs& args) {
  if (!args.sender) args.sender = this;
  auto self = base::MakeWeakPtr(this);
  // A container's own bubbled handlers also cover events raised by itself, so bubbling starts at
  // the container; for a plain control it starts at the parent.
  Box* box = IsContainer() ? static_cast<Box*>(this) : parent_;
  if (!FireOwnHandlers(args) || !self) return false;
  while (box) {
    // Watches the box during its own handlers, since its parent pointer is read afterwards to go
    // one level up.
    auto live_box = base::MakeWeakPtr(box);
    if (!box->FireBubbledHandlers(args)) return false;
    if (!live_box) return false;
    box = box->GetParent();
  }
  return true;
}

bool Control::SendEvent(EventType type) {
  EventArgs args;
  args.type = type;
  args.sender = this;
  return SendEvent(args);
}

void Control::HandleEvent(EventArgs& event) {
  if (!event.sender) event.sender = this;
  switch (event.type) {
    case EventType::kMouseEnter:
      // A pushed control keeps its pushed look when the pointer comes back in, and a disabled one
      // does not react.
      if (enabled_ && state_ != ControlState::kPushed) {
        SetState(ControlState::kHot);
        StartHotFade(true);
      }
      break;
    case EventType::kMouseLeave:
      if (enabled_) {
        SetState(ControlState::kNormal);
        StartHotFade(false);
      }
      break;
    case EventType::kSetFocus:
    case EventType::kKillFocus:
      Invalidate();
      break;
    default:
      break;
  }
  // Comes last because a handler may destroy this control. State and colours are updated before
  // it, so handlers already see the new state.
  SendEvent(event);
}

Control* Control::FindControlAt(Point pt) {
  // Hit testing uses the moved position, so a control with a render offset is found where it is
  // drawn. With the mouse disabled it answers nullptr and lets the search go on elsewhere.
  if (!IsVisible() || !mouse_enabled_) return nullptr;
  return rect_.Offset(render_offset_.x, render_offset_.y).Contains(pt) ? this : nullptr;
}

bool Control::Activate() { return IsActivatable(); }

// ---- Animations ----

bool Control::HasShowHideAnimation() const {
  return fade_alpha_ || fade_width_ || fade_height_ || fade_from_left_ || fade_from_right_ || fade_from_top_ ||
         fade_from_bottom_;
}

// Falls back to an immediate change when no show or hide effect is set. Otherwise one animation
// drives show_progress_, from which Paint derives opacity, size and slide, and a reversal
// continues from the current value.
void Control::SetFadeVisible(bool visible) {
  if (!HasShowHideAnimation()) {
    SetVisible(visible);
    return;
  }
  if (!show_animation_) show_animation_ = std::make_unique<Animation>();
  auto step = [this](int v) {
    show_progress_ = v;
    // A sliding control is drawn outside its own rectangle, so the parent's area is repainted too;
    // otherwise traces of earlier steps would remain beside it.
    if (window_ && parent_) window_->Invalidate(parent_->GetPos());
    Invalidate();
  };
  if (visible) {
    const int from = visible_ ? show_progress_ : 0;
    // Through SetVisible, so that containers pass the visibility down and subclasses see it.
    if (!visible_) SetVisible(true);
    // SetVisible has just set the progress to 255. Putting the start value back keeps the control
    // from appearing in full for a moment before it fades in.
    show_progress_ = from;
    show_animation_->Start(from, 255, kShowFadeMs, step);
  } else {
    if (!visible_) return;
    // The control stays visible in the layout until the animation ends, since an invisible control
    // is not painted and the fade could not be seen.
    show_animation_->Start(show_progress_, 0, kShowFadeMs, step, [this] { SetVisible(false); });
  }
}

void Control::ReleaseImages() {
  bk_image_.Release();
  for (LazyGroup<StateImages>* group : {&state_images_, &fore_state_images_}) {
    // Groups never set are skipped, so that releasing images does not create them.
    if (!group->IsSet()) continue;
    StateImages& images = group->Make();
    for (Image* image : {&images.normal, &images.hot, &images.pushed, &images.disabled}) image->Release();
  }
  // A released image plays no more frames until it is drawn again.
  playing_images_.clear();
  cache_surface_.reset();
  cache_dirty_ = true;
}

void Control::FinishAnimations() {
  // Hot fade and show or hide fade run independently, and either may not exist because they are
  // created on first use.
  if (hot_animation_) hot_animation_->Finish();
  if (show_animation_) show_animation_->Finish();
}

}  // namespace ui
