#pragma once
// Settings: the program's configuration (asset folder, server URL, ad ids, links, test identity,
// preference-store key, window, physics layers, development flags). Read from a JSON file
// (config/reefdash.json), then overridden by the environment (REEF_SET_<key with dots as __>)
// and by the command line (--set key=value). Keys are dotted paths: "window.width". Each key is
// declared with its type (and, for numbers, its range): an assignment is read as that type,
// whatever the value looks like. A value of the wrong type or out of range is not used: the
// default is, with one warning naming the key and the default. Keys nobody declared are warned
// about once each, with the nearest declared key (WarnUnknownKeys).
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

enum class SettingType { Bool, Int, Number, Text, Structured };

struct SettingDecl {
  std::string_view key;
  SettingType type;
  double min = -std::numeric_limits<double>::infinity();  // numbers: the range allowed
  double max = std::numeric_limits<double>::infinity();
};

// The settings the engine itself reads (window, input, audio, assets, fonts, preference store,
// services).
std::span<const SettingDecl> EngineSettingDecls();

class Settings {
 public:
  // Knows the engine's declarations from the start.
  Settings();
  static Settings& Get();

  // Adds (or replaces) declarations; the game declares its own keys before reading any value.
  void Declare(std::span<const SettingDecl> decls);
  const SettingDecl* Declaration(std::string_view key) const;
  // One warning per key set that no declaration knows, with the nearest declared key.
  void WarnUnknownKeys() const;

  // Loads a JSON file; false (and a logged error) when it cannot be read or parsed.
  bool LoadFile(const std::string& path);
  // Applies REEF_SET_* environment variables.
  void ApplyEnvironment();
  // "key=value"; a key declared as text keeps the value as written; otherwise the value is parsed
  // as JSON when it is valid JSON, else kept as a string.
  bool ApplyAssignment(std::string_view assignment);
  void Set(std::string_view key, nlohmann::json value);
  // Takes the key out, so its default applies again (a key that is not there: nothing happens).
  void Erase(std::string_view key);
  void Clear() {
    root_ = nlohmann::json::object();
    warned_.clear();
  }

  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  template <typename T>
  T Value(std::string_view key, T fallback) const {
    const nlohmann::json* v = Find(key);
    if (!v) return fallback;
    if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
      if (!v->is_number()) {
        WarnType(key, Expected<T>());
        return fallback;
      }
      // Checked in double before any conversion: no NaN, no value the type cannot hold.
      const double d = v->get<double>();
      if (!InRange(key, d, static_cast<double>(std::numeric_limits<T>::lowest()),
                   static_cast<double>(std::numeric_limits<T>::max()))) {
        WarnRange(key, d, nlohmann::json(fallback).dump());
        return fallback;
      }
      if constexpr (std::is_integral_v<T>) {
        if (v->is_number_integer()) return v->get<T>();
      }
      return static_cast<T>(d);
    }
    if (Fits<T>(*v)) {
      try {
        return v->get<T>();
      } catch (const nlohmann::json::exception&) {
      }
    }
    WarnType(key, Expected<T>());
    return fallback;
  }
  std::string String(std::string_view key, std::string fallback = {}) const {
    return Value<std::string>(key, std::move(fallback));
  }
  const nlohmann::json* Find(std::string_view key) const;
  const nlohmann::json& Root() const { return root_; }

 private:
  template <typename T>
  static bool Fits(const nlohmann::json& v) {
    if constexpr (std::is_same_v<T, bool>) return v.is_boolean();
    else if constexpr (std::is_integral_v<T>) return v.is_number();  // 60.0 reads as 60
    else if constexpr (std::is_floating_point_v<T>) return v.is_number();
    else if constexpr (std::is_same_v<T, std::string>) return v.is_string();
    else return true;  // structured values: whatever converts
  }
  template <typename T>
  static const char* Expected() {
    if constexpr (std::is_same_v<T, bool>) return "true or false";
    else if constexpr (std::is_integral_v<T>) return "a whole number";
    else if constexpr (std::is_floating_point_v<T>) return "a number";
    else if constexpr (std::is_same_v<T, std::string>) return "a string";
    else return "a value of another shape";
  }
  // Once per key and type.
  void WarnType(std::string_view key, const char* expected) const;
  // Finite, within the type's limits and within the declared range.
  bool InRange(std::string_view key, double value, double typeMin, double typeMax) const;
  // Once per key.
  void WarnRange(std::string_view key, double value, const std::string& fallback) const;

  std::map<std::string, SettingDecl, std::less<>> decls_;
  nlohmann::json root_ = nlohmann::json::object();
  mutable std::set<std::string, std::less<>> warned_;
};

}  // namespace engine
