#pragma once
// eChallengeType: the kinds of challenge a row of the "challenge" table may hold; tells which game
// event advances PlayerSystem::challengeCurValue while that challenge is the current one.
#include <cstdint>

namespace reef {

enum class eChallengeType : std::int32_t {
  None = 0,
  PlayCount = 1,      // +1 at each start of play (a revive included)
  SurviveRun = 2,     // reset at each start of play, +1 per second of play
  SurviveTotal = 3,   // +1 per second of play, never reset
  CollectPoint = 4,   // +1 per point pickup
  HitJellyfish = 5,   // +1 when a run ends on a "Jellyfish"
  HitSharkB = 6,      // +1 when a run ends on an "AiShark_B"
  HitSharkA = 7,      // +1 when a run ends on an "AiShark_A"
  NewFish = 8,        // +1 per random fish obtained (store purchase, level-up)
  NearGood = 9,       // +1 per "Good" near miss shown
  NearExcellent = 10, // +1 per "Excellent" near miss shown
  NearGreat = 11,     // +1 per "Great" near miss shown
};

}  // namespace reef
