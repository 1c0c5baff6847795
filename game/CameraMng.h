#pragma once
// CameraMng: the three views. It switches between the lobby camera (menu) and the game camera
// (a run) when the game enters Prepare or Playing, listening while its object is active; the
// store and level-up panels switch the store camera themselves (CameraMng::I()->CameraStore).
#include "engine/core/Event.h"
#include "framework/gmSingleton.h"

namespace engine {
class Camera;
}

namespace reef {

class CameraMng : public gmSingleton<CameraMng> {
  ENGINE_COMPONENT(CameraMng)
 public:
  CameraMng() = default;
  CameraMng(const CameraMng& o)
      : gmSingleton<CameraMng>(o), CameraLobby(o.CameraLobby), CameraGame(o.CameraGame), CameraStore(o.CameraStore) {}
  void RemapReferences(const engine::ObjectMap& map) override;

  engine::Camera* CameraLobby = nullptr;
  engine::Camera* CameraGame = nullptr;
  engine::Camera* CameraStore = nullptr;

  void OnEnable() override;
  void OnDisable() override;

  void OnPrepareState();
  void OnPlayingState();

 private:
  engine::EventToken prepareToken_ = 0;
  engine::EventToken playingToken_ = 0;
  bool subscribed_ = false;
};

}  // namespace reef
