/*
 * Runs the life of the systems in lstSystem from start-up to quit. Init initialises them in one
 * pass, then a task restores them one at a time and ends in SystemReady. Quitting reverses the
 * list, releases the systems and then shuts them down in that reversed order.
 */
#include "framework/gmFrameWork.h"

#include "engine/asset/ComponentRegistry.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace reef {

void gmFrameWork::Init() {
  engine::DontDestroyOnLoad(&GetGameObject());
  SystemInit();
  StartTask(SystemRestore([this] { SystemReady(); }), "gmFrameWork::SystemRestore");
}

void gmFrameWork::SystemInit() {
  engine::Log::Info("gmFrameWork::SystemInit()");
  for (gmISystem* s : lstSystem) s->Init();
}

engine::Task gmFrameWork::SystemRestore(std::function<void()> nextAction) {
  engine::Log::Info("gmFrameWork::SystemRestore()");
  for (size_t i = 0; i < lstSystem.size(); ++i) {
    co_await engine::EndOfFrame{};
    // A restore that fails ends there (its system stays unavailable); the start-up goes on.
    try {
      // Awaited in turn, so a later system starts only after the earlier ones have finished or
      // failed.
      co_await lstSystem[i]->SysRestore();
    } catch (const std::exception& e) {
      engine::Log::Error("{} restore failed: {}", lstSystem[i]->SystemName(), e.what());
    }
  }
  if (nextAction) nextAction();
}

void gmFrameWork::SystemReady() { engine::Log::Info("gmFrameWork::SystemReady()"); }

void gmFrameWork::SystemRelease(std::function<void()> nextAction) {
  engine::Log::Info("gmFrameWork::SystemRelease()");
  // Reversed in place, so the loop in SystemShutdown runs backwards too: A, B, C is released and
  // shut down as C, B, A.
  std::reverse(lstSystem.begin(), lstSystem.end());
  for (gmISystem* s : lstSystem) s->SysRelease();
  if (nextAction) nextAction();
}

void gmFrameWork::SystemShutdown() {
  engine::Log::Info("gmFrameWork::SystemShutdown()");
  for (gmISystem* s : lstSystem) {
    s->Shutdown();
    engine::Destroy(s);
  }
  lstSystem.clear();  // the components are gone at the end of this frame
}

void gmFrameWork::OnApplicationPause(bool paused) {
  engine::Log::Info("gmFrameWork::OnApplicationPause() > {}", paused ? "True" : "False");
}

void gmFrameWork::OnApplicationQuit() {
  // Shutdown is passed as the callback, so it starts only after the release loop has ended.
  SystemRelease([this] { SystemShutdown(); });
}

ENGINE_REGISTER_COMPONENT(gmFrameWork, t) {}

}  // namespace reef
