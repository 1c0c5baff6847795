/*
 * Counts Update calls until at least one second of game time has passed, then keeps that count for
 * OnGUI to draw beside the device size. Counting goes on while drawing is off, so LastFPS stays
 * current.
 */
#include "ui/FPSLabel.h"

#include <fmt/format.h>

#include <iterator>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderRegistry.h"

namespace reef {

void FPSLabel::Awake() {
  m_nUpdateCount = 0;
  m_fLastUpdateTime = engine::Time::GameTime();
  guiStyle.fontSize = 40;
  m_bDrawText = engine::Settings::Get().Value<bool>("ui.fpsLabel", m_bDrawText);
  sb.reserve(64);
}

void FPSLabel::Update() {
  ++m_nUpdateCount;
  float now = engine::Time::GameTime();
  // The count is not divided by the window's length: 30 frames that close at 1.02 s show as 30.
  if (now - m_fLastUpdateTime >= 1.0f) {
    m_nLastFPS = m_nUpdateCount;
    m_nUpdateCount = 0;
    m_fLastUpdateTime = now;
  }
}

void FPSLabel::OnGUI() {
  if (!m_bDrawText) return;
  engine::RenderDevice* device = GetEngine().Rendering().Device();
  int width = device ? device->Width() : 0, height = device ? device->Height() : 0;
  sb.clear();
  fmt::format_to(std::back_inserter(sb), "{0} x {1} -> {2} FPS", width, height, m_nLastFPS);
  guiStyle.color = engine::Color::Black();
  // The black copy lies 3 units right and down and must be drawn first, or it would cover the
  // white one.
  engine::Gui::Label({10, 100, 640, 50}, sb, guiStyle);
  guiStyle.color = engine::Color::White();
  engine::Gui::Label({7, 97, 640, 50}, sb, guiStyle);
}

ENGINE_REGISTER_COMPONENT(FPSLabel, t) { t.Field("m_bDrawText", &FPSLabel::m_bDrawText); }

}  // namespace reef
