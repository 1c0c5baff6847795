/*
 * Turns one note into mono samples: each voice sizes `out` itself, then fills it from the note's
 * start with oscillator or noise output shaped by an envelope, the velocity and a fixed level.
 * Filters, noise and phases are locals, so notes share no state and can be rendered in any order.
 * Pad, bass and lead take their length from an Adsr, mallet and pluck cap theirs, the hat scales
 * with the gate, and kick, snare and bubble ignore the gate. Steady pitches use `f * t` as the
 * phase; moving pitches must accumulate it step by step.
 */
#include "tools/soundgen/Instruments.h"

#include <algorithm>
#include <cmath>

#include "tools/soundgen/Envelope.h"
#include "tools/soundgen/Filters.h"
#include "tools/soundgen/Oscillators.h"

namespace soundgen {
namespace {

// Filter sweeps recompute their coefficients this often (samples).
constexpr int kControlRate = 32;

// Drops any fraction of a frame. A negative length counts as zero, leaving an empty buffer and a
// render loop that never runs.
std::size_t FramesFor(const NoteInfo& note, double seconds) {
  return static_cast<std::size_t>(std::max(0.0, seconds) * note.sampleRate);
}

// Cubic fall over `release` seconds after the gate closes (1 while held).
double ReleaseGain(double t, double gate, double release) {
  if (t < gate) return 1.0;
  // `release` must be above zero. With a gate of 0.5 and a release of 0.45, t = 0.725 gives r =
  // 0.5 and a gain of 0.125. Past r = 1 the cube would turn negative, hence the cut to 0.
  const double r = (t - gate) / release;
  if (r >= 1.0) return 0.0;
  const double fall = 1.0 - r;
  return fall * fall * fall;
}

}  // namespace

void PadVoice(const NoteInfo& note, std::vector<float>& out) {
  const Adsr env{0.6, 1.2, 0.8, 1.3};
  out.resize(FramesFor(note, env.Length(note.gate)));
  const double sr = note.sampleRate;
  // Six cents as a frequency ratio, about 1.0035. At 440 Hz the two saws run near 441.5 and 438.5
  // Hz and beat about three times a second.
  const double detune = std::exp2(6.0 / 1200.0);
  const double f = note.frequency;
  Svf lowPass;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / sr;
    // True at i = 0, so the filter has its coefficients before the first sample. At velocity 0.8
    // the cutoff drifts between 790 and 1490 Hz over five seconds.
    if (i % kControlRate == 0)
      lowPass.SetCutoff(900.0 + 350.0 * Sine(0.2 * t) + 300.0 * note.velocity, 0.7, note.sampleRate);
    const float v = 0.45f * Saw(f * detune * t, f * detune / sr) + 0.45f * Saw(f / detune * t + 0.37, f / detune / sr) +
                    0.5f * Triangle(f * t);
    out[i] = static_cast<float>(lowPass.Process(v).low * env.Value(t, note.gate) * note.velocity * 0.35);
  }
}

void BassVoice(const NoteInfo& note, std::vector<float>& out) {
  const Adsr env{0.008, 0.35, 0.55, 0.12};
  out.resize(FramesFor(note, env.Length(note.gate)));
  const double sr = note.sampleRate;
  const double f = note.frequency;
  Svf lowPass;
  // Harder notes open the filter further: velocity 0.9 gives 650 Hz. The cutoff stays put for the
  // whole note, so it is set once, outside the loop.
  lowPass.SetCutoff(380.0 + 300.0 * note.velocity, 0.8, note.sampleRate);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / sr;
    const double body = Sine(f * t) + 0.3 * Sine(2.0 * f * t) * std::exp(-t / 0.15);
    const double buzz = lowPass.Process(Saw(f * t, f / sr)).low;
    out[i] = static_cast<float>((0.8 * body + 0.35 * buzz) * env.Value(t, note.gate) * note.velocity * 0.6);
  }
}

void MalletVoice(const NoteInfo& note, std::vector<float>& out) {
  constexpr double kRelease = 0.45;
  // A one-beat note at 80 beats per minute has a gate of 0.75 s and lasts 1.2 s. Gates above 3.05
  // s hit the cap, which would cut the tone mid-release; the second ReleaseGain below reaches zero
  // at `length` to prevent a click.
  const double length = std::min(note.gate + kRelease, 3.5);
  out.resize(FramesFor(note, length));
  const double sr = note.sampleRate;
  const double f = note.frequency;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / sr;
    // Two-operator FM: the brightness of the strike fades to a round tone; a quick high tine on top.
    const double index = 1.1 * std::exp(-t / 0.22) + 0.12;
    // The index is in radians but Sine takes cycles, hence the division by 2π.
    const double body = Sine(f * t + index / (2.0 * kPi) * Sine(f * t));
    const double tine = 0.18 * Sine(4.0 * f * t) * std::exp(-t / 0.07);
    const double tremolo = 1.0 + 0.12 * Sine(4.8 * t);
    const double amp =
        StrikeEnvelope(t, 0.004, 0.85) * ReleaseGain(t, note.gate, kRelease) * ReleaseGain(t, length - 0.1, 0.1);
    out[i] = static_cast<float>((body + tine) * tremolo * amp * note.velocity * 0.5);
  }
}

