#pragma once
// Template: a scene-object tree kept as JSON (prefabs, panels, scenes), loaded by the AssetStore
// from "<path>.json" and built into the scene by Instantiate. One object is
//   { "name": "Fish", "tag": "Player", "layer": 8, "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Spinner", "enabled": true, "fields": { "speed": 2 } } ],
//     "children": [ ... ] }
// Every key but "name" may be left out. Component types and fields are those registered in the
// ComponentRegistry; a reference field names an object by path from the template's top object
// ("Body/Fin"; "" is the top itself) or from its own object ("./Fin", "../Tail").
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset/TemplateError.h"
#include "engine/core/BoundedRead.h"
#include "engine/core/Math.h"

namespace engine {

class AssetStore;
class GameObject;
class Transform;
class Scene;

class Template {
 public:
  static constexpr std::string_view kKind = "template";
  static constexpr std::array<std::string_view, 1> kExtensions{".json"};
  static constexpr std::size_t kMaxBytes = read_limit::kText;
  // Parses the file's JSON (throws on a syntax error); the tree is checked when it is built.
  static std::shared_ptr<Template> FromBytes(std::string path, std::vector<std::uint8_t> bytes, AssetStore& store);

  // A template from JSON; assets named by its fields are loaded from `store` (nullptr: none).
  Template(nlohmann::json root, std::string path = {}, AssetStore* store = nullptr);

  // Writes an object tree with its registered components as template JSON; default values are
  // left out. Throws TemplateError for a component that is not registered, or a reference that
  // points out of the tree.
  static nlohmann::json Write(const GameObject& root);

  // The asset path it was loaded from (empty when made from JSON in code).
  const std::string& Path() const { return path_; }
  const std::string& Name() const { return name_; }
  const nlohmann::json& Json() const { return root_; }
  // The store of its asset fields, or nullptr when it has none or the store is gone.
  AssetStore* Store() const;

 private:
  nlohmann::json root_;
  std::string path_;
  std::string name_;
  AssetStore* store_ = nullptr;
  std::weak_ptr<void> storeAlive_;
};

// Builds the template's tree under parent (nullptr: the root of the active scene). The tree is
// built inactive and its references resolved before the top object takes its stored active state,
// so Awake runs once the whole tree exists. Throws TemplateError (and removes what was built).
GameObject* Instantiate(const Template& tpl, Transform* parent = nullptr);
// nullptr for a missing template (with a warning).
GameObject* Instantiate(const std::shared_ptr<Template>& tpl, Transform* parent = nullptr);
// The same with the top object put at a world position and rotation before it takes its active
// state, so its Awake (an effect's first burst, say) already happens where it stands.
GameObject* Instantiate(const Template& tpl, Vector3 position, Quaternion rotation, Transform* parent = nullptr);

// Builds one object description of the template (the top, or a scene's root) into `scene`.
GameObject* InstantiateNode(const Template& tpl, const nlohmann::json& node, Scene& scene, Transform* parent);

}  // namespace engine
