// Reads a generated skin of exactly 4 MiB with our reader and with pugixml, from the same bytes in memory, and
// prints the time of each and their ratio. Each run includes freeing the tree.
//
//   bench_skin_reader [runs]
#include <pugixml.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "skin/markup/xml_reader.h"

namespace {

// A skin shaped like real ones: nested boxes of labelled buttons with classes, images, CJK text, entities and
// comments, padded to `size` bytes.
std::string MakeSkin(std::size_t size) {
  std::string s = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Window size=\"1024,768\" caption=\"0,0,0,36\" "
                  "sizebox=\"4,4,4,4\" roundcorner=\"4,4\" mininfo=\"800,600\" textid=\"STRID_TITLE\">\n"
                  "  <Class name=\"btn_global\" normalimage=\"file='btn.png' corner='4,4,4,4'\" width=\"80\"/>\n"
                  "  <VBox bkcolor=\"bk_wnd_darkcolor\" padding=\"1,1,1,1\">\n";
  const std::string tail = "  </VBox>\n</Window>\n";
  int n = 0;
  while (s.size() + tail.size() + 2048 < size) {
    ++n;
    s += "    <!-- row " + std::to_string(n) + " -->\n";
    s += "    <HBox height=\"36\" margin=\"0,4,0,0\" childmargin=\"6\" name=\"row_" + std::to_string(n) + "\">\n";
    for (int i = 0; i < 4; ++i) {
      s += "      <Button class=\"btn_global\" name=\"btn_" + std::to_string(n) + "_" + std::to_string(i) +
           "\" text=\"\xE7\x99\xBB\xE5\xBD\x95 &amp; \xE7\xBB\xA7\xE7\xBB\xAD\" font=\"system_14\" "
           "hotimage=\"file='../public/button/btn_hot.png' corner='5,5,5,5' fade='200'\" "
           "normaltextcolor=\"white\" hottextcolor=\"link_blue\" margin=\"2,2,2,2\"/>\n";
    }
    s += "      <Label name=\"label_" + std::to_string(n) + "\" textid=\"STRID_LABEL\" align=\"left vcenter\" "
         "tooltiptext=\"Row &lt;" + std::to_string(n) + "&gt;\" width=\"stretch\"/>\n";
    s += "      <Control width=\"1\" bkcolor=\"splitline_level2\"/>\n";
    s += "    </HBox>\n";
  }
  s += tail;
  s.resize(size, ' ');
  return s;
}

template <typename F>
double TimeOnce(F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Runs this program again to time one first read of `reader` in a new process, whose heap has not grown yet: how
// a window reads its skin.
double TimeInNewProcess(const std::string& self, const char* reader) {
  const std::string command = "'" + self + "' --once " + reader;
  FILE* child = popen(command.c_str(), "r");
  if (!child) std::abort();
  double ms = -1;
  if (std::fscanf(child, "%lf", &ms) != 1) std::abort();
  pclose(child);
  return ms;
}

std::size_t CountElements(const ui::markup::XmlElement& e) {
  std::size_t n = 1;
  for (const auto& c : e.children) n += CountElements(c);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string skin = MakeSkin(ui::markup::kMaxXmlFileSize);
  if (argc > 2 && std::string_view(argv[1]) == "--once") {
    double ms;
    if (std::string_view(argv[2]) == "ours") {
      ms = TimeOnce([&] {
        if (!ui::markup::ReadXmlText(skin).ok) std::abort();
      });
    } else {
      ms = TimeOnce([&] {
        pugi::xml_document doc;
        if (!doc.load_buffer(skin.data(), skin.size())) std::abort();
      });
    }
    std::printf("%f\n", ms);
    return 0;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

  std::size_t elements = 0;
  {
    const auto r = ui::markup::ReadXmlText(skin);
    if (!r.ok) {
      std::fprintf(stderr, "our reader failed: %s\n", r.error.c_str());
      return 1;
    }
    elements = CountElements(r.root);
    pugi::xml_document doc;
    if (!doc.load_buffer(skin.data(), skin.size())) {
      std::fprintf(stderr, "pugixml failed\n");
      return 1;
    }
  }

  // The two readers take turns, so neither gets a heap that the other one has already grown.
  std::vector<double> ours, pugi;
  auto read_ours = [&] {
    const auto r = ui::markup::ReadXmlText(skin);
    if (!r.ok) std::abort();
  };
  auto read_pugi = [&] {
    pugi::xml_document doc;
    if (!doc.load_buffer(skin.data(), skin.size())) std::abort();
  };
  for (int i = 0; i < runs; ++i) {
    ours.push_back(TimeOnce(read_ours));
    pugi.push_back(TimeOnce(read_pugi));
  }
  std::sort(ours.begin(), ours.end());
  std::sort(pugi.begin(), pugi.end());
  // Back to back: each reader again reuses the heap its own previous run left (how much of it the allocator keeps
  // differs between the two, so this favours the one whose memory stays mapped).
  std::vector<double> ours_b2b, pugi_b2b;
  for (int i = 0; i < runs; ++i) ours_b2b.push_back(TimeOnce(read_ours));
  for (int i = 0; i < runs; ++i) pugi_b2b.push_back(TimeOnce(read_pugi));
  std::sort(ours_b2b.begin(), ours_b2b.end());
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<double> ours_fresh, pugi_fresh;
  for (int i = 0; i < runs; ++i) {
    ours_fresh.push_back(TimeInNewProcess(self, "ours"));
    pugi_fresh.push_back(TimeInNewProcess(self, "pugixml"));
  }
  std::sort(ours_fresh.begin(), ours_fresh.end());
  std::sort(pugi_fresh.begin(), pugi_fresh.end());
  std::sort(pugi_b2b.begin(), pugi_b2b.end());

  const double mib = static_cast<double>(skin.size()) / (1024.0 * 1024.0);
  auto report = [&](const char* name, const std::vector<double>& ms) {
    const double median = ms[ms.size() / 2];
    std::printf("%-10s min %7.2f ms  median %7.2f ms  %7.1f MiB/s\n", name, ms.front(), median, mib / (median / 1000));
  };
  std::printf("skin: %zu bytes, %zu elements, %d runs each\n", skin.size(), elements, runs);
  std::printf("taking turns:\n");
  report("ours", ours);
  report("pugixml", pugi);
  std::printf("ratio ours/pugixml (median): %.2f (below 1 is faster)\n", ours[ours.size() / 2] / pugi[pugi.size() / 2]);
  std::printf("first read in a new process:\n");
  report("ours", ours_fresh);
  report("pugixml", pugi_fresh);
  std::printf("ratio ours/pugixml (median): %.2f\n", ours_fresh[ours_fresh.size() / 2] / pugi_fresh[pugi_fresh.size() / 2]);
  std::printf("back to back:\n");
  report("ours", ours_b2b);
  report("pugixml", pugi_b2b);
  std::printf("ratio ours/pugixml (median): %.2f\n", ours_b2b[ours_b2b.size() / 2] / pugi_b2b[pugi_b2b.size() / 2]);
  return 0;
}
