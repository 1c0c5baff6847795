#pragma once
// FishColTest: one near-miss sensor around the fish's body (three nested ones per fish: Good
// outermost, Excellent, Great innermost). It marks the contacts it sees on the Fish of its
// nearest ancestor, which reports the near miss once the obstacle has gone past.
#include <cstdint>

#include "engine/core/Behaviour.h"

namespace reef {

class Fish;

class FishColTest : public engine::Behaviour {
  ENGINE_COMPONENT(FishColTest)
 public:
  enum class eColType : std::int32_t { Good = 0, Excellent = 1, Great = 2 };

  FishColTest() = default;
  FishColTest(const FishColTest& o) : engine::Behaviour(o), colType(o.colType) {}

  eColType colType = eColType::Good;

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  Fish* GetFish() const { return fish; }

 private:
  Fish* fish = nullptr;
};

const char* ToString(FishColTest::eColType type);

}  // namespace reef
