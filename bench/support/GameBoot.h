#pragma once
// Starts the game's framework headless for a benchmark: an in-memory preference store, the
// simulated audio device and the object carrying FrameWork, as the first scene holds it.
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/SecurePrefs.h"
#include "framework/FrameWork.h"

namespace bench {

inline reef::FrameWork* BootFramework(engine::Engine& e) {
  engine::Log::SetConsole(false);
  engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(""));
  engine::Audio::Install(e, true);
  auto* go = e.GetScene().CreateObject("FrameWork", nullptr, false);
  auto* fw = go->AddComponent<reef::FrameWork>();
  go->SetActive(true);
  return fw;
}

}  // namespace bench
