#include "game/Fish.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "engine/asset/ComponentRegistry.h"
#include "engine/physics/Collider.h"
#include "framework/FrameWork.h"
#include "framework/MenuView.h"
#include "game/CameraController.h"
#include "game/GameSystem.h"
#include "game/CrashMoment.h"
#include "player/PlayerSystem.h"

namespace reef {
namespace {

bool Playing() { return FrameWork::gGame && FrameWork::gGame->GetGameState() == eGameState::Playing; }

// Clears showTest however the display task ends (finished, or stopped with the fish's object).
struct ShowTestGuard {
  bool& flag;
  ~ShowTestGuard() { flag = false; }
};

}  // namespace

// Room for every sensor contact of a long pass (a wall can stay inside the outer sensor while
// several obstacles slip by), so steady play never grows the list.
Fish::Fish() { lstColType.reserve(kColTestRoom); }

Fish::Fish(const Fish& o) : engine::Behaviour(o) { lstColType.reserve(kColTestRoom); }

void Fish::ResetSensors() {
  lstColType.clear();
  isTest = false;
  isTestGood = false;
}

void Fish::OnTriggerEnter(engine::Collider& other) {
  if (isTest) {
    isTest = false;  // a sensor's contact, already handled there
    return;
  }
  if (other.GetGameObject().Name() != "Scallop" && Playing()) Crash(other);
}

void Fish::Crash(engine::Collider& other) {
  // The run ends at the contact; the hit-stop, the flash and the burst follow on the game clock.
  FrameWork::gGame->Runs().OnHit(other.GetGameObject().Name());
  FrameWork::gGame->SetGameState(eGameState::GameOver);
  // The sensors' contacts of this run go with it (the fish stays in sight for the hit-stop).
  lstColType.clear();
  isTestGood = false;
  FrameWork::gGame->StartTask(CrashMoment::Play(&GetGameObject()), "CrashMoment");

  PlayerSystem* player = FrameWork::gPlayer;
  if (!player) return;
  // The obstacles the hit challenges name.
  static constexpr std::pair<eChallengeType, std::string_view> kHits[] = {
      {eChallengeType::HitJellyfish, "Jellyfish"}, {eChallengeType::HitSharkB, "AiShark_B"}, {eChallengeType::HitSharkA, "AiShark_A"}};
  for (const auto& [kind, name] : kHits)
    if (other.GetGameObject().Name() == name) player->CountChallenge(kind);
}

void Fish::OnDisable() {
  lstColType.clear();
  isTest = false;
  isTestGood = false;
}

void Fish::Update() {
  if (isTestGood || lstColType.empty()) return;
  if (showTest) {
    lstColType.clear();  // a result is still shown: this near miss is dropped
    return;
  }
  StartTask(CoTest(), "Fish.CoTest");
}

engine::Task Fish::CoTest() {
  if (!Playing()) co_return;
  showTest = true;
  ShowTestGuard guard{showTest};
  std::reverse(lstColType.begin(), lstColType.end());
  shown_ = lstColType.front();
  lstColType.clear();
  if (FrameWork::gGame) FrameWork::gGame->Runs().OnNearMiss();
  MenuShowTest(shown_);
  co_await engine::WaitSeconds{0.6f};
  MenuHideTest();
}

// The menu shows the near-miss labels (and counts the near-miss challenges).
void Fish::MenuShowTest(FishColTest::eColType kind) {
  if (MenuView* menu = FrameWork::Menu()) menu->ShowTest(static_cast<int>(kind));
}
void Fish::MenuHideTest() {
  if (MenuView* menu = FrameWork::Menu()) menu->HideTest();
}

ENGINE_REGISTER_COMPONENT(Fish, t) {}

}  // namespace reef
