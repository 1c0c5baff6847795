// Oscillators and noise for the synthesiser: a portable sine, band-limited saw and pulse,
// triangle, and a seeded noise source. Phases are in cycles (0..1), frequencies in Hz.
#pragma once

#include <cstdint>

namespace soundgen {

inline constexpr double kPi = 3.14159265358979323846;

// sin(2π·phase), computed without the C library so every build makes the same samples.
float Sine(double phase);

// Frequency of a MIDI note number (69 = A4 = 440 Hz); fractional notes detune.
double NoteFrequency(double midi);

// A phase accumulator; Advance() answers the phase before stepping.
class Phasor {
 public:
  void SetFrequency(double hz, int sampleRate) { increment_ = hz / sampleRate; }
  double Increment() const { return increment_; }
  double Phase() const { return phase_; }
  void SetPhase(double phase) { phase_ = phase; }
  double Advance();

 private:
  double phase_ = 0.0;
  double increment_ = 0.0;
};

// Sawtooth (rising, -1..1) with polyBLEP edges against aliasing.
float Saw(double phase, double increment);

// Pulse (±1) of duty `width` (0.5 = square) with polyBLEP edges.
float Pulse(double phase, double increment, double width);

// Triangle, -1..1, starting at 0 and rising.
float Triangle(double phase);

// White noise in -1..1 from a fixed seed (xorshift).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
  float Next();
  // A uniform value in [lo, hi).
  double Uniform(double lo, double hi);
  std::uint32_t NextBits();

 private:
  std::uint32_t state_;
};

}  // namespace soundgen
