/*
 * Turns a JSON object tree into live GameObjects, and live objects back into JSON of the same
 * form. The Instantiate overloads pick a scene and give the tree to a Builder, which creates
 * objects and components depth first, queues reference fields and applies them once every object
 * exists. Component fields pass through the FieldBindings of the ComponentRegistry, which call
 * back into the Builder to turn paths into objects and into the Writer to turn objects into paths.
 * When a build throws, the partly built tree is destroyed and the exception goes on to the caller.
 */
#include "engine/asset/Template.h"

#include <exception>
#include <string>

#include "engine/asset/AssetStore.h"
#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

using nlohmann::json;

namespace {

// BuildObject rejects a key that is not listed here, so a newly supported key must be added to
// this table as well as read there.
constexpr std::string_view kObjectKeys[] = {"name",     "tag",   "layer",      "active",  "position",
                                            "rotation", "scale", "components", "children"};
constexpr std::string_view kComponentKeys[] = {"type", "enabled", "fields"};

template <size_t N>
bool Known(const std::string& key, const std::string_view (&keys)[N]) {
  for (std::string_view k : keys)
    if (k == key) return true;
  return false;
}

// Builds one object tree of a template: objects and components first, the tree inactive, then
// the references, then the top object's stored active state.
class Builder final : public TemplateReadContext {
 public:
  Builder(const Template& tpl, Scene& scene) : tpl_(tpl), scene_(scene), store_(tpl.Store()) {
    // Registration happens before the log exists; its mistakes are told with the first build.
    static const bool told = [] {
      for (const std::string& problem : ComponentRegistry::Instance().Problems())
        Log::Error("component registry: {}", problem);
      return true;
    }();
    (void)told;
  }

  struct Pose {
    Vector3 position;
    Quaternion rotation;
  };
  // Runs once per Builder, since top_ and pending_ are not reset. The pose replaces the position
  // and rotation from the JSON, while the scale stays as stored. Activation comes last, so the
  // tree becomes active with its references and pose already set.
  GameObject* Build(const json& node, Transform* parent, const Pose* pose = nullptr) {
    try {
      bool active = true;
      BuildObject(node, parent, {}, &active);
      for (const Pending& p : pending_) Apply(*p.component, *p.field, *p.value, p.objectPath, p.typeName);
      if (pose) {
        top_->GetTransform().SetPosition(pose->position);
        top_->GetTransform().SetRotation(pose->rotation);
      }
      top_->SetActive(active);
      return top_;
    } catch (...) {
      // top_ is still null when the top node failed before its object was created, for example for
      // want of a name.
      if (top_) Destroy(top_);
      throw;
    }
  }

  // From an object Arm, "../Leg" steps to Arm's parent and then to its child Leg; "Body/Leg"
  // starts at the top's children, so the top's own name is not part of a path.
  GameObject* FindObject(std::string_view path, const GameObject& from) const override {
    bool relative = path == "." || path == ".." || path.starts_with("./") || path.starts_with("../");
    const GameObject* cur = relative ? &from : top_;
    if (path.empty()) return top_;
    size_t start = 0;
    // The <= lets a trailing slash be seen: "Body/" leaves start at 5, equal to the size, and the
    // empty part found there answers nullptr. After a normal last part start is size + 1 and the
    // loop ends.
    while (cur && start <= path.size()) {
      size_t end = path.find('/', start);
      if (end == std::string_view::npos) end = path.size();
      std::string_view part = path.substr(start, end - start);
      start = end + 1;
      if (part.empty()) return nullptr;
      if (part == ".") continue;
      if (part == "..") {
        if (cur == top_) return nullptr;  // the template's tree ends at its top object
        const Transform* p = cur->GetTransform().Parent();
        cur = p ? &p->GetGameObject() : nullptr;
        continue;
      }
      const GameObject* next = nullptr;
      // The first child of that name wins; Writer::PathOf relies on this when it checks for
      // duplicate names.
      for (const Transform* child : cur->GetTransform().Children()) {
        if (child->GetGameObject().Name() == part) {
          next = &child->GetGameObject();
          break;
        }
      }
      cur = next;
    }
    return const_cast<GameObject*>(cur);
  }

