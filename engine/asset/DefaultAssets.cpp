/*
 * Keeps one AssetStore in a function-local static, made on first use and again after a null store
 * is set.
 */
#include "engine/asset/DefaultAssets.h"

namespace engine {
namespace {
std::unique_ptr<AssetStore>& Slot() {
  static std::unique_ptr<AssetStore> store;
  return store;
}
}  // namespace

AssetStore& Assets() {
  auto& s = Slot();
  if (!s) s = std::make_unique<AssetStore>();
  return *s;
}

void SetAssets(std::unique_ptr<AssetStore> store) { Slot() = std::move(store); }

}  // namespace engine
