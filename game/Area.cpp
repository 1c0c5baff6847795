#include "game/Area.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/render/Animator.h"
#include "framework/gmUtility.h"
#include "game/PointItem.h"

namespace reef {
namespace {

constexpr const char* kScallop = "Scallop";
constexpr const char* kTrap = "Trap";

// Every object named like a scallop (ignoring case) at or below go, inactive ones included.
void CollectScallops(engine::GameObject& go, std::vector<PointItem*>& out) {
  // AddComponent returns a PointItem that is already there, so waking a copied area adds no second
  // one.
  if (gmUtility::NameMatches(go.Name(), kScallop)) out.push_back(gmUtility::AddComponent<PointItem>(&go));
  for (engine::Transform* child : go.GetTransform().Children()) CollectScallops(child->GetGameObject(), out);
}

}  // namespace

// The callback is not copied either, so a copy asks for no successor until one is set on it.
Area::Area(const Area& o)
    : engine::Behaviour(o), _startPositionX(o._startPositionX), _endPositionX(o._endPositionX), Speed(o.Speed) {}

void Area::Awake() {
  _listItem.clear();
  CollectScallops(GetGameObject(), _listItem);
  animator = GetGameObject().GetComponent<engine::Animator>();
  layout_.clear();
  CollectLayout(GetTransform());
  animators_.clear();
  GetGameObject().CollectInChildren(animators_, true);
  mirrored_ = false;
}

void Area::CollectLayout(engine::Transform& parent) {
  for (engine::Transform* child : parent.Children()) {
    layout_.push_back({child, child->LocalPosition(), child->LocalRotation()});
    CollectLayout(*child);
  }
}

void Area::SetMirrored(bool mirrored) {
  mirrored_ = mirrored;
  // Through the plane z = 0 of each parent: a point goes to -z, a turn about x or y the other way.
  for (const Placed& p : layout_) {
    const engine::Vector3 at = p.position;
    const engine::Quaternion r = p.rotation;
    p.transform->SetLocalPosition(mirrored ? engine::Vector3{at.x, at.y, -at.z} : at);
    p.transform->SetLocalRotation(mirrored ? engine::Quaternion{-r.x, -r.y, r.z, r.w} : r);
  }
  for (engine::Animator* a : animators_) a->mirrored = mirrored;
}

void Area::Begin() {
  SetWorldX(_startPositionX);
  for (PointItem* item : _listItem) item->GetGameObject().SetActive(true);
}

void Area::Update() {
  // With x at 10, Speed 5 and a frame of 0.1 s, nx is 9.5.
  const float nx = GetTransform().Position().x - Speed * engine::Time::DeltaTime();
  if (nx < _endPositionX) {
    FinishEndPosition();
    return;
  }
  // nx stays negative for the rest of the pass, so it is the emptied callback that keeps this
  // branch from running again. An area without a callback does not start its trap either.
  if (nx < 0 && OnCreateNextArea) {
    // Cleared before the call, so that the callback runs once even if it looks at this area.
    std::function<void()> next = std::move(OnCreateNextArea);
    OnCreateNextArea = nullptr;
    next();
    if (animator) {
      animator->Play(kTrap, -1, 0.0f);
      animator->SetBool(kTrap, true);
    }
  }
  // Written after the callback, which therefore still sees the area's previous x.
  SetWorldX(nx);
}

void Area::FinishEndPosition() {
  if (animator) animator->SetBool(kTrap, false);
  SetWorldX(_startPositionX);
  GetGameObject().SetActive(false);
}

void Area::SetWorldX(float x) {
  engine::Transform& t = GetTransform();
  engine::Vector3 p = t.Position();
  p.x = x;
  t.SetPosition(p);
}

ENGINE_REGISTER_COMPONENT(Area, t) {
  t.Field("_startPositionX", &Area::_startPositionX);
  t.Field("_endPositionX", &Area::_endPositionX);
  t.Field("Speed", &Area::Speed);
}

}  // namespace reef
