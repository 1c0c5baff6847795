/*
 * Keeps the table of voices and works out each one's clip position from elapsed real time, calling
 * the virtual hooks for the actual output. Queries and changes first bring the voice up to the
 * present, so a result does not depend on when Update last ran. A voice that ends is only marked;
 * Update later stops its output and removes it.
 */
#include "engine/audio/AudioDevice.h"

#include <cmath>

#include "engine/core/Time.h"

namespace engine {
namespace {
// Incremented before use, so the first device gets 1 and no device matches the 0 that a clip
// without device data carries.
std::uint64_t g_lastSerial = 0;
// Shared by all devices, so an id kept from a replaced device finds nothing in the new one.
VoiceId g_lastVoice = 0;
}  // namespace

AudioDevice::AudioDevice() : serial_(++g_lastSerial) {}

bool AudioDevice::Load(AudioClip& clip) {
  clip.SetLoaded(clip.Valid());
  return clip.Valid();
}

bool AudioDevice::HasData(const AudioClip&) const { return true; }

AudioDevice::Voice* AudioDevice::Find(VoiceId id) {
  if (id == 0) return nullptr;
  for (Voice& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

VoiceId AudioDevice::Play(const std::shared_ptr<AudioClip>& clip, const VoiceSettings& settings) {
  if (!clip || !clip->Valid()) return 0;
  // A clip can be marked loaded while holding another device's samples; HasData catches that and
  // the clip is decoded again.
  if ((!clip->IsLoaded() || !HasData(*clip)) && !Load(*clip)) return 0;
  Voice v;
  v.id = ++g_lastVoice;
  v.clip = clip;
  v.settings = settings;
  v.clock = Time::RealTimeD();
  // The id is set before this hook because a device may record it. A voice that fails to start
  // never enters the table.
  if (!StartVoice(v)) return 0;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void AudioDevice::Stop(VoiceId id) {
  for (size_t i = 0; i < voices_.size(); ++i) {
    if (voices_[i].id != id) continue;
    StopVoice(voices_[i]);
    voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

void AudioDevice::SetPaused(VoiceId id, bool paused) {
  Voice* v = Find(id);
  if (!v || v->paused == paused) return;
  Advance(*v);  // the time played so far counts; none counts while paused
  if (v->ended) return;
  v->paused = paused;
  PauseVoice(*v, paused);
}

void AudioDevice::Apply(VoiceId id, const VoiceSettings& settings) {
  Voice* v = Find(id);
  if (!v) return;
  Advance(*v);  // the old pitch applies to the time before the change
  v->settings = settings;
  ApplyVoice(*v);
}

bool AudioDevice::IsActive(VoiceId id) {
  Voice* v = Find(id);
  if (!v) return false;
  Advance(*v);
  return !v->ended;
}

float AudioDevice::Position(VoiceId id) {
  Voice* v = Find(id);
  if (!v) return 0;
  Advance(*v);
  return v->ended ? 0.0f : static_cast<float>(v->position);
}

void AudioDevice::StopClip(const AudioClip& clip) {
  std::erase_if(voices_, [&](Voice& v) {
    if (v.clip.get() != &clip) return false;
    StopVoice(v);
    return true;
  });
}

void AudioDevice::StopAll() {
  for (Voice& v : voices_) StopVoice(v);
  voices_.clear();
}

void AudioDevice::Update() {
  for (Voice& v : voices_) Advance(v);
  for (size_t i = 0; i < voices_.size();) {
    if (voices_[i].ended) {
      StopVoice(voices_[i]);  // gives the output channel back
      // The last voice fills the gap and i stays put, so the moved voice is checked next. Table
      // order is not kept.
      voices_[i] = std::move(voices_.back());
      voices_.pop_back();
    } else {
      ++i;
    }
  }
}

void AudioDevice::Advance(Voice& v) {
  const double now = Time::RealTimeD();
  const double elapsed = now > v.clock ? now - v.clock : 0.0;  // a reset clock counts as no time
  v.clock = now;
  if (v.ended) return;
  // Half a second at pitch 2 moves the position by 1 second.
  if (!v.paused) v.position += elapsed * v.settings.pitch;
  const double length = v.clip->Length();
  if (v.settings.loop) {
    // Keeps the overshoot: position 5.5 in a 2 second loop becomes 1.5.
    if (length > 0 && v.position >= length) v.position = std::fmod(v.position, length);
  } else if (v.position >= length) {
    v.position = length;
    if (EndsOnClock()) v.ended = true;
  }
  if (!v.paused && !Sounding(v)) v.ended = true;
}

}  // namespace engine
