#pragma once
// AssetStore: loads assets by relative path without extension from the built asset folder; the
// kind asked for picks the file (Template .json; TextAsset .xml/.bytes/.txt; AudioClip .wav/.ogg).
// Loaded assets are cached by path and kind. The game's resource system loads through it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Threads.h"
#include "engine/task/Task.h"

namespace engine {

class AssetStore {
 public:
  // Rooted at DefaultRoot().
  AssetStore();
  explicit AssetStore(std::filesystem::path root);
  AssetStore(const AssetStore&) = delete;
  AssetStore& operator=(const AssetStore&) = delete;
  ~AssetStore();

  // The setting "assets.root"; when empty, the environment variable REEF_ASSETS; else the
  // folder "assets" beside the executable's folder (<exe>/../assets).
  static std::filesystem::path DefaultRoot();
  const std::filesystem::path& Root() const { return root_; }

  // The asset at `path` of kind T, or nullptr when there is none (or the path leaves the root).
  template <typename T>
  std::shared_ptr<T> Load(std::string_view path);

  // A task that loads the asset off the main thread and, in a later frame, calls `callback` once
  // with it, or with nullptr when there is none of kind T. The store must outlive the task.
  // On an engine that reads on the main thread (Engine::ReadsOnMainThread) the file is read when
  // the task resumes in the next frame.
  template <typename T>
  Task LoadAsync(std::string path, std::function<void(std::shared_ptr<T>)> callback = {});

  // The file of `path` with the first of `extensions` that exists inside the root. A path that is
  // absolute, holds "..", or leads out of the root (through a link) answers nothing with a warning.
  std::optional<std::filesystem::path> Resolve(std::string_view path,
                                               std::span<const std::string_view> extensions) const;

  void ClearCache() { cache_.clear(); }
  size_t CachedCount() const;
  // Expires when the store is destroyed (assets that keep a pointer to their store check it).
  std::weak_ptr<void> AliveToken() const { return alive_; }

 private:
  using Bytes = std::vector<std::uint8_t>;
  // The file's bytes (at most `maxBytes`, the kind's cap), or why not, naming the file.
  struct FileBytes {
    std::optional<Bytes> bytes;
    std::string error;
  };
  static FileBytes ReadFile(const std::filesystem::path& file, std::size_t maxBytes);
  std::shared_ptr<void> Cached(std::type_index kind, std::string_view path) const;
  template <typename T>
  std::shared_ptr<T> Build(std::string_view path, FileBytes read);

  std::filesystem::path root_;
  std::filesystem::path canonicalRoot_;
  std::map<std::type_index, std::map<std::string, std::shared_ptr<void>, std::less<>>> cache_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

template <typename T>
std::shared_ptr<T> AssetStore::Build(std::string_view path, FileBytes read) {
  if (!read.bytes) {
    Log::Error("assets: {} '{}' cannot be read: {}", T::kKind, path, read.error);
    return nullptr;
  }
  try {
    std::shared_ptr<T> asset = T::FromBytes(std::string(path), std::move(*read.bytes), *this);
    cache_[std::type_index(typeid(T))][std::string(path)] = asset;
    return asset;
  } catch (const std::exception& e) {
    Log::Error("assets: {} '{}' does not load: {}", T::kKind, path, e.what());
    return nullptr;
  }
}

template <typename T>
std::shared_ptr<T> AssetStore::Load(std::string_view path) {
  if (auto hit = Cached(typeid(T), path)) return std::static_pointer_cast<T>(hit);
  std::optional<std::filesystem::path> file = Resolve(path, T::kExtensions);
  if (!file) return nullptr;
  return Build<T>(path, ReadFile(*file, T::kMaxBytes));
}

template <typename T>
Task AssetStore::LoadAsync(std::string path, std::function<void(std::shared_ptr<T>)> callback) {
  std::shared_ptr<T> asset = std::static_pointer_cast<T>(Cached(typeid(T), path));
  std::optional<std::filesystem::path> file;
  if (!asset) file = Resolve(path, T::kExtensions);
  if (file) {
    const Engine* engine = Engine::Current();
    const std::launch launch = engine && engine->ReadsOnMainThread() ? std::launch::deferred : kAsyncReadLaunch;
    std::future<FileBytes> reading = std::async(launch, &AssetStore::ReadFile, *file, T::kMaxBytes);
    co_await WaitUntil{[&reading] {
      return reading.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
    }};
    // Another load may have finished the same asset meanwhile.
    asset = std::static_pointer_cast<T>(Cached(typeid(T), path));
    if (!asset) asset = Build<T>(path, reading.get());
  } else {
    co_await NextFrame{};
  }
  if (callback) callback(std::move(asset));
}

}  // namespace engine
