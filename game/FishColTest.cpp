/*
 * Turns one sensor's contacts during Playing into marks on the fish. An entry adds the sensor's
 * kind to the fish's list and raises isTest, which Fish::OnTriggerEnter consumes so that the same
 * contact is not taken for a crash; this needs the sensor to be told before the fish. The Good
 * sensor also holds back Fish::Update, through isTestGood, until its exit.
 */
#include "game/FishColTest.h"

#include <string>

#include <fmt/format.h>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "framework/FrameWork.h"
#include "game/Fish.h"
#include "game/GameSystem.h"

namespace reef {
namespace {

bool Playing() { return FrameWork::gGame && FrameWork::gGame->GetGameState() == eGameState::Playing; }

// The contact in the run's trace: which sensor, what, and where it is.
void TraceContact(const FishColTest& sensor, const char* what, engine::Collider& other) {
  // The handlers have passed Playing() by now, so gGame is set.
  RunReplay& runs = FrameWork::gGame->Runs();
  if (!runs.Tracing()) return;
  const engine::Vector3 p = other.GetTransform().Position();
  runs.Trace(fmt::format("{} {} {} at {:.6f} {:.6f} {:.6f}", ToString(sensor.colType), what, other.GetGameObject().Name(),
                         p.x, p.y, p.z));}

}  // namespace

// The property below reads and writes these names, so changing one changes the data it accepts.
const char* ToString(FishColTest::eColType type) {
  switch (type) {
    case FishColTest::eColType::Good: return "Good";
    case FishColTest::eColType::Excellent: return "Excellent";
    case FishColTest::eColType::Great: return "Great";
  }
  return "Unknown";
}

void FishColTest::Awake() { fish = GetGameObject().GetComponentInParent<Fish>(); }

void FishColTest::OnTriggerEnter(engine::Collider& other) {
  if (!fish || !Playing()) return;
  TraceContact(*this, "enter", other);
  fish->isTest = true;
  // Order matters: the fish shows the last kind entered, so Good then Excellent gives Excellent.
  fish->AddColTest(colType);
  if (colType == eColType::Good) fish->isTestGood = true;
}

void FishColTest::OnTriggerExit(engine::Collider& other) {
  if (!fish || !Playing()) return;
  TraceContact(*this, "exit", other);
  if (colType != eColType::Good) return;
  fish->isTestGood = false;
}

// "colType": the kind's name ("Good", "Excellent", "Great") or its number (0, 1, 2).
ENGINE_REGISTER_COMPONENT(FishColTest, t) {
  t.Property(
      "colType", [](const FishColTest& c) { return nlohmann::json(ToString(c.colType)); },
      [](FishColTest& c, const nlohmann::json& v) {
        using K = FishColTest::eColType;
        for (K k : {K::Good, K::Excellent, K::Great})
          if ((v.is_string() && v.get<std::string>() == ToString(k)) ||
              (v.is_number_integer() && v.get<int>() == static_cast<int>(k))) {
            c.colType = k;
            return;
          }
        // Reached when no kind matched, with colType left as it was; 2 gives Great, while 2.0 is
        // no integer and ends here.
        throw engine::FieldError("expected \"Good\", \"Excellent\", \"Great\" or 0, 1, 2, got " + v.dump());
      });
}

}  // namespace reef
