#include "game/FishColTest.h"

#include <string>

#include "engine/asset/ComponentRegistry.h"
#include "framework/FrameWork.h"
#include "game/Fish.h"
#include "game/GameSystem.h"

namespace reef {
namespace {

bool Playing() { return FrameWork::gGame && FrameWork::gGame->GetGameState() == eGameState::Playing; }

}  // namespace

const char* ToString(FishColTest::eColType type) {
  switch (type) {
    case FishColTest::eColType::Good: return "Good";
    case FishColTest::eColType::Excellent: return "Excellent";
    case FishColTest::eColType::Great: return "Great";
  }
  return "Unknown";
}

void FishColTest::Awake() { fish = GetGameObject().GetComponentInParent<Fish>(); }

void FishColTest::OnTriggerEnter(engine::Collider&) {
  if (!fish || !Playing()) return;
  fish->isTest = true;
  fish->AddColTest(colType);
  if (colType == eColType::Good) fish->isTestGood = true;
}

void FishColTest::OnTriggerExit(engine::Collider&) {
  if (!fish || !Playing() || colType != eColType::Good) return;
  fish->isTestGood = false;
}

ENGINE_REGISTER_COMPONENT(FishColTest, t) {
  t.Property(
      "colType", [](const FishColTest& c) { return std::string(ToString(c.colType)); },
      [](FishColTest& c, const std::string& v) {
        if (v == "Good") c.colType = FishColTest::eColType::Good;
        else if (v == "Excellent") c.colType = FishColTest::eColType::Excellent;
        else if (v == "Great") c.colType = FishColTest::eColType::Great;
        else throw engine::FieldError("expected \"Good\", \"Excellent\" or \"Great\", got \"" + v + "\"");
      });
}

}  // namespace reef
