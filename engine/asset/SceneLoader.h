#pragma once
// Scene loading: a scene is a template whose top object names the scene and whose children are
// its root objects ({"name": "Main", "children": [...]}). Loading unloads the objects not kept
// by DontDestroyOnLoad, then builds each root. The game's start-up and its scene changes use it.
#include <string_view>

namespace engine {

class AssetStore;
class Scene;

// Loads the scene template at `path` into `scene` (nullptr: the active scene). A root that does
// not build is logged with its error and skipped. A missing template leaves the scene as it is
// and answers false.
bool LoadScene(AssetStore& store, std::string_view path, Scene* scene = nullptr);

}  // namespace engine
