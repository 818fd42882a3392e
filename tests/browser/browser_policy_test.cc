// The browser control's pure rules.
#include <gtest/gtest.h>

#include "browser/cef_native_control.h"
#include "browser/client_app.h"
#include "browser/engine_settings.h"
#include "browser/quota_policy.h"
#include "skin/core/element_registry.h"
#include "skin/core/window_host.h"

namespace {

TEST(StorageQuota, EngineRatioGivesTheSameByteLimit) {
  const std::uint64_t volume = std::uint64_t{100} * 1024 * 1024 * 1024;
  // 20971520 bytes are 20 MiB. On this 100 GiB volume the ratio is 20 / 102400, about 0.000195,
  // and multiplying back must land within one byte of the limit.
  EXPECT_NEAR(comp::OriginStorageRatioForVolume(volume) * static_cast<double>(volume), 20971520.0, 1.0);
  EXPECT_EQ(comp::OriginStorageRatioForVolume(0), -1.0);                // unknown: the engine's default
  EXPECT_EQ(comp::OriginStorageRatioForVolume(1024), 1.0);               // smaller than the limit: all of it
  // A path whose volume cannot be measured gives the same answer as a volume of unknown size.
  EXPECT_EQ(comp::OriginStorageRatioForPath("/nonexistent/qv"), -1.0);
}

TEST(EngineSwitches, OnlyTheMainProcessGetsThem) {
  comp::ClientApp main_process;
  main_process.OnBeforeCommandLineProcessing("");
  EXPECT_TRUE(main_process.options().enable_webgl);
  EXPECT_TRUE(main_process.options().css_pixel_is_skin_pixel);

  // A second object is used so that options set by the first call cannot carry over into the
  // renderer's check.
  comp::ClientApp renderer;
  renderer.OnBeforeCommandLineProcessing("renderer");
  EXPECT_FALSE(renderer.options().enable_webgl);
  EXPECT_FALSE(renderer.options().css_pixel_is_skin_pixel);
}

TEST(MainUrlChange, OnlyTheAddressBeforeTheFirstHashCounts) {
  struct Case {
    const char* old_url;
    const char* new_url;
    bool differs;
  };
  for (const Case& c : {
           Case{"https://h/page#1", "https://h/page#2", false},
           Case{"https://h/page", "https://h/page#top", false},
           Case{"https://h/a#x", "https://h/b#x", true},
           Case{"", "https://h/page", true},
           Case{"https://h/Page", "https://h/page", true},  // exact, case-sensitive
           Case{"https://h/p?q=1#a#b", "https://h/p?q=1#c", false},
       }) {
    EXPECT_EQ(comp::MainUrlDiffers(c.old_url, c.new_url), c.differs) << c.old_url << " -> " << c.new_url;
  }
}

// A window without a native container (preview, headless logic tests): the control never creates a browser and
// every operation is safe.
class HeadlessHost : public ui::WindowHost {
 public:
  void Invalidate(const ui::Rect&) override {}
  void NeedLayout() override {}
  void SetCapture(ui::Control*) override {}
  void ReleaseCapture(ui::Control*) override {}
  void SetFocusControl(ui::Control*) override {}
  ui::Control* GetFocusControl() const override { return nullptr; }
  void ControlRemoved(ui::Control*) override {}
  GtkWidget* GetNativeContainer() const override { return nullptr; }
  std::string GetWindowClassName() const override { return "Headless"; }
  ui::Control* FindControl(const std::string&) const override { return nullptr; }
};

TEST(CefControlHeadless, MadeByTheRegistryAndSafeWithoutABrowser) {
  // This must run before anything else in the process registers the type, as the first check
  // expects it to be absent.
  EXPECT_FALSE(ui::ElementRegistry::IsRegistered("CefControl"));
  comp::RegisterCefControl();
  std::unique_ptr<ui::Control> made = ui::ElementRegistry::Create("CefControl");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), "CefControl");
  // The registry hands out the base type, so the cast relies on the type name checked just above.
  // Ownership stays with made.
  auto* control = static_cast<comp::CefNativeControl*>(made.get());

  HeadlessHost host;
  control->SetWindow(&host, nullptr, false);
  control->Init();
  control->SetPos({0, 0, 100, 100});
  control->LoadURL("https://127.0.0.1/");  // waits for a browser that never comes
  control->GoBack();
  control->Refresh();
  control->SetAudioMuted(true);
  control->SetVisible(false);
  // Attaching succeeds without a browser because the request is queued for later. Detaching does
  // not take it out of the queue again, as the count below shows.
  EXPECT_TRUE(control->AttachDevTools());
  control->DetachDevTools();
  EXPECT_EQ(control->GetBrowser(), nullptr);
  EXPECT_EQ(control->GetBrowserWindow(), nullptr);
  // Registering a function is not queued like the load: without a browser it reports failure at
  // once.
  EXPECT_FALSE(control->RegisterCppFunc("f", [](const std::string&, comp::NativeCompletion) {}));
  ASSERT_NE(control->browser_handler(), nullptr);
  // A count of exactly two also shows that going back, refreshing, muting and hiding leave no task
  // behind.
  EXPECT_EQ(control->browser_handler()->after_created_task_count(), 2u);  // the load and the tools
  // The control was given a pointer to host, which is declared after made and would be destroyed
  // first at the end of the test. Resetting here ends the control while its host is still alive.
  made.reset();
}

}  // namespace

namespace {

TEST(WebProcessMemoryLimit, AQuarterOfTheMachineWithinItsBounds) {
  const struct {
    std::uint64_t machine_mb, limit_mb;
  } cases[] = {{0, 1536}, {2048, 1536}, {8192, 2048}, {24104, 6026}, {65536, 8192}};
  // A quarter of 2048 is 512, raised to the lower bound 1536; 24104 gives 6026 unchanged; 65536
  // gives 16384, cut to the upper bound 8192. A machine size of 0 also ends at the lower bound.
  for (const auto& c : cases) EXPECT_EQ(comp::WebProcessMemoryLimitMb(c.machine_mb), c.limit_mb) << c.machine_mb;
  // A 1 GB game on an 8 GB machine stays below the engine's first cleanup threshold.
  EXPECT_LT(1024, comp::WebProcessMemoryLimitMb(8192) * comp::kMemoryConservativeThreshold);
}

}  // namespace
