/*
 * A copy's active flag is the record of whether it is in use; there is no separate free list.
 * Create fills the pool with inactive copies, New switches one on or grows the list, and Remove
 * switches it off again. Deactivating a copy directly therefore also makes it free for the next
 * New.
 */
#include "framework/gmObjectPool.h"

#include <algorithm>

namespace reef {

void gmObjectPool::Create(const engine::GameObject* templateObject, int count) {
  Dispose();
  // Dispose leaves the flag set, so it is cleared afterwards; otherwise the next Dispose would
  // return early and keep these copies.
  disposed = false;
  template_ = templateObject;
  if (!template_) return;
  for (int i = 0; i < count; ++i) {
    engine::GameObject* copy = engine::Instantiate(*template_);
    copy->SetActive(false);
    lstObject.push_back(copy);
  }
}

engine::GameObject* gmObjectPool::New() {
  for (engine::GameObject* o : lstObject) {
    if (!o->ActiveSelf() && !o->IsDestroyed()) {
      o->SetActive(true);
      return o;
    }
  }
  // Reached when no copy is free: a pool of 2 with both active grows to 3.
  if (!template_ || template_->IsDestroyed()) return nullptr;
  engine::GameObject* copy = engine::Instantiate(*template_);
  lstObject.push_back(copy);
  return copy;
}

void gmObjectPool::Remove(engine::GameObject* object) {
  if (!object || std::find(lstObject.begin(), lstObject.end(), object) == lstObject.end()) return;
  engine::Transform& t = object->GetTransform();
  // With no parent, the local reset below is also a world reset.
  t.SetParent(nullptr);
  t.SetLocalPosition({});
  t.SetLocalRotation(engine::Quaternion::Identity());
  object->SetActive(false);
}

void gmObjectPool::Clear() {
  for (engine::GameObject* o : lstObject) o->SetActive(false);
}

void gmObjectPool::Dispose() {
  if (disposed) return;
  for (engine::GameObject* o : lstObject) engine::Destroy(o);
  lstObject.clear();
  template_ = nullptr;
  disposed = true;
}

std::vector<engine::GameObject*> gmObjectPool::InUse() const {
  std::vector<engine::GameObject*> out;
  for (engine::GameObject* o : lstObject)
    if (o->ActiveSelf()) out.push_back(o);
  return out;
}

}  // namespace reef
