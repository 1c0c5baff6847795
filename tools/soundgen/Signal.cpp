/*
 * Creates silent sample buffers, measures and scales their level, fades their ends and rounds them
 * to 16-bit integers. The editing steps change the caller's Signal in place, while ToPcm16 builds
 * a separate result.
 */
#include "tools/soundgen/Signal.h"

#include <algorithm>
#include <cmath>

namespace soundgen {

Signal Signal::Mono(std::size_t frames) {
  Signal s;
  s.channels = 1;
  s.samples.assign(frames, 0.0f);
  return s;
}

Signal Signal::Stereo(std::size_t frames) {
  Signal s;
  s.channels = 2;
  s.samples.assign(frames * 2, 0.0f);
  return s;
}

float Peak(const Signal& signal) {
  float peak = 0.0f;
  for (float v : signal.samples) peak = std::max(peak, std::fabs(v));
  return peak;
}

void NormalisePeak(Signal& signal, double dbfs) {
  const float peak = Peak(signal);
  // Silence has no peak to divide by, so it leaves before the gain is worked out.
  if (peak <= 0.0f) return;
  const float gain = static_cast<float>(std::pow(10.0, dbfs / 20.0) / peak);
  for (float& v : signal.samples) v *= gain;
}

void FadeOutTail(Signal& signal, double seconds) {
  const std::size_t frames = signal.Frames();
  const std::size_t fade = std::min(frames, static_cast<std::size_t>(seconds * signal.sampleRate));
  if (fade == 0) return;
  const auto channels = static_cast<std::size_t>(signal.channels);
  for (std::size_t i = 0; i < fade; ++i) {
    // Reaches exactly zero on the last frame.
    const float x = static_cast<float>(fade - 1 - i) / static_cast<float>(fade);
    // With four fade frames x runs 0.75, 0.5, 0.25, 0, and squaring gives gains of 0.5625, 0.25,
    // 0.0625 and 0.
    const float gain = x * x;
    const std::size_t frame = frames - fade + i;
    for (std::size_t c = 0; c < channels; ++c) signal.samples[frame * channels + c] *= gain;
  }
}

Pcm16 ToPcm16(const Signal& signal) {
  Pcm16 pcm;
  pcm.sampleRate = signal.sampleRate;
  pcm.channels = signal.channels;
  pcm.samples.resize(signal.samples.size());
  std::transform(signal.samples.begin(), signal.samples.end(), pcm.samples.begin(), [](float v) {
    // -1 becomes -32767, the mirror of +1; -32768 is reached solely by samples below -1.
    const long q = std::lround(static_cast<double>(v) * 32767.0);
    return static_cast<std::int16_t>(std::clamp(q, -32768L, 32767L));
  });
  return pcm;
}

}  // namespace soundgen
