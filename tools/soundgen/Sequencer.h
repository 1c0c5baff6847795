// The loop sequencer: tracks of notes in beats, rendered by voices into a stereo loop whose
// end continues into its start (note tails and effect tails wrap around), then mixed through
// echo, reverb and a gentle master filter. The music themes are written as LoopSongs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "tools/soundgen/Signal.h"

namespace soundgen {

// What a voice is asked to play: frequency, how long the key is held, and how hard.
struct NoteInfo {
  double frequency = 440.0;
  double gate = 0.5;  // seconds
  float velocity = 1.0f;
  std::uint32_t seed = 1;  // for voices with noise
  int sampleRate = kSampleRate;
};

// Renders one note from its start into `out` (mono), resizing it to the note's full length
// including its release tail.
using Voice = std::function<void(const NoteInfo&, std::vector<float>& out)>;

struct Track {
  Voice voice;
  float gain = 1.0f;
  float pan = 0.0f;  // -1 left .. 1 right
  float reverbSend = 0.0f;
  float echoSend = 0.0f;
};

struct MixSettings {
  double reverbSize = 0.6;
  double reverbDamping = 0.4;
  float reverbReturn = 0.25f;
  double echoBeats = 0.75;
  double echoFeedback = 0.35;
  float echoReturn = 0.5f;
  double masterCutoff = 9000.0;  // one-pole low-pass on the whole mix
  double peakDbfs = -1.0;
};

// Adds `voice` into an interleaved stereo loop of `frames` frames from frame `start`, samples
// past the end continuing at the start.
void MixWrapped(std::vector<float>& stereo, std::size_t start, std::span<const float> voice, float gainLeft,
                float gainRight);

// Equal-power pan gains for pan in -1..1.
void PanGains(float pan, float& left, float& right);

// Runs a stateful stereo processor `process(float& l, float& r)` over the loop as if it had
// already been playing: a warm-up pass over the loop's last `warmUpSeconds` (its output thrown
// away) leaves the state the loop's end leaves, so delay and filter tails flow across the seam.
// The warm-up must outlast the processor's memory (echo and reverb tails die within it).
inline constexpr double kLoopWarmUpSeconds = 10.0;

template <class Process>
void ProcessLooped(Signal& stereo, Process&& process, double warmUpSeconds = kLoopWarmUpSeconds) {
  const std::size_t frames = stereo.Frames();
  const auto warmUp = std::min(frames, static_cast<std::size_t>(warmUpSeconds * stereo.sampleRate));
  for (std::size_t i = frames - warmUp; i < frames; ++i) {
    float l = stereo.samples[2 * i];
    float r = stereo.samples[2 * i + 1];
    process(l, r);
  }
  for (std::size_t i = 0; i < frames; ++i) process(stereo.samples[2 * i], stereo.samples[2 * i + 1]);
}

class LoopSong {
 public:
  LoopSong(double bpm, int beats, int sampleRate = kSampleRate);

  int AddTrack(Track track);
  // A note on `track` at `beat` held `beats`, MIDI pitch `midi`; `pan` is added to the track's.
  void Note(int track, double beat, double beats, double midi, float velocity = 1.0f, float pan = 0.0f);

  double SecondsPerBeat() const { return 60.0 / bpm_; }
  std::size_t Frames() const { return frames_; }
  std::size_t FrameAt(double beat) const;

  // The whole loop, stereo, peak-normalised.
  Signal Render(const MixSettings& mix) const;

 private:
  struct Event {
    int track;
    double beat;
    double beats;
    double midi;
    float velocity;
    float pan;
  };
  double bpm_;
  int beats_;
  int sampleRate_;
  std::size_t frames_;
  std::vector<Track> tracks_;
  std::vector<Event> events_;
};

}  // namespace soundgen
