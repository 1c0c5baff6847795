#pragma once
// UIEvent: the notification type of widgets. An engine::Event whose subscribers are not copied
// with the widget: a copied panel (Instantiate) starts with no handlers of its own.
#include "engine/core/Event.h"

namespace engine {

template <typename... Args>
class UIEvent : public Event<Args...> {
 public:
  UIEvent() = default;
  UIEvent(const UIEvent&) : Event<Args...>() {}
  UIEvent& operator=(const UIEvent&) { return *this; }
};

}  // namespace engine
