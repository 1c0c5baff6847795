/*
 * Answers two game events by switching camera objects: Prepare shows the lobby view, Playing the
 * game view. The subscriptions last from enable to disable, and their tokens are kept for the
 * removal. The store camera is only remapped and registered here.
 */
#include "game/CameraMng.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/render/Camera.h"
#include "game/GameSystem.h"

namespace reef {
namespace {

void SetCameraActive(engine::Camera* camera, bool active) {
  if (camera) camera->GetGameObject().SetActive(active);
}

}  // namespace

void CameraMng::RemapReferences(const engine::ObjectMap& map) {
  // The copy constructor takes over the three pointers as they are; this step exchanges them for
  // their counterparts in the map.
  CameraLobby = map.Map(CameraLobby);
  CameraGame = map.Map(CameraGame);
  CameraStore = map.Map(CameraStore);
}

void CameraMng::OnEnable() {
  // Subscribing twice would overwrite the tokens, and the first pair could no longer be removed.
  if (subscribed_) return;
  prepareToken_ = GameSystem::OnPrepareState.Subscribe([this] { OnPrepareState(); });
  playingToken_ = GameSystem::OnPlayingState.Subscribe([this] { OnPlayingState(); });
  subscribed_ = true;
}

void CameraMng::OnDisable() {
  if (!subscribed_) return;
  GameSystem::OnPrepareState.Unsubscribe(prepareToken_);
  GameSystem::OnPlayingState.Unsubscribe(playingToken_);
  subscribed_ = false;
}

void CameraMng::OnPrepareState() {
  SetCameraActive(CameraGame, false);
  SetCameraActive(CameraLobby, true);
}

void CameraMng::OnPlayingState() {
  if (CameraGame) {
    engine::Transform& t = CameraGame->GetTransform();
    engine::Vector3 p = t.LocalPosition();
    // Only z is reset for the run; x and y keep their values.
    p.z = 0;
    t.SetLocalPosition(p);
  }
  SetCameraActive(CameraGame, true);
  SetCameraActive(CameraLobby, false);
}

ENGINE_REGISTER_COMPONENT(CameraMng, t) {
  t.Reference("CameraLobby", &CameraMng::CameraLobby);
  t.Reference("CameraGame", &CameraMng::CameraGame);
  t.Reference("CameraStore", &CameraMng::CameraStore);
}

}  // namespace reef
