#pragma once
// gmSoundSystem: plays every sound of the game by the names of the "sound" table: looping,
// cross-fading music and one-shot effects, over a pool of gmSoundPlayer objects under the
// "gmSoundSystem" object. The options "Opt_Mute_BGM" and "Opt_Mute_Sound" mute music and effects.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/gmResourceAccess.h"
#include "data/gmSoundPlayer.h"
#include "engine/core/RingQueue.h"
#include "engine/audio/AudioListener.h"
#include "framework/gmISystem.h"

namespace reef {

class gmSoundSystem : public gmISystem {
  ENGINE_COMPONENT(gmSoundSystem)
 public:
  std::string_view SystemKind() const override { return "gmSoundSystem"; }
  struct Sound {
    std::shared_ptr<engine::AudioClip> clip;
    bool loop = false;
    float volume = 1;
    SoundType type = SoundType::None;
  };

  gmSoundSystem() = default;
  gmSoundSystem(const gmSoundSystem& o) : gmISystem(o) {}  // sounds and players are not copied

  void Init() override;
  void Shutdown() override;
  engine::Task SysRestore() override;
  void SysRelease() override;
  void Update() override;  // returns finished players to the pool

  gmSoundPlayer* Play(const std::string& name, float fadeOut = 0, float fadeIn = 0,
                      std::function<void()> callBack = {});
  void PlayDelayed(const std::string& name, float delay, float fadeOut = 0, float fadeIn = 0,
                   std::function<void()> callBack = {});
  void Stop(const std::string& soundName, float fadeOut = 0);
  void Stop(gmSoundPlayer* player, float fadeOut = 0);
  void Stop(float fadeOut = 0);
  void SetPause(bool pause);
  void SetPause(gmSoundPlayer* player, bool pause);
  bool IsPlay(const std::string& name) const;
  bool IsPlay(const gmSoundPlayer* soundPlayer) const;
  void SetMute();
  void SetListenerPosition(engine::Vector3 pos);
  void SetListenPosition(engine::Vector3 pos) { SetListenerPosition(pos); }
  void Remove(gmSoundPlayer* sound);

  const std::vector<gmSoundPlayer*>& Playing() const { return listPlaying; }
  size_t PoolSize() const { return stkSoundObj.size(); }
  const std::map<std::string, Sound>& Sounds() const { return dicSoundList; }

  float masterVolume = 1.0f, bgmVolume = 1.0f, effectVolume = 1.0f;
  bool isMute = false;
  int soundPoolCount = 10;
  int playCountAtOnce = 3;
  bool optMuteSound = false;
  bool optMuteBGM = false;

 private:
  engine::Task CoPlay(std::string name, float delay, float fadeOut, float fadeIn, std::function<void()> callBack);
  engine::GameObject* NewPlayerObject(const std::string& name);

  gmSoundLoader* loader = nullptr;
  std::map<std::string, Sound> dicSoundList;
  std::vector<gmSoundPlayer*> listPlaying;
  std::vector<gmSoundPlayer*> listRemoveSound;
  engine::RingQueue<engine::GameObject*> stkSoundObj;
  std::vector<engine::GameObject*> allPlayers_;  // every player object made, for shutdown
  engine::GameObject* systemObject = nullptr;
  engine::AudioListener* listener = nullptr;
};

}  // namespace reef
