#pragma once
// UILoading: the busy panel "_Loading", shown while a ranking-server request is in flight. It
// has no behaviour of its own; its moving sign is the template's (a UISpinner).
#include "ui/UIBase.h"

namespace reef {

class UILoading : public UIBase {
  ENGINE_COMPONENT(UILoading)
};

}  // namespace reef
