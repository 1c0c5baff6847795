/*
 * Computes level and pitch curves directly from a time in seconds, with no state kept between
 * calls, so callers may sample them in any order. The note envelope and the struck one share the
 * same smooth rise.
 */
#include "tools/soundgen/Envelope.h"

#include <algorithm>
#include <cmath>

#include "tools/soundgen/Oscillators.h"

namespace soundgen {
namespace {

double Smoothstep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3.0 - 2.0 * x);
}

double HeldLevel(const Adsr& env, double t) {
  if (t < env.attack) return Smoothstep(t / env.attack);
  const double since = t - env.attack;
  return env.sustain + (1.0 - env.sustain) * std::exp(-since / env.decay);
}

}  // namespace

double Adsr::Value(double t, double gate) const {
  if (t < 0.0) return 0.0;
  if (t < gate) return HeldLevel(*this, t);
  const double r = (t - gate) / release;
  if (r >= 1.0) return 0.0;
  const double fall = 1.0 - r;
  // The release starts from the level reached when the gate closed, even in mid-attack. Halfway
  // through it, 0.5 cubed leaves an eighth of that level.
  return HeldLevel(*this, gate) * fall * fall * fall;
}

double StrikeEnvelope(double t, double attack, double tau) {
  if (t < 0.0) return 0.0;
  const double rise = attack > 0.0 ? Smoothstep(t / attack) : 1.0;
  return rise * std::exp(-t / tau);
}

double Glide(double t, double from, double to, double seconds) {
  if (t >= seconds) return to;
  if (t <= 0.0) return from;
  // Equal times give equal ratios, so 100 to 400 passes 200 halfway. Both ends must be nonzero and
  // of the same sign.
  return from * std::pow(to / from, t / seconds);
}

double Hump(double t, double length, double peakAt) {
  if (t <= 0.0 || t >= length) return 0.0;
  const double x = t / length;
  // Map x so that the peak lands at peakAt, then a sin² bell.
  const double y = x < peakAt ? 0.5 * x / peakAt : 0.5 + 0.5 * (x - peakAt) / (1.0 - peakAt);
  const double s = Sine(y * 0.5);
  return s * s;
}

}  // namespace soundgen
