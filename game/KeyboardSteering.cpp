/*
 * Switches the engine's key and stick drag source on and off with this component and hands it the
 * speeds; the held direction is read back from that source, so no input state is kept here.
 */
#include "game/KeyboardSteering.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/input/DragRecognizer.h"

namespace reef {

void KeyboardSteering::OnEnable() { GetEngine().Drags().Keys().Enable(keySpeed, stickSpeed, stickDeadZone); }

void KeyboardSteering::OnDisable() { GetEngine().Drags().Keys().Disable(); }

engine::Vector2 KeyboardSteering::Direction() const { return GetEngine().Drags().Keys().Direction(); }

ENGINE_REGISTER_COMPONENT(KeyboardSteering, t) {
  t.Field("keySpeed", &KeyboardSteering::keySpeed);
  t.Field("stickSpeed", &KeyboardSteering::stickSpeed);
  t.Field("stickDeadZone", &KeyboardSteering::stickDeadZone);
}

}  // namespace reef
