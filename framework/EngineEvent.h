#pragma once
// EngineEvent<Args...>: a static event (GameSystem::OnPrepareState, gmStringSystem::
// OnLanguageChanged) whose handlers belong to the current engine: a game in one engine does not
// hear another's. Reads like engine::Event; raising or unsubscribing where nothing was ever
// subscribed makes nothing.
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"

namespace reef {

template <typename... Args>
class EngineEvent {
 public:
  using Handler = std::function<void(Args...)>;

  engine::EventToken Subscribe(Handler handler) {
    engine::Event<Args...>* e = Made();
    return e ? e->Subscribe(std::move(handler)) : 0;
  }
  [[nodiscard]] engine::Subscription Connect(Handler handler) {
    engine::Event<Args...>* e = Made();
    return e ? e->Connect(std::move(handler)) : engine::Subscription();
  }
  void Unsubscribe(engine::EventToken token) {
    if (engine::Event<Args...>* e = Find()) e->Unsubscribe(token);
  }
  void Raise(Args... args) {
    if (engine::Event<Args...>* e = Find()) e->Raise(args...);
  }
  size_t Count() const {
    const engine::Event<Args...>* e = Find();
    return e ? e->Count() : 0;
  }

 private:
  // The events of this signature in one engine, by the static accessor they belong to.
  struct Table {
    std::vector<std::pair<const void*, std::unique_ptr<engine::Event<Args...>>>> events;
  };
  engine::Event<Args...>* Find() const {
    engine::Engine* eng = engine::Engine::Current();
    const Table* table = eng ? eng->FindContext<Table>() : nullptr;
    if (!table) return nullptr;
    for (const auto& [key, event] : table->events)
      if (key == this) return event.get();
    return nullptr;
  }
  engine::Event<Args...>* Made() {
    if (engine::Event<Args...>* e = Find()) return e;
    engine::Engine* eng = engine::Engine::Current();
    if (!eng) return nullptr;
    auto& events = eng->Context<Table>().events;
    events.emplace_back(this, std::make_unique<engine::Event<Args...>>());
    return events.back().second.get();
  }
};

}  // namespace reef
