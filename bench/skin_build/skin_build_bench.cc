// Two measurements of the window kit, printed with the goal each is held against:
//  1. Building a skin of about 2,000 controls and laying it out at 1920x1080, against GtkBuilder building an
//     equivalent .ui description and GTK sizing it (goal: ours at least 3x faster). The GTK side needs a display;
//     without one it is skipped.
//  2. A full repaint of a 1920x1080 window of that skin, against a bare Cairo fill of the same surface.
//
//   bench_skin_build [runs]
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "skin/core/global_manager.h"
#include "skin/core/headless_host.h"

namespace {

// Each row is one HBox holding kPerRow cells. The report in main prints 2001 as fixed text and
// looks up the control "c10_2", so a change here must keep at least 11 rows and 3 cells per row
// and update that text.
constexpr int kRows = 200;
constexpr int kPerRow = 9;  // 1 + 200 * (1 + 9) = 2,001 controls

// Holds the names that Skin() refers to: the class "btn" and the colours "white" and "gray". The
// last measurement in main also switches a control between "gray" and "blue", so both must stay
// defined here.
std::string Global() {
  return R"(<Global defaultfontcolor="black">
  <Font id="0" name="DejaVu Sans" size="13" default="true"/>
  <TextColor name="black" value="#FF000000"/>
  <TextColor name="white" value="#FFFFFFFF"/>
  <TextColor name="blue" value="#FF2060C0"/>
  <TextColor name="gray" value="#FFE0E0E0"/>
  <Class name="btn" width="70" height="24" normalcolor="blue" hotcolor="gray" normaltextcolor="white"/>
</Global>)";
}

// Builds a VBox of rows in which the cell index modulo 3 picks the kind, so nine cells give three
// labels, three buttons and three plain controls. The raw strings close with )" in the middle of
// an attribute value so that the id can be inserted: row 10, cell 2 yields name="c10_2".
std::string Skin() {
  std::string s = R"(<Window size="1920,1080"><VBox bkcolor="white" padding="4,4,4,4" childmargin="1">)";
  for (int r = 0; r < kRows; ++r) {
    s += R"(<HBox height="auto" childmargin="4" bordersize="0,0,0,1" bordercolor="gray">)";
    for (int i = 0; i < kPerRow; ++i) {
      const std::string id = std::to_string(r) + "_" + std::to_string(i);
      switch (i % 3) {
        case 0: s += R"(<Label name="l)" + id + R"(" text="Label )" + id + R"(" width="auto" height="auto"/>)"; break;
        case 1: s += R"(<Button class="btn" name="b)" + id + R"(" text="OK )" + id + R"("/>)"; break;
        default: s += R"(<Control name="c)" + id + R"(" width="40" height="20" bkcolor="gray"/>)"; break;
      }
    }
    s += "</HBox>";
  }
  return s + "</VBox></Window>";
}

// Mirrors Skin() box for box: spacing 1 and margin 4 stand for the outer childmargin and padding,
// spacing 4 for the childmargin of a row, and the size requests repeat 70x24 and 40x20. A change
// to the structure or sizes of one side has to be made in the other, or the ratio compares
// different work.
std::string GtkUi() {
  std::string s = R"(<interface><object class="GtkBox" id="root"><property name="orientation">vertical</property>
<property name="spacing">1</property><property name="margin">4</property>)";
  for (int r = 0; r < kRows; ++r) {
    s += R"(<child><object class="GtkBox"><property name="orientation">horizontal</property><property name="spacing">4</property>)";
    for (int i = 0; i < kPerRow; ++i) {
      const std::string id = std::to_string(r) + "_" + std::to_string(i);
      switch (i % 3) {
        case 0: s += R"(<child><object class="GtkLabel" id="l)" + id + R"("><property name="label">Label )" + id + R"(</property></object></child>)"; break;
        case 1: s += R"(<child><object class="GtkButton" id="b)" + id + R"("><property name="label">OK )" + id + R"(</property><property name="width-request">70</property><property name="height-request">24</property></object></child>)"; break;
        default: s += R"(<child><object class="GtkDrawingArea" id="c)" + id + R"("><property name="width-request">40</property><property name="height-request">20</property></object></child>)"; break;
      }
    }
    s += "</object></child>";
  }
  return s + "</object></interface>";
}

