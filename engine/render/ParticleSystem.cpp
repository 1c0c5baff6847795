/*
 * Simulates a pool of particles on the CPU and lists itself in the render registry. Play seeds the
 * generator and rewinds the cycle; Update then drives Simulate, which ages and moves the live
 * particles before calling Emit for the bursts and the rate that fell due. The pool is sized only
 * in Awake and Play, so an Emit before either adds nothing. The settings are exposed by name to
 * the component registry at the end.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

// The registry pointer, the pool and the cycle state are left at their defaults; the copy
// registers through its own OnAttach. A new setting must be added here too, or copies lose it.
ParticleSystem::ParticleSystem(const ParticleSystem& o)
    : Behaviour(o),
      duration(o.duration), looping(o.looping), playOnAwake(o.playOnAwake),
      startLifetime(o.startLifetime), startSpeed(o.startSpeed), startSpeedRandom(o.startSpeedRandom),
      startSize(o.startSize), endSizeFactor(o.endSizeFactor), startColor(o.startColor),
      endColor(o.endColor), gravity(o.gravity), rateOverTime(o.rateOverTime), bursts(o.bursts),
      shapeRadius(o.shapeRadius), spreadAngle(o.spreadAngle), maxParticles(o.maxParticles),
      randomSeed(o.randomSeed), texture(o.texture) {}  // a copy starts with no particles

// The registry holds a raw pointer to this object, so it must be taken out before the memory goes.
ParticleSystem::~ParticleSystem() {
  if (registry_) RenderRegistry::Remove(registry_->particles_, this);
}

void ParticleSystem::OnAttach() {
  registry_ = &GetEngine().Rendering();
  registry_->particles_.push_back(this);
}

void ParticleSystem::Awake() { particles_.resize(static_cast<size_t>(std::max(1, maxParticles))); }

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(true); }

void ParticleSystem::Play() {
  // The pool only grows here, so live particles survive a second Play. This also covers a Play
  // before Awake or after maxParticles was raised.
  if (particles_.size() < static_cast<size_t>(std::max(1, maxParticles)))
    particles_.resize(static_cast<size_t>(std::max(1, maxParticles)));
  // Xorshift can never leave zero, so a drawn seed gets its lowest bit set.
  rng_ = randomSeed != 0 ? randomSeed : static_cast<std::uint32_t>(Random::Engine()() | 1u);
  emitting_ = true;
  time_ = 0;
  rateCarry_ = 0;
  nextBurst_ = 0;
  // Simulate walks the bursts with one forward index, which needs them in time order.
  std::sort(bursts.begin(), bursts.end(),
            [](const ParticleBurst& a, const ParticleBurst& b) { return a.time < b.time; });
  Simulate(0);  // bursts at time 0 appear in the frame Play was called
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) count_ = 0;
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (emitting_ || count_ > 0) return true;
  if (!withChildren) return false;
  for (Transform* child : GetTransform().Children())
    for (const auto& c : child->GetGameObject().Components())
      if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get()); ps && ps->IsAlive(true)) return true;
  return false;
}

float ParticleSystem::NextRandom() {
  // xorshift32: cheap, and the same sequence for the same seed on every platform.
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and never
  // rounds up to 1.
  return static_cast<float>(rng_ >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit(int n) {
  const Transform& t = GetTransform();
  Vector3 origin = t.Position();
  Quaternion rot = t.Rotation();
  // Lower bound of the direction's upward part: a spread of 0 degrees gives 1 (straight up), 90
  // gives 0 (upper half), 180 gives -1 (whole sphere).
  float cosMax = std::cos(std::clamp(spreadAngle, 0.0f, 180.0f) * kDeg2Rad);
  for (int i = 0; i < n && count_ < static_cast<int>(particles_.size()); ++i) {
    // A direction within the spread cone around up, uniform over the sphere's cap.
    float cz = 1.0f - NextRandom() * (1.0f - cosMax);
    float sz = std::sqrt(std::max(0.0f, 1.0f - cz * cz));
    float phi = NextRandom() * 2 * kPi;
    Vector3 dir = rot * Vector3{sz * std::cos(phi), cz, sz * std::sin(phi)};
    // The cube root spreads the starts evenly over the volume: a draw of 0.125 lands at half the
    // radius, which encloses an eighth of the ball.
    float r = shapeRadius * std::cbrt(NextRandom());
    Particle& p = particles_[static_cast<size_t>(count_++)];
    p.position = origin + dir * r;
    p.velocity = dir * (startSpeed + startSpeedRandom * (NextRandom() * 2 - 1));
    p.age = 0;
    // The floor keeps age / lifetime in ColorOf and SizeOf from dividing by zero.
    p.lifetime = std::max(1e-3f, startLifetime);
    p.size = startSize;
  }
}

void ParticleSystem::Simulate(float dt) {
  // Age and move the live particles; the dead are replaced by the last live one.
  for (int i = 0; i < count_;) {
    Particle& p = particles_[static_cast<size_t>(i)];
    p.age += dt;
    if (p.age >= p.lifetime) {
      // The index stays put, so the particle moved into this slot is aged in this same pass.
      p = particles_[static_cast<size_t>(--count_)];
      continue;
    }
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
    ++i;
  }
  if (!emitting_) return;
  float end = time_ + dt;
  while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= end) Emit(bursts[nextBurst_++].count);
  if (rateOverTime > 0) {
    // Only time inside the cycle counts, and the fraction is carried over: 30 per second at steps
    // of 1/60 s adds 0.5 each time, so one particle comes out every second step.
    rateCarry_ += rateOverTime * std::max(0.0f, std::min(end, duration) - time_);
    int n = static_cast<int>(rateCarry_);
    rateCarry_ -= static_cast<float>(n);
    Emit(n);
  }
  time_ = end;
  if (time_ >= duration) {
    if (looping && duration > 0) {
      // Time past the end carries into the next cycle: at 0.9 of a 1.0 cycle, a step of 0.3
      // resumes at 0.2, and bursts up to 0.2 fire at once.
      time_ = std::fmod(time_, duration);
      nextBurst_ = 0;
      while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= time_) Emit(bursts[nextBurst_++].count);
    } else {
      emitting_ = false;
    }
  }
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

Color ParticleSystem::ColorOf(const Particle& p) const {
  return Color::Lerp(startColor, endColor, p.age / p.lifetime);
}

float ParticleSystem::SizeOf(const Particle& p) const {
  return p.size * Lerp(1.0f, endSizeFactor, p.age / p.lifetime);
}

}  // namespace engine

#include "engine/asset/ComponentRegistry.h"

namespace engine {
ENGINE_REGISTER_COMPONENT(ParticleSystem, t) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSpeedRandom", &ParticleSystem::startSpeedRandom);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("endSizeFactor", &ParticleSystem::endSizeFactor);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("endColor", &ParticleSystem::endColor);
  t.Field("gravity", &ParticleSystem::gravity);
  t.Field("rateOverTime", &ParticleSystem::rateOverTime);
  t.Field("shapeRadius", &ParticleSystem::shapeRadius);
  t.Field("spreadAngle", &ParticleSystem::spreadAngle);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("randomSeed", &ParticleSystem::randomSeed);
  // Bursts as [[time, count], ...].
  t.Property(
      "bursts",
      [](const ParticleSystem& p) {
        std::vector<std::vector<float>> out;
        for (const ParticleBurst& b : p.bursts) out.push_back({b.time, static_cast<float>(b.count)});
        return out;
      },
      [](ParticleSystem& p, const std::vector<std::vector<float>>& v) {
        p.bursts.clear();
        for (const auto& b : v) {
          if (b.size() != 2) throw FieldError("a burst is [time, count]");
          p.bursts.push_back({b[0], static_cast<int>(b[1])});
        }
      });
}
}  // namespace engine
