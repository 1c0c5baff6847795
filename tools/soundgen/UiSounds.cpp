// The interface sounds: Ui_Btn001 (a soft bubbly click), Drag_001 (the swish of the store
// carousel) and Random_001 (the ticking roll of a random draw).
#include <array>
#include <cmath>

#include "tools/soundgen/Envelope.h"
#include "tools/soundgen/Filters.h"
#include "tools/soundgen/OneShot.h"
#include "tools/soundgen/Oscillators.h"
#include "tools/soundgen/Sounds.h"

namespace soundgen {

Signal RenderButtonClick() {
  Signal s = OneShot(0.09);
  Noise noise(0xC11Cu);
  Svf highPass;
  highPass.SetCutoff(3000.0, 0.7, s.sampleRate);
  double tick = 0.0, pop = 0.0;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / s.sampleRate;
    // A falling tick, a rising "pop" an instant later, and a breath of noise at the contact.
    const double a = Sine(tick) * StrikeEnvelope(t, 0.0006, 0.016);
    const double b = 0.45 * Sine(pop) * StrikeEnvelope(t - 0.006, 0.002, 0.02);
    const double c = 0.12 * highPass.Process(noise.Next()).high * StrikeEnvelope(t, 0.0003, 0.003);
    tick += Glide(t, 2100.0, 1050.0, 0.012) / s.sampleRate;
    if (t >= 0.006) pop += Glide(t - 0.006, 620.0, 980.0, 0.03) / s.sampleRate;
    s.samples[i] = static_cast<float>(a + b + c);
  }
  FinishEffect(s);
  return s;
}

Signal RenderSwish() {
  constexpr double kLength = 0.32;
  Signal s = OneShot(kLength);
  Noise noise(0x5115u);
  Svf bandPass, body, soften;
  body.SetCutoff(900.0, 0.5, s.sampleRate);
  soften.SetCutoff(6000.0, 0.7, s.sampleRate);
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / s.sampleRate;
    if (i % 32 == 0) bandPass.SetCutoff(Glide(t, 450.0, 3200.0, kLength * 0.8), 1.6, s.sampleRate);
    const float n = noise.Next();
    const double air = bandPass.Process(n).band + 0.3 * body.Process(n).low;
    s.samples[i] = static_cast<float>(soften.Process(static_cast<float>(air)).low * Hump(t, kLength, 0.4));
  }
  FinishEffect(s);
  return s;
}

Signal RenderRandomRoll() {
  // Eighteen ticks on a pentatonic ladder, quickening then settling, over a growing drum roll.
  constexpr std::array<int, 8> kLadder = {72, 74, 76, 79, 81, 84, 86, 88};
  constexpr int kTicks = 18;
  Signal s = OneShot(1.55);
  Noise pick(0x0DDBA11u);
  Noise hiss(0xD1CEu);
  Svf rollFilter;
  rollFilter.SetCutoff(2200.0, 0.8, s.sampleRate);

  std::array<double, kTicks> starts{};
  std::array<double, kTicks> freqs{};
  double at = 0.0;
  for (int k = 0; k < kTicks; ++k) {
    starts[k] = at;
    const int rung = std::min(7, k / 3 + static_cast<int>(pick.NextBits() % 3));
    freqs[k] = NoteFrequency(kLadder[static_cast<std::size_t>(rung)]);
    at += 0.095 - 0.003 * k;  // ticks come closer together
  }
  freqs[kTicks - 1] = NoteFrequency(91);  // the last one lands high

  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / s.sampleRate;
    double v = 0.0;
    for (int k = 0; k < kTicks; ++k) {
      const double dt = t - starts[k];
      if (dt < 0.0 || dt > 0.35) continue;
      const double tau = k == kTicks - 1 ? 0.18 : 0.045;
      // Marimba-like: fundamental plus a quickly fading fourth partial.
      const double f = freqs[k];
      v += (Sine(f * dt) + 0.25 * Sine(4.0 * f * dt) * std::exp(-dt / 0.01)) * StrikeEnvelope(dt, 0.001, tau) * 0.45;
    }
    const double swell = std::min(1.0, t / 1.2) * Hump(t, 1.5, 0.85);
    v += 0.25 * rollFilter.Process(hiss.Next()).band * swell * (0.6 + 0.4 * Sine(24.0 * t));
    s.samples[i] = static_cast<float>(v);
  }
  AddRoom(s, 0.0, 0.4, 0.15f);
  FinishEffect(s);
  return s;
}

}  // namespace soundgen
