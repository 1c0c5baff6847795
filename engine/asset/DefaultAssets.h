#pragma once
// The process-wide asset store the game loads through (rooted at AssetStore::DefaultRoot()).
// Tests may put a store of their own in its place.
#include <memory>

#include "engine/asset/AssetStore.h"

namespace engine {

AssetStore& Assets();
void SetAssets(std::unique_ptr<AssetStore> store);

}  // namespace engine
