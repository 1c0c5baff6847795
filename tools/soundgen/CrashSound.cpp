// Die_001: the crash. A muffled underwater thump, a falling warble (the arcade "lost" cue)
// and a burst of bubbles drifting up afterwards.
#include <array>
#include <cmath>

#include "tools/soundgen/Envelope.h"
#include "tools/soundgen/Filters.h"
#include "tools/soundgen/OneShot.h"
#include "tools/soundgen/Oscillators.h"
#include "tools/soundgen/Sounds.h"

namespace soundgen {

Signal RenderCrash() {
  Signal s = OneShot(1.25);
  Noise noise(0xC2A5u);
  // Bubble placement draws from its own source, so changing the number of bubbles leaves the noise
  // of the thump as it is.
  Noise scatter(0xB0B5u);
  Svf thud, warbleFilter;
  warbleFilter.SetCutoff(1600.0, 0.7, s.sampleRate);

  std::array<double, 7> bubbleStart{};
  std::array<double, 7> bubbleFreq{};
  for (std::size_t k = 0; k < bubbleStart.size(); ++k) {
    // The latest start, 0.95 s, plus the 0.15 s limit below ends at 1.10 s, inside the 1.25 s
    // clip.
    bubbleStart[k] = scatter.Uniform(0.25, 0.95);
    bubbleFreq[k] = scatter.Uniform(350.0, 900.0);
  }
  std::array<double, 7> bubblePhase{};

  double boom = 0.0, warble = 0.0;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / s.sampleRate;
    // New coefficients every 32 samples save work while the filter keeps its state. Sample 0 is
    // included, so the cutoff is set before the first Process.
    if (i % 32 == 0) thud.SetCutoff(Glide(t, 2800.0, 180.0, 0.35), 0.9, s.sampleRate);
    const double low = Sine(boom) * StrikeEnvelope(t, 0.002, 0.22);
    // Phase is summed in cycles, because multiplying a gliding frequency by t would give the wrong
    // pitch.
    boom += Glide(t, 115.0, 38.0, 0.3) / s.sampleRate;
    const double hit = 0.8 * thud.Process(noise.Next()).low * StrikeEnvelope(t, 0.001, 0.12);
    // The falling tone wobbles as if heard through water.
    const double wobble = 1.0 + 0.04 * Sine(7.0 * t);
    const double fall = Glide(t, 620.0, 110.0, 0.8) * wobble;
    const double tone =
        0.35 * warbleFilter.Process(Pulse(warble, fall / s.sampleRate, 0.4)).low * StrikeEnvelope(t - 0.03, 0.02, 0.45);
    // The phase waits for the tone's 30 ms delay, during which the shifted envelope is 0.
    if (t >= 0.03) warble += fall / s.sampleRate;
    double bubbles = 0.0;
    for (std::size_t k = 0; k < bubbleStart.size(); ++k) {
      const double dt = t - bubbleStart[k];
      // 0.15 s is five time constants of 0.03 s, so the cut comes below 1% of the level.
      if (dt < 0.0 || dt > 0.15) continue;
      bubbles += 0.22 * Sine(bubblePhase[k]) * StrikeEnvelope(dt, 0.003, 0.03);
      bubblePhase[k] += Glide(dt, bubbleFreq[k], bubbleFreq[k] * 2.2, 0.07) / s.sampleRate;
    }
    s.samples[i] = static_cast<float>(low + hit + tone + bubbles);
  }
  AddRoom(s, 0.2, 0.5, 0.2f);
  FinishEffect(s);
  return s;
}

}  // namespace soundgen
