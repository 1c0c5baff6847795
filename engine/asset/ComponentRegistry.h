#pragma once
// ComponentRegistry: the component types that templates may name. Each type registers once, in
// its own .cpp, with a name (its TypeName), a factory and its template fields:
//   ENGINE_REGISTER_COMPONENT(Spinner, t) {
//     t.Field("speed", &Spinner::speed);                              // plain value (nlohmann-json)
//     t.Property("colour", &Spinner::Colour, &Spinner::SetColour);   // getter / setter
//     t.Reference("target", &Spinner::target);  // GameObject*, Transform* or component pointer by path
//     t.Asset("prefab", &Spinner::prefab);      // std::shared_ptr<Template> (or another kind) by asset path
//   }
// Templates (Template.h) use it to build components and to write them back.
#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/asset/AssetStore.h"
#include "engine/asset/MathJson.h"
#include "engine/core/GameObject.h"

namespace engine {

// A field that cannot be read or written; the template adds the template, object and field.
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a field reader may ask of the template being built.
class TemplateReadContext {
 public:
  virtual ~TemplateReadContext() = default;
  // The object at `path`: names separated by '/' from the template's top object ("" is the top
  // itself), or from `from` when the path starts with "./" or "../". nullptr when there is none.
  virtual GameObject* FindObject(std::string_view path, const GameObject& from) const = 0;
  // The store that loads the assets named by fields (nullptr: none).
  virtual AssetStore* Store() const = 0;
};

// What a field writer may ask of the tree being written.
class TemplateWriteContext {
 public:
  virtual ~TemplateWriteContext() = default;
  // The path by which `from` names `target`; throws FieldError when target is outside the tree.
  virtual std::string PathOf(const GameObject& target, const GameObject& from) const = 0;
};

// Values are applied first, then assets; references once the whole tree exists.
enum class FieldKind { Value, Asset, Reference };

struct FieldBinding {
  std::string name;
  FieldKind kind = FieldKind::Value;
  std::function<void(Component&, const nlohmann::json&, const TemplateReadContext&)> read;
  std::function<nlohmann::json(const Component&, const TemplateWriteContext&)> write;
};

namespace registry_detail {

constexpr bool SameName(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};

// A value of type T from JSON, strictly typed: a number is not a bool, a float not an int.
template <typename T>
T ReadValue(const nlohmann::json& j) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) throw FieldError("expected true or false, got " + j.dump());
    return j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (!j.is_number_integer()) throw FieldError("expected an integer, got " + j.dump());
    if (j.is_number_unsigned()) {
      auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        throw FieldError("integer out of range: " + j.dump());
    } else {
      auto v = j.get<std::int64_t>();
      if constexpr (std::is_unsigned_v<T>) {
        if (v < 0) throw FieldError("integer out of range: " + j.dump());
      } else {
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
          throw FieldError("integer out of range: " + j.dump());
      }
    }
    return j.get<T>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) throw FieldError("expected a number, got " + j.dump());
    return j.get<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) throw FieldError("expected a string, got " + j.dump());
    return j.get<std::string>();
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) throw FieldError("expected an array, got " + j.dump());
    T out;
    out.reserve(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      try {
        out.push_back(ReadValue<typename IsVector<T>::Element>(j[i]));
      } catch (const std::exception& e) {
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
      }
    }
    return out;
  } else {
    try {
      return j.get<T>();
    } catch (const nlohmann::json::exception& e) {
      throw FieldError(e.what());
    }
  }
}

template <typename R>
R ResolveOne(const nlohmann::json& j, const GameObject& from, const TemplateReadContext& ctx) {
  if (j.is_null()) return nullptr;
  if (!j.is_string()) throw FieldError("expected an object path, got " + j.dump());
  const std::string& path = j.get_ref<const std::string&>();
  GameObject* target = ctx.FindObject(path, from);
  if (!target) throw FieldError("no object '" + path + "' in the template");
  using T = std::remove_pointer_t<R>;
  if constexpr (std::is_same_v<T, GameObject>) {
    return target;
  } else if constexpr (std::is_same_v<T, Transform>) {
    return &target->GetTransform();
  } else {
    static_assert(std::is_base_of_v<Component, T>, "a reference is a GameObject*, Transform* or component pointer");
    T* c = target->GetComponent<T>();
    if (!c) throw FieldError("object '" + path + "' has no component of the referenced type");
    return c;
  }
}

