#pragma once
// EngineHandle<T>: a static handle (FrameWork::gGame, a single instance's I()) whose value belongs
// to the current engine (engine::Engine::Current, as Time reads it): two games in one process
// each see their own. Reads like the pointer it holds; reading makes nothing, and without an
// engine it holds nothing.
#include "engine/core/Engine.h"

namespace reef {

template <typename T>
class EngineHandle {
 public:
  T* Get() const {
    engine::Engine* e = engine::Engine::Current();
    return e ? Get(*e) : nullptr;
  }
  // The value of a given engine (an object's own, whichever engine is current).
  T* Get(const engine::Engine& e) const {
    const Slot* slot = e.FindContext<Slot>();
    return slot ? slot->value : nullptr;
  }
  void Set(engine::Engine& e, T* value) {
    if (value || e.FindContext<Slot>()) e.Context<Slot>().value = value;
  }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }

  // Sets the current engine's value (nothing without an engine).
  EngineHandle& operator=(T* value) {
    if (engine::Engine* e = engine::Engine::Current()) Set(*e, value);
    return *this;
  }
  EngineHandle& operator=(const EngineHandle& o) { return *this = o.Get(); }

 private:
  struct Slot {
    T* value = nullptr;
  };
};

}  // namespace reef
