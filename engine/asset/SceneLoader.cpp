/*
 * Checks the scene's template first, then replaces the scene's contents by building each entry of
 * "children" with InstantiateNode. Failures before the unloading step return false; after it the
 * answer is true, even when roots were skipped.
 */
#include "engine/asset/SceneLoader.h"

#include "engine/asset/AssetStore.h"
#include "engine/asset/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

bool LoadScene(AssetStore& store, std::string_view path, Scene* scene) {
  if (!scene) scene = Scene::Active();
  if (!scene) {
    Log::Error("LoadScene '{}': no active scene", path);
    return false;
  }
  std::shared_ptr<Template> tpl = store.Load<Template>(path);
  if (!tpl) {
    Log::Error("LoadScene: no scene '{}'", path);
    return false;
  }
  const nlohmann::json& top = tpl->Json();
  if (!top.is_object()) {
    Log::Error("LoadScene '{}': the scene is not a JSON object", path);
    return false;
  }
  for (auto it = top.begin(); it != top.end(); ++it)
    if (it.key() != "name" && it.key() != "children")
      Log::Warning("LoadScene '{}': the key '{}' of the scene is ignored", path, it.key());
  auto children = top.find("children");
  if (children != top.end() && !children->is_array()) {
    Log::Error("LoadScene '{}': \"children\" is not an array", path);
    return false;
  }

  // The old objects go only once the top-level checks have passed, so a malformed file leaves them
  // in place.
  scene->UnloadNonPersistent();
  if (children == top.end()) return true;
  for (const nlohmann::json& root : *children) {
    try {
      // Each root is the top of its own build, so its reference paths cannot reach another root.
      InstantiateNode(*tpl, root, *scene, nullptr);
    } catch (const TemplateError& e) {
      Log::Error("{}", e.what());
    }
  }
  Log::Info("loaded the scene '{}'", path);
  return true;
}

}  // namespace engine