  AssetStore* Store() const override { return store_; }

 private:
  // A reference field put off until the tree is complete. The field and value pointers lead into
  // the registry and the template's JSON, so neither may change before Build returns.
  struct Pending {
    Component* component;
    const FieldBinding* field;
    const json* value;
    std::string objectPath;
    std::string typeName;
  };

  // A template without a path, such as one made in memory, is identified by its name instead.
  [[noreturn]] void Fail(const std::string& objectPath, const std::string& field, const std::string& detail) const {
    throw TemplateError(tpl_.Path().empty() ? tpl_.Name() : tpl_.Path(), objectPath, field, detail);
  }

  // Only an absent key gives the fallback; an explicit null is a present value of the wrong type
  // and fails.
  template <typename T>
  T Read(const json& node, const char* key, T fallback, const std::string& objectPath) const {
    auto it = node.find(key);
    if (it == node.end()) return fallback;
    try {
      return registry_detail::ReadValue<T>(*it);
    } catch (const std::exception& e) {
      Fail(objectPath, key, e.what());
    }
  }

  void BuildObject(const json& node, Transform* parent, const std::string& parentPath, bool* topActive) {
    const std::string where = parentPath.empty() ? std::string("(top)") : parentPath + "/?";
    if (!node.is_object()) Fail(where, "", "an object is a JSON object, got " + node.dump());
    auto nameIt = node.find("name");
    if (nameIt == node.end() || !nameIt->is_string()) Fail(where, "name", "every object needs a name (a string)");
    const std::string& name = nameIt->get_ref<const std::string&>();
    // Used for error messages, and unlike a reference path it begins with the top's name:
    // "Player/Body/Leg".
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
    for (auto it = node.begin(); it != node.end(); ++it)
      if (!Known(it.key(), kObjectKeys)) Fail(path, it.key(), "unknown key");

    bool active = Read<bool>(node, "active", true, path);
    // Only the top is forced inactive, and its stored state goes back to Build through topActive.
    // Descendants get their own state at once.
    GameObject* go = scene_.CreateObject(name, parent, topActive ? false : active);
    // Set before anything else is read, so that a failure further down lets Build destroy what
    // exists so far.
    if (topActive) {
      top_ = go;
      *topActive = active;
    }
    go->SetTag(Read<std::string>(node, "tag", "Untagged", path));
    go->SetLayer(Read<int>(node, "layer", 0, path));
    Transform& t = go->GetTransform();
    t.SetLocalPosition(Read<Vector3>(node, "position", Vector3{}, path));
    t.SetLocalRotation(Read<Quaternion>(node, "rotation", Quaternion{}, path));
    t.SetLocalScale(Read<Vector3>(node, "scale", Vector3::One(), path));

    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) Fail(path, "components", "expected an array");
      for (size_t i = 0; i < it->size(); ++i) BuildComponent(*go, (*it)[i], path, i);
    }
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) Fail(path, "children", "expected an array");
      for (const json& child : *it) BuildObject(child, &t, path, nullptr);
    }
  }

  void BuildComponent(GameObject& go, const json& entry, const std::string& path, size_t index) {
    // Names the entry by its position, such as "components[2]", until its type is known; later
    // errors use the type name.
    const std::string slot = "components[" + std::to_string(index) + "]";
    if (!entry.is_object()) Fail(path, slot, "a component is a JSON object");
    auto typeIt = entry.find("type");
    if (typeIt == entry.end() || !typeIt->is_string()) Fail(path, slot, "a component needs a type (a string)");
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    for (auto it = entry.begin(); it != entry.end(); ++it)
      if (!Known(it.key(), kComponentKeys)) Fail(path, typeName, "unknown key '" + it.key() + "'");
    const ComponentType* type = ComponentRegistry::Instance().Find(typeName);
    if (!type) Fail(path, typeName, "unknown component type");

    // The object takes over the new component before its fields are read, so a failing field
    // leaves nothing to free here.
    Component* component = go.Attach(type->Create());
    if (auto it = entry.find("enabled"); it != entry.end()) {
      // The key alone is an error on a component that is not a Behaviour, even when its value is
      // true.
      auto* behaviour = dynamic_cast<Behaviour*>(component);
      if (!behaviour) Fail(path, typeName + ".enabled", "only behaviours can be disabled");
      if (!it->is_boolean()) Fail(path, typeName + ".enabled", "expected true or false, got " + it->dump());
      behaviour->SetEnabled(it->get<bool>());
    }
    auto fieldsIt = entry.find("fields");
    if (fieldsIt == entry.end()) return;
    if (!fieldsIt->is_object()) Fail(path, typeName + ".fields", "expected an object of fields");
    // nlohmann's default object is sorted by key, so "alpha" is applied before "speed" whatever
    // their order in the file. Setters must not depend on the file's order.
    for (auto it = fieldsIt->begin(); it != fieldsIt->end(); ++it) {
      const FieldBinding* field = type->FindField(it.key());
      if (!field) Fail(path, typeName + "." + it.key(), "unknown field");
      if (field->kind == FieldKind::Reference)
        pending_.push_back({component, field, &it.value(), path, typeName});
      else
        Apply(*component, *field, it.value(), path, typeName);
    }
  }

  // Serves both the immediate fields and the queued references; whatever std::exception a reader
  // or setter throws becomes a TemplateError naming the object, type and field.
  void Apply(Component& c, const FieldBinding& field, const json& value, const std::string& path,
             const std::string& typeName) const {
    try {
      field.read(c, value, *this);
    } catch (const std::exception& e) {
      Fail(path, typeName + "." + field.name, e.what());
    }
  }

  const Template& tpl_;
  Scene& scene_;
  // Taken once at construction; when it is null, a field that names an asset fails, while other
  // fields still build.
  AssetStore* store_;
  GameObject* top_ = nullptr;
  std::vector<Pending> pending_;
};