// Times each call of f separately on a monotonic clock and returns the middle value, so a few slow
// runs do not shift the result. Runs must be at least 1, since an empty vector has no element to
// return. With 9 runs this is index 4, the fifth smallest; with an even count it is the upper of
// the two middle values.
double MedianMs(int runs, const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number becomes 0 through atoi and is then raised to 1, which keeps the
  // precondition of MedianMs.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  // The process id in the name keeps benchmarks running at the same time out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("qv-bench-skin-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before Startup is given the directory.
  std::ofstream(dir / "global.xml") << Global();
  std::ofstream(dir / "big.xml") << Skin();
  ui::GlobalManager::Startup(dir.string(), "", "");
  const ui::Size size{1920, 1080};

  // Warm the font and glyph caches once so that both sides measure steady state.
  {
    ui::HeadlessHost host;
    host.LoadSkin("big.xml");
    host.Layout(size);
    host.Paint();
  }
  // The host is local to the lambda, so its destruction is part of the measured time, just as
  // gtk_build destroys its window.
  const double ours = MedianMs(runs, [&] {
    ui::HeadlessHost host;
    host.LoadSkin("big.xml");
    host.Layout(size);
  });
  std::printf("build+layout, 2001 controls (kit):        %8.2f ms\n", ours);

  if (gtk_init_check(&argc, &argv)) {
    // Generated once outside the lambda, so the GTK time covers parsing and building but not
    // composing the text.
    const std::string ui = GtkUi();
    auto gtk_build = [&] {
      GtkBuilder* builder = gtk_builder_new_from_string(ui.c_str(), static_cast<gssize>(ui.size()));
      GtkWidget* root = GTK_WIDGET(gtk_builder_get_object(builder, "root"));
      GtkWidget* window = gtk_offscreen_window_new();
      // The container takes its own reference to root, so it must be added before the builder,
      // which also holds one, is released.
      gtk_container_add(GTK_CONTAINER(window), root);
      g_object_unref(builder);
      gtk_widget_show_all(window);
      GtkAllocation alloc{0, 0, size.cx, size.cy};
      GtkRequisition min, nat;
      // GTK expects a widget to be measured before it is given an allocation. Allocating root
      // directly lays it out at 1920x1080 instead of at the size the offscreen window would
      // choose.
      gtk_widget_get_preferred_size(root, &min, &nat);
      gtk_widget_size_allocate(root, &alloc);
      gtk_widget_destroy(window);
    };
    // One untimed build, matching the warm-up of the kit above.
    gtk_build();
    const double gtk = MedianMs(runs, gtk_build);
    std::printf("build+layout, equivalent .ui (GtkBuilder): %8.2f ms\n", gtk);
    // The goal is tested on the unrounded ratio, so 2.96 prints as 3.0x and is still marked as
    // below the goal.
    std::printf("  ratio %.1fx (goal >= 3x)%s\n", gtk / ours, gtk / ours >= 3 ? "" : "  BELOW GOAL");
  } else {
    std::printf("build+layout, GtkBuilder: skipped (no display; run under tests/support/with-x)\n");
  }

  ui::HeadlessHost host;
  host.LoadSkin("big.xml");
  host.Layout(size);
  host.Paint();
  // The skin has been loaded, laid out and painted once by now, so none of that counts towards the
  // repaint.
  const double repaint = MedianMs(runs, [&] { host.PaintAll(); });
  // Created once outside the timed lambda, so allocating the pixels is not counted as filling
  // them.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.cx, size.cy);
  const double fill = MedianMs(runs, [&] {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  });
  cairo_surface_destroy(surface);
  std::printf("full repaint 1920x1080 (kit):              %8.2f ms\n", repaint);
  std::printf("bare Cairo fill 1920x1080:                 %8.2f ms  (repaint = %.1fx fill)\n", fill, repaint / fill);

  // A one-control change: what a frame costs when only that control is dirty.
  ui::Control* one = host.FindControl("c10_2");
  const double small = MedianMs(runs, [&] {
    // Switching between two colours gives every run a real change; setting the same colour again
    // would leave nothing different to draw after the first run.
    one->SetBkColor(one->GetBkColor() == "gray" ? "blue" : "gray");
    host.Paint();
  });
  std::printf("repaint after one control changed:        %8.3f ms\n", small);

  ui::GlobalManager::Shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
