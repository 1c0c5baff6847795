/*
 * Signs the player in to the game service and answers questions about the signed-in player.
 * Authenticate starts the SignIn task, which waits one frame, signs in and then lets the ranking
 * client send its pending best time. Until the service reports a signed-in player, the id, the
 * name and signatures are empty strings.
 */
#include "online/GPGHelper.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/prefs/SecurePrefs.h"
#include "online/ClientNetManager.h"

namespace reef {

GPGHelper::~GPGHelper() {
  if (Instance.Get() == this) Instance = nullptr;  // a prototype has no scene to ask
}

void GPGHelper::Awake() {
  if (!Instance.Get(GetEngine())) Instance.Set(GetEngine(), this);
}

void GPGHelper::OnDestroy() {
  if (Instance.Get(GetEngine()) == this) Instance.Set(GetEngine(), nullptr);
}

engine::GameService& GPGHelper::Service() {
  if (!service_) service_ = std::make_unique<engine::GameService>(engine::SecurePrefs::Default());
  return *service_;
}

std::string GPGHelper::PlayerId() const { return Authenticated() ? service_->PlayerId() : std::string(); }

std::string GPGHelper::DisplayName() const { return Authenticated() ? service_->DisplayName() : std::string(); }

std::string GPGHelper::Sign(std::string_view message) const {
  return Authenticated() ? service_->Sign(message) : std::string();
}

void GPGHelper::Authenticate() {
  if (Authenticated() || mAuthenticating) {
    engine::Log::Warning("Ignoring repeated call to Authenticate().");
    return;
  }
  Service();  // the desktop service needs no configuration beyond its store
  mAuthenticating = true;
  // A task that never started cannot clear the flag itself, and a flag left set would make later
  // calls to Authenticate return early.
  if (!StartTask(SignIn(), "GPGHelper.SignIn")) mAuthenticating = false;
}

engine::Task GPGHelper::SignIn() {
  // Clears the flag however the sign-in ends (also when the task is stopped).
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{mAuthenticating};
  co_await engine::NextFrame{};
  const bool ok = Service().SignIn();
  // Cleared before the ranking client is called below, so Authenticating() is already false during
  // that call.
  mAuthenticating = false;
  if (!ok) {
    engine::Log::Warning("Failed to sign in to the game service.");
    co_return;
  }
  engine::Log::Info("Login successful!");
  if (ClientNetManager::HasInstance()) ClientNetManager::I()->SendPendingBest();
}

ENGINE_REGISTER_COMPONENT(GPGHelper, t) {}

}  // namespace reef
