/*
 * Makes the probe components known to the engine and manages the temporary asset folders, so that
 * tests can write template files and load them like real assets.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "engine/asset/ComponentRegistry.h"
#include "tests/engine/AssetTestKit.h"

namespace assettest {

// The names are the keys that templates use under "fields". The weight is private in Probe, so it
// goes through its getter and setter.
ENGINE_REGISTER_COMPONENT(Probe, t) {
  t.Field("speed", &Probe::speed);
  t.Field("count", &Probe::count);
  t.Field("flag", &Probe::flag);
  t.Field("label", &Probe::label);
  t.Field("offset", &Probe::offset);
  t.Field("colour", &Probe::colour);
  t.Field("steps", &Probe::steps);
  t.Property("weight", &Probe::Weight, &Probe::SetWeight);
  t.Reference("target", &Probe::target);
  t.Reference("anchor", &Probe::anchor);
  t.Reference("partner", &Probe::partner);
  t.Reference("group", &Probe::group);
  t.Asset("prefab", &Probe::prefab);
}

ENGINE_REGISTER_COMPONENT(Marker, t) {}

AssetFolder::AssetFolder() {
  static std::atomic<int> counter{0};
  // The clock value separates test processes, the counter separates folders within one process.
  auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  root_ = std::filesystem::temp_directory_path() /
          ("reef-assets-" + std::to_string(stamp) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(root_);
}

AssetFolder::~AssetFolder() {
  // With an error code the removal does not throw, which would end the program from a destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

void AssetFolder::Write(const std::string& relative, const std::string& content) const {
  std::filesystem::path file = root_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

}  // namespace assettest
