/*
 * Both functions look up Engine::Current() on each call and keep no store of their own, so the
 * result follows whichever engine is current.
 */
#include "engine/asset/DefaultAssets.h"

#include <stdexcept>

namespace engine {

AssetStore& Assets() {
  Engine* engine = Engine::Current();
  if (!engine) throw std::logic_error("assets: there is no engine, so no asset store");
  return engine->Assets();
}

void SetAssets(std::unique_ptr<AssetStore> store) {
  if (Engine* engine = Engine::Current()) engine->SetAssets(std::move(store));
  else if (store) throw std::logic_error("assets: there is no engine to take the asset store");
}

}  // namespace engine
