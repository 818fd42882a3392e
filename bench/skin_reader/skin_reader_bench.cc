// Reads a generated skin of exactly 4 MiB with our reader and with pugixml, from the same bytes in memory, and
// prints the time of each and their ratio. Each run includes freeing the tree.
//
// Each reader runs in a process of its own: how fast a parser that allocates a lot runs depends on what the
// allocator kept from earlier work, so sharing a process would let one reader's heap favour the other. Reported:
// the first read in a new process (how a window reads its skin) and later reads in the same process, in processor
// time.
//
//   bench_skin_reader [processes] [reads per process]
#include <pugixml.hpp>

#include <algorithm>
#include <ctime>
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

double CpuMs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Processor time (user and system, page faults included) rather than wall time, so that other work on a shared
// machine does not count.
template <typename F>
double TimeOnce(F&& f) {
  const double t0 = CpuMs();
  f();
  return CpuMs() - t0;
}

std::size_t CountElements(const ui::markup::XmlElement& e) {
  std::size_t n = 1;
  for (const auto& c : e.children) n += CountElements(c);
  return n;
}

void ReadOurs(const std::string& skin) {
  if (!ui::markup::ReadXmlText(skin).ok) std::abort();
}

void ReadPugixml(const std::string& skin) {
  pugi::xml_document doc;
  if (!doc.load_buffer(skin.data(), skin.size())) std::abort();
}

// Child: reads `reads` times with one reader and prints each time in ms.
int RunChild(const std::string& skin, std::string_view reader, int reads) {
  for (int i = 0; i < reads; ++i) {
    const double ms = reader == "ours" ? TimeOnce([&] { ReadOurs(skin); }) : TimeOnce([&] { ReadPugixml(skin); });
    std::printf("%f\n", ms);
  }
  return 0;
}

// Runs this program again as a child that reads with `reader`; appends the first time to `first` and the others to
// `later`.
void RunInNewProcess(const std::string& self, const char* reader, int reads, std::vector<double>* first,
                     std::vector<double>* later) {
  const std::string command = "'" + self + "' --child " + reader + " " + std::to_string(reads);
  FILE* child = popen(command.c_str(), "r");
  if (!child) std::abort();
  for (int i = 0; i < reads; ++i) {
    double ms = -1;
    if (std::fscanf(child, "%lf", &ms) != 1) std::abort();
    (i == 0 ? first : later)->push_back(ms);
  }
  if (pclose(child) != 0) std::abort();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void Report(const char* what, const std::vector<double>& ours, const std::vector<double>& pugi) {
  const double mib = static_cast<double>(ui::markup::kMaxXmlFileSize) / (1024.0 * 1024.0);
  const double mo = Median(ours), mp = Median(pugi);
  std::printf("%s:\n", what);
  std::printf("  ours     min %7.2f ms  median %7.2f ms  %7.1f MiB/s\n", *std::min_element(ours.begin(), ours.end()), mo,
              mib / (mo / 1000));
  std::printf("  pugixml  min %7.2f ms  median %7.2f ms  %7.1f MiB/s\n", *std::min_element(pugi.begin(), pugi.end()), mp,
              mib / (mp / 1000));
  std::printf("  ratio ours/pugixml (median): %.2f (below 1: ours is faster)\n", mo / mp);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string skin = MakeSkin(ui::markup::kMaxXmlFileSize);
  if (argc > 3 && std::string_view(argv[1]) == "--child") return RunChild(skin, argv[2], std::atoi(argv[3]));

  const int processes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int reads = argc > 2 ? std::max(2, std::atoi(argv[2])) : 10;
  {
    const auto r = ui::markup::ReadXmlText(skin);
    pugi::xml_document doc;
    if (!r.ok || !doc.load_buffer(skin.data(), skin.size())) {
      std::fprintf(stderr, "a reader failed on the generated skin\n");
      return 1;
    }
    std::printf("skin: %zu bytes, %zu elements; %d processes per reader, %d reads each\n", skin.size(),
                CountElements(r.root), processes, reads);
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<double> ours_first, ours_later, pugi_first, pugi_later;
  for (int i = 0; i < processes; ++i) {
    RunInNewProcess(self, "ours", reads, &ours_first, &ours_later);
    RunInNewProcess(self, "pugixml", reads, &pugi_first, &pugi_later);
  }
  Report("first read in a new process", ours_first, pugi_first);
  Report("later reads in the same process", ours_later, pugi_later);
  return 0;
}
