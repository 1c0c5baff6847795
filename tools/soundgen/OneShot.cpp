/*
 * Frames an effect's own synthesis: OneShot supplies the buffer, the caller fills it, AddRoom
 * optionally adds reverb, and FinishEffect comes last because reverb changes both the peak and the
 * ending.
 */
#include "tools/soundgen/OneShot.h"

#include "tools/soundgen/Filters.h"

namespace soundgen {

Signal OneShot(double seconds) { return Signal::Mono(static_cast<std::size_t>(seconds * kSampleRate)); }

void AddRoom(Signal& mono, double tailSeconds, double size, float wet) {
  // The dry sound must be silent where the room's tail takes over.
  FadeOutTail(mono, 0.025);
  const std::size_t dryFrames = mono.samples.size();
  mono.samples.resize(dryFrames + static_cast<std::size_t>(tailSeconds * mono.sampleRate), 0.0f);
  Reverb room(size, 0.5, mono.sampleRate);
  for (float& v : mono.samples) {
    float l = 0.0f, r = 0.0f;
    // Both inputs get the same sample; the two outputs are averaged back to mono.
    room.Process(v, v, l, r);
    v += wet * 0.5f * (l + r);
  }
}

void FinishEffect(Signal& mono) {
  FadeOutTail(mono, 0.006);
  NormalisePeak(mono, kEffectPeakDbfs);
}

}  // namespace soundgen
