#pragma once
// Reading the members of a JSON object described by a template field (animator states, material
// textures...): a member with a fallback, and a check that no unknown member is present. Errors
// are FieldErrors naming the member.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

#include "engine/asset/ComponentRegistry.h"

namespace engine::json_members {

// Throws when j is not an object or holds a member not among keys.
template <std::size_t N>
void OnlyKeys(const nlohmann::json& j, const char* what, const char* const (&keys)[N]) {
  if (!j.is_object()) throw FieldError(std::string(what) + " is a JSON object, got " + j.dump());
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) throw FieldError(std::string(what) + ": unknown key '" + it.key() + "'");
  }
}

// The member key read strictly as T, or fallback when it is absent.
template <typename T>
T Member(const nlohmann::json& j, const char* key, T fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  try {
    return registry_detail::ReadValue<T>(*it);
  } catch (const std::exception& e) {
    throw FieldError(std::string(key) + ": " + e.what());
  }
}

}  // namespace engine::json_members
