// Shared steps of the one-shot effects: a mono buffer of a given length, a touch of room
// reverb with its tail, and the finish (tail fade and peak normalisation).
#pragma once

#include "tools/soundgen/Signal.h"

namespace soundgen {

inline constexpr double kEffectPeakDbfs = -1.0;

Signal OneShot(double seconds);

// Mixes a small reverb of the sound into it (`wet` 0..1), lengthening it by `tailSeconds`.
void AddRoom(Signal& mono, double tailSeconds, double size, float wet);

// Fades the last few milliseconds and normalises the peak.
void FinishEffect(Signal& mono);

}  // namespace soundgen
