#pragma once
// gmActionExtensions: null-safe invocation of optional callbacks.
#include <functional>
#include <utility>

namespace reef {

class gmActionExtensions {
 public:
  template <typename... Args>
  static void Call(const std::function<void(Args...)>& action, Args... args) {
    if (action) action(std::forward<Args>(args)...);
  }
};

}  // namespace reef
