/*
 * Keeps a tree of JSON values addressed by dotted keys, beside a map of declarations giving keys a
 * type and a range. LoadFile merges a file into the tree; ApplyEnvironment and ApplyAssignment
 * then write over it through Set, so the source applied last wins. Types and ranges are checked
 * when a value is read through Find, not when it is stored. The warnings share warned_, with a
 * suffix per kind, so one kind does not silence another. Declare keys before applying assignments,
 * because a Text declaration changes how the value is read.
 */
#include "engine/core/Settings.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/core/BoundedRead.h"
#include "engine/core/Log.h"

// POSIX leaves this declaration to the program; it must stay outside the namespace to name the C
// library's variable.
extern char** environ;

namespace engine {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Entries without numbers keep infinite bounds, which InRange treats as no limit. Order is free,
// since Declare files them in a map.
constexpr SettingDecl kEngineSettings[] = {
    {"assets.root", SettingType::Text},
    {"audio.device", SettingType::Text},
    {"device.language", SettingType::Text},
    {"development", SettingType::Bool},
    {"editor", SettingType::Bool},
    {"input.referenceWidth", SettingType::Int, 1, 16384},
    {"input.referenceHeight", SettingType::Int, 1, 16384},
    {"physics.layers", SettingType::Structured},
    {"physics.ignore", SettingType::Structured},
    {"prefs.path", SettingType::Text},
    {"prefs.key", SettingType::Text},
    {"prefs.folder", SettingType::Text},
    {"render.font", SettingType::Text},
    {"ui.font", SettingType::Text},
    {"ui.fontFallback", SettingType::Text},
    {"ui.numberGroupSeparator", SettingType::Text},
    {"ui.numberDecimalSeparator", SettingType::Text},
    {"window.width", SettingType::Int, 1, 16384},
    {"window.height", SettingType::Int, 1, 16384},
    {"window.fullscreen", SettingType::Bool},
    {"window.vsync", SettingType::Bool},
    {"window.targetFrameRate", SettingType::Int, 0, 1000},
    {"window.title", SettingType::Text},
    {"player.nickName", SettingType::Text},
    {"gameService.available", SettingType::Bool},
    {"ads.provider", SettingType::Text},
    {"ads.house.videoSeconds", SettingType::Number, 0, 600},
    {"ads.house.title", SettingType::Text},
};

// Edits between two keys (insert, delete, replace: one each).
size_t Distance(std::string_view a, std::string_view b) {
  // One row of the edit table is enough: row[j] is the cost of turning the part of `a` read so far
  // into the first j characters of `b`. "ab" against "b" goes from {0,1} to {1,1} to {2,1}, so the
  // answer is 1.
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten: the next column needs the previous row's value as its
      // diagonal.
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::span<const SettingDecl> EngineSettingDecls() { return kEngineSettings; }

Settings::Settings() { Declare(EngineSettingDecls()); }

Settings& Settings::Get() {
  static Settings settings;
  return settings;
}

// The map owns a copy of the key, but the stored declaration's own `key` still views the caller's
// characters.
void Settings::Declare(std::span<const SettingDecl> decls) {
  for (const SettingDecl& d : decls) decls_.insert_or_assign(std::string(d.key), d);
}

const SettingDecl* Settings::Declaration(std::string_view key) const {
  auto it = decls_.find(key);
  return it == decls_.end() ? nullptr : &it->second;
}

// The finite test comes first because NaN would slip through both comparisons. A width of 20000
// fits an int but fails the declared 1..16384; an undeclared key has just the type's limits.
bool Settings::InRange(std::string_view key, double value, double typeMin, double typeMax) const {
  if (!std::isfinite(value) || value < typeMin || value > typeMax) return false;
  const SettingDecl* d = Declaration(key);
  return !d || (value >= d->min && value <= d->max);
}

void Settings::WarnRange(std::string_view key, double value, const std::string& fallback) const {
  if (!warned_.insert(std::string(key) + "/range").second) return;
  const SettingDecl* d = Declaration(key);
  std::string range;
  // The range is named when at least one bound is finite; otherwise the value failed on the type's
  // limits alone.
  if (d && (d->min > -kInf || d->max < kInf)) range = fmt::format(", outside {}..{}", d->min, d->max);
  Log::Warning("settings: '{}' is {}{}; its default {} is used", key, value, range, fallback);
}

void Settings::WarnUnknownKeys() const {
  std::vector<std::string> unknown;
  // Leaves (and structured values) under `node`, by their dotted key.
  auto walk = [&](auto& self, const nlohmann::json& node, const std::string& prefix) -> void {
    for (auto it = node.begin(); it != node.end(); ++it) {
      const std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
      // A declared key ends the descent, so the members inside "physics.layers" are not reported
      // as unknown.
      if (Declaration(key)) continue;
      if (it->is_object() && !it->empty()) self(self, *it, key);
      else unknown.push_back(key);
    }
  };
  walk(walk, root_, "");
  for (const std::string& key : unknown) {
    if (!warned_.insert(key + "/unknown").second) continue;
    std::string_view nearest;
    size_t best = std::numeric_limits<size_t>::max();
    // With equal distances the first key in map order wins, as the comparison is strict. `nearest`
    // stays empty when nothing is declared.
    for (const auto& [known, decl] : decls_)
      if (size_t d = Distance(key, known); d < best) best = d, nearest = known;
    if (nearest.empty()) Log::Warning("settings: unknown key '{}' is ignored", key);
    else Log::Warning("settings: unknown key '{}' is ignored; did you mean '{}'?", key, nearest);
  }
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
    // Reached after a complete parse, so a bad file leaves the tree as it was. Nested objects
    // merge member by member, arrays are replaced whole, and a null removes the key.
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

// Walks one object per dotted part; an empty key gives the root. The pointer leads into root_, so
// don't hold it across a change to the tree.
const nlohmann::json* Settings::Find(std::string_view key) const {
  const nlohmann::json* cur = &root_;
  while (!key.empty()) {
    size_t dot = key.find('.');
    std::string part(key.substr(0, dot));
    if (!cur->is_object()) return nullptr;
    auto it = cur->find(part);
    if (it == cur->end()) return nullptr;
    cur = &*it;
    // Without a further dot the rest becomes empty, which ends the loop.
    key = dot == std::string_view::npos ? std::string_view{} : key.substr(dot + 1);
  }
  return cur;
}

void Settings::Set(std::string_view key, nlohmann::json value) {
  nlohmann::json* cur = &root_;
  while (true) {
    size_t dot = key.find('.');
    std::string part(key.substr(0, dot));
    // A missing part arrives here as null and a scalar may stand in the way; both become an
    // object. Setting "window.width" while "window" is 5 discards the 5.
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
    // The cast is sound because root_ is not const in this method; Find just returns a const view
    // of it.
    parent = const_cast<nlohmann::json*>(Find(key.substr(0, dot)));
    if (!parent || !parent->is_object()) return;
  }
  parent->erase(std::string(dot == std::string_view::npos ? key : key.substr(dot + 1)));
}

bool Settings::ApplyAssignment(std::string_view assignment) {
  // Splits at the first '=', so the value may itself contain more of them.
  size_t eq = assignment.find('=');
  if (eq == std::string_view::npos || eq == 0) {
    Log::Error("settings: '{}' is not key=value", assignment);
    return false;
  }
  const std::string_view key = assignment.substr(0, eq);
  std::string value(assignment.substr(eq + 1));
  const SettingDecl* d = Declaration(key);
  if (d && d->type == SettingType::Text) {
    Set(key, std::move(value));  // a key of 64 digits stays text, not a number
    return true;
  }
  // With exceptions off, bad JSON comes back as discarded: `1280` is stored as a number, `true` as
  // a boolean, and `abc` as a string that a numeric read later refuses.
  nlohmann::json parsed = nlohmann::json::parse(value, nullptr, false);
  Set(key, parsed.is_discarded() ? nlohmann::json(value) : parsed);
  return true;
}

void Settings::ApplyEnvironment() {
  constexpr std::string_view prefix = "REEF_SET_";
  // The pointer itself may be null, for example after clearenv().
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    if (entry.substr(0, prefix.size()) != prefix) continue;
    std::string assignment(entry.substr(prefix.size()));
    size_t eq = assignment.find('=');
    if (eq == std::string::npos) continue;
    std::string key = assignment.substr(0, eq);
    // REEF_SET_window__width=800 becomes window.width=800. The replacement stays within the key,
    // so double underscores in the value survive.
    for (size_t p = key.find("__"); p != std::string::npos; p = key.find("__")) key.replace(p, 2, ".");
    ApplyAssignment(key + assignment.substr(eq));
  }
}

}  // namespace engine
