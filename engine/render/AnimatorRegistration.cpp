// Animator in templates: its speed and its states, each with keys or a wave, and the boolean
// parameter a state may be bound to:
//   "states": [ { "name": "Swim", "layer": 0, "length": 1.6, "loop": true,
//                 "wave": { "position": [0, 0.25, 0], "rotation": [0, 0, 0], "scale": [0, 0, 0], "steps": 8 },
//                 "boolParameter": "Open", "whenTrue": true },
//               { "name": "Shut", "keys": [ { "time": 0, "position": [...], "rotation": [...], "scale": [...] } ] } ]
// A state has either keys or a wave (neither: no offset); a wave is written back as its keys.
#include <string>

#include "engine/asset/ComponentRegistry.h"
#include "engine/asset/JsonMembers.h"
#include "engine/render/Animator.h"

namespace engine {
namespace {

using json_members::Member;
using json_members::OnlyKeys;

}  // namespace

void from_json(const nlohmann::json& j, AnimationKey& k) {
  OnlyKeys(j, "a key", {"time", "position", "rotation", "scale"});
  k.time = Member<float>(j, "time", 0.0f);
  k.position = Member<Vector3>(j, "position", {});
  k.rotation = Member<Vector3>(j, "rotation", {});
  k.scale = Member<Vector3>(j, "scale", Vector3::One());
}

void to_json(nlohmann::json& j, const AnimationKey& k) {
  j = {{"time", k.time}, {"position", k.position}, {"rotation", k.rotation}, {"scale", k.scale}};
}

void from_json(const nlohmann::json& j, AnimationState& s) {
  OnlyKeys(j, "a state", {"name", "layer", "length", "loop", "keys", "wave", "boolParameter", "whenTrue"});
  if (!j.contains("name")) throw FieldError("a state needs a name");
  if (j.contains("keys") && j.contains("wave")) throw FieldError("state '" + j["name"].dump() + "': keys or a wave, not both");
  const std::string name = Member<std::string>(j, "name", "");
  const float length = Member<float>(j, "length", 1.0f);
  if (!(length > 0)) throw FieldError("state '" + name + "': the length must be above 0");
  if (auto w = j.find("wave"); w != j.end()) {
    OnlyKeys(*w, "a wave", {"position", "rotation", "scale", "steps"});
    s = AnimationState::Wave(name, length, Member<Vector3>(*w, "position", {}), Member<Vector3>(*w, "rotation", {}),
                             Member<Vector3>(*w, "scale", {}), Member<int>(*w, "steps", 8));
  } else {
    s = AnimationState{};
    s.name = name;
    s.length = length;
    s.keys = Member<std::vector<AnimationKey>>(j, "keys", {});
    for (size_t i = 1; i < s.keys.size(); ++i)
      if (s.keys[i].time < s.keys[i - 1].time) throw FieldError("state '" + name + "': keys must be in time order");
  }
  s.layer = Member<int>(j, "layer", 0);
  if (s.layer < 0) throw FieldError("state '" + name + "': the layer cannot be negative");
  s.loop = Member<bool>(j, "loop", true);
  s.boolParameter = Member<std::string>(j, "boolParameter", "");
  s.whenTrue = Member<bool>(j, "whenTrue", true);
}

void to_json(nlohmann::json& j, const AnimationState& s) {
  j = {{"name", s.name}, {"layer", s.layer}, {"length", s.length}, {"loop", s.loop}, {"keys", s.keys}};
  if (!s.boolParameter.empty()) {
    j["boolParameter"] = s.boolParameter;
    j["whenTrue"] = s.whenTrue;
  }
}

ENGINE_REGISTER_COMPONENT(Animator, t) {
  t.Field("speed", &Animator::speed);
  t.Field("states", &Animator::states);
}

}  // namespace engine
