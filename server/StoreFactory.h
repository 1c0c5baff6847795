#pragma once
// Opens the store a --store value names: "sqlite:PATH" or "redis://HOST:PORT/KEY"; empty means
// "rank.db" in the data folder (created when missing).
#include <memory>
#include <optional>
#include <string>

#include "server/RankStore.h"

namespace rankd {

struct StoreLocation {
  enum class Kind { Sqlite, Redis } kind = Kind::Sqlite;
  std::string path;       // sqlite
  std::string host;       // redis
  int port = 6379;        // redis
  std::string key = "reefdash";  // redis key prefix
};

// nullopt (and *error set) when the text is not a store location.
std::optional<StoreLocation> ParseStoreLocation(const std::string& text, const std::string& dataDir,
                                        std::string* error);
// Throws std::runtime_error when the store cannot be opened. A serving SQLite store is locked
// against a second server on the same file (admin commands open it unlocked).
enum class StoreUse { Admin, Serve };
std::unique_ptr<RankStore> OpenStore(const StoreLocation& location, StoreUse use = StoreUse::Admin);

}  // namespace rankd
