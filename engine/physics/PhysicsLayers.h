#pragma once
// PhysicsLayers: the names of the collision layers (an object's layer is an index into them) and
// the matrix of which layers meet. From the settings:
//   "physics": { "layers": ["Default", "Player", ...],
//                "ignore": [["Sensor", "Pickup"], ...] }
// Every pair of layers meets except the pairs listed under "ignore" (in either order).
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Settings;

class PhysicsLayers {
 public:
  static constexpr int kMaxLayers = 32;

  PhysicsLayers();
  // Replaces names and matrix from the settings; bad entries are logged and skipped.
  void Load(const Settings& settings);

  // The index of a layer name, or -1.
  int IndexOf(std::string_view name) const;
  // The name of a layer index ("" for one without a name).
  const std::string& Name(int layer) const;
  int Count() const { return static_cast<int>(names_.size()); }

  bool Meet(int a, int b) const {
    if (a < 0 || b < 0 || a >= kMaxLayers || b >= kMaxLayers) return false;
    return (meets_[static_cast<size_t>(a)] >> b) & 1u;
  }
  void SetMeet(int a, int b, bool meet);

 private:
  std::vector<std::string> names_;
  std::array<std::uint32_t, kMaxLayers> meets_;
};

}  // namespace engine
