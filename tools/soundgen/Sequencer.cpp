/*
 * Collects notes as events and renders them into a loop of fixed length. Tracks must be added
 * before the notes that name them. Render plays each event through its track's voice into a dry
 * mix and two effect buses, runs the echo, then the reverb, and finishes with filtering and peak
 * normalisation. Positions wrap at the loop's end throughout, so tails carry on at its start.
 */
#include "tools/soundgen/Sequencer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/soundgen/Filters.h"
#include "tools/soundgen/Oscillators.h"

namespace soundgen {

void MixWrapped(std::vector<float>& stereo, std::size_t start, std::span<const float> voice, float gainLeft,
                float gainRight) {
  const std::size_t frames = stereo.size() / 2;
  if (frames == 0) return;
  std::size_t frame = start % frames;
  for (float v : voice) {
    stereo[2 * frame] += v * gainLeft;
    stereo[2 * frame + 1] += v * gainRight;
    if (++frame == frames) frame = 0;
  }
}

void PanGains(float pan, float& left, float& right) {
  // Pan 0 gives an angle of 0.125 and about 0.707 on both sides; pan -1 gives left 1 and right 0.
  // The quarter-cycle offset turns the left sine into a cosine.
  const double angle = (std::clamp(static_cast<double>(pan), -1.0, 1.0) + 1.0) * 0.125;  // cycles, 0..1/4
  left = Sine(angle + 0.25);
  right = Sine(angle);
}

// The length is rounded to whole frames: 32 beats at 80 per minute make 24 seconds of them.
LoopSong::LoopSong(double bpm, int beats, int sampleRate)
    : bpm_(bpm),
      beats_(beats),
      sampleRate_(sampleRate),
      frames_(static_cast<std::size_t>(std::llround(beats * 60.0 / bpm * sampleRate))) {}

int LoopSong::AddTrack(Track track) {
  tracks_.push_back(std::move(track));
  return static_cast<int>(tracks_.size()) - 1;
}

void LoopSong::Note(int track, double beat, double beats, double midi, float velocity, float pan) {
  // Checked before the event is stored, because Render indexes the tracks without a check.
  if (track < 0 || track >= static_cast<int>(tracks_.size())) throw std::out_of_range("no such track");
  events_.push_back(Event{track, beat, beats, midi, velocity, pan});
}

std::size_t LoopSong::FrameAt(double beat) const {
  // Beats outside the loop wrap, negative ones too: -1 in a 32-beat loop becomes 31. The final
  // modulo catches a beat so near the end that it rounds to `frames_`.
  const double wrapped = beat - beats_ * std::floor(beat / beats_);
  return static_cast<std::size_t>(std::llround(wrapped * SecondsPerBeat() * sampleRate_)) % frames_;
}

Signal LoopSong::Render(const MixSettings& mix) const {
  Signal dry = Signal::Stereo(frames_);
  Signal reverbBus = Signal::Stereo(frames_);
  Signal echoBus = Signal::Stereo(frames_);
  dry.sampleRate = reverbBus.sampleRate = echoBus.sampleRate = sampleRate_;

  std::vector<float> scratch;
  std::uint32_t seed = 0x2545F491u;
  for (const Event& e : events_) {
    const Track& track = tracks_[static_cast<std::size_t>(e.track)];
    // Each event gets its own seed, derived from its place in the list. Rendering again repeats
    // the noise, but inserting a note changes the seeds of those after it.
    seed = seed * 1664525u + 1013904223u;
    NoteInfo info{NoteFrequency(e.midi), e.beats * SecondsPerBeat(), e.velocity, seed, sampleRate_};
    scratch.clear();
    track.voice(info, scratch);
    if (scratch.size() > frames_) scratch.resize(frames_);  // a tail never laps the loop
    float l = 0.0f, r = 0.0f;
    PanGains(track.pan + e.pan, l, r);
    const std::size_t start = FrameAt(e.beat);
    MixWrapped(dry.samples, start, scratch, l * track.gain, r * track.gain);
    // Sends are taken after gain and pan, so turning a track down also lowers its share of the
    // effects.
    if (track.reverbSend > 0.0f) {
      MixWrapped(reverbBus.samples, start, scratch, l * track.gain * track.reverbSend,
                 r * track.gain * track.reverbSend);
    }
    if (track.echoSend > 0.0f) {
      MixWrapped(echoBus.samples, start, scratch, l * track.gain * track.echoSend, r * track.gain * track.echoSend);
    }
  }

  // Echo returns into the mix and, a little, into the reverb.
  PingPongDelay echo(mix.echoBeats * SecondsPerBeat(), mix.echoFeedback, sampleRate_);
  // The bus is overwritten with the delay's output, which the next loop reads.
  ProcessLooped(echoBus, [&](float& l, float& r) {
    float ol = 0.0f, orr = 0.0f;
    echo.Process(l, r, ol, orr);
    l = ol;
    r = orr;
  });
  // Must run before the reverb, which takes half of the echo as extra input.
  for (std::size_t i = 0; i < dry.samples.size(); ++i) {
    dry.samples[i] += mix.echoReturn * echoBus.samples[i];
    reverbBus.samples[i] += 0.5f * echoBus.samples[i];
  }

  Reverb reverb(mix.reverbSize, mix.reverbDamping, sampleRate_);
  ProcessLooped(reverbBus, [&](float& l, float& r) {
    float ol = 0.0f, orr = 0.0f;
    reverb.Process(l, r, ol, orr);
    l = ol;
    r = orr;
  });
  for (std::size_t i = 0; i < dry.samples.size(); ++i) dry.samples[i] += mix.reverbReturn * reverbBus.samples[i];

  // One filter per channel, since each remembers its own past samples.
  DcBlocker dcLeft(sampleRate_), dcRight(sampleRate_);
  OnePole toneLeft, toneRight;
  toneLeft.SetCutoff(mix.masterCutoff, sampleRate_);
  toneRight.SetCutoff(mix.masterCutoff, sampleRate_);
  ProcessLooped(dry, [&](float& l, float& r) {
    l = toneLeft.Process(dcLeft.Process(l));
    r = toneRight.Process(dcRight.Process(r));
  });

  // Last, because the effects and filters above all change the peak.
  NormalisePeak(dry, mix.peakDbfs);
  return dry;
}

}  // namespace soundgen
