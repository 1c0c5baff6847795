#pragma once
// Animator: a small named-state animation controller. Each state moves its object by position,
// rotation and scale offsets sampled from keys over the state's length, looping or once, on a
// layer; boolean parameters (SetBool) switch states bound to them. Offsets are applied on top of
// whatever else moves the object (the course moves areas while their traps animate).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {

struct AnimationKey {
  float time = 0;        // 0..1 of the state's length
  Vector3 position;      // offset added to the local position
  Vector3 rotation;      // Euler degrees applied after the local rotation
  Vector3 scale{1, 1, 1};  // factors of the local scale
};

struct AnimationState {
  std::string name;
  int layer = 0;
  float length = 1.0f;  // seconds
  bool loop = true;     // once: holds its last key at the end
  std::vector<AnimationKey> keys;  // by time; none: no offset
  // Non-empty: the state plays while the parameter equals `whenTrue` and the layer goes back to
  // its default state (its first state without a parameter) when it does not.
  std::string boolParameter;
  bool whenTrue = true;

  // A state whose offsets follow one period of a sine: position and rotation swing by their
  // amplitudes, scale by 1 ± scaleAmplitude.
  static AnimationState Wave(std::string name, float length, Vector3 positionAmplitude,
                             Vector3 rotationAmplitude = {}, Vector3 scaleAmplitude = {},
                             int steps = 8);
};

class Animator : public Behaviour {
  ENGINE_COMPONENT(Animator)
 public:
  std::vector<AnimationState> states;
  float speed = 1.0f;
  // Offsets mirrored through the parent's plane z = 0 (an object whose layout is mirrored so):
  // position offsets move to -z, rotations about x and y turn the other way.
  bool mirrored = false;

  void Awake() override;
  void Update() override;
  void OnDisable() override;

  // Plays a state from normalizedTime (0..1) on a layer (-1: the first layer that has it).
  // False (and a development warning) when no state of that name exists there.
  bool Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

  // The state playing on a layer ("" when none) and how far it is (0..1, looping states wrap).
  std::string_view CurrentState(int layer = 0) const;
  float NormalizedTime(int layer = 0) const;
  // Advances every layer by dt seconds and applies the pose (Update does this with the game delta).
  void Advance(float dt);
  // Back to the start: every layer in its default state at time 0, no parameter set, and the
  // object in exactly the pose it had when it woke (offsets and their rounding gone), so that
  // what it did before leaves no trace. Nothing happens before it has woken.
  void Rewind();
  // A key as this animator applies it: through the mirror when `mirrored`.
  AnimationKey Facing(AnimationKey k) const;

 private:
  struct Layer {
    int state = -1;
    float time = 0;
  };
  void Prepare();
  void Enter(int layer, int state, float normalizedTime);
  void ApplyBindings();
  AnimationKey Sample(const AnimationState& s, float t) const;
  void ApplyPose();

  std::vector<Layer> layers_;
  size_t preparedStates_ = static_cast<size_t>(-1);
  std::vector<std::pair<std::string, bool>> bools_;
  Vector3 appliedPosition_;
  Quaternion appliedRotation_;
  Vector3 appliedScale_{1, 1, 1};
  bool woke_ = false;
  Vector3 restPosition_;
  Quaternion restRotation_;
  Vector3 restScale_{1, 1, 1};
};

}  // namespace engine
