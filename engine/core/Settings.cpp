#include "engine/core/Settings.h"

#include <cstdlib>
#include <vector>

#include "engine/core/BoundedRead.h"
#include "engine/core/Log.h"

extern char** environ;

namespace engine {

Settings& Settings::Get() {
  static Settings settings;
  return settings;
}

bool Settings::LoadFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (ReadBoundedFile(path, read_limit::kSettings, bytes, error) != ReadStatus::Ok) {
    Log::Error("settings: cannot read {}", error.empty() ? path + ": it does not exist" : error);
    return false;
  }
  try {
    nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end());
    if (!j.is_object()) throw std::runtime_error("the top level is not an object");
    root_.merge_patch(j);
    return true;
  } catch (const std::exception& e) {
    Log::Error("settings: {} does not parse: {}", path, e.what());
    return false;
  }
}

void Settings::WarnType(std::string_view key, const char* expected) const {
  std::string id = std::string(key) + '/' + expected;
  if (!warned_.insert(std::move(id)).second) return;
  Log::Warning("settings: '{}' should be {}; its default is used", key, expected);
}

const nlohmann::json* Settings::Find(std::string_view key) const {
  const nlohmann::json* cur = &root_;
  while (!key.empty()) {
    size_t dot = key.find('.');
    std::string part(key.substr(0, dot));
    if (!cur->is_object()) return nullptr;
    auto it = cur->find(part);
    if (it == cur->end()) return nullptr;
    cur = &*it;
    key = dot == std::string_view::npos ? std::string_view{} : key.substr(dot + 1);
  }
  return cur;
}

void Settings::Set(std::string_view key, nlohmann::json value) {
  nlohmann::json* cur = &root_;
  while (true) {
    size_t dot = key.find('.');
    std::string part(key.substr(0, dot));
    if (!cur->is_object()) *cur = nlohmann::json::object();
    if (dot == std::string_view::npos) {
      (*cur)[part] = std::move(value);
      return;
    }
    cur = &(*cur)[part];
    key = key.substr(dot + 1);
  }
}

void Settings::Erase(std::string_view key) {
  const size_t dot = key.rfind('.');
  nlohmann::json* parent = &root_;
  if (dot != std::string_view::npos) {
    parent = const_cast<nlohmann::json*>(Find(key.substr(0, dot)));
    if (!parent || !parent->is_object()) return;
  }
  parent->erase(std::string(dot == std::string_view::npos ? key : key.substr(dot + 1)));
}

bool Settings::ApplyAssignment(std::string_view assignment) {
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    Log::Error("settings: '{}' is not key=value", assignment);
    return false;
  }
  std::string value(assignment.substr(eq + 1));
  nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
  Set(assignment.substr(0, eq), parsed.is_discarded() ? nlohmann::json(value) : parsed);
  return true;
}

void Settings::ApplyEnvironment() {
  constexpr std::string_view prefix = "REEF_SET_";
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    if (entry.substr(0, prefix.size()) != prefix) continue;
    std::string assignment(entry.substr(prefix.size()));
    size_t eq = assignment.find('=');
    if (eq == std::string::npos) continue;
    std::string key = assignment.substr(0, eq);
    for (size_t p = key.find("__"); p != std::string::npos; p = key.find("__")) key.replace(p, 2, ".");
    ApplyAssignment(key + assignment.substr(eq));
  }
}

}  // namespace engine
