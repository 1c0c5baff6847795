/*
 * Computes waveforms from a phase in cycles. Sine, Saw, Pulse and Triangle are stateless and wrap
 * the phase themselves, so callers may pass `f * t` or a Phasor's value; Phasor and Noise carry
 * state from call to call.
 */
#include "tools/soundgen/Oscillators.h"

#include <cmath>

namespace soundgen {
namespace {

// Floor also brings negative phases into range: -0.25 becomes 0.75, which Pulse relies on.
double Wrap(double phase) { return phase - std::floor(phase); }

// Smooths the step of a discontinuity at phase 0 (two-sample polynomial).
double PolyBlep(double t, double dt) {
  if (dt <= 0.0) return 0.0;
  if (t < dt) {
    // Runs from -1 at the edge to 0 one step later; with dt = 0.01, t = 0.005 gives -0.25. The
    // other branch rises from 0 to 1, so a saw meets at 0 from both sides.
    const double x = t / dt;
    return x + x - x * x - 1.0;
  }
  if (t > 1.0 - dt) {
    const double x = (t - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

}  // namespace

float Sine(double phase) {
  // sin(2πp) = -sin(x) with x = 2π(p - 1/2) in [-π, π); fold into [-π/2, π/2] for the series.
  double x = 2.0 * kPi * (Wrap(phase) - 0.5);
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  const double x2 = x * x;
  const double s =
      x *
      (1.0 + x2 * (-1.0 / 6 + x2 * (1.0 / 120 + x2 * (-1.0 / 5040 + x2 * (1.0 / 362880 + x2 * (-1.0 / 39916800))))));
  return static_cast<float>(-s);
}

double NoteFrequency(double midi) { return 440.0 * std::exp2((midi - 69.0) / 12.0); }

double Phasor::Advance() {
  const double p = phase_;
  phase_ += increment_;
  if (phase_ >= 1.0) phase_ -= std::floor(phase_);
  return p;
}

float Saw(double phase, double increment) {
  const double t = Wrap(phase);
  return static_cast<float>(2.0 * t - 1.0 - PolyBlep(t, increment));
}

float Pulse(double phase, double increment, double width) {
  const double t = Wrap(phase);
  double v = t < width ? 1.0 : -1.0;
  v += PolyBlep(t, increment);
  // Shifting by `width` puts the falling edge at phase 0, where PolyBlep expects it.
  v -= PolyBlep(Wrap(t - width), increment);
  return static_cast<float>(v);
}

float Triangle(double phase) {
  const double t = Wrap(phase);
  if (t < 0.25) return static_cast<float>(4.0 * t);
  if (t < 0.75) return static_cast<float>(2.0 - 4.0 * t);
  return static_cast<float>(4.0 * t - 4.0);
}

std::uint32_t Noise::NextBits() {
  // Xorshift would stay at zero forever, so the constructor replaces a zero seed.
  std::uint32_t x = state_;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  state_ = x;
  return x;
}

float Noise::Next() { return static_cast<float>(NextBits() / 2147483648.0 - 1.0); }

double Noise::Uniform(double lo, double hi) { return lo + (hi - lo) * (NextBits() / 4294967296.0); }

}  // namespace soundgen