// Writes an object tree; references become paths from its top object.
class Writer final : public TemplateWriteContext {
 public:
  explicit Writer(const GameObject& top) : top_(top) {}

  json Write(const GameObject& go, const std::string& parentPath) const {
    const std::string path = parentPath.empty() ? go.Name() : parentPath + "/" + go.Name();
    json j = json::object();
    j["name"] = go.Name();
    // A value equal to its default is left out. These defaults must match the fallbacks in
    // BuildObject, or an omitted value would read back as something else.
    if (go.Tag() != "Untagged") j["tag"] = go.Tag();
    if (go.Layer() != 0) j["layer"] = go.Layer();
    if (!go.ActiveSelf()) j["active"] = false;
    const Transform& t = go.GetTransform();
    if (t.LocalPosition() != Vector3{}) j["position"] = t.LocalPosition();
    if (t.LocalRotation() != Quaternion{}) j["rotation"] = t.LocalRotation();
    if (t.LocalScale() != Vector3::One()) j["scale"] = t.LocalScale();

    json components = json::array();
    for (const auto& c : go.Components()) {
      if (c->IsDestroyed()) continue;
      const ComponentType* type = ComponentRegistry::Instance().FindFor(*c);
      // An unregistered component that can be cloned stops the write, so its data is not dropped
      // silently. The clone made for this test is discarded.
      if (!type) {
        // Engine bookkeeping that is never copied with its object (a tween link) is not part of
        // the object's description.
        if (!c->Clone()) continue;
        throw TemplateError(top_.Name(), path, c->TypeName(), "the component type is not registered");
      }
      json entry = {{"type", type->Name()}};
      if (auto* b = dynamic_cast<const Behaviour*>(c.get()); b && !b->Enabled()) entry["enabled"] = false;
      json fields = json::object();
      // Every registered field is written, defaults included; an unset reference or asset becomes
      // null.
      for (const FieldBinding& field : type->Fields()) {
        try {
          fields[field.name] = field.write(*c, *this);
        } catch (const std::exception& e) {
          throw TemplateError(top_.Name(), path, type->Name() + "." + field.name, e.what());
        }
      }
      if (!fields.empty()) entry["fields"] = std::move(fields);
      components.push_back(std::move(entry));
    }
    if (!components.empty()) j["components"] = std::move(components);

    json children = json::array();
    for (const Transform* child : t.Children())
      if (!child->GetGameObject().IsDestroyed()) children.push_back(Write(child->GetGameObject(), path));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
  }

