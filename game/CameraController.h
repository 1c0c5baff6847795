#pragma once
// CameraController: moves the camera rig that shows the run. During Playing it follows the
// selected fish at the offset measured when the fish were loaded, backing off and rising as the
// fish grows so that the way ahead stays in view; a crash shakes it for a moment around where it
// stood. It keeps what the fish has passed from coming between the camera and the fish (the
// game camera's near fade, cut just behind the fish). It also holds the rig's blur effect,
// switched off before the first frame. The fish loading and selection call SetPlayer; the crash
// starts the shake.
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "framework/gmSingleton.h"

namespace engine {
class BlurEffect;
}

namespace reef {

class CameraController : public gmSingleton<CameraController> {
  ENGINE_COMPONENT(CameraController)
 public:
  CameraController() = default;
  CameraController(const CameraController& o)
      : gmSingleton<CameraController>(o),
        smoothTime(o.smoothTime),
        shakeDuration(o.shakeDuration),
        shakeAmount(o.shakeAmount),
        decreaseFactor(o.decreaseFactor),
        backOff(o.backOff),
        rise(o.rise),
        maxHeight(o.maxHeight),
        fadeLayers(o.fadeLayers),
        passBehind(o.passBehind),
        fadeWidth(o.fadeWidth) {}

  // Follow rate: the blend per frame is frame time × smoothTime.
  float smoothTime = 0.1f;
  // Shake budget at the start of a shake, its radius in world units, and how fast the budget
  // is used up per second of game clock.
  float shakeDuration = 0.1f;
  float shakeAmount = 0.2f;
  float decreaseFactor = 0.3f;
  // A fish grown to scale s is followed at the offset × (1 + backOff × (s − 1)), raised by
  // rise × (s − 1), though not above maxHeight.
  float backOff = 0.45f;
  float rise = 0.45f;
  float maxHeight = 2.9f;
  // Layers (bit mask) that fade out once they are behind the fish: cut passBehind units behind
  // the fish's centre (along the view), fully shown from fadeWidth in front of the cut.
  int fadeLayers = 0;
  float passBehind = 0.35f;
  float fadeWidth = 0.35f;
  // The camera position at the start of the current shake.
  engine::Vector3 originalPos{};

  // trans is followed from now on; with setDist the current offset to it is recorded too.
  void SetPlayer(engine::Transform* trans, bool setDist);
  engine::Transform* Player() const { return playerTransform; }
  engine::Vector3 OriginalDistance() const { return originalDistance; }
  // Where the rig follows the fish to now (its size taken into account).
  engine::Vector3 FollowTarget() const;

  // The shake task (start it on this controller: ShakeCamera does).
  engine::Task Shake();
  void ShakeCamera();

  void EnableBlur();
  void DisableBlur();
  engine::BlurEffect* Blur() const { return blurComp; }

  void Start() override;
  void LateUpdate() override;

 private:
  // Moves the game camera's near fade to just behind the fish.
  void PlaceNearFade();

  engine::Transform* playerTransform = nullptr;
  engine::Vector3 originalDistance{};
  engine::BlurEffect* blurComp = nullptr;
  float currentShakeDuration = 0;
};

}  // namespace reef
