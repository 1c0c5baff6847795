/*
 * Turns the text naming a store into a StoreLocation, and a location into an open store. Parsing
 * touches neither disk nor network, so a bad text is reported through *error before anything is
 * created. Opening a SQLite location first creates missing parent folders and throws when that
 * fails.
 */
#include "server/StoreFactory.h"

#include <charconv>
#include <filesystem>

#include "server/RedisStore.h"
#include "server/SqliteStore.h"

namespace rankd {

std::optional<StoreLocation> ParseStoreLocation(const std::string& text, const std::string& dataDir,
                                        std::string* error) {
  StoreLocation location;
  auto fail = [&](const std::string& why) -> std::optional<StoreLocation> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (text.empty()) {
    location.path = (std::filesystem::path(dataDir.empty() ? "." : dataDir) / "rank.db").string();
    return location;
  }
  if (text.rfind("sqlite:", 0) == 0) {
    location.path = text.substr(7);
    if (location.path.empty()) return fail("sqlite store needs a path: sqlite:PATH");
    return location;
  }
  const std::string scheme = "redis://";
  if (text.rfind(scheme, 0) == 0) {
    location.kind = StoreLocation::Kind::Redis;
    std::string rest = text.substr(scheme.size());
    const auto slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    // With no slash, or nothing after it, the default key stays.
    if (slash != std::string::npos && slash + 1 < rest.size()) location.key = rest.substr(slash + 1);
    const auto colon = hostPort.rfind(':');
    location.host = hostPort.substr(0, colon);
    if (colon != std::string::npos) {
      const std::string p = hostPort.substr(colon + 1);
      auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), location.port);
      // from_chars stops at the first character that is not a digit, so the end pointer is checked
      // too: 63x parses as 63 and is still refused.
      if (ec != std::errc() || ptr != p.data() + p.size() || location.port <= 0 || location.port > 65535) {
        return fail("bad redis port in " + text);
      }
    }
    if (location.host.empty()) return fail("redis store needs a host: redis://HOST:PORT/KEY");
    for (char c : location.key) {
      if (c <= ' ' || c == 0x7f) return fail("redis key must be printable without spaces");
    }
    return location;
  }
  return fail("unknown store '" + text + "' (use sqlite:PATH or redis://HOST:PORT/KEY)");
}

std::unique_ptr<RankStore> OpenStore(const StoreLocation& location, StoreUse use) {
  if (location.kind == StoreLocation::Kind::Redis) {
    return std::make_unique<RedisStore>(location.host, location.port, location.key);
  }
  const auto parent = std::filesystem::path(location.path).parent_path();
  // A bare file name has an empty parent, for which create_directories would report an error.
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) throw std::runtime_error("cannot create " + parent.string() + ": " + ec.message());
  }
  SqliteOptions options;
  options.serverLock = use == StoreUse::Serve;
  return std::make_unique<SqliteStore>(location.path, options);
}

}  // namespace rankd
