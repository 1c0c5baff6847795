#pragma once
// Settings: the program's configuration (asset folder, server URL, ad ids, links, test identity,
// preference-store key, window, physics layers, development flags). Read from a JSON file
// (config/reefdash.json), then overridden by the environment (REEF_SET_<key with dots as __>)
// and by the command line (--set key=value). Keys are dotted paths: "window.width".
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Settings {
 public:
  static Settings& Get();

  // Loads a JSON file; false (and a logged error) when it cannot be read or parsed.
  bool LoadFile(const std::string& path);
  // Applies REEF_SET_* environment variables.
  void ApplyEnvironment();
  // "key=value"; the value is parsed as JSON when it is valid JSON, otherwise kept as a string.
  bool ApplyAssignment(std::string_view assignment);
  void Set(std::string_view key, nlohmann::json value);
  void Clear() { root_ = nlohmann::json::object(); }

  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  template <typename T>
  T Value(std::string_view key, T fallback) const {
    const nlohmann::json* v = Find(key);
    if (!v) return fallback;
    try {
      return v->get<T>();
    } catch (const nlohmann::json::exception&) {
      return fallback;
    }
  }
  std::string String(std::string_view key, std::string fallback = {}) const {
    return Value<std::string>(key, std::move(fallback));
  }
  const nlohmann::json* Find(std::string_view key) const;
  const nlohmann::json& Root() const { return root_; }

 private:
  nlohmann::json root_ = nlohmann::json::object();
};

}  // namespace engine
