#pragma once
// FPSLabel: a development frame-rate counter drawn in the top-left corner during the
// immediate-mode text pass: "<width> x <height> -> <n> FPS", white with a black shadow. It counts
// frames per second of game time; it draws only when m_bDrawText is set (template field, or the
// setting "ui.fpsLabel").
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Gui.h"

namespace reef {

class FPSLabel : public engine::Behaviour {
  ENGINE_COMPONENT(FPSLabel)
 public:
  void Awake() override;
  void Update() override;
  void OnGUI() override;

  int LastFPS() const { return m_nLastFPS; }
  const std::string& Text() const { return sb; }

  bool m_bDrawText = false;

 private:
  int m_nUpdateCount = 0;
  float m_fLastUpdateTime = 0;
  int m_nLastFPS = 0;
  std::string sb;
  engine::GuiStyle guiStyle;
};

}  // namespace reef
