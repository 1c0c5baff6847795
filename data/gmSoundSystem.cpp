/*
 * Plays sounds by name on a pool of player objects. Init builds the pool, SysRestore fills
 * dicSoundList from the sound table, and Play takes an idle player from stkSoundObj, sets it up
 * and enters it in listPlaying. Stopping, pausing, muting and queries work on listPlaying alone.
 * Update hands ended players back to the pool through Remove, so it has to keep running for
 * players to be reused. Init must come before SysRestore, which needs the loader, and the table
 * system must have loaded its tables by then.
 */
#include "data/gmSoundSystem.h"
#include "framework/FrameWork.h"

#include "engine/asset/ComponentRegistry.h"

#include <algorithm>
#include <stdexcept>

#include "data/gmTableSystem.h"
#include "engine/core/Log.h"
#include "engine/prefs/SecurePrefs.h"
#include "framework/gmFrameWork.h"
#include "framework/gmUtility.h"

namespace reef {

// Makes a player under systemObject, which must already exist because it is dereferenced here. The
// object goes into allPlayers_ only; the caller decides whether it enters the pool or starts
// playing at once.
engine::GameObject* gmSoundSystem::NewPlayerObject(const std::string& name) {
  engine::GameObject* go = engine::GameObject::Create(name, &systemObject->GetTransform());
  auto* source = go->AddComponent<engine::AudioSource>();
  source->SetPlayOnAwake(false);
  go->AddComponent<gmSoundPlayer>();
  allPlayers_.push_back(go);
  return go;
}

void gmSoundSystem::Init() {
  systemName = "SoundSystem";
  FrameWork::gSound = this;  // the framework's handle to this system
  systemObject = engine::GameObject::Create("gmSoundSystem", &GetTransform());
  listener = systemObject->AddComponent<engine::AudioListener>();
  stkSoundObj.clear();
  // Runs after systemObject is created, since each player becomes its child. "None" is the name of
  // an idle player; Play replaces it with the sound's name.
  for (int i = 0; i < soundPoolCount; ++i) stkSoundObj.push_back(NewPlayerObject("None"));
  loader = gmUtility::AddComponent<gmSoundLoader>(&GetGameObject());
  engine::SecurePrefs& prefs = engine::SecurePrefs::Default();
  optMuteBGM = prefs.GetBool("Opt_Mute_BGM", false);
  optMuteSound = prefs.GetBool("Opt_Mute_Sound", false);
  isInit = true;
}

void gmSoundSystem::Shutdown() {
  isInit = false;
  // allPlayers_ holds pooled and playing objects alike, so this one loop reaches both. The other
  // lists keep raw pointers to the same objects and are emptied with it.
  for (engine::GameObject* go : allPlayers_) engine::Destroy(go);
  allPlayers_.clear();
  stkSoundObj.clear();
  listPlaying.clear();
  if (systemObject) engine::Destroy(systemObject);
  systemObject = nullptr;
  listener = nullptr;
}

engine::Task gmSoundSystem::SysRestore() {
  dicSoundList.clear();
  gmFrameWork* fw = gmFrameWork::I();
  gmTableSystem* tables = fw ? fw->GetSystem<gmTableSystem>() : nullptr;
  gmTable* table = tables ? tables->GetTable("sound") : nullptr;
  // Without the table the restore ends here with an exception, before isAvailable is set.
  if (!table) throw std::runtime_error("the sound table is missing");
  for (std::int32_t id : table->GetTableIDList()) {
    std::string name = table->ItemID2Value<std::string>(id, "_Name");
    Sound sound;
    sound.type = static_cast<SoundType>(table->ItemID2Value<int>(id, "_Type"));
    sound.volume = table->ItemID2Value<float>(id, "_Volume");
    // ItemID2Value yields 0 when the field is missing or stored as another type, so such a row
    // plays once without looping.
    sound.loop = table->ItemID2Value<int>(id, "_Loop") != 0;
    sound.clip = loader ? loader->LoadAsset<engine::AudioClip>(table->ItemID2Value<std::string>(id, "_ObjectPath")) : nullptr;
    // A row without a clip is left out, and Play then returns nullptr for its name. The rest of
    // the table still loads.
    if (!sound.clip) {
      engine::Log::Warning("사운드 리소스 없음! {}", name);
      continue;
    }
    // Tested before the emplace, which would silently keep the first entry, and before name is
    // moved from, since the message needs it.
    if (dicSoundList.contains(name)) throw std::runtime_error("the sound table names '" + name + "' twice");
    dicSoundList.emplace(std::move(name), std::move(sound));
    // Spreads the loading over frames, one stored sound in each.
    co_await engine::NextFrame{};
  }
  isAvailable = true;
  co_await engine::NextFrame{};
}

void gmSoundSystem::SysRelease() {
  isAvailable = false;
  // Clips are shared pointers, so clearing the map need not free them; the audio data is unloaded
  // explicitly first.
  for (auto& [name, sound] : dicSoundList)
    if (sound.clip) sound.clip->UnloadAudioData();
  dicSoundList.clear();
}

// Returns the player now carrying the sound, or nullptr when the name is unknown or no usable
// object is at hand. The pointer stays meaningful only until the sound ends, because the player is
// then reused for other sounds.
gmSoundPlayer* gmSoundSystem::Play(const std::string& name, float fadeOut, float fadeIn,
                                   std::function<void()> callBack) {
  auto it = dicSoundList.find(name);
  if (it == dicSoundList.end()) return nullptr;
  const Sound& sound = it->second;

  // Limits copies of one sound. With playCountAtOnce at 3 and two copies listed, same ends at 2
  // and nothing is stopped; with three listed, the third match brings it to 3 and the oldest copy
  // is faded out to make way for the new one.
  int same = 0;
  for (gmSoundPlayer* p : listPlaying) {
    if (p->GetGameObject().Name() != name) continue;
    if (++same == playCountAtOnce) {
      // The oldest of them: the first one met in this scan.
      for (gmSoundPlayer* q : listPlaying) {
        if (q->GetGameObject().Name() == name) {
          Stop(q, 0.2f);
          break;
        }
      }
      break;
    }
  }

  engine::GameObject* go = nullptr;
  if (!stkSoundObj.empty()) {
    go = stkSoundObj.front();
    stkSoundObj.pop_front();
    // The entry has already left the queue, so a destroyed object is not met again; this call
    // plays nothing.
    if (!go || go->IsDestroyed()) return nullptr;
  } else {
    // The pool is empty, so it grows: the new object joins stkSoundObj when its sound ends.
    if (!systemObject) return nullptr;
    go = NewPlayerObject(name);
  }
  // The object's name is the key by which Stop, IsPlay and the copy limit find a player, so it is
  // set before the player is listed.
  go->SetName(name);
  auto* player = go->GetComponent<gmSoundPlayer>();
  engine::AudioSource* source = player->audioSource ? player->audioSource : go->GetComponent<engine::AudioSource>();
  player->audioSource = source;
  source->SetLoop(sound.loop);
  source->SetPlayOnAwake(false);
  player->type = sound.type;
  if (sound.type == SoundType::Sound) source->SetMute(optMuteSound);
  if (sound.type == SoundType::BGM) source->SetMute(optMuteBGM);
  player->baseVolume = sound.volume;
  player->Play(sound.clip, 1.0f, fadeOut, fadeIn, std::move(callBack));
  // Appending keeps listPlaying in starting order, which the search for the oldest copy relies on.
  listPlaying.push_back(player);
  return player;
}

void gmSoundSystem::PlayDelayed(const std::string& name, float delay, float fadeOut, float fadeIn,
                                std::function<void()> callBack) {
  StartTask(CoPlay(name, delay, fadeOut, fadeIn, std::move(callBack)), "gmSoundSystem.CoPlay");
}

// Takes the name by value because the coroutine resumes after the caller's string may be gone. The
// sound is looked up only after the wait, so a name released in the meantime plays nothing.
engine::Task gmSoundSystem::CoPlay(std::string name, float delay, float fadeOut, float fadeIn,
                                   std::function<void()> callBack) {
  co_await engine::WaitSeconds{delay};
  Play(name, fadeOut, fadeIn, std::move(callBack));
}

void gmSoundSystem::Stop(const std::string& soundName, float fadeOut) {
  for (gmSoundPlayer* p : listPlaying)
    if (p->GetGameObject().Name() == soundName) p->Stop(fadeOut);
}

void gmSoundSystem::Stop(gmSoundPlayer* player, float fadeOut) {
  // The pointer is only compared until it is found in the list, so one that is no longer listed is
  // ignored without being dereferenced.
  if (player && std::find(listPlaying.begin(), listPlaying.end(), player) != listPlaying.end()) player->Stop(fadeOut);
}

void gmSoundSystem::Stop(float fadeOut) {
  for (gmSoundPlayer* p : listPlaying) p->Stop(fadeOut);
}

void gmSoundSystem::SetPause(bool pause) {
  for (gmSoundPlayer* p : listPlaying) SetPause(p, pause);
}

void gmSoundSystem::SetPause(gmSoundPlayer* player, bool pause) {
  if (!player || std::find(listPlaying.begin(), listPlaying.end(), player) == listPlaying.end()) return;
  if (pause)
    player->Pause();
  else
    player->UnPause();
}

bool gmSoundSystem::IsPlay(const std::string& name) const {
  for (gmSoundPlayer* p : listPlaying)
    if (p->GetGameObject().Name() == name) return p->IsPlaying();
  return false;
}

// Both tests are needed: an ended player stays listed until the next Update, and a pooled one is
// not listed at all.
bool gmSoundSystem::IsPlay(const gmSoundPlayer* soundPlayer) const {
  if (!soundPlayer) return false;
  return std::find(listPlaying.begin(), listPlaying.end(), soundPlayer) != listPlaying.end() &&
         soundPlayer->IsPlaying();
}

// Carries the current options over to sounds already listed. Set optMuteSound and optMuteBGM
// first; later sounds read them in Play.
void gmSoundSystem::SetMute() {
  for (gmSoundPlayer* p : listPlaying) {
    if (p->type == SoundType::Sound) p->Mute(optMuteSound);
    if (p->type == SoundType::BGM) p->Mute(optMuteBGM);
  }
}

void gmSoundSystem::SetListenerPosition(engine::Vector3 pos) {
  if (listener) listener->GetTransform().SetPosition(pos);
}

void gmSoundSystem::Remove(gmSoundPlayer* sound) {
  auto it = std::find(listPlaying.begin(), listPlaying.end(), sound);
  // Ignoring an unlisted player keeps the same object from entering the pool twice.
  if (it == listPlaying.end()) return;
  listPlaying.erase(it);
  sound->GetGameObject().SetName("None");
  stkSoundObj.push_back(&sound->GetGameObject());
}

void gmSoundSystem::Update() {
  for (gmSoundPlayer* p : listPlaying) {
    if (!p->IsPlaying()) {
      p->Stop(0);
      // Collected first and removed after the loop, because Remove erases from listPlaying and
      // would invalidate the iteration.
      listRemoveSound.push_back(p);
    }
  }
  for (gmSoundPlayer* p : listRemoveSound) Remove(p);
  listRemoveSound.clear();
}

ENGINE_REGISTER_COMPONENT(gmSoundSystem, t) {}

}  // namespace reef
