// The 10,000-item list in a real window of the kit, under the display it is given:
//  1. Building and laying out a VListBox of 10,000 list items (a ListContainerElement with a Label each) and
//     painting its first frame, per item, against the same for a window of 2,000 plain controls, per control
//     (goal: an item costs no more than a plain control).
//  2. Scrolling it the way the wheel does (one notch per frame, driven from the window's frame clock) for a few
//     seconds: the work of each step, the kit's paint, the time from the scroll change to the painted frame and
//     the frame intervals, against the frame budget of 16.7 ms (goal: the 95th percentile from change to painted
//     within the budget). The same for a VirtualListBox of 10,000 items.
//
//   bench_list [runs] [scroll seconds]
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "skin/core/global_manager.h"
#include "skin/controls/label.h"
#include "skin/controls/list_box.h"
#include "skin/gtk/window_impl_base.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kItems = 10000;
constexpr int kPlain = 2000;
constexpr int kWidth = 600, kHeight = 800;
constexpr int kRowHeight = 24;
constexpr double kBudgetMs = 1000.0 / 60;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string Global() {
  return R"(<Global defaultfontcolor="black">
  <Font id="0" name="DejaVu Sans" size="13" default="true"/>
  <TextColor name="black" value="#FF000000"/>
  <TextColor name="white" value="#FFFFFFFF"/>
  <TextColor name="grey" value="#FFE0E0E0"/>
  <TextColor name="blue" value="#FF2060C0"/>
  <Class name="item" height="24" selectednormalcolor="blue" hotcolor="grey" bordersize="0,0,0,1" bordercolor="grey"/>
</Global>)";
}

std::string Window(const std::string& body) {
  return "<Window size=\"" + std::to_string(kWidth) + "," + std::to_string(kHeight) + "\"><VBox bkcolor=\"white\">" +
         body + "</VBox></Window>";
}

std::string PlainSkin() {
  std::string s;
  for (int i = 0; i < kPlain; ++i) s += R"(<Control height="20" bkcolor="grey" margin="0,0,0,1"/>)";
  return Window(s);
}

std::string ListSkin(int items = kItems) {
  std::string s = R"(<VListBox name="list" vscrollbar="true">)";
  for (int i = 0; i < items; ++i) {
    s += R"(<ListContainerElement class="item"><Label text="Item )" + std::to_string(i) +
         R"(" valign="center" margin="8,0,0,0"/></ListContainerElement>)";
  }
  return Window(s + "</VListBox>");
}

class BenchWindow : public ui::WindowImplBase {
 public:
  explicit BenchWindow(std::string skin) : skin_(std::move(skin)) {}
  std::string GetWindowClassName() const override { return "List_bench"; }

 protected:
  std::string GetSkinFolder() override { return ""; }
  std::string GetSkinFile() override { return skin_; }

 private:
  std::string skin_;
};

// Rows of the virtual list: the same item as in the skin list.
class Items : public ui::VirtualListProvider {
 public:
  size_t GetItemCount() const override { return kItems; }
  std::unique_ptr<ui::Control> CreateRow() override {
    auto row = std::make_unique<ui::ListContainerElement>();
    row->ApplyClasses("item");
    auto label = std::make_unique<ui::Label>();
    label->SetVerAlign(ui::VerAlign::kCenter);
    label->SetMargin({8, 0, 0, 0});
    row->Add(std::move(label));
    return row;
  }
  void FillRow(ui::Control* row, size_t index) override {
    static_cast<ui::Label*>(static_cast<ui::Box*>(row)->GetItemAt(0))->SetText("Item " + std::to_string(index));
  }
};

void PumpFor(double ms) {
  const auto end = Clock::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000));
  while (Clock::now() < end) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

struct BuildTimes {
  double build = 0, layout = 0, paint = 0;
  double total() const { return build + layout + paint; }
};

