/*
 * Works from local position, rotation and scale, and computes world values on each call by
 * climbing parent_, so the cost grows with depth. World setters convert back into the parent's
 * space. parent_ and the parent's children_ describe the same link, so they must change together.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

Vector3 Transform::Position() const {
  return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

Quaternion Transform::Rotation() const {
  return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion q) {
  // World rotation is parent times local, so the parent's inverse goes on the left.
  localRotation_ = parent_ ? (parent_->Rotation().Inverse() * q).Normalized() : q;
}

Vector3 Transform::LossyScale() const {
  return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  // Scale, then rotate, then move: (1, 0, 0) with scale 2, 90 degrees about y and position (5, 0,
  // 0) gives (5, 0, -2).
  Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  // Undoes the steps in reverse, outermost parent first. An axis of zero scale gives 0 instead of
  // infinity.
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  Vector3 q = localRotation_.Inverse() * (p - localPosition_);
  auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
  return {div(q.x, localScale_.x), div(q.y, localScale_.y), div(q.z, localScale_.z)};
}

void Transform::Translate(Vector3 delta, Space space) {
  if (space == Space::Self) delta = Rotation() * delta;
  SetPosition(Position() + delta);
}

void Transform::Rotate(Vector3 e, Space space) {
  Quaternion r = Quaternion::Euler(e);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    localRotation_ = (localRotation_ * r).Normalized();
  else
    SetRotation((r * Rotation()).Normalized());
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  // Refusing itself and its descendants prevents a cycle, in which the climbs would never end.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
  // Read before relinking, because these values depend on the old parent.
  Vector3 wp = Position();
  Quaternion wr = Rotation();
  Vector3 ws = LossyScale();
  if (parent_) std::erase(parent_->children_, this);
  parent_ = parent;
  ++hierarchyVersion_;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    // A world scale of 6 under a parent scale of 2 becomes a local 3.
    Vector3 ps = parent_ ? parent_->LossyScale() : Vector3::One();
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
  }
  GetGameObject().OnParentChanged();
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      // The first child with the name is taken, with no return to a later namesake. An empty path
      // gives this transform.
      if (c->GetGameObject().Name() == name) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

}  // namespace engine
