/*
 * Recognises a clip's container from its leading bytes and reads its shape once, in the
 * constructor; decoding waits until LoadAudioData hands the clip to the current device.
 */
#include "engine/audio/AudioClip.h"

#include <cstring>
#include <optional>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioFormat.h"
#include "engine/core/Log.h"

namespace engine {

AudioClip::AudioClip(std::string path, std::vector<std::uint8_t> bytes)
    : path_(std::move(path)), bytes_(std::move(bytes)) {
  std::string error = "neither WAV nor OGG";
  std::optional<AudioFormatInfo> info;
  Format format = Format::Unknown;
  // Twelve bytes cover the RIFF tag at 0, the size at 4 and the WAVE tag at 8, so neither memcmp
  // reads past a short file.
  if (bytes_.size() >= 12 && std::memcmp(bytes_.data(), "RIFF", 4) == 0 &&
      std::memcmp(bytes_.data() + 8, "WAVE", 4) == 0) {
    info = ReadWavInfo(bytes_, error);
    format = Format::Wav;
  } else if (bytes_.size() >= 4 && std::memcmp(bytes_.data(), "OggS", 4) == 0) {
    info = ReadOggInfo(bytes_, error);
    format = Format::Ogg;
  }
  if (!info) {
    Log::Warning("audio: the clip '{}' cannot be read: {}", path_, error);
    return;
  }
  // Set only after the header was read, so a failed clip stays Unknown and Valid() is false.
  format_ = format;
  channels_ = info->channels;
  frequency_ = info->frequency;
  samples_ = info->samples;
  // 66150 frames at 44100 Hz give 1.5 seconds; the cast keeps the fraction.
  length_ = static_cast<double>(samples_) / frequency_;
}

AudioClip::~AudioClip() = default;

bool AudioClip::LoadAudioData() {
  AudioDevice* device = Audio::Current();
  return Valid() && device && device->Load(*this);
}

void AudioClip::UnloadAudioData() {
  // Voices stop first, since one could still be playing the samples released below.
  if (AudioDevice* device = Audio::Current()) device->StopClip(*this);
  data_.reset();
  dataDevice_ = 0;
  loaded_ = false;
}

void AudioClip::SetDeviceData(std::uint64_t device, std::shared_ptr<void> data) {
  data_ = std::move(data);
  dataDevice_ = device;
}

}  // namespace engine
