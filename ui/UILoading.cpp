/*
 * Registers the busy panel with only the shared panel fields.
 */
#include "ui/UILoading.h"

namespace reef {

ENGINE_REGISTER_COMPONENT(UILoading, t) { UIBase::PanelFields(t); }

}  // namespace reef