// Lays the built window out at the benchmark's size and paints one full frame off screen; `t0` is when building
// started and `t1` when it ended.
BuildTimes LayOutAndPaint(ui::WindowImplBase& window, Clock::time_point t0, Clock::time_point t1) {
  window.GetRoot()->SetPos({0, 0, kWidth, kHeight});
  auto t2 = Clock::now();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  window.GetRoot()->Paint(cr, {0, 0, kWidth, kHeight});
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  auto t3 = Clock::now();
  cairo_surface_destroy(surface);
  BuildTimes t;
  t.build = Ms(t0, t1);
  t.layout = Ms(t1, t2);
  t.paint = Ms(t2, t3);
  return t;
}

// Builds the skin into a new window, lays it out at the window's size and paints one full frame off screen.
BuildTimes BuildOnce(const std::string& skin_path) {
  auto t0 = Clock::now();
  auto window = std::make_unique<BenchWindow>(skin_path);
  if (!window->Create(nullptr, "List bench")) {
    std::fprintf(stderr, "skin not built: %s\n", skin_path.c_str());
    std::exit(1);
  }
  return LayOutAndPaint(*window, t0, Clock::now());
}

// The same for a VirtualListBox given 10,000 items by a provider: building includes handing it the provider.
BuildTimes BuildVirtualOnce(const std::string& skin_path) {
  Items items;
  auto t0 = Clock::now();
  auto window = std::make_unique<BenchWindow>(skin_path);
  if (!window->Create(nullptr, "List bench")) std::exit(1);
  auto* vlist = dynamic_cast<ui::VirtualListBox*>(window->FindControl("vlist"));
  if (!vlist) std::exit(1);
  vlist->SetProvider(&items, kRowHeight);
  const BuildTimes t = LayOutAndPaint(*window, t0, Clock::now());
  vlist->SetProvider(nullptr, kRowHeight);
  return t;
}

BuildTimes MedianBuild(int runs, const std::string& skin_path, BuildTimes (*build)(const std::string&) = BuildOnce) {
  std::vector<BuildTimes> all;
  for (int i = 0; i < runs; ++i) {
    all.push_back(build(skin_path));
    PumpFor(20);
  }
  std::sort(all.begin(), all.end(), [](const BuildTimes& a, const BuildTimes& b) { return a.total() < b.total(); });
  return all[all.size() / 2];
}

struct Stats {
  double median = 0, p95 = 0, max = 0;
};

Stats StatsOf(std::vector<double> v) {
  Stats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  s.p95 = v[std::min(v.size() - 1, static_cast<size_t>(static_cast<double>(v.size()) * 0.95))];
  s.max = v.back();
  return s;
}

// One scrolling run: a wheel notch per frame from the frame clock's update phase, timed to the end of the frame.
struct ScrollRun {
  GtkWidget* container = nullptr;
  std::function<bool()> step;  // scrolls one notch; false when nothing moved
  Clock::time_point end_at;
  bool done = false;
  bool change_pending = false;
  Clock::time_point change, paint_start, last_painted;
  bool painting = false;
  std::vector<double> work, paint, latency, interval;
  int frames_without_change = 0;
};

gboolean OnTick(GtkWidget*, GdkFrameClock*, gpointer data) {
  auto* run = static_cast<ScrollRun*>(data);
  if (Clock::now() >= run->end_at) {
    run->done = true;
    return G_SOURCE_REMOVE;
  }
  run->change = Clock::now();
  const bool moved = run->step();
  run->work.push_back(Ms(run->change, Clock::now()));
  run->change_pending = moved;
  if (!moved) ++run->frames_without_change;
  return G_SOURCE_CONTINUE;
}

void OnAfterPaint(GdkFrameClock*, gpointer data) {
  auto* run = static_cast<ScrollRun*>(data);
  if (!run->change_pending) return;
  run->change_pending = false;
  const auto now = Clock::now();
  run->latency.push_back(Ms(run->change, now));
  if (run->last_painted != Clock::time_point{}) run->interval.push_back(Ms(run->last_painted, now));
  run->last_painted = now;
}

