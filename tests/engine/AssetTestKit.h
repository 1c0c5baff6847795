#pragma once
// Shared by the asset tests: registered probe components, a throw-away asset folder, and a
// running engine.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/asset/AssetStore.h"
#include "engine/asset/Template.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"

namespace assettest {

// A behaviour with a field of every kind; Awake records what it could see.
class Probe : public engine::Behaviour {
  ENGINE_COMPONENT(Probe)
 public:
  float speed = 1;
  int count = 0;
  bool flag = false;
  std::string label;
  engine::Vector3 offset;
  engine::Color colour;
  std::vector<int> steps;
  engine::GameObject* target = nullptr;
  engine::Transform* anchor = nullptr;
  Probe* partner = nullptr;
  std::vector<engine::GameObject*> group;
  std::shared_ptr<engine::Template> prefab;

  float Weight() const { return weight_; }
  void SetWeight(float w) { weight_ = w; }

  bool awoken = false;
  bool partnerExistedAtAwake = false;
  int childrenAtAwake = -1;
  void Awake() override {
    awoken = true;
    partnerExistedAtAwake = partner != nullptr;
    childrenAtAwake = GetTransform().ChildCount();
  }

 private:
  float weight_ = 0;
};

// A plain component with no fields.
class Marker : public engine::Component {
  ENGINE_COMPONENT(Marker)
};

// Not registered: templates cannot name it and Write refuses it.
class Unlisted : public engine::Component {
  ENGINE_COMPONENT(Unlisted)
};

// A folder of asset files, removed again at the end of the test.
class AssetFolder {
 public:
  AssetFolder();
  ~AssetFolder();
  const std::filesystem::path& Root() const { return root_; }
  void Write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path root_;
};

}  // namespace assettest
