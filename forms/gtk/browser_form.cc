/*
 * Relays window events to the rules() a derived window supplies; activation reaches them before
 * the shadow base.
 */
#include "forms/gtk/browser_form.h"

namespace forms {

BrowserForm::BrowserForm() = default;
BrowserForm::~BrowserForm() = default;

std::string BrowserForm::GetSkinFolder() { return "cef"; }

void BrowserForm::InitWindow() { rules().Init(); }

bool BrowserForm::OnClose(int) { return rules().OnClose(); }

void BrowserForm::OnActivate(bool active) {
  rules().OnActivate(active);
  ui::ShadowWndBase::OnActivate(active);
}

}  // namespace forms
