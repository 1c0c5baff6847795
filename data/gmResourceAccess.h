#pragma once
// gmResourceAccess: the loader component every system loads assets through (by path, from the
// game's packaged assets), synchronously or as a task with a callback. gmTableLoader,
// gmStringLoader and gmSoundLoader are its kinds; all behave the same.
#include <functional>
#include <memory>
#include <string>

#include "engine/asset/DefaultAssets.h"
#include "engine/core/Behaviour.h"

namespace reef {

class gmResourceAccess : public engine::Behaviour {
  ENGINE_COMPONENT(gmResourceAccess)
 public:
  // The asset at assetName of kind T, or nothing.
  template <typename T>
  std::shared_ptr<T> LoadAsset(const std::string& assetName) {
    return engine::Assets().Load<T>(assetName);
  }
  // A task that loads asynchronously and then calls callbackLoaded once with the asset, or with
  // nothing when there is none of kind T. The caller runs it (usually by awaiting it).
  template <typename T>
  engine::Task LoadAssetAsync(std::string assetName, std::function<void(std::shared_ptr<T>)> callbackLoaded = {}) {
    return engine::Assets().LoadAsync<T>(std::move(assetName), std::move(callbackLoaded));
  }
};

class gmTableLoader : public gmResourceAccess {
  ENGINE_COMPONENT(gmTableLoader)
};
class gmStringLoader : public gmResourceAccess {
  ENGINE_COMPONENT(gmStringLoader)
};
class gmSoundLoader : public gmResourceAccess {
  ENGINE_COMPONENT(gmSoundLoader)
};

}  // namespace reef
