// Fixture for the further controls: skins built into a headless window on the shared colour table, and small
// images of the shared colours.
#pragma once

#include "skin/core/box.h"
#include "tests/support/skin_test.h"

namespace qvtest {

class VocabTest : public HeadlessSkinTest {
 protected:
  VocabTest() : HeadlessSkinTest(10) {}
  void SetUp() override {
    HeadlessSkinTest::SetUp();
    WritePng("img/red.png", 4, 4, [](cairo_t* cr) { Fill(cr, 0, 0, 4, 4, kRed); });
    WritePng("img/green.png", 4, 4, [](cairo_t* cr) { Fill(cr, 0, 0, 4, 4, kGreen); });
    WritePng("img/blue.png", 4, 4, [](cairo_t* cr) { Fill(cr, 0, 0, 4, 4, kBlue); });
    WritePng("img/yellow.png", 4, 4, [](cairo_t* cr) { Fill(cr, 0, 0, 4, 4, kYellow); });
  }
};

}  // namespace qvtest
