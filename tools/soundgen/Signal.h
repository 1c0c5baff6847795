// A rendered sound: interleaved float samples at a sample rate, and its 16-bit PCM form.
// Every sound renderer answers a Signal; the WAV writer takes the Pcm16 made from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

inline constexpr int kSampleRate = 44100;

struct Signal {
  int sampleRate = kSampleRate;
  int channels = 1;
  std::vector<float> samples;  // interleaved, nominally -1..1

  static Signal Mono(std::size_t frames);
  static Signal Stereo(std::size_t frames);
  std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
  double Seconds() const { return static_cast<double>(Frames()) / sampleRate; }
};

struct Pcm16 {
  int sampleRate = kSampleRate;
  int channels = 1;
  std::vector<std::int16_t> samples;  // interleaved

  std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Largest absolute sample value.
float Peak(const Signal& signal);

// Scales the signal so that its peak sits at `dbfs` (e.g. -1.0). A silent signal is left alone.
void NormalisePeak(Signal& signal, double dbfs);

// Fades the last `seconds` of a one-shot sound to silence (so a cut tail never clicks).
void FadeOutTail(Signal& signal, double seconds);

// Rounds to 16 bits; values beyond full scale are clamped (a normalised signal never has any).
Pcm16 ToPcm16(const Signal& signal);

}  // namespace soundgen