template <typename R>
nlohmann::json WriteOne(R target, const GameObject& from, const TemplateWriteContext& ctx) {
  if (!target) return nullptr;
  using T = std::remove_pointer_t<R>;
  if constexpr (std::is_same_v<T, GameObject>) {
    return ctx.PathOf(*target, from);
  } else {
    return ctx.PathOf(target->GetGameObject(), from);
  }
}

}  // namespace registry_detail

// The fields of component type C, as its registration describes them. Members and accessors may
// belong to a base class of C.
template <typename C>
class ComponentFields {
 public:
  ComponentFields(std::string typeName, std::vector<FieldBinding>& out, std::vector<std::string>& problems)
      : typeName_(std::move(typeName)), out_(out), problems_(problems) {}

  template <typename M>
  ComponentFields& Field(std::string name, M member) {
    static_assert(std::is_member_object_pointer_v<M>, "Field takes a data member pointer");
    using V = std::remove_cvref_t<decltype(std::declval<C&>().*member)>;
    Add({std::move(name), FieldKind::Value,
         [member](Component& c, const nlohmann::json& j, const TemplateReadContext&) {
           static_cast<C&>(c).*member = registry_detail::ReadValue<V>(j);
         },
         [member](const Component& c, const TemplateWriteContext&) {
           return nlohmann::json(static_cast<const C&>(c).*member);
         }});
    return *this;
  }

  template <typename G, typename S>
  ComponentFields& Property(std::string name, G getter, S setter) {
    using V = std::remove_cvref_t<std::invoke_result_t<G, const C&>>;
    Add({std::move(name), FieldKind::Value,
         [setter](Component& c, const nlohmann::json& j, const TemplateReadContext&) {
           std::invoke(setter, static_cast<C&>(c), registry_detail::ReadValue<V>(j));
         },
         [getter](const Component& c, const TemplateWriteContext&) {
           return nlohmann::json(std::invoke(getter, static_cast<const C&>(c)));
         }});
    return *this;
  }

  // A GameObject*, Transform* or component pointer (or a std::vector of them), named in the
  // template by object path; a component pointer takes that type's component on the object.
  template <typename M>
  ComponentFields& Reference(std::string name, M member) {
    static_assert(std::is_member_object_pointer_v<M>, "Reference takes a data member pointer");
    using R = std::remove_cvref_t<decltype(std::declval<C&>().*member)>;
    Add({std::move(name), FieldKind::Reference,
         [member](Component& c, const nlohmann::json& j, const TemplateReadContext& ctx) {
           const GameObject& from = c.GetGameObject();
           if constexpr (registry_detail::IsVector<R>::value) {
             using E = typename registry_detail::IsVector<R>::Element;
             if (!j.is_array()) throw FieldError("expected an array of object paths, got " + j.dump());
             R out;
             for (size_t i = 0; i < j.size(); ++i) {
               try {
                 out.push_back(registry_detail::ResolveOne<E>(j[i], from, ctx));
               } catch (const FieldError& e) {
                 throw FieldError("[" + std::to_string(i) + "]: " + e.what());
               }
             }
             static_cast<C&>(c).*member = std::move(out);
           } else {
             static_cast<C&>(c).*member = registry_detail::ResolveOne<R>(j, from, ctx);
           }
         },
         [member](const Component& c, const TemplateWriteContext& ctx) {
           const auto& value = static_cast<const C&>(c).*member;
           const GameObject& from = c.GetGameObject();
           if constexpr (registry_detail::IsVector<R>::value) {
             nlohmann::json out = nlohmann::json::array();
             for (auto* target : value) out.push_back(registry_detail::WriteOne(target, from, ctx));
             return out;
           } else {
             return registry_detail::WriteOne(value, from, ctx);
           }
         }});
    return *this;
  }