void PluckVoice(const NoteInfo& note, std::vector<float>& out) {
  constexpr double kRelease = 0.07;
  // A long gate is shortened to 0.6 s, so the buffer never exceeds 0.67 s. The release below must
  // start from `hold`, not from the gate, to reach zero at the buffer's end.
  const double hold = std::min(note.gate, 0.6);
  out.resize(FramesFor(note, hold + kRelease));
  const double sr = note.sampleRate;
  const double f = note.frequency;
  Svf lowPass;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / sr;
    if (i % kControlRate == 0) {
      // The cutoff falls with the strike: at velocity 0.9 it starts at 3530 Hz and is near 1710 Hz
      // after 0.07 s.
      lowPass.SetCutoff(650.0 + 3200.0 * note.velocity * std::exp(-t / 0.07), 1.1, note.sampleRate);
    }
    const double osc = 0.6 * Pulse(f * t, f / sr, 0.3) + 0.4 * Saw(f * t, f / sr);
    const double amp = StrikeEnvelope(t, 0.002, 0.16) * ReleaseGain(t, hold, kRelease);
    out[i] = static_cast<float>(lowPass.Process(static_cast<float>(osc)).low * amp * note.velocity * 0.45);
  }
}

void LeadVoice(const NoteInfo& note, std::vector<float>& out) {
  const Adsr env{0.02, 0.3, 0.75, 0.15};
  out.resize(FramesFor(note, env.Length(note.gate)));
  const double sr = note.sampleRate;
  const double f = note.frequency;
  const double detune = std::exp2(7.0 / 1200.0);
  Svf lowPass;
  lowPass.SetCutoff(2300.0, 0.8, note.sampleRate);
  // Vibrato changes the frequency at each sample, and `f * t` would then make the phase jump, so
  // phasors add up the steps instead.
  Phasor a, b, c;
  b.SetPhase(0.31);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / sr;
    // Vibrato fades in after the first quarter second of a held note.
    const double depth = std::clamp((t - 0.25) / 0.3, 0.0, 1.0) * 12.0;
    // `depth` is in cents: at t = 0.4 it is 6, and from 0.55 s on it stays at 12. All three
    // oscillators share the bend, which keeps their detuning ratio constant.
    const double bend = std::exp2(depth * Sine(5.5 * t) / 1200.0);
    a.SetFrequency(f * detune * bend, note.sampleRate);
    b.SetFrequency(f / detune * bend, note.sampleRate);
    c.SetFrequency(f * bend, note.sampleRate);
    const double osc = 0.4 * Saw(a.Advance(), a.Increment()) + 0.4 * Saw(b.Advance(), b.Increment()) +
                       0.35 * Pulse(c.Advance(), c.Increment(), 0.5);
    out[i] = static_cast<float>(lowPass.Process(static_cast<float>(osc)).low * env.Value(t, note.gate) * note.velocity *
                                0.4);
  }
}

void KickVoice(const NoteInfo& note, std::vector<float>& out) {
  // The length is fixed and must match the fade below, which starts at 0.3 s and takes 0.1 s. The
  // note's frequency is not used either.
  out.resize(FramesFor(note, 0.4));
  const double sr = note.sampleRate;
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / sr;
    const double amp = StrikeEnvelope(t, 0.0015, 0.13) * ReleaseGain(t, 0.3, 0.1);
    out[i] = static_cast<float>(Sine(phase) * amp * note.velocity);
    // Glide's frequency divided by the sample rate is the cycles to step. The phase may grow past
    // 1 because Sine wraps it.
    phase += Glide(t, 150.0, 48.0, 0.06) / sr;
  }
}

void HatVoice(const NoteInfo& note, std::vector<float>& out) {
  // The gate sets the decay: 0.1875 s gives a tau of about 0.028, while 0.047 s would give 0.007
  // and is raised to 0.015. Length and final fade are multiples of tau, so the fade ends with the
  // buffer.
  const double tau = std::clamp(note.gate * 0.15, 0.015, 0.08);
  out.resize(FramesFor(note, tau * 6.0));
  Noise noise(note.seed);
  Svf highPass;
  highPass.SetCutoff(7500.0, 0.7, note.sampleRate);
  const double sr = note.sampleRate;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / sr;
    const double amp = StrikeEnvelope(t, 0.0008, tau) * ReleaseGain(t, tau * 5.0, tau);
    out[i] = static_cast<float>(highPass.Process(noise.Next()).high * amp * note.velocity * 0.5);
  }
}

void SnareVoice(const NoteInfo& note, std::vector<float>& out) {
  out.resize(FramesFor(note, 0.35));
  // The noise comes from the note's seed, so the same note and seed repeat the same hit.
  Noise noise(note.seed);
  Svf bandPass;
  bandPass.SetCutoff(1700.0, 0.7, note.sampleRate);
  const double sr = note.sampleRate;
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / sr;
    // The noise decays more slowly than the tone (0.1 against 0.045), so the hit ends mostly as
    // hiss.
    const double hiss = bandPass.Process(noise.Next()).band * StrikeEnvelope(t, 0.001, 0.1);
    const double tone = 0.5 * Sine(phase) * StrikeEnvelope(t, 0.001, 0.045);
    phase += Glide(t, 200.0, 165.0, 0.04) / sr;
    out[i] = static_cast<float>((hiss + tone) * ReleaseGain(t, 0.28, 0.07) * note.velocity * 0.8);
  }
}

void BubbleVoice(const NoteInfo& note, std::vector<float>& out) {
  out.resize(FramesFor(note, 0.16));
  const double sr = note.sampleRate;
  double phase = 0.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double t = i / sr;
    const double amp = StrikeEnvelope(t, 0.003, 0.035) * ReleaseGain(t, 0.12, 0.04);
    out[i] = static_cast<float>(Sine(phase) * amp * note.velocity * 0.5);
    // Stepping after the sample is taken starts the sine at phase 0. The glide runs from the
    // note's frequency towards 2.3 times it, such as 440 to 1012 Hz.
    phase += Glide(t, note.frequency, note.frequency * 2.3, 0.07) / sr;
  }
}

}  // namespace soundgen