gboolean OnDrawHook(GSignalInvocationHint*, guint n, const GValue* params, gpointer data) {
  auto* run = static_cast<ScrollRun*>(data);
  if (n > 0 && g_value_get_object(&params[0]) == run->container) {
    run->paint_start = Clock::now();
    run->painting = true;
  }
  return TRUE;
}

gboolean OnDrawEnd(GtkWidget*, cairo_t*, gpointer data) {
  auto* run = static_cast<ScrollRun*>(data);
  if (run->painting) run->paint.push_back(Ms(run->paint_start, Clock::now()));
  run->painting = false;
  return FALSE;
}

void PrintStats(const char* what, const Stats& s) {
  std::printf("  %-26s median %6.2f ms (%.2f of budget)  p95 %6.2f ms (%.2f)  max %6.2f ms (%.2f)\n", what, s.median,
              s.median / kBudgetMs, s.p95, s.p95 / kBudgetMs, s.max, s.max / kBudgetMs);
}

// Shows the window, scrolls it for `seconds` and prints the frame times; answers whether the goal was met.
template <typename List>
bool ScrollBench(const char* title, BenchWindow& window, List* list, double seconds) {
  window.ShowWindow(true, false);
  PumpFor(500);  // mapped, laid out and painted once
  ScrollRun run;
  run.container = window.GetNativeContainer();
  int dir = -120;
  run.step = [&]() {
    const int before = list->GetScrollPos().y;
    list->ScrollByWheel(dir);
    if (list->GetScrollPos().y == before) {
      dir = -dir;  // at an end: back the other way
      list->ScrollByWheel(dir);
    }
    return list->GetScrollPos().y != before;
  };
  GtkWidget* native = GTK_WIDGET(window.GetNativeWindow());
  GdkFrameClock* clock = gtk_widget_get_frame_clock(native);
  const guint draw_signal = g_signal_lookup("draw", GTK_TYPE_WIDGET);
  const gulong hook = g_signal_add_emission_hook(draw_signal, 0, OnDrawHook, &run, nullptr);
  const gulong draw_end = g_signal_connect_after(run.container, "draw", G_CALLBACK(OnDrawEnd), &run);
  const gulong after_paint = g_signal_connect(clock, "after-paint", G_CALLBACK(OnAfterPaint), &run);
  run.end_at = Clock::now() + std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  gtk_widget_add_tick_callback(native, OnTick, &run, nullptr);
  while (!run.done) g_main_context_iteration(nullptr, TRUE);
  PumpFor(50);
  g_signal_handler_disconnect(clock, after_paint);
  g_signal_handler_disconnect(run.container, draw_end);
  g_signal_remove_emission_hook(draw_signal, hook);

  const Stats latency = StatsOf(run.latency);
  std::printf("%s: %zu frames in %.1f s, a wheel notch (%d px) per frame\n", title, run.work.size(), seconds,
              list->GetVerticalScrollUnit());
  PrintStats("scroll step (layout)", StatsOf(run.work));
  PrintStats("kit paint", StatsOf(run.paint));
  PrintStats("change to painted", latency);
  PrintStats("frame interval", StatsOf(run.interval));
  const bool met = !run.latency.empty() && latency.p95 <= kBudgetMs;
  std::printf("  RESULT scroll %s: p95 change to painted %.2f ms, %.2f of the %.1f ms budget: %s\n", title,
              latency.p95, latency.p95 / kBudgetMs, kBudgetMs, met ? "MET" : "NOT MET");
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const double seconds = argc > 2 ? std::max(0.5, std::atof(argv[2])) : 4.0;
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bench_list: no display (run under tests/support/with-x)\n");
    return 1;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("qv-bench-list-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "global.xml") << Global();
  std::ofstream(dir / "plain.xml") << PlainSkin();
  std::ofstream(dir / "list.xml") << ListSkin();
  std::ofstream(dir / "short.xml") << ListSkin(kPlain);
  std::ofstream(dir / "virtual.xml") << Window(R"(<VirtualListBox name="vlist" vscrollbar="true"/>)");
  const std::string virtual_path = (dir / "virtual.xml").string();
  ui::GlobalManager::Startup(dir.string() + "/", "", "");
  const std::string plain_path = (dir / "plain.xml").string();
  const std::string list_path = (dir / "list.xml").string();

  // Warm the file cache, fonts and glyphs once so that both sides measure steady state.
  BuildOnce(plain_path);
  BuildOnce(list_path);
  const BuildTimes plain = MedianBuild(runs, plain_path);
  const BuildTimes list = MedianBuild(runs, list_path);
  const double per_control = plain.total() * 1000 / kPlain;
  const double per_item = list.total() * 1000 / kItems;
  std::printf("build + layout + first paint, median of %d (window %dx%d):\n", runs, kWidth, kHeight);
  std::printf("  %5d plain controls:        build %7.2f  layout %6.2f  paint %6.2f ms = %6.2f us per control\n",
              kPlain, plain.build, plain.layout, plain.paint, per_control);
  std::printf("  %5d-item VListBox:         build %7.2f  layout %6.2f  paint %6.2f ms = %6.2f us per item\n", kItems,
              list.build, list.layout, list.paint, per_item);
  const bool build_met = per_item <= per_control;
  std::printf("  RESULT build VListBox: per item / per plain control = %.2f (goal at most 1.00): %s\n",
              per_item / per_control, build_met ? "MET" : "NOT MET");
  // Growth: an item of the long list against an item of a list as long as the plain window (nothing in the list
  // may cost more per item as it grows).
  const BuildTimes short_list = MedianBuild(runs, (dir / "short.xml").string());
  const double per_short_item = short_list.total() * 1000 / kPlain;
  std::printf("  %5d-item VListBox:         build %7.2f  layout %6.2f  paint %6.2f ms = %6.2f us per item\n", kPlain,
              short_list.build, short_list.layout, short_list.paint, per_short_item);
  std::printf("  growth: per item at %d / per item at %d = %.2f (linear: about 1)\n", kItems, kPlain,
              per_item / per_short_item);
  BuildOnce(virtual_path);
  const BuildTimes virt = MedianBuild(runs, virtual_path, BuildVirtualOnce);
  const double per_virtual = virt.total() * 1000 / kItems;
  std::printf("  %5d-item VirtualListBox:   build %7.2f  layout %6.2f  paint %6.2f ms = %6.2f us per item\n", kItems,
              virt.build, virt.layout, virt.paint, per_virtual);
  const bool virtual_met = per_virtual <= per_control;
  std::printf("  RESULT build VirtualListBox: per item / per plain control = %.2f (goal at most 1.00): %s\n",
              per_virtual / per_control, virtual_met ? "MET" : "NOT MET");

  bool scroll_met = true;
  {
    BenchWindow window(list_path);
    window.Create(nullptr, "List bench");
    auto* list_box = dynamic_cast<ui::VListBox*>(window.FindControl("list"));
    if (!list_box) return 1;
    scroll_met = ScrollBench("VListBox, 10,000 items", window, list_box, seconds) && scroll_met;
  }
  PumpFor(50);
  {
    BenchWindow window(virtual_path);
    window.Create(nullptr, "List bench");
    auto* vlist = dynamic_cast<ui::VirtualListBox*>(window.FindControl("vlist"));
    if (!vlist) return 1;
    Items items;
    vlist->SetProvider(&items, kRowHeight);
    scroll_met = ScrollBench("VirtualListBox, 10,000 items", window, vlist, seconds) && scroll_met;
    vlist->SetProvider(nullptr, kRowHeight);
  }
  PumpFor(50);

  ui::GlobalManager::Shutdown();
  std::filesystem::remove_all(dir);
  std::printf("RESULT all: build VListBox %s, build VirtualListBox %s, scroll %s\n", build_met ? "MET" : "NOT MET",
              virtual_met ? "MET" : "NOT MET", scroll_met ? "MET" : "NOT MET");
  return 0;
}
