// Filters and space effects: a state-variable filter (low/band/high), one-pole smoothing, a
// DC blocker, a feedback delay and a small stereo reverb. All are plain per-sample processors.
#pragma once

#include <cstddef>
#include <vector>

namespace soundgen {

// Trapezoidal state-variable filter; call SetCutoff before Process (again to sweep).
class Svf {
 public:
  struct Out {
    float low;
    float band;
    float high;
  };
  void SetCutoff(double hz, double q, int sampleRate);
  Out Process(float in);

 private:
  double k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0;
};

// One-pole low-pass, for gentle darkening and smoothing.
class OnePole {
 public:
  void SetCutoff(double hz, int sampleRate);
  float Process(float in);

 private:
  double a_ = 1.0;
  double y_ = 0.0;
};

// Removes any DC offset (high-pass around 20 Hz).
class DcBlocker {
 public:
  explicit DcBlocker(int sampleRate);
  float Process(float in);

 private:
  double r_;
  double x1_ = 0.0, y1_ = 0.0;
};

// A delay line of fixed length with feedback read-out.
class DelayLine {
 public:
  explicit DelayLine(std::size_t length) : buffer_(length > 0 ? length : 1, 0.0f) {}
  float Read() const { return buffer_[pos_]; }
  void Write(float v) {
    buffer_[pos_] = v;
    if (++pos_ == buffer_.size()) pos_ = 0;
  }

 private:
  std::vector<float> buffer_;
  std::size_t pos_ = 0;
};

// Ping-pong echo: the left echo feeds the right and back, darkened on each repeat.
class PingPongDelay {
 public:
  PingPongDelay(double seconds, double feedback, int sampleRate);
  void Process(float inLeft, float inRight, float& outLeft, float& outRight);

 private:
  DelayLine left_, right_;
  OnePole toneLeft_, toneRight_;
  double feedback_;
};

// A small room: parallel damped combs into series all-passes, per channel with offset lengths.
class Reverb {
 public:
  Reverb(double size, double damping, int sampleRate);
  void Process(float inLeft, float inRight, float& outLeft, float& outRight);

 private:
  struct Comb {
    DelayLine line;
    double feedback;
    double damping;
    double store = 0.0;
    float Process(float in);
  };
  struct AllPass {
    DelayLine line;
    float Process(float in);
  };
  struct Channel {
    std::vector<Comb> combs;
    std::vector<AllPass> allPasses;
    float Process(float in);
  };
  Channel left_, right_;
};

}  // namespace soundgen
