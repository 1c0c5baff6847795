#include "engine/core/HookCall.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void LogHookError(const Component& c, const char* hook, std::exception_ptr error) noexcept {
  try {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      Log::Error("{}.{} on '{}': {}", c.TypeName(), hook, c.GetGameObject().Name(), e.what());
    } catch (...) {
      Log::Error("{}.{} on '{}': an unknown exception", c.TypeName(), hook, c.GetGameObject().Name());
    }
  } catch (...) {
    // Logging itself failed (out of memory): nothing more can be said.
  }
}

}  // namespace engine
