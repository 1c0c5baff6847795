/*
 * Eases the camera rig towards a target that recedes and rises as the fish grows, and jolts it
 * around a fixed point for a shake. The offset starts at zero, so SetPlayer has to record one
 * before following makes sense. Following and shaking write the same position, but LateUpdate does
 * nothing outside Playing, so a shake begun in GameOver has the rig to itself.
 */
#include "game/CameraController.h"

#include <algorithm>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/BlurEffect.h"
#include "engine/render/Camera.h"
#include "framework/FrameWork.h"
#include "game/GameSystem.h"

namespace reef {

void CameraController::Start() {
  blurComp = GetComponentInChildren<engine::BlurEffect>(true);
  DisableBlur();
}

void CameraController::LateUpdate() {
  if (!FrameWork::gGame || FrameWork::gGame->GetGameState() != eGameState::Playing) return;
  if (!playerTransform) return;
  engine::Transform& t = GetTransform();
  // Capped at 1 so that a long frame lands on the target instead of overshooting it.
  const float k = std::clamp(engine::Time::DeltaTime() * smoothTime, 0.0f, 1.0f);
  t.SetPosition(engine::Vector3::Lerp(t.Position(), FollowTarget(), k));
  PlaceNearFade();
}

engine::Vector3 CameraController::FollowTarget() const {
  if (!playerTransform) return GetTransform().Position();
  const engine::Vector3 s = playerTransform->LocalScale();
  const float grown = std::max(0.0f, std::max(s.y, s.z) - 1.0f);
  // With backOff and rise at 0.45, a fish at scale 2 gets 1.45 times the offset; a resulting y of
  // 2.7 under a maxHeight of 2.9 then rises by 0.2, not 0.45.
  engine::Vector3 target = playerTransform->Position() + originalDistance * (1.0f + backOff * grown);
  // Rising stops below the surface; a small fish keeps the offset as measured.
  target.y += std::clamp(maxHeight - target.y, 0.0f, rise * grown);
  return target;
}

// Relies on LateUpdate having checked the player, and runs after the move so that the depth fits
// the rig's new place.
void CameraController::PlaceNearFade() {
  engine::Camera* camera = GetComponentInChildren<engine::Camera>(true);
  if (!camera || fadeLayers == 0) return;
  const engine::Vector3 fish = camera->WorldToViewSpace(playerTransform->Position());
  camera->SetNearFade({static_cast<std::uint32_t>(fadeLayers), fish.z - passBehind, fadeWidth});
}

void CameraController::SetPlayer(engine::Transform* trans, bool setDist) {
  playerTransform = trans;
  if (setDist && trans) originalDistance = GetTransform().Position() - trans->Position();
}

engine::Task CameraController::Shake() {
  engine::Transform& t = GetTransform();
  originalPos = t.Position();
  currentShakeDuration = shakeDuration;
  while (currentShakeDuration > 0) {
    t.SetPosition(originalPos + engine::Random::InsideUnitSphere() * shakeAmount);
    // A budget of 0.1 at a factor of 0.3 lasts about a third of a second.
    currentShakeDuration -= engine::Time::DeltaTime() * decreaseFactor;
    co_await engine::NextFrame{};
  }
  t.SetPosition(originalPos);
}

void CameraController::ShakeCamera() { StartTask(Shake(), "CameraController.Shake"); }

void CameraController::EnableBlur() {
  if (blurComp) blurComp->SetEnabled(true);
}

void CameraController::DisableBlur() {
  if (blurComp) blurComp->SetEnabled(false);
}

ENGINE_REGISTER_COMPONENT(CameraController, t) {
  t.Field("smoothTime", &CameraController::smoothTime);
  t.Field("shakeDuration", &CameraController::shakeDuration);
  t.Field("shakeAmount", &CameraController::shakeAmount);
  t.Field("decreaseFactor", &CameraController::decreaseFactor);
  t.Field("backOff", &CameraController::backOff);
  t.Field("rise", &CameraController::rise);
  t.Field("maxHeight", &CameraController::maxHeight);
  t.Field("fadeLayers", &CameraController::fadeLayers);
  t.Field("passBehind", &CameraController::passBehind);
  t.Field("fadeWidth", &CameraController::fadeWidth);
}

}  // namespace reef
