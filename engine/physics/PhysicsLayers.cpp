/*
 * Keeps the layer names and a symmetric bit matrix, one 32-bit row per layer, that tells which
 * layers meet. Load starts from the defaults, then reads the names, and only then clears the bits
 * of ignored pairs, because those are looked up by name.
 */
#include "engine/physics/PhysicsLayers.h"

#include "engine/core/Log.h"
#include "engine/core/Settings.h"

namespace engine {

// All bits set means that every layer meets every other, itself included.
PhysicsLayers::PhysicsLayers() : names_{"Default"} { meets_.fill(~0u); }

int PhysicsLayers::IndexOf(std::string_view name) const {
  // With duplicate names the lowest index wins.
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& PhysicsLayers::Name(int layer) const {
  // A static string lets the returned reference outlive the call.
  static const std::string none;
  return layer >= 0 && layer < Count() ? names_[static_cast<size_t>(layer)] : none;
}

void PhysicsLayers::SetMeet(int a, int b, bool meet) {
  if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return;
  // Both rows are written so that Meet gives the same answer in either order: layers 1 and 3 use
  // bit 3 of row 1 and bit 1 of row 3.
  auto set = [meet](std::uint32_t& row, int bit) {
    if (meet)
      row |= 1u << bit;
    else
      row &= ~(1u << bit);
  };
  set(meets_[static_cast<size_t>(a)], b);
  set(meets_[static_cast<size_t>(b)], a);
}

void PhysicsLayers::Load(const Settings& settings) {
  names_ = {"Default"};
  meets_.fill(~0u);
  if (const nlohmann::json* layers = settings.Find("physics.layers")) {
    if (!layers->is_array()) {
      Log::Warning("physics.layers is not a list of names: only \"Default\" is known");
    } else {
      // A list replaces the default name, so its first valid entry becomes layer 0.
      names_.clear();
      for (const auto& n : *layers) {
        if (!n.is_string()) {
          Log::Warning("physics.layers: {} is not a name; skipped", n.dump());
          continue;
        }
        // Each layer needs its own bit in a 32-bit row.
        if (Count() == kMaxLayers) {
          Log::Warning("physics.layers: more than {} layers; the rest are ignored", kMaxLayers);
          break;
        }
        names_.push_back(n.get<std::string>());
      }
      if (names_.empty()) names_ = {"Default"};
    }
  }
  const nlohmann::json* ignore = settings.Find("physics.ignore");
  if (!ignore) return;
  if (!ignore->is_array()) {
    Log::Warning("physics.ignore is not a list of layer pairs: every layer meets every other");
    return;
  }
  for (const auto& pair : *ignore) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      Log::Warning("physics.ignore: {} is not a pair of layer names; skipped", pair.dump());
      continue;
    }
    int a = IndexOf(pair[0].get<std::string>()), b = IndexOf(pair[1].get<std::string>());
    if (a < 0 || b < 0) {
      Log::Warning("physics.ignore: {} names a layer that is not in physics.layers; skipped", pair.dump());
      continue;
    }
    // A name paired with itself keeps objects of that one layer from meeting each other.
    SetMeet(a, b, false);
  }
}

}  // namespace engine