  // Climbs from the target to the top, putting each name in front: "Leg", then "Body/Leg". The top
  // itself gives "", which FindObject reads as the top. The result is the same whichever object
  // refers to it.
  std::string PathOf(const GameObject& target, const GameObject&) const override {
    std::string path;
    for (const GameObject* cur = &target; cur != &top_;) {
      const Transform* parent = cur->GetTransform().Parent();
      if (!parent) throw FieldError("refers to '" + target.Name() + "', which is outside the tree");
      // Only earlier siblings matter, because FindObject takes the first match: the first of two
      // children named "Leg" can be written, the second would read back as the first.
      for (const Transform* sibling : parent->Children()) {
        if (&sibling->GetGameObject() == cur) break;
        if (sibling->GetGameObject().Name() == cur->Name())
          throw FieldError("refers to '" + cur->Name() + "', whose name its parent has twice");
      }
      path = path.empty() ? cur->Name() : cur->Name() + "/" + path;
      cur = &parent->GetGameObject();
    }
    return path;
  }

 private:
  const GameObject& top_;
};

}  // namespace

// Malformed JSON throws here, and AssetStore::Build logs it and answers nullptr. Well-formed JSON
// that is not an object is accepted and fails only when instantiated.
std::shared_ptr<Template> Template::FromBytes(std::string path, std::vector<std::uint8_t> bytes, AssetStore& store) {
  json root = json::parse(bytes.begin(), bytes.end());
  return std::make_shared<Template>(std::move(root), std::move(path), &store);
}

Template::Template(json root, std::string path, AssetStore* store)
    : root_(std::move(root)), path_(std::move(path)), store_(store) {
  if (store_) storeAlive_ = store_->AliveToken();
  if (root_.is_object())
    if (auto it = root_.find("name"); it != root_.end() && it->is_string()) name_ = it->get<std::string>();
}

// The token expires with the store, so a template that outlives its store answers nullptr instead
// of a dangling pointer.
AssetStore* Template::Store() const { return store_ && !storeAlive_.expired() ? store_ : nullptr; }

json Template::Write(const GameObject& root) { return Writer(root).Write(root, {}); }

// The given node acts as the top of the tree, so when it is a nested node its references cannot
// reach objects outside it.
GameObject* InstantiateNode(const Template& tpl, const json& node, Scene& scene, Transform* parent) {
  return Builder(tpl, scene).Build(node, parent);
}

GameObject* Instantiate(const Template& tpl, Transform* parent) {
  // A parent decides the scene, so that the new tree lands in the same scene as its parent.
  Scene* scene = parent ? &parent->GetGameObject().GetScene() : Scene::Active();
  if (!scene) throw std::logic_error("Instantiate: no active scene");
  return InstantiateNode(tpl, tpl.Json(), *scene, parent);
}

GameObject* Instantiate(const Template& tpl, Vector3 position, Quaternion rotation, Transform* parent) {
  Scene* scene = parent ? &parent->GetGameObject().GetScene() : Scene::Active();
  if (!scene) throw std::logic_error("Instantiate: no active scene");
  const Builder::Pose pose{position, rotation};
  return Builder(tpl, *scene).Build(tpl.Json(), parent, &pose);
}

// A null template is only logged and gives nullptr, whereas a missing scene throws.
GameObject* Instantiate(const std::shared_ptr<Template>& tpl, Transform* parent) {
  if (!tpl) {
    Log::Warning("Instantiate: no template");
    return nullptr;
  }
  return Instantiate(*tpl, parent);
}

}  // namespace engine
