/*
 * Maps asset paths to files below one root folder, reads files up to a size limit and looks up
 * assets already cached. Resolve first checks the path as text, then tries the given extensions,
 * and finally compares the real location on disk with canonicalRoot_, which the constructor
 * prepares. The cache is divided by asset type and then by path.
 */
#include "engine/asset/AssetStore.h"

#include <cstdlib>
#include <system_error>

#include "engine/core/BoundedRead.h"
#include "engine/core/Settings.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Compares whole path components, so "/data/assets2/a" is not within "/data/assets", although a
// plain string prefix test would say so. Both paths must already be canonical, because links and
// ".." are not resolved here.
bool IsWithin(const fs::path& file, const fs::path& root) {
  auto f = file.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++f) {
    if (r->empty()) continue;  // a trailing separator of the root
    if (f == file.end() || *f != *r) return false;
  }
  return true;
}

// Why a path may not be used, or nullptr when it may.
const char* PathProblem(std::string_view path) {
  // Has to be the first test: front() is undefined on an empty view.
  if (path.empty()) return "empty";
  if (path.front() == '/' || path.front() == '\\') return "absolute";
  if (path.find('\0') != std::string_view::npos) return "holds a NUL byte";
  if (path.find('\\') != std::string_view::npos) return "holds a backslash";
  if (path.size() >= 2 && path[1] == ':') return "absolute";
  size_t start = 0;
  // Checks each piece between slashes. For "ui/../x" the first piece is "ui", then start moves to
  // 3 and the piece up to 5 is "..", which is refused. Only a whole piece counts, so "a..b"
  // passes.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return "leaves the asset folder";
    start = end + 1;
  }
  return nullptr;
}

}  // namespace

AssetStore::AssetStore() : AssetStore(DefaultRoot()) {}

AssetStore::AssetStore(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  canonicalRoot_ = fs::canonical(root_, ec);
  // fs::canonical fails on a folder that does not exist, so an absolute, normalised form is kept
  // instead for Resolve to compare with.
  if (ec) {
    Log::Warning("assets: the asset folder {} does not exist", root_.string());
    canonicalRoot_ = fs::weakly_canonical(fs::absolute(root_, ec), ec);
  }
}

AssetStore::~AssetStore() = default;

// The first source that gives a value wins: the "assets.root" setting, then the environment
// variable, then the program's location. A program at /opt/game/bin/run gives /opt/game/assets. If
// its location can't be read, the result is "assets", relative to the working directory.
fs::path AssetStore::DefaultRoot() {
  std::string configured = Settings::Get().String("assets.root");
  if (!configured.empty()) return configured;
  if (const char* env = std::getenv("REEF_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "assets";
  return exe.parent_path().parent_path() / "assets";
}

std::optional<fs::path> AssetStore::Resolve(std::string_view path,
                                            std::span<const std::string_view> extensions) const {
  if (const char* problem = PathProblem(path)) {
    Log::Warning("assets: refused the path '{}': {}", path, problem);
    return std::nullopt;
  }
  // The order of the extensions is the order of preference, and the first existing file ends the
  // search. Each is appended as it stands, so it must bring its own dot. Finding none returns
  // nullopt without a log line.
  for (std::string_view ext : extensions) {
    fs::path candidate = root_ / (std::string(path) + std::string(ext));
    std::error_code ec;
    // Anything but a folder is taken: the reader refuses what is not a regular file, by name.
    if (!fs::exists(candidate, ec) || fs::is_directory(candidate, ec)) continue;
    // The text check can't see symbolic links, so the real target is compared as well. A link that
    // leads outside ends the search at once, without trying the remaining extensions.
    fs::path real = fs::canonical(candidate, ec);
    if (ec || !IsWithin(real, canonicalRoot_)) {
      Log::Warning("assets: refused the path '{}': it leads out of the asset folder", path);
      return std::nullopt;
    }
    // The path under root_ is returned, not the link-free one used for the check.
    return candidate;
  }
  return std::nullopt;
}

// Bytes are set only on success; otherwise error tells why. A file can vanish between Resolve and
// this read, which is the Missing case. On Failed, the error is left as the reader set it.
AssetStore::FileBytes AssetStore::ReadFile(const fs::path& file, std::size_t maxBytes) {
  FileBytes read;
  Bytes bytes;
  switch (ReadBoundedFile(file, maxBytes, bytes, read.error)) {
    case ReadStatus::Ok: read.bytes = std::move(bytes); break;
    case ReadStatus::Missing: read.error = file.string() + " is gone"; break;
    case ReadStatus::Failed: break;
  }
  return read;
}

// The type is part of the key, so one path can be cached as several kinds of asset. The pointer
// comes back untyped, and the caller must cast it to the type that kind stands for.
std::shared_ptr<void> AssetStore::Cached(std::type_index kind, std::string_view path) const {
  auto byKind = cache_.find(kind);
  if (byKind == cache_.end()) return nullptr;
  auto it = byKind->second.find(path);
  return it == byKind->second.end() ? nullptr : it->second;
}

// Counts entries, so a path cached under two types counts twice.
size_t AssetStore::CachedCount() const {
  size_t n = 0;
  for (const auto& [kind, assets] : cache_) n += assets.size();
  return n;
}

}  // namespace engine
