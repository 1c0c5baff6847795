#pragma once
// GPGHelper: signs the player in to the game service (one scene component, GPGHelper::Instance).
// The game system calls Authenticate each time it enters Prepare (outside the editor); the
// ranking client reads the signed-in state, player id and display name and signs with the key.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/services/GameService.h"
#include "framework/EngineHandle.h"

namespace reef {

class GPGHelper : public engine::Behaviour {
  ENGINE_COMPONENT(GPGHelper)
 public:
  // The current engine's helper: the first to wake in its scene.
  static inline EngineHandle<GPGHelper> Instance;

  GPGHelper() = default;
  GPGHelper(const GPGHelper& o) : engine::Behaviour(o) {}
  ~GPGHelper() override;

  void Awake() override;
  void OnDestroy() override;

  // Starts a sign-in that completes a frame later ("Login successful!" or the warning "Failed
  // to sign in to the game service."); a call while signed in or signing in only warns.
  void Authenticate();
  bool Authenticating() const { return mAuthenticating; }
  bool Authenticated() const { return service_ && service_->SignedIn(); }

  // Empty while not signed in.
  std::string PlayerId() const;
  std::string DisplayName() const;
  // The detached signature of `message` by the player's key (64 bytes); empty while not signed in.
  std::string Sign(std::string_view message) const;

  // The service (made on first use over the game's preference store).
  engine::GameService& Service();
  // Replaces the service (tests: a store of their own).
  void SetService(std::unique_ptr<engine::GameService> service) { service_ = std::move(service); }

 private:
  engine::Task SignIn();
  bool mAuthenticating = false;
  std::unique_ptr<engine::GameService> service_;
};

}  // namespace reef
