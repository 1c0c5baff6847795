#pragma once
// Fish: the player's fish (on the root of every fish template, tagged "Player"). A contact of
// its body with anything but a "Scallop" during Playing is the crash that ends the run; the
// near-miss sensors (FishColTest) mark their contacts here and the fish reports a near miss
// ("Good", "Excellent", "Great") once the obstacle has left the outermost sensor.
#include <vector>

#include "engine/core/Behaviour.h"
#include "game/FishColTest.h"

namespace reef {

class Fish : public engine::Behaviour {
  ENGINE_COMPONENT(Fish)
 public:
  Fish();
  Fish(const Fish& o);

  void OnTriggerEnter(engine::Collider& other) override;
  void Update() override;
  // The run has ended (a crash deactivates the fish) or the fish is put away: the sensors'
  // contacts are forgotten, since a deactivated sensor is told of no exit.
  void OnDisable() override;

  void AddColTest(FishColTest::eColType colType) { lstColType.push_back(colType); }
  // Empties the sensors' marks (a new run starts with none).
  void ResetSensors();
  // Shows one near miss for 0.6 seconds.
  engine::Task CoTest();

  static constexpr std::size_t kColTestRoom = 64;
  // Sensor kinds entered since the last near miss was reported, in order of entry.
  std::vector<FishColTest::eColType> lstColType;
  // Set by a sensor for the contact the fish is about to be told of.
  bool isTest = false;
  // True while an obstacle is inside the Good sensor.
  bool isTestGood = false;
  // True while a near miss is shown.
  bool showTest = false;
  // The kind shown while showTest is set.
  FishColTest::eColType ShownColType() const { return shown_; }

 private:
  void Crash(engine::Collider& other);
  static void MenuShowTest(FishColTest::eColType colType);
  static void MenuHideTest();
  FishColTest::eColType shown_ = FishColTest::eColType::Good;
};

}  // namespace reef
