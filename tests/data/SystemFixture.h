#pragma once
// A small asset folder in a temporary directory, an engine, and an object carrying the systems
// under test; RunRestore drives one system's restore task to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "engine/asset/DefaultAssets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/SecurePrefs.h"
#include "framework/gmISystem.h"

namespace reef::test {

class RestoreHost : public engine::Behaviour {
  ENGINE_COMPONENT(RestoreHost)
};

class SystemFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("reef-assets-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::SetAssets(std::make_unique<engine::AssetStore>(dir));
    engine::SecurePrefs::SetDefault(std::make_unique<engine::SecurePrefs>(""));
    engine::Log::StartCapture();
    object = engine.GetScene().CreateObject("FrameWork");
    host = object->AddComponent<RestoreHost>();
  }
  void TearDown() override {
    engine::Log::StopCapture();
    engine::SetAssets(nullptr);
    engine::SecurePrefs::SetDefault(nullptr);
    std::filesystem::remove_all(dir);
  }
  void Write(const std::string& relative, std::string_view bytes) {
    std::filesystem::path p = dir / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // Runs the restore task; returns the frames it took (-1 when it did not end in 100 frames).
  int RunRestore(gmISystem& system) {
    auto handle = host->StartTask(system.SysRestore(), "restore");
    for (int frame = 0; frame <= 100; ++frame) {
      if (!host->IsTaskRunning(handle)) return frame;
      engine.Frame(1.0 / 60);
    }
    return -1;
  }
  int ErrorCount() const {
    int n = 0;
    for (auto& l : engine::Log::Captured()) n += l.level == engine::LogLevel::Error;
    return n;
  }
  std::filesystem::path dir;
  engine::Engine engine;
  engine::GameObject* object = nullptr;
  RestoreHost* host = nullptr;
};

}  // namespace reef::test
