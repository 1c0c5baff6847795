#pragma once
// The asset store the game loads through: the current engine's (Engine::Assets, rooted at
// AssetStore::DefaultRoot() unless the program or a test put another in its place).
#include <memory>

#include "engine/asset/AssetStore.h"

namespace engine {

// A program fault (std::logic_error) when there is no engine.
AssetStore& Assets();
// Replaces the current engine's store (nullptr: one at DefaultRoot() again). Without an engine
// only nullptr is accepted (it does nothing).
void SetAssets(std::unique_ptr<AssetStore> store);

}  // namespace engine
