/*
 * Finds an object's pointer listener or adds one, so repeated calls share one component and its
 * subscribers.
 */
#include "engine/widgets/UIEventListener.h"

#include "engine/widgets/WidgetFields.h"

namespace engine {

UIEventListener* UIEventListener::Get(GameObject& object) {
  if (auto* l = object.GetComponent<UIEventListener>()) return l;
  return object.AddComponent<UIEventListener>();
}

ENGINE_REGISTER_COMPONENT(UIEventListener, t) {}

}  // namespace engine
