#pragma once
// The online tests' scene: the UI fixture (real panels, "_Loading" among them) plus an object
// with the sign-in helper and the ranking client, a preference store in memory, and settings
// set for the test and put back afterwards. Frames run on a short wall-clock sleep so that the
// HTTP worker makes progress between them; every wait is bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/prefs/SecurePrefs.h"
#include "online/ClientNetManager.h"
#include "online/GPGHelper.h"
#include "tests/support/ScopedSetting.h"
#include "tests/ui/ui_system_fixture.h"

namespace onlinetest {

// Sets settings for a test and restores what was there.
using SettingsGuard = reef::test::ScopedSettings;

class OnlineScene {
 public:
  OnlineScene() {
    engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(""));
    engine::Log::StartCapture();
    // The busy panel alone: a plain panel of the busy kind, faded like the game's.
    ui.WriteAsset("UI/_Loading.json", R"({"name": "_Loading", "active": false,
      "components": [{"type": "UIPanel"}, {"type": "UILoading", "fields": {"isPopup": true}}]})");
    // A stand-in revive panel: the rewarded video only hides it.
    ui.WriteAsset("UI/_Revive.json", R"({"name": "_Revive", "active": false,
      "components": [{"type": "UIPanel"}, {"type": "UIBase", "fields": {"isPopup": true}}]})");
    ui.Boot();
    online = ui.engine.GetScene().CreateObject("Online");
    gpg = online->AddComponent<reef::GPGHelper>();
    net = online->AddComponent<reef::ClientNetManager>();
  }
  ~OnlineScene() {
    ui.engine.GetScene().Clear();
    engine::Log::StopCapture();
    engine::SecurePrefs::SetDefault(nullptr);
  }

  void Frame(double dt = 1.0 / 60) {
    ui.Frame(dt);
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Frames until pred holds or `seconds` of wall clock have passed; pred's last value.
  bool RunUntil(const std::function<bool()>& pred, double seconds = 10, double dt = 1.0 / 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred() && std::chrono::steady_clock::now() < end) Frame(dt);
    return pred();
  }
  bool SignIn() {
    gpg->Authenticate();
    return RunUntil([&] { return gpg->Authenticated(); }, 5);
  }
  bool Shown(const char* name) const {
    engine::GameObject* panel = ui.ui->Find(name);
    return panel && panel->ActiveSelf();
  }
  bool LoadingShown() const { return Shown("_Loading"); }
  // Frames until the exchanges begun so far have ended and the busy panel is hidden again.
  bool Settle(double seconds = 15) {
    return RunUntil([&] { return net->Client().InFlight() == 0 && ended >= started && !LoadingShown(); }, seconds);
  }
  void CountExchanges() {
    net->ExchangeEnded.Subscribe([this] { ++ended; });
  }
  static int Count(std::string_view text) {
    int n = 0;
    for (const engine::LogLine& line : engine::Log::Captured())
      if (line.text.find(text) != std::string::npos) ++n;
    return n;
  }

  SettingsGuard settings;
  uitest::UISystemScene ui{uitest::UISystemScene::OwnAssets};
  engine::GameObject* online = nullptr;
  reef::GPGHelper* gpg = nullptr;
  reef::ClientNetManager* net = nullptr;
  int frames = 0;
  int started = 0;
  int ended = 0;
};

}  // namespace onlinetest
