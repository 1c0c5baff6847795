/*
 * Plays voices through SDL_mixer. Open brings up SDL audio and the mixer before it creates the
 * device, and the destructor takes them down in reverse. Decoded chunks are stored on the clips
 * under this device's serial, and channels_ records which voice owns each mixer channel from
 * StartVoice until StopVoice.
 */
#include "engine/audio/SdlAudioDevice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr int kFirstChannels = 16;

// Maps the gain to the mixer's 0 to 128 range: volume 0.5 gives 64, and a muted voice gives 0.
int MixerVolume(const VoiceSettings& s) {
  return static_cast<int>(std::lround(std::clamp(s.Gain(), 0.0f, 1.0f) * MIX_MAX_VOLUME));
}
}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_OPUS);  // what is missing only limits the formats
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    error = Mix_GetError();
    // No device object exists yet to clean up in its destructor, so the earlier steps are undone
    // here.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
  // Sized by the count the mixer actually granted, so that indexes match real channels.
  device->channels_.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), 0);
  return device;
}

SdlAudioDevice::~SdlAudioDevice() {
  // Must happen here: the base destructor does not stop voices, and by then this class's hooks
  // could no longer be reached.
  StopAll();
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // Chunks still held by clips stay valid memory; freeing them later is safe with the mixer closed.
}

bool SdlAudioDevice::Load(AudioClip& clip) {
  if (!clip.Valid()) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(clip.Bytes().data(), static_cast<int>(clip.Bytes().size()));
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    Log::Warning("audio: cannot decode the clip '{}': {}", clip.Name(), Mix_GetError());
    return false;
  }
  // The deleter returns the chunk to the mixer library when the clip drops or replaces its data.
  clip.SetDeviceData(Serial(), std::shared_ptr<void>(chunk, [](void* c) {
                       Mix_FreeChunk(static_cast<Mix_Chunk*>(c));
                     }));
  clip.SetLoaded(true);
  return true;
}

bool SdlAudioDevice::HasData(const AudioClip& clip) const { return clip.DeviceData(Serial()) != nullptr; }

// A channel counts as free only when it has no owner and is silent. One that has finished but
// whose voice is not yet retired stays reserved; otherwise stopping the old voice would halt the
// new one. When all are taken the pool doubles: 16 become 32 and channel 16 is returned.
int SdlAudioDevice::FreeChannel() {
  for (size_t i = 0; i < channels_.size(); ++i)
    if (channels_[i] == 0 && !Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
  const size_t first = channels_.size();
  const int grown = Mix_AllocateChannels(static_cast<int>(first * 2));
  channels_.resize(static_cast<size_t>(grown), 0);
  return grown > static_cast<int>(first) ? static_cast<int>(first) : -1;
}

bool SdlAudioDevice::StartVoice(Voice& v) {
  auto* chunk = static_cast<Mix_Chunk*>(v.clip->DeviceData(Serial()));
  if (!chunk) return false;
  const int channel = FreeChannel();
  if (channel < 0) {
    Log::Warning("audio: no free mixer channel for '{}'", v.clip->Name());
    return false;
  }
  if (v.settings.pitch != 1.0f && !pitchWarned_) {
    pitchWarned_ = true;
    Log::DevWarning("audio: the mixer plays every clip at pitch 1");
  }
  // Set before playing, so the clip does not start at the volume left by the channel's previous
  // voice.
  Mix_Volume(channel, MixerVolume(v.settings));
  // The mixer takes the number of repeats: -1 loops without end, 0 plays once.
  if (Mix_PlayChannel(channel, chunk, v.settings.loop ? -1 : 0) < 0) {
    Log::Warning("audio: cannot play '{}': {}", v.clip->Name(), Mix_GetError());
    return false;
  }
  v.channel = channel;
  channels_[static_cast<size_t>(channel)] = v.id;
  return true;
}

void SdlAudioDevice::StopVoice(Voice& v) {
  // The channel is -1 once stopped, so a second call cannot halt a channel that now belongs to
  // another voice.
  if (v.channel < 0) return;
  Mix_HaltChannel(v.channel);
  channels_[static_cast<size_t>(v.channel)] = 0;
  v.channel = -1;
}

void SdlAudioDevice::PauseVoice(Voice& v, bool paused) {
  if (v.channel < 0) return;
  if (paused)
    Mix_Pause(v.channel);
  else
    Mix_Resume(v.channel);
}

void SdlAudioDevice::ApplyVoice(Voice& v) {
  if (v.channel >= 0) Mix_Volume(v.channel, MixerVolume(v.settings));
}

// Mix_Playing also reports a paused channel as playing, so pausing does not look like the end of a
// clip.
bool SdlAudioDevice::Sounding(const Voice& v) const { return v.channel >= 0 && Mix_Playing(v.channel) != 0; }

}  // namespace engine
