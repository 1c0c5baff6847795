#pragma once
// ParticleSystem: emits camera-facing particles from its object, in bursts and at a rate, each
// with a lifetime, speed, size and colour changing over its life, and gravity. Simulated on the
// game clock (it stands still while the time scale is 0); drawn by the render pipeline. Effects
// remove themselves once IsAlive(true) turns false.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderRegistry;

struct Particle {
  Vector3 position;  // world space
  Vector3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;  // start size (size over life multiplies it)
};

struct ParticleBurst {
  float time = 0;  // seconds after Play
  int count = 10;
};

class ParticleSystem : public Behaviour {
  ENGINE_COMPONENT(ParticleSystem)
 public:
  // Settings (public, set by code and templates before Play).
  float duration = 1.0f;          // one emission cycle in seconds
  bool looping = false;           // cycles repeat (bursts again) until Stop
  bool playOnAwake = true;        // plays each time the object becomes active
  float startLifetime = 1.0f;
  float startSpeed = 2.0f;
  float startSpeedRandom = 0.0f;  // speed varies by up to this much either way
  float startSize = 0.2f;
  float endSizeFactor = 1.0f;     // size at the end of life as a factor of the start size
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};     // colour over life: startColor → endColor
  float gravity = 0.0f;           // world units per second², pulling along −y
  float rateOverTime = 0.0f;      // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  float shapeRadius = 0.0f;       // particles start inside this sphere around the object
  float spreadAngle = 180.0f;     // directions within this angle of the object's up (180: all)
  int maxParticles = 256;
  std::uint32_t randomSeed = 0;   // 0: seeded from the shared random generator at Play
  std::shared_ptr<Texture> texture;  // nullptr: a soft dot

  ParticleSystem() = default;
  ParticleSystem(const ParticleSystem& o);
  ~ParticleSystem() override;
  void OnAttach() override;
  void Awake() override;
  // An effect that plays on activation starts again on every activation; deactivated, it ends
  // (its particles vanish).
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // Starts a new emission cycle (live particles are kept).
  void Play();
  // Stops emitting; live particles finish their life (clear: they vanish at once).
  void Stop(bool clear = false);
  bool IsEmitting() const { return emitting_; }
  // Emitting or with live particles; withChildren: or any particle system below it is alive.
  bool IsAlive(bool withChildren = true) const;
  int ParticleCount() const { return count_; }
  // Emits n particles now.
  void Emit(int n);
  // Advances the simulation by dt seconds (Update does this with the game delta).
  void Simulate(float dt);

  const Particle* Particles() const { return particles_.data(); }
  // Colour and size of a particle now.
  Color ColorOf(const Particle& p) const;
  float SizeOf(const Particle& p) const;


 private:
  RenderRegistry* registry_ = nullptr;  // the engine's, once attached
  float NextRandom();  // [0, 1)
  std::vector<Particle> particles_;  // maxParticles slots; the first count_ are alive
  int count_ = 0;
  bool emitting_ = false;
  float time_ = 0;        // seconds into the current cycle
  float rateCarry_ = 0;   // fractional particles owed by the rate
  size_t nextBurst_ = 0;
  std::uint32_t rng_ = 1;
};

}  // namespace engine
