// The reward sounds: Point_001 (a bright two-note pickup), Gift_001 (a bell arpeggio with
// sparkles for a gift) and NewBest_001 (a rising fanfare that lands on a held chord).
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/soundgen/Envelope.h"
#include "tools/soundgen/Filters.h"
#include "tools/soundgen/OneShot.h"
#include "tools/soundgen/Oscillators.h"
#include "tools/soundgen/Sounds.h"

namespace soundgen {
namespace {

// A bell partial set: two-operator FM with an inharmonic modulator, bright at the strike.
double Bell(double f, double t, double tau) {
  if (t < 0.0) return 0.0;
  const double index = 1.4 * std::exp(-t / 0.1) + 0.08;
  const double fm = Sine(f * t + index / (2.0 * kPi) * Sine(3.5 * f * t));
  const double octave = 0.3 * Sine(2.0 * f * t) * std::exp(-t / (tau * 0.5));
  return (fm + octave) * StrikeEnvelope(t, 0.002, tau);
}

// A round, bright tone: the fundamental with a few soft overtones.
double Tone(double f, double t) { return Sine(f * t) + 0.35 * Sine(2.0 * f * t) + 0.12 * Sine(3.0 * f * t); }

}  // namespace

Signal RenderPickup() {
  Signal s = OneShot(0.42);
  const double first = NoteFrequency(83);   // B5
  const double second = NoteFrequency(88);  // E6
  constexpr double kStep = 0.065;
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / s.sampleRate;
    double v = 0.0;
    if (t < kStep + 0.01) {
      const double fade = t > kStep ? 1.0 - (t - kStep) / 0.01 : 1.0;
      v += 0.6 * Tone(first, t) * StrikeEnvelope(t, 0.002, 0.2) * fade;
    }
    const double dt = t - kStep;
    if (dt >= 0.0) {
      v += 0.7 * Tone(second, dt) * StrikeEnvelope(dt, 0.002, 0.12);
      // A shimmer a twelfth above, shaken by a quick tremolo.
      v += 0.15 * Sine(3.0 * second * dt) * (0.5 + 0.5 * Sine(30.0 * dt)) * StrikeEnvelope(dt, 0.004, 0.08);
    }
    s.samples[i] = static_cast<float>(v);
  }
  AddRoom(s, 0.15, 0.35, 0.18f);
  FinishEffect(s);
  return s;
}

Signal RenderGiftChime() {
  // C6 E6 G6 C7 rolled, then a high E7 answer; small glints drift over the top.
  constexpr std::array<int, 5> kNotes = {84, 88, 91, 96, 100};
  constexpr std::array<double, 5> kStarts = {0.0, 0.07, 0.14, 0.21, 0.42};
  Signal s = OneShot(1.7);
  Noise scatter(0x61F7u);
  Svf soften;
  soften.SetCutoff(6500.0, 0.7, s.sampleRate);
  std::array<double, 7> glintStart{};
  std::array<double, 7> glintFreq{};
  for (std::size_t k = 0; k < glintStart.size(); ++k) {
    glintStart[k] = scatter.Uniform(0.25, 1.1);
    glintFreq[k] = scatter.Uniform(3800.0, 6200.0);
  }
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / s.sampleRate;
    double v = 0.0;
    for (std::size_t k = 0; k < kNotes.size(); ++k) {
      v += (k == 4 ? 0.5 : 0.7) * Bell(NoteFrequency(kNotes[k]), t - kStarts[k], 0.55);
    }
    for (std::size_t k = 0; k < glintStart.size(); ++k) {
      const double dt = t - glintStart[k];
      if (dt >= 0.0 && dt < 0.2) v += 0.08 * Sine(glintFreq[k] * dt) * StrikeEnvelope(dt, 0.001, 0.03);
    }
    s.samples[i] = soften.Process(static_cast<float>(v)).low;
  }
  AddRoom(s, 0.6, 0.7, 0.3f);
  FinishEffect(s);
  return s;
}

Signal RenderNewBestFanfare() {
  // G5 C6 E6 rising quickly, then a held C major chord (C6 E6 G6 C7) with a gentle vibrato.
  constexpr std::array<int, 3> kRun = {79, 84, 88};
  constexpr double kStep = 0.09;
  constexpr std::array<int, 4> kChord = {84, 88, 91, 96};
  constexpr double kChordAt = 3 * kStep;
  Signal s = OneShot(1.9);
  Svf soften;
  soften.SetCutoff(7000.0, 0.7, s.sampleRate);
  for (std::size_t i = 0; i < s.samples.size(); ++i) {
    const double t = static_cast<double>(i) / s.sampleRate;
    double v = 0.0;
    for (std::size_t k = 0; k < kRun.size(); ++k) {
      const double dt = t - kStep * static_cast<double>(k);
      if (dt >= 0.0) v += 0.55 * Tone(NoteFrequency(kRun[k]), dt) * StrikeEnvelope(dt, 0.003, 0.12);
    }
    const double dt = t - kChordAt;
    if (dt >= 0.0) {
      const double wobble = 1.0 + 0.004 * Sine(5.5 * dt) * std::min(1.0, dt / 0.3);
      for (int note : kChord) v += 0.3 * Tone(NoteFrequency(note) * wobble, dt) * StrikeEnvelope(dt, 0.01, 0.9);
      v += 0.35 * Bell(NoteFrequency(100), dt, 0.6);
    }
    s.samples[i] = soften.Process(static_cast<float>(v)).low;
  }
  AddRoom(s, 0.5, 0.6, 0.28f);
  FinishEffect(s);
  return s;
}

}  // namespace soundgen
