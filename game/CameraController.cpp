/*
 * Follows a target smoothly while the game is in the Playing state, and offers a timed shake and a
 * blur switch. SetPlayer supplies the target and can record the camera's offset from it;
 * LateUpdate then eases towards target plus offset. Shake runs as a separate task that writes the
 * same position.
 */
#include "game/CameraController.h"

#include <algorithm>

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/BlurEffect.h"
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
  const engine::Vector3 target = playerTransform->Position() + originalDistance;
  // The share of the remaining gap closed this frame: 0.02 s with smoothTime 5 gives 0.1. The
  // clamp keeps a long frame from passing the target.
  const float k = std::clamp(engine::Time::DeltaTime() * smoothTime, 0.0f, 1.0f);
  t.SetPosition(engine::Vector3::Lerp(t.Position(), target, k));
}

void CameraController::SetPlayer(engine::Transform* trans, bool setDist) {
  playerTransform = trans;
  // The offset is camera minus player, so the camera must already be in place when setDist is
  // true; otherwise the earlier offset is kept.
  if (setDist && trans) originalDistance = GetTransform().Position() - trans->Position();
}

engine::Task CameraController::Shake() {
  engine::Transform& t = GetTransform();
  originalPos = t.Position();
  currentShakeDuration = shakeDuration;
  while (currentShakeDuration > 0) {
    // Each jolt starts from the saved position, not the current one, so the offsets do not add up.
    t.SetPosition(originalPos + engine::Random::InsideUnitSphere() * shakeAmount);
    // A larger decreaseFactor shortens the shake: duration 1 with factor 2 lasts about half a
    // second.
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
}

}  // namespace reef
