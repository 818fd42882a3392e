// Fixture for the further controls: a temporary resource folder with colours and small images, skins built into a
// headless window and painted there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "skin/core/box.h"
#include "skin/core/headless_host.h"
#include "tests/skin/skin_fixture.h"

namespace ui::test {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kYellow = 0xFFFF00, kWhite = 0xFFFFFF;

class VocabTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    Start(R"(<Global defaultfontcolor="black">
        <Font id="0" name="DejaVu Sans" size="10" default="true"/>
        <TextColor name="black" value="#FF000000"/>
        <TextColor name="white" value="#FFFFFFFF"/>
        <TextColor name="red" value="#FFFF0000"/>
        <TextColor name="green" value="#FF00FF00"/>
        <TextColor name="blue" value="#FF0000FF"/>
        <TextColor name="yellow" value="#FFFFFF00"/>
      </Global>)");
    WritePng("img/red.png", 4, 4, [](cairo_t* cr) { Fill(cr, 0, 0, 4, 4, kRed); });
    WritePng("img/green.png", 4, 4, [](cairo_t* cr) { Fill(cr, 0, 0, 4, 4, kGreen); });
    WritePng("img/blue.png", 4, 4, [](cairo_t* cr) { Fill(cr, 0, 0, 4, 4, kBlue); });
    WritePng("img/yellow.png", 4, 4, [](cairo_t* cr) { Fill(cr, 0, 0, 4, 4, kYellow); });
  }

  // Builds `body` inside a "Window" root into a headless host of `size` and lays it out.
  HeadlessHost& Build(const std::string& body, Size size = {200, 100}) {
    host_ = std::make_unique<HeadlessHost>();
    size_ = size;
    Write("skin.xml", "<Window>" + body + "</Window>");
    EXPECT_TRUE(host_->LoadSkin(Path("skin.xml")));
    host_->Layout(size);
    return *host_;
  }
  // Lays out and paints everything again; pixels are then read with Rgb and Alpha.
  void Paint() { host_->PaintAll(); }
  uint32_t Rgb(int x, int y) const { return host_->PixelAt(x, y) & 0xFFFFFF; }
  int Alpha(int x, int y) const { return static_cast<int>(host_->PixelAt(x, y) >> 24); }

  template <typename T = Control>
  T* Find(const std::string& name) const {
    T* c = dynamic_cast<T*>(host_->FindControl(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  std::unique_ptr<HeadlessHost> host_;
  Size size_{200, 100};
};

}  // namespace ui::test