  // A std::shared_ptr<Kind> loaded from the asset store by path (null in JSON: none).
  template <typename M>
  ComponentFields& Asset(std::string name, M member) {
    static_assert(std::is_member_object_pointer_v<M>, "Asset takes a data member pointer");
    using P = std::remove_cvref_t<decltype(std::declval<C&>().*member)>;
    using A = typename P::element_type;
    Add({std::move(name), FieldKind::Asset,
         [member](Component& c, const nlohmann::json& j, const TemplateReadContext& ctx) {
           if (j.is_null()) {
             static_cast<C&>(c).*member = nullptr;
             return;
           }
           if (!j.is_string()) throw FieldError("expected an asset path, got " + j.dump());
           const std::string& path = j.get_ref<const std::string&>();
           AssetStore* store = ctx.Store();
           if (!store) throw FieldError("no asset store to load '" + path + "'");
           std::shared_ptr<A> asset = store->Load<A>(path);
           if (!asset) throw FieldError("no " + std::string(A::kKind) + " asset '" + path + "'");
           static_cast<C&>(c).*member = std::move(asset);
         },
         [member](const Component& c, const TemplateWriteContext&) -> nlohmann::json {
           const auto& asset = static_cast<const C&>(c).*member;
           if (!asset) return nullptr;
           if (asset->Path().empty()) throw FieldError("the asset was not loaded from the store");
           return asset->Path();
         }});
    return *this;
  }

 private:
  void Add(FieldBinding binding) {
    for (const FieldBinding& f : out_) {
      if (f.name == binding.name) {
        problems_.push_back(typeName_ + ": field '" + binding.name + "' registered twice");
        return;
      }
    }
    out_.push_back(std::move(binding));
  }
  std::string typeName_;
  std::vector<FieldBinding>& out_;
  std::vector<std::string>& problems_;
};

class ComponentType {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  ComponentType(std::string name, const std::type_info& type, Factory factory)
      : name_(std::move(name)), type_(&type), factory_(std::move(factory)) {}

  const std::string& Name() const { return name_; }
  const std::type_info& Type() const { return *type_; }
  std::unique_ptr<Component> Create() const { return factory_(); }
  const std::vector<FieldBinding>& Fields() const { return fields_; }
  const FieldBinding* FindField(std::string_view name) const;

 private:
  friend class ComponentRegistry;
  std::string name_;
  const std::type_info* type_;
  Factory factory_;
  std::vector<FieldBinding> fields_;
};

class ComponentRegistry {
 public:
  static ComponentRegistry& Instance();

  // Registers C under `name` (its TypeName). A second type under the same name is refused and
  // kept in Problems(), as is a field registered twice.
  template <typename C>
  bool Register(std::string name, void (*describe)(ComponentFields<C>&)) {
    static_assert(std::is_base_of_v<Component, C>, "only components register");
    ComponentType type(name, typeid(C), [] { return std::unique_ptr<Component>(std::make_unique<C>()); });
    ComponentFields<C> fields(name, type.fields_, problems_);
    describe(fields);
    return Add(std::move(type));
  }

  const ComponentType* Find(std::string_view name) const;
  // The registered type of a component (by its TypeName and its C++ type), or nullptr.
  const ComponentType* FindFor(const Component& component) const;
  std::vector<std::string> Names() const;
  // Registration mistakes (duplicate types or fields), for a start-up check or a test.
  const std::vector<std::string>& Problems() const { return problems_; }

 private:
  bool Add(ComponentType type);
  std::map<std::string, ComponentType, std::less<>> types_;
  std::vector<std::string> problems_;
};

}  // namespace engine

// Registers a component type with its template fields; write it in the type's own .cpp, in the
// type's namespace, followed by the body that describes the fields.
#define ENGINE_REGISTER_COMPONENT(Type, fields)                                               \
  static_assert(::engine::registry_detail::SameName(Type::StaticTypeName(), #Type),           \
                #Type " must state ENGINE_COMPONENT(" #Type ")");                             \
  static void EngineDescribe_##Type([[maybe_unused]] ::engine::ComponentFields<Type>& fields); \
  [[maybe_unused]] static const bool engineRegistered_##Type =                                 \
      ::engine::ComponentRegistry::Instance().Register<Type>(#Type, &EngineDescribe_##Type);   \
  static void EngineDescribe_##Type([[maybe_unused]] ::engine::ComponentFields<Type>& fields)
