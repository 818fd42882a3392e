// Fixture for the tab box, child box and combo without a display: skins built into a headless window on the
// shared colour table, with a short window class. Tests whose animations must really run use qvtest::RunOnUiThread.
#pragma once

#include "tests/support/skin_test.h"
#include "tests/support/ui_loop.h"

namespace qvtest {

class LogicTest : public HeadlessSkinTest {
 protected:
  LogicTest() : HeadlessSkinTest(12, R"(<Class name="short" height="11"/>)") {}
};

}  // namespace qvtest
