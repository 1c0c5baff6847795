#pragma once
// gmObjectPool: reusable copies of one template object. New() hands out a free (inactive) copy,
// making a new one only when all are in use; Remove() takes a copy back by deactivating it.
#include <vector>

#include "engine/core/GameObject.h"

namespace reef {

class gmObjectPool {
 public:
  gmObjectPool() = default;
  gmObjectPool(const gmObjectPool&) = delete;
  gmObjectPool& operator=(const gmObjectPool&) = delete;
  gmObjectPool(gmObjectPool&&) = default;
  gmObjectPool& operator=(gmObjectPool&&) = default;
  ~gmObjectPool() = default;  // copies belong to the scene; Dispose() destroys them

  // Releases what the pool held, then keeps the template and makes count inactive copies.
  void Create(const engine::GameObject* templateObject, int count);
  // The first free copy, activated; else a new copy in the template's own active state.
  // Nothing when the pool has no template.
  engine::GameObject* New();
  // Takes one of the pool's copies back: detached, reset to the origin and deactivated.
  void Remove(engine::GameObject* object);
  // Deactivates every copy.
  void Clear();
  // Destroys every copy and drops the template; later calls do nothing.
  void Dispose();

  // Enumeration: the copies in use (active), in the order they were made.
  std::vector<engine::GameObject*> InUse() const;

  bool Disposed() const { return disposed; }
  const std::vector<engine::GameObject*>& Objects() const { return lstObject; }

 private:
  bool disposed = false;
  const engine::GameObject* template_ = nullptr;
  std::vector<engine::GameObject*> lstObject;
};

}  // namespace reef
