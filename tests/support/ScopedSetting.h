#pragma once
// ScopedSetting: one process-wide setting changed for a test and put back as it was (or taken out
// again when it was not set) when the test ends, so the next test in the same process starts
// from the same settings. ScopedSettings: any number of them, put back in reverse order.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Settings.h"

namespace reef::test {

class ScopedSetting {
 public:
  ScopedSetting(std::string key, nlohmann::json value) : key_(std::move(key)) {
    if (const nlohmann::json* old = engine::Settings::Get().Find(key_)) old_ = *old;
    engine::Settings::Get().Set(key_, std::move(value));
  }
  ~ScopedSetting() {
    if (old_) engine::Settings::Get().Set(key_, *old_);
    else engine::Settings::Get().Erase(key_);
  }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  std::string key_;
  std::optional<nlohmann::json> old_;
};

class ScopedSettings {
 public:
  ScopedSettings() = default;
  ~ScopedSettings() {
    while (!held_.empty()) held_.pop_back();
  }
  ScopedSettings(const ScopedSettings&) = delete;
  ScopedSettings& operator=(const ScopedSettings&) = delete;
  void Set(std::string key, nlohmann::json value) {
    held_.push_back(std::make_unique<ScopedSetting>(std::move(key), std::move(value)));
  }

 private:
  std::vector<std::unique_ptr<ScopedSetting>> held_;
};

}  // namespace reef::test
