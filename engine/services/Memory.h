#pragma once
// Memory: the game's request to give memory back (after loading, for example). The engine
// frees nothing on request; caches that can drop data subscribe to OnCollect().
#include "engine/core/Event.h"

namespace engine {

class Memory {
 public:
  static void RequestCollection() { OnCollect().Raise(); }
  static Event<>& OnCollect() {
    static Event<> event;
    return event;
  }
};

}  // namespace engine
