#include "server/StoreFactory.h"

#include <charconv>
#include <filesystem>

#include "server/RedisStore.h"
#include "server/SqliteStore.h"

namespace rankd {

std::optional<StoreSpec> ParseStoreSpec(const std::string& text, const std::string& dataDir,
                                        std::string* error) {
  StoreSpec spec;
  auto fail = [&](const std::string& why) -> std::optional<StoreSpec> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (text.empty()) {
    spec.path = (std::filesystem::path(dataDir.empty() ? "." : dataDir) / "rank.db").string();
    return spec;
  }
  if (text.rfind("sqlite:", 0) == 0) {
    spec.path = text.substr(7);
    if (spec.path.empty()) return fail("sqlite store needs a path: sqlite:PATH");
    return spec;
  }
  const std::string scheme = "redis://";
  if (text.rfind(scheme, 0) == 0) {
    spec.kind = StoreSpec::Kind::Redis;
    std::string rest = text.substr(scheme.size());
    const auto slash = rest.find('/');
    std::string hostPort = rest.substr(0, slash);
    if (slash != std::string::npos && slash + 1 < rest.size()) spec.key = rest.substr(slash + 1);
    const auto colon = hostPort.rfind(':');
    spec.host = hostPort.substr(0, colon);
    if (colon != std::string::npos) {
      const std::string p = hostPort.substr(colon + 1);
      auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), spec.port);
      if (ec != std::errc() || ptr != p.data() + p.size() || spec.port <= 0 || spec.port > 65535) {
        return fail("bad redis port in " + text);
      }
    }
    if (spec.host.empty()) return fail("redis store needs a host: redis://HOST:PORT/KEY");
    for (char c : spec.key) {
      if (c <= ' ' || c == 0x7f) return fail("redis key must be printable without spaces");
    }
    return spec;
  }
  return fail("unknown store '" + text + "' (use sqlite:PATH or redis://HOST:PORT/KEY)");
}

std::unique_ptr<RankStore> OpenStore(const StoreSpec& spec) {
  if (spec.kind == StoreSpec::Kind::Redis) {
    return std::make_unique<RedisStore>(spec.host, spec.port, spec.key);
  }
  const auto parent = std::filesystem::path(spec.path).parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) throw std::runtime_error("cannot create " + parent.string() + ": " + ec.message());
  }
  return std::make_unique<SqliteStore>(spec.path);
}

}  // namespace rankd
