/*
 * Holds the table of component types, filled by static initialisers and then searched by name.
 */
#include "engine/asset/ComponentRegistry.h"

namespace engine {

const FieldBinding* ComponentType::FindField(std::string_view name) const {
  for (const FieldBinding& f : fields_)
    if (f.name == name) return &f;
  return nullptr;
}

ComponentRegistry& ComponentRegistry::Instance() {
  // Built on first use, so registrations in other source files work in whatever order their
  // initialisers run.
  static ComponentRegistry registry;
  return registry;
}

bool ComponentRegistry::Add(ComponentType type) {
  auto it = types_.find(type.Name());
  if (it != types_.end()) {
    // Repeating the same class is refused quietly; only a different class under the name is
    // recorded.
    if (it->second.Type() != type.Type())
      problems_.push_back("component type '" + type.Name() + "' registered by two classes");
    return false;
  }
  // Copied first, because moving type would also empty the name it holds.
  std::string name = type.Name();
  types_.emplace(std::move(name), std::move(type));
  return true;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::FindFor(const Component& component) const {
  const ComponentType* type = Find(component.TypeName());
  return type && type->Type() == typeid(component) ? type : nullptr;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  names.reserve(types_.size());
  for (const auto& [name, type] : types_) names.push_back(name);
  return names;
}

}  // namespace engine
