#pragma once
// Component: a piece of behaviour or data attached to a GameObject. Every concrete component
// type states ENGINE_COMPONENT(Type) so that object trees can be copied (Instantiate).
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Engine;
class GameObject;
class Scene;
class Transform;
class Component;

// Original → copy, filled while an object tree is copied; components use it to re-point their
// references to objects and components inside the copied tree.
struct ObjectMap {
  std::unordered_map<const GameObject*, GameObject*> objects;
  std::unordered_map<const Component*, Component*> components;

  GameObject* Map(GameObject* original) const {
    auto it = objects.find(original);
    return it == objects.end() ? original : it->second;
  }
  template <typename T>
  T* Map(T* original) const {
    auto it = components.find(original);
    return it == components.end() ? original : static_cast<T*>(it->second);
  }
};

class Component {
 public:
  Component() = default;
  // A copy belongs to no object until it is attached.
  Component(const Component&) {}
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual std::unique_ptr<Component> Clone() const = 0;
  virtual const char* TypeName() const = 0;
  // Called on each copy after a tree was copied, with the original → copy map.
  virtual void RemapReferences(const ObjectMap&) {}
  // Called once the component is attached to its object, before Awake (registration with
  // engine services such as physics goes here; the destructor undoes it).
  virtual void OnAttach() {}

  GameObject& GetGameObject() const { return *gameObject_; }
  Transform& GetTransform() const;
  // The object's scene and its engine: the way to the engine's modules (GetEngine().Physics()).
  Scene& GetScene() const;
  Engine& GetEngine() const;
  bool IsDestroyed() const { return destroyPending_; }

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  bool destroyPending_ = false;
};

}  // namespace engine

// Declares the copy and type-name hooks of a concrete component. Put it first in the class body.
#define ENGINE_COMPONENT(Type)                                                      \
 public:                                                                            \
  std::unique_ptr<::engine::Component> Clone() const override {                    \
    return std::make_unique<Type>(*this);                                           \
  }                                                                                 \
  const char* TypeName() const override { return #Type; }                          \
  static constexpr const char* StaticTypeName() { return #Type; }
