/*
 * Filters and echoes sound one sample at a time, with each processor carrying its history from
 * call to call, so an instance belongs to one continuous stream. Delay lines are read before they
 * are written, which makes the delay equal to the line's length. The echo and the reverb mix their
 * stereo input to mono and create width themselves, by alternating sides or by unequal line
 * lengths.
 */
#include "tools/soundgen/Filters.h"

#include <algorithm>
#include <cmath>

#include "tools/soundgen/Oscillators.h"

namespace soundgen {

void Svf::SetCutoff(double hz, double q, int sampleRate) {
  // The tangent below grows without bound towards half the sample rate, so the cutoff stops at
  // 0.45 of it, 19845 Hz at 44.1 kHz.
  hz = std::clamp(hz, 10.0, 0.45 * sampleRate);
  const double g = std::tan(kPi * hz / sampleRate);
  k_ = 1.0 / std::max(q, 0.05);
  // Only coefficients change here; the state in ic1_ and ic2_ stays, so a sweep continues without
  // a jump.
  a1_ = 1.0 / (1.0 + g * (g + k_));
  a2_ = g * a1_;
  a3_ = g * a2_;
}

Svf::Out Svf::Process(float in) {
  const double v3 = in - ic2_;
  const double v1 = a1_ * ic1_ + a2_ * v3;
  const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
  ic1_ = 2.0 * v1 - ic1_;
  ic2_ = 2.0 * v2 - ic2_;
  return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(in - k_ * v1 - v2)};
}

void OnePole::SetCutoff(double hz, int sampleRate) { a_ = 1.0 - std::exp(-2.0 * kPi * hz / sampleRate); }

float OnePole::Process(float in) {
  y_ += a_ * (in - y_);
  return static_cast<float>(y_);
}

DcBlocker::DcBlocker(int sampleRate) : r_(1.0 - 2.0 * kPi * 20.0 / sampleRate) {}

float DcBlocker::Process(float in) {
  const double y = in - x1_ + r_ * y1_;
  x1_ = in;
  y1_ = y;
  return static_cast<float>(y);
}

PingPongDelay::PingPongDelay(double seconds, double feedback, int sampleRate)
    : left_(static_cast<std::size_t>(seconds * sampleRate)),
      right_(static_cast<std::size_t>(seconds * sampleRate)),
      feedback_(feedback) {
  toneLeft_.SetCutoff(3500.0, sampleRate);
  toneRight_.SetCutoff(3500.0, sampleRate);
}

void PingPongDelay::Process(float inLeft, float inRight, float& outLeft, float& outRight) {
  outLeft = left_.Read();
  outRight = right_.Read();
  const auto fb = static_cast<float>(feedback_);
  // New input enters on the left only. A single click is heard left after one delay and right
  // after two, scaled by the feedback at each crossing, which must stay below 1 in size for the
  // echo to die away.
  left_.Write(toneLeft_.Process(0.5f * (inLeft + inRight) + fb * outRight));
  right_.Write(toneRight_.Process(fb * outLeft));
}

float Reverb::Comb::Process(float in) {
  const float out = line.Read();
  // Smoothing the fed-back signal makes high frequencies fade faster; a damping of 0 passes it
  // unchanged.
  store = out * (1.0 - damping) + store * damping;
  line.Write(static_cast<float>(in + store * feedback));
  return out;
}

float Reverb::AllPass::Process(float in) {
  const float delayed = line.Read();
  const float out = delayed - in;
  line.Write(in + delayed * 0.5f);
  return out;
}

float Reverb::Channel::Process(float in) {
  float sum = 0.0f;
  for (Comb& c : combs) sum += c.Process(in);
  for (AllPass& a : allPasses) sum = a.Process(sum);
  return sum;
}

Reverb::Reverb(double size, double damping, int sampleRate) {
  // Mutually prime lengths (samples at 44.1 kHz), scaled to the rate; right is offset for width.
  static constexpr int kCombs[] = {1201, 1327, 1451, 1559};
  static constexpr int kAllPasses[] = {347, 563};
  static constexpr int kSpread = 29;
  const double scale = sampleRate / 44100.0;
  // The range is 0.70 to 0.98, so the combs always decay; a size of 0.5 gives 0.84.
  const double feedback = 0.70 + 0.28 * std::clamp(size, 0.0, 1.0);
  auto build = [&](Channel& ch, int spread) {
    for (int len : kCombs) {
      ch.combs.push_back(Comb{DelayLine(static_cast<std::size_t>((len + spread) * scale)), feedback, damping});
    }
    for (int len : kAllPasses) {
      ch.allPasses.push_back(AllPass{DelayLine(static_cast<std::size_t>((len + spread) * scale))});
    }
  };
  build(left_, 0);
  build(right_, kSpread);
}

void Reverb::Process(float inLeft, float inRight, float& outLeft, float& outRight) {
  const float in = 0.25f * (inLeft + inRight);
  outLeft = left_.Process(in);
  outRight = right_.Process(in);
}

}  // namespace soundgen
