#pragma once
// ScopedSetting: one process-wide setting changed for a test and put back as it was (or taken out
// again when it was not set) when the test ends, so the next test in the same process starts
// from the same settings.
#include <optional>
#include <string>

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

}  // namespace reef::test
