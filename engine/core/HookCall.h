#pragma once
// CallHook: how the engine calls a hook of a component (Awake, Update, OnTriggerEnter, Translate …).
// An exception the hook throws is logged with the component's type, the hook and its object's
// name ("Fish.Update on 'Fish01': …") and goes no further: the frame goes on.
#include <exception>

namespace engine {

class Component;

// Logs the exception being handled for that component's hook.
void LogHookError(const Component& component, const char* hook, std::exception_ptr error) noexcept;

// Calls fn(); false when it threw (the error is logged).
template <typename Fn>
bool CallHook(const Component& component, const char* hook, Fn&& fn) noexcept {
  try {
    fn();
    return true;
  } catch (...) {
    LogHookError(component, hook, std::current_exception());
    return false;
  }
}

}  // namespace engine
