/*
 * Carries out the state changes of a scene object and the copying of object trees, leaving hooks
 * and ownership of objects to the scene. Changes of active flag or parent end in the scene's
 * Propagate, and new components end in its Attached. Instantiate works in phases: CopyTree builds
 * an inactive copy and fills the map, references are re-pointed, and only then is the root
 * activated.
 */
#include "engine/core/GameObject.h"

#include <stdexcept>

#include "engine/core/Behaviour.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  // The transform is a member and does not pass through Attach, so its back pointer is set here.
  transform_.gameObject_ = this;
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  // A parent decides the scene, so the active one matters only for root objects.
  Scene* scene = parent ? &parent->GetGameObject().GetScene() : Scene::Active();
  if (!scene) throw std::logic_error("GameObject::Create: no active scene");
  return scene->CreateObject(std::move(name), parent);
}

GameObject* GameObject::Find(std::string_view name) {
  return Scene::Active() ? Scene::Active()->Find(name) : nullptr;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  Transform* p = transform_.parent_;
  // A root counts as having an active parent; under an inactive parent this passes false even when
  // activeSelf_ has just become true.
  scene_->Propagate(*this, !p || p->GetGameObject().activeInHierarchy_);
}

void GameObject::OnParentChanged() {
  Transform* p = transform_.parent_;
  scene_->Propagate(*this, !p || p->GetGameObject().activeInHierarchy_);
}

Component* GameObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // The owner is set before the scene hears of the component, because GetGameObject dereferences
  // it.
  raw->gameObject_ = this;
  components_.push_back(std::move(component));
  scene_->Attached(*this, *raw);
  return raw;
}

namespace {

GameObject* CopyTree(const GameObject& src, Transform* parent, bool active, ObjectMap& map,
                     std::vector<Component*>& copies) {
  Scene& scene = src.GetScene();
  GameObject* go = scene.CreateObject(src.Name(), parent, active);
  go->SetTag(src.Tag());
  go->SetLayer(src.Layer());
  Transform& t = go->GetTransform();
  const Transform& st = src.GetTransform();
  t.SetLocalPosition(st.LocalPosition());
  t.SetLocalRotation(st.LocalRotation());
  t.SetLocalScale(st.LocalScale());
  map.objects[&src] = go;
  // Components() does not hold the transform, so references to it need their own entry.
  map.components[&st] = &t;
  for (auto& c : src.Components()) {
    if (c->IsDestroyed()) continue;
    std::unique_ptr<Component> copy = c->Clone();
    if (!copy) continue;
    map.components[c.get()] = copy.get();
    copies.push_back(go->Attach(std::move(copy)));
  }
  for (Transform* child : st.Children()) {
    const GameObject& sc = child->GetGameObject();
    // Children keep their own flag; the inactive root above holds them back.
    if (!sc.IsDestroyed()) CopyTree(sc, &t, sc.ActiveSelf(), map, copies);
  }
  return go;
}

}  // namespace

GameObject* Instantiate(const GameObject& original, Transform* parent) {
  ObjectMap map;
  std::vector<Component*> copies;
  // Built inactive so that no Awake runs before the whole tree exists.
  GameObject* root = CopyTree(original, parent, false, map, copies);
  // This waits for the full map, since a component may refer to an object copied after it;
  // references leading outside the tree stay as they are.
  for (Component* c : copies) c->RemapReferences(map);
  root->SetActive(original.ActiveSelf());
  return root;
}

void Destroy(GameObject* object) {
  if (object) object->GetScene().Destroy(object);
}

void Destroy(Component* component) {
  if (component) component->GetGameObject().GetScene().Destroy(component);
}

void DontDestroyOnLoad(GameObject* object) {
  if (!object) return;
  object->GetTransform().Root()->GetGameObject().persistent_ = true;
}

}  // namespace engine
