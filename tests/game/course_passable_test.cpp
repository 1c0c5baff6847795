// The course is fair: every course area can be crossed by the largest fish at the course speed
// with the glide a player's drag gives, and the course and fish templates carry what the game
// expects of them (names, layers, sensors, effects that remove themselves).
//
// How an area is crossed. The fish stays at x = 0 and the area slides by, which is the same as
// the fish swimming along the area's x at the course speed; it steers in y and z only. The search
// samples the area every few hundredths of a second: at each sample the cells of a (y, z) grid
// where the fish's body (the largest: scaled 3 in y and z) touches no obstacle are free, and from
// one sample to the next the fish moves at most the glide speed's distance. Obstacles are every
// collider of the area except objects named exactly "Scallop", posed by
//   - the area's trap (the root's "Trap" state plays from the moment the area crosses x = 0,
//     which is when the fish reaches the area's x = 0), sampled at the moment of each step;
//   - each obstacle's own looping animation, whose phase is not tied to the pass: all of its
//     phases count at once (the swept volume is blocked).
// The ground's bounds (seabed, surface, reef walls) close the field.
//
// Areas follow one another in any order, so each is checked on its own: nothing may reach into
// its first or last stretch, and from anywhere in the home region around the play position at
// its start the fish must reach the home region again at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/asset/AssetStore.h"
#include "engine/asset/Template.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Shapes.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "game/Area.h"
#include "game/Fish.h"
#include "game/FishColTest.h"
#include "game/MyManualTranslate2D.h"

namespace {

using engine::Vector3;
using engine::WorldShape;
using nlohmann::json;

// ------------------------------------------------------------------------------------------------
// The course's numbers.

struct Course {
  float speed = 6.0f;        // world units per second the areas slide by (the scene's value is used)
  float length = 20.0f;      // of an area along x
  float glideSpeed = 5.0f;   // lateral speed a fair drag gives, y and z combined
  float glideLag = 0.1f;     // the steering's time constant (1 / Dampening)
  Vector3 bigScale{1, 3, 3};  // the fish at its largest
};

// The field the grid covers (the bounds volumes inside it are what stops the fish) and the home
// region around the play position (0, -0.2, 0).
struct Field {
  float yMin = -3.2f, yMax = 3.6f, zMin = -5.2f, zMax = 5.2f;
  float homeY = -0.2f, homeHalfY = 1.0f, homeHalfZ = 1.5f;
};

constexpr float kCell = 0.1f;    // grid spacing in y and z
constexpr int kStepCells = 2;    // the glide covers this many cells from one sample to the next
constexpr int kPhases = 12;      // samples of an obstacle's own animation cycle

// ------------------------------------------------------------------------------------------------
// Shapes.

WorldShape Moved(WorldShape s, Vector3 d) {
  s.center += d;
  s.a += d;
  s.b += d;
  s.min += d;
  s.max += d;
  return s;
}

WorldShape Grown(WorldShape s, float by) {
  if (s.kind == engine::ColliderShape::Box) {
    s.half += Vector3{by, by, by};
  } else {
    s.radius += by;
  }
  s.min -= Vector3{by, by, by};
  s.max += Vector3{by, by, by};
  return s;
}

struct Volume {
  std::string name;  // of the object carrying the collider
  WorldShape shape;
};

// The obstacle volumes of one area (or of the ground), posed for a moment of the pass.
class AreaVolumes {
 public:
  explicit AreaVolumes(engine::GameObject& root) : root_(root) {
    if (auto* a = root.GetComponent<engine::Animator>())
      for (const engine::AnimationState& s : a->states)
        if (s.name == "Trap") {
          trap_ = a;
          trapLength_ = s.length;
        }
    for (engine::Animator* a : root.GetComponentsInChildren<engine::Animator>(true))
      if (&a->GetGameObject() != &root) own_.push_back(a);
    for (engine::Collider* c : root.GetComponentsInChildren<engine::Collider>(true))
      if (c->GetGameObject().Name() != "Scallop") obstacles_.push_back(c);
  }

  bool HasTrap() const { return trap_ != nullptr; }
  const std::vector<engine::Collider*>& Colliders() const { return obstacles_; }

  // Every obstacle volume `seconds` after the area crossed x = 0.
  std::vector<Volume> At(float seconds) {
    if (!trap_ && cached_) return cache_;
    if (trap_) {
      trap_->Play("Trap", -1, seconds / std::max(1e-4f, trapLength_));
      trap_->Advance(0);
    }
    std::vector<Volume> out;
    for (int k = 0; k < (own_.empty() ? 1 : kPhases); ++k) {
      for (engine::Animator* a : own_) Pose(*a, static_cast<float>(k) / kPhases);
      for (engine::Collider* c : obstacles_) out.push_back({c->GetGameObject().Name(), c->ComputeWorldShape()});
    }
    if (!trap_) {
      cache_ = out;
      cached_ = true;
    }
    return out;
  }

 private:
  // Plays each layer's default state at `phase` of its cycle.
  static void Pose(engine::Animator& a, float phase) {
    a.Advance(0);
    std::set<int> layers;
    for (const engine::AnimationState& s : a.states) layers.insert(s.layer);
    for (int layer : layers) {
      const std::string state(a.CurrentState(layer));
      if (!state.empty()) a.Play(state, layer, phase);
    }
    a.Advance(0);
  }

  engine::GameObject& root_;
  engine::Animator* trap_ = nullptr;
  float trapLength_ = 1;
  std::vector<engine::Animator*> own_;
  std::vector<engine::Collider*> obstacles_;
  std::vector<Volume> cache_;
  bool cached_ = false;
};

// ------------------------------------------------------------------------------------------------
// The search.

class Grid {
 public:
  explicit Grid(const Field& f)
      : f_(f),
        ny_(static_cast<int>(std::lround((f.yMax - f.yMin) / kCell)) + 1),
        nz_(static_cast<int>(std::lround((f.zMax - f.zMin) / kCell)) + 1) {}
  int Ny() const { return ny_; }
  int Nz() const { return nz_; }
  int Size() const { return ny_ * nz_; }
  float Y(int iy) const { return f_.yMin + static_cast<float>(iy) * kCell; }
  float Z(int iz) const { return f_.zMin + static_cast<float>(iz) * kCell; }
  int IndexY(float y) const { return static_cast<int>(std::floor((y - f_.yMin) / kCell)); }
  int IndexZ(float z) const { return static_cast<int>(std::floor((z - f_.zMin) / kCell)); }
  bool Home(int iy, int iz) const {
    return std::fabs(Y(iy) - f_.homeY) <= f_.homeHalfY + 1e-4f && std::fabs(Z(iz)) <= f_.homeHalfZ + 1e-4f;
  }

 private:
  Field f_;
  int ny_, nz_;
};

using Mask = std::vector<std::uint8_t>;

struct Verdict {
  bool passable = false;
  std::string detail;          // why not, with a map of the blocking moment
  double blockedFraction = 0;  // of the field over the pass (a measure of difficulty)
};

class Crossing {
 public:
  Crossing(const Course& course, const Field& field, WorldShape body, std::vector<Volume> fixed)
      : course_(course), field_(field), grid_(field), fixed_(std::move(fixed)) {
    // Between two samples the fish moves up to a step in x and the glide's distance sideways;
    // the glide's lag rounds the corners of the grid's paths. The body is grown by both.
    const float stepLateral = kStepCells * kCell;
    dt_ = stepLateral / course.glideSpeed;
    dx_ = course.speed * dt_;
    const float sampleGap = 0.5f * std::hypot(dx_, stepLateral);
    // (a first-order lag cuts a turn's corner by about a quarter of one time constant's travel)
    const float corner = 0.25f * course.glideSpeed * course.glideLag;
    body_ = Grown(body, sampleGap + corner);
  }

  float StepX() const { return dx_; }

  Verdict Check(AreaVolumes& area) {
    Verdict v;
    const int steps = static_cast<int>(std::ceil(course_.length / dx_));
    std::vector<Mask> free(static_cast<size_t>(steps) + 1);
    long blocked = 0, inside = 0;
    const Mask fieldMask = Free({}, 0);  // the bounds alone
    for (int i = 0; i <= steps; ++i) {
      const float x = std::min(course_.length, static_cast<float>(i) * dx_);
      std::vector<Volume> vols = area.At(x / course_.speed);
      free[static_cast<size_t>(i)] = Free(vols, x);
      for (int c = 0; c < grid_.Size(); ++c)
        if (fieldMask[static_cast<size_t>(c)]) {
          ++inside;
          if (!free[static_cast<size_t>(i)][static_cast<size_t>(c)]) ++blocked;
        }
      if (i == 0 || i == steps) {
        std::string names = Touching(vols, x);
        if (!names.empty()) {
          v.detail = "obstacles reach into the area's " + std::string(i == 0 ? "start" : "end") + " (x = " +
                     Num(x) + "), where the next area's may meet them: " + names;
          return v;
        }
      }
    }
    v.blockedFraction = inside ? static_cast<double>(blocked) / static_cast<double>(inside) : 0;

    // Backwards: the cells from which the home region at the end can be reached.
    Mask back = Home(free[static_cast<size_t>(steps)]);
    for (int i = steps - 1; i >= 0; --i) back = Intersect(Dilate(back), free[static_cast<size_t>(i)]);
    const Mask start = Home(fieldMask);
    std::vector<int> stuck;
    for (int c = 0; c < grid_.Size(); ++c)
      if (start[static_cast<size_t>(c)] && !back[static_cast<size_t>(c)]) stuck.push_back(c);
    if (stuck.empty()) {
      v.passable = true;
      return v;
    }

    // Forwards from the first stuck cell, to show where its way closes.
    const int first = stuck.front();
    Mask reach(static_cast<size_t>(grid_.Size()), 0);
    reach[static_cast<size_t>(first)] = 1;
    int closed = -1;
    for (int i = 1; i <= steps && closed < 0; ++i) {
      Mask next = Intersect(Dilate(reach), free[static_cast<size_t>(i)]);
      if (std::none_of(next.begin(), next.end(), [](std::uint8_t b) { return b != 0; })) {
        closed = i;
      } else {
        reach = std::move(next);
      }
    }
    std::ostringstream out;
    out << stuck.size() << " of the home region's cells at the start have no way through, e.g. (y "
        << Num(grid_.Y(first / grid_.Nz())) << ", z " << Num(grid_.Z(first % grid_.Nz())) << ")";
    if (closed >= 0) {
      out << "; its way closes at x = " << Num(static_cast<float>(closed) * dx_)
          << " (map: # blocked, o reachable a moment before; z across, y up):\n"
          << Map(free[static_cast<size_t>(closed)], reach);
    } else {
      out << "; it gets through but cannot reach the home region again by the end";
    }
    v.detail = out.str();
    return v;
  }

 private:
  // The cells where the body at x touches none of the volumes (nor the bounds).
  Mask Free(const std::vector<Volume>& vols, float x, bool withBounds = true) const {
    Mask m(static_cast<size_t>(grid_.Size()), 1);
    const Vector3 at{x, 0, 0};
    auto block = [&](const WorldShape& s) {
      const WorldShape b = Moved(body_, at);
      if (s.max.x < b.min.x || s.min.x > b.max.x) return;
      const float hy = (body_.max.y - body_.min.y) * 0.5f, hz = (body_.max.z - body_.min.z) * 0.5f;
      const int y0 = std::max(0, grid_.IndexY(s.min.y - hy)), y1 = std::min(grid_.Ny() - 1, grid_.IndexY(s.max.y + hy) + 1);
      const int z0 = std::max(0, grid_.IndexZ(s.min.z - hz)), z1 = std::min(grid_.Nz() - 1, grid_.IndexZ(s.max.z + hz) + 1);
      for (int iy = y0; iy <= y1; ++iy)
        for (int iz = z0; iz <= z1; ++iz) {
          std::uint8_t& cell = m[static_cast<size_t>(iy * grid_.Nz() + iz)];
          if (cell && engine::Overlaps(Moved(body_, {x, grid_.Y(iy), grid_.Z(iz)}), s)) cell = 0;
        }
    };
    if (withBounds)
      for (const Volume& v : fixed_) block(v.shape);
    for (const Volume& v : vols) block(v.shape);
    return m;
  }

  // Names of the volumes the body at x touches anywhere in the field.
  std::string Touching(const std::vector<Volume>& vols, float x) const {
    std::set<std::string> names;
    for (const Volume& v : vols) {
      Mask m = Free({v}, x, false);
      if (std::any_of(m.begin(), m.end(), [](std::uint8_t b) { return b == 0; })) names.insert(v.name);
    }
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  }

  Mask Home(const Mask& free) const {
    Mask m(free.size(), 0);
    for (int c = 0; c < grid_.Size(); ++c)
      m[static_cast<size_t>(c)] = free[static_cast<size_t>(c)] && grid_.Home(c / grid_.Nz(), c % grid_.Nz());
    return m;
  }

  static Mask Intersect(Mask a, const Mask& b) {
    for (size_t i = 0; i < a.size(); ++i) a[i] = a[i] && b[i];
    return a;
  }

  // Every cell within the glide's reach of a marked one (a disc of kStepCells cells).
  Mask Dilate(const Mask& m) const {
    Mask out(m.size(), 0);
    for (int iy = 0; iy < grid_.Ny(); ++iy)
      for (int iz = 0; iz < grid_.Nz(); ++iz) {
        if (!m[static_cast<size_t>(iy * grid_.Nz() + iz)]) continue;
        for (int dy = -kStepCells; dy <= kStepCells; ++dy)
          for (int dz = -kStepCells; dz <= kStepCells; ++dz) {
            if (dy * dy + dz * dz > kStepCells * kStepCells) continue;
            const int y = iy + dy, z = iz + dz;
            if (y >= 0 && y < grid_.Ny() && z >= 0 && z < grid_.Nz()) out[static_cast<size_t>(y * grid_.Nz() + z)] = 1;
          }
      }
    return out;
  }

  std::string Map(const Mask& free, const Mask& reach) const {
    std::string out;
    for (int iy = grid_.Ny() - 1; iy >= 0; iy -= 2) {
      for (int iz = 0; iz < grid_.Nz(); iz += 2) {
        const size_t c = static_cast<size_t>(iy * grid_.Nz() + iz);
        out += reach[c] ? 'o' : free[c] ? '.' : '#';
      }
      out += '\n';
    }
    return out;
  }

  static std::string Num(float v) {
    std::ostringstream s;
    s.precision(3);
    s << v;
    return s.str();
  }

  Course course_;
  Field field_;
  Grid grid_;
  std::vector<Volume> fixed_;
  WorldShape body_;
  float dt_ = 0, dx_ = 0;
};

// ------------------------------------------------------------------------------------------------
// Fixtures.

class CourseTest : public ::testing::Test {
 protected:
  engine::GameObject* Build(const std::string& path) {
    auto tpl = store.Load<engine::Template>(path);
    EXPECT_NE(tpl, nullptr) << path;
    if (!tpl) return nullptr;
    return engine::Instantiate(*tpl, &holder->GetTransform());
  }
  engine::GameObject* BuildJson(const json& j) { return engine::Instantiate(engine::Template(j), &holder->GetTransform()); }

  // The body of the largest fish of all: each fish's root collider at the largest scale.
  WorldShape BigBody() {
    WorldShape best = engine::MakeSphere({}, 0.3f);
    float bestExtent = 0;
    for (int id = 1; id <= 30; ++id) {
      engine::GameObject* fish = Build(FishPath(id));
      if (!fish) continue;
      fish->GetTransform().SetLocalScale(course.bigScale);
      if (auto* c = fish->GetComponent<engine::Collider>()) {
        WorldShape s = c->ComputeWorldShape();
        const float extent = std::max({s.max.x - s.min.x, s.max.y - s.min.y, s.max.z - s.min.z});
        if (extent > bestExtent) {
          bestExtent = extent;
          best = s;
        }
      }
      engine::Destroy(fish);
    }
    return best;
  }

  // The ground's bounds volumes where the ground template stands (it does not move).
  std::vector<Volume> Bounds() {
    std::vector<Volume> out;
    engine::GameObject* ground = Build("Course/Ground");
    if (!ground) return out;
    AreaVolumes vols(*ground);
    return vols.At(0);
  }

  // The course speed the first scene gives the game system.
  float SceneCourseSpeed() {
    auto scene = store.Load<engine::Template>("Scenes/Main");
    if (!scene) return 0;
    float speed = 0;
    std::vector<const json*> todo = {&scene->Json()};
    while (!todo.empty()) {
      const json* node = todo.back();
      todo.pop_back();
      if (auto it = node->find("components"); it != node->end())
        for (const json& c : *it)
          if (c.value("type", "") == "GameSystem" && c.contains("fields")) speed = c["fields"].value("_speed", speed);
      if (auto it = node->find("children"); it != node->end())
        for (const json& child : *it) todo.push_back(&child);
    }
    return speed;
  }

  static std::string FishPath(int id) { return "Fish/Fish" + std::string(id < 10 ? "0" : "") + std::to_string(id); }
  static std::string AreaPath(int n) { return "Course/Area" + std::string(n < 10 ? "0" : "") + std::to_string(n); }

  engine::Engine eng;
  engine::AssetStore store;
  engine::GameObject* holder = eng.GetScene().CreateObject("Holder", nullptr, false);
  Course course;
  Field field;
};

// ------------------------------------------------------------------------------------------------
// The checker itself, on small made-up areas: it must refuse what a player could not cross.

json Box(const std::string& name, Vector3 at, Vector3 size, json extra = json::object()) {
  json j = {{"name", name},
            {"layer", 3},
            {"position", {at.x, at.y, at.z}},
            {"components", json::array({{{"type", "BoxCollider"}, {"fields", {{"size", {size.x, size.y, size.z}}}}}})}};
  for (auto& [k, v] : extra.items()) {
    if (k == "components")
      for (const json& c : v) j["components"].push_back(c);
    else
      j[k] = v;
  }
  return j;
}

// A wall across the whole field at x with a square hole of side `hole` centred at (y, z).
std::vector<json> Wall(float x, float y, float z, float hole, const std::string& name = "Rock") {
  const float lo = -6, hi = 6, t = 0.4f;
  return {Box(name, {x, (lo + (y - hole / 2)) / 2, 0}, {t, (y - hole / 2) - lo, hi - lo}),
          Box(name, {x, ((y + hole / 2) + hi) / 2, 0}, {t, hi - (y + hole / 2), hi - lo}),
          Box(name, {x, y, (lo + (z - hole / 2)) / 2}, {t, hole, (z - hole / 2) - lo}),
          Box(name, {x, y, ((z + hole / 2) + hi) / 2}, {t, hole, hi - (z + hole / 2)})};
}

json AreaOf(std::vector<json> children, json trap = nullptr) {
  json root = {{"name", "Made"}, {"active", false}, {"children", children}};
  if (!trap.is_null())
    root["components"] = {{{"type", "Animator"},
                           {"fields", {{"states", {{{"name", "Idle"}},
                                                   {{"name", "Trap"}, {"loop", false}, {"boolParameter", "Trap"},
                                                    {"length", trap["length"]}, {"keys", trap["keys"]}}}}}}}};
  return root;
}

std::vector<json> Join(std::vector<json> a, const std::vector<json>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(CourseTest, TheCheckerRefusesAreasAPlayerCouldNotCross) {
  // A sphere body of radius 0.66, the largest fish's.
  const WorldShape body = engine::MakeSphere({}, 0.66f);
  const std::vector<Volume> bounds = {
      {"Bounds", engine::MakeBox({10, -3.5f, 0}, {}, {30, 0.5f, 6})}, {"Bounds", engine::MakeBox({10, 3.9f, 0}, {}, {30, 0.5f, 6})},
      {"Bounds", engine::MakeBox({10, 0, -5.5f}, {}, {30, 6, 0.5f})}, {"Bounds", engine::MakeBox({10, 0, 5.5f}, {}, {30, 6, 0.5f})}};
  const json slideShut = {{"length", 1.0}, {"keys", {{{"time", 0}}, {{"time", 1}, {"position", {0, 0, 4.0}}}}}};
  const json bob = {{"type", "Animator"},
                    {"fields", {{"states", {{{"name", "Bob"}, {"length", 2.0}, {"wave", {{"position", {0, 1.2, 0}}}}}}}}}};
  struct Case {
    const char* name;
    json area;
    bool passable;
  };
  const Case cases[] = {
      {"open water", AreaOf({}), true},
      {"a wall across the field", AreaOf({Box("Rock", {10, 0, 0}, {0.4f, 12, 12})}), false},
      {"a wall with a hole the big fish fits through", AreaOf(Wall(10, -0.2f, 0, 2.4f)), true},
      {"a hole only a small fish fits through", AreaOf(Wall(10, -0.2f, 0, 1.0f)), false},
      {"a hole off to the side, reached in time", AreaOf(Wall(10, 1.5f, 3.0f, 2.4f)), true},
      {"holes too far apart for the glide", AreaOf(Join(Wall(9, -0.2f, -2.6f, 2.4f), Wall(10, -0.2f, 2.6f, 2.4f))), false},
      {"the same holes further apart", AreaOf(Join(Wall(6, -0.2f, -2.6f, 2.4f), Wall(14, -0.2f, 2.6f, 2.4f))), true},
      // a trap moves the whole area; against the fixed reef walls it can close the way
      {"a trap slides a block against the reef wall", AreaOf({Box("Rock", {10, 0, -3.0f}, {0.4f, 12, 8.4f})}, slideShut), false},
      {"the same block without its trap", AreaOf({Box("Rock", {10, 0, -3.0f}, {0.4f, 12, 8.4f})}), true},
      {"a bobbing jellyfish closes the hole for part of its cycle",
       AreaOf(Join(Wall(10, -0.2f, 0, 2.4f), {Box("Jellyfish", {10, 1.8f, 0}, {0.4f, 1.0f, 1.0f}, {{"components", {bob}}})})), false},
      {"a block named Scallop is a pickup", AreaOf({Box("Scallop", {10, 0, 0}, {0.4f, 12, 12})}), true},
      {"a block named scallop is an obstacle", AreaOf({Box("scallop", {10, 0, 0}, {0.4f, 12, 12})}), false},
      {"an obstacle in the area's last stretch", AreaOf({Box("Coral", {19.6f, -2.5f, 4.0f}, {0.4f, 0.4f, 0.4f})}), false},
  };
  Crossing crossing(course, field, body, bounds);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::GameObject* root = BuildJson(c.area);
    ASSERT_NE(root, nullptr);
    AreaVolumes vols(*root);
    const Verdict v = crossing.Check(vols);
    EXPECT_EQ(v.passable, c.passable) << v.detail;
    if (!c.passable) {
      EXPECT_FALSE(v.detail.empty());
    }
    engine::Destroy(root);
  }
}

// ------------------------------------------------------------------------------------------------
// The real course.

TEST_F(CourseTest, EveryAreaCanBeCrossedByTheLargestFish) {
  course.speed = SceneCourseSpeed();
  ASSERT_GT(course.speed, 0) << "the first scene sets the course speed";
  const WorldShape body = BigBody();
  ASSERT_TRUE(body.kind == engine::ColliderShape::Sphere || body.kind == engine::ColliderShape::Capsule)
      << "the check grows a round body";
  std::vector<Volume> bounds = Bounds();
  Crossing crossing(course, field, body, bounds);
  std::vector<double> groupDifficulty(4, 0);
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(AreaPath(n));
    engine::GameObject* area = Build(AreaPath(n));
    ASSERT_NE(area, nullptr);
    AreaVolumes vols(*area);
    const Verdict v = crossing.Check(vols);
    EXPECT_TRUE(v.passable) << v.detail;
    groupDifficulty[static_cast<size_t>((n - 1) / 5)] += v.blockedFraction / 5;
    engine::Destroy(area);
  }
  // The four groups of five come in rising difficulty: each blocks more of the field on average.
  for (size_t g = 1; g < groupDifficulty.size(); ++g)
    EXPECT_GT(groupDifficulty[g], groupDifficulty[g - 1]) << "group " << g + 1 << " against group " << g;
}

// ------------------------------------------------------------------------------------------------
// What the game expects of the templates.

constexpr int kPlayer = 1, kSensor = 2, kObstacle = 3, kPickup = 4;

bool Shows(const engine::GameObject& o, const engine::GameObject& root) {
  // A volume must be seen: its own object or one above it (below the area) draws something.
  for (const engine::GameObject* cur = &o; cur && cur != &root;) {
    for (const auto& c : cur->Components())
      if (std::string(c->TypeName()) == "MeshRenderer") return true;
    const engine::Transform* p = cur->GetTransform().Parent();
    cur = p ? &p->GetGameObject() : nullptr;
  }
  return false;
}

TEST_F(CourseTest, AreasAreStoredInactiveWithVisibleObstaclesAndScallops) {
  std::map<std::string, int> areasWith;  // obstacle name -> areas that have one
  int traps = 0;
  std::vector<std::set<std::string>> layouts;
  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(AreaPath(n));
    engine::GameObject* area = Build(AreaPath(n));
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->ActiveSelf()) << "an area is active only while it is on the course";
    auto* a = area->GetComponent<reef::Area>();
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->_startPositionX, course.length) << "areas follow one another back to back";
    EXPECT_LT(a->_endPositionX, -course.length) << "an area retires only once it is behind the camera";
    AreaVolumes vols(*area);
    traps += vols.HasTrap();
    int scallops = 0;
    std::set<std::string> names, layout;
    for (engine::Collider* c : area->GetComponentsInChildren<engine::Collider>(true)) {
      const engine::GameObject& o = c->GetGameObject();
      EXPECT_TRUE(Shows(o, *area)) << o.Name() << " is an invisible volume";
      if (o.Name() == "Scallop") {
        ++scallops;
        EXPECT_EQ(o.Layer(), kPickup);
      } else {
        EXPECT_EQ(o.Layer(), kObstacle) << o.Name();
        names.insert(o.Name());
        const Vector3 p = o.GetTransform().Position();
        layout.insert(o.Name() + "@" + std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + "," +
                      std::to_string(std::lround(p.z)));
      }
    }
    EXPECT_GE(scallops, 3);
    for (const std::string& name : names) ++areasWith[name];
    layouts.push_back(layout);
  }
  // The obstacles the challenges name are all on the course, and several areas have a trap.
  for (const char* name : {"Jellyfish", "AiShark_A", "AiShark_B"}) EXPECT_GE(areasWith[name], 3) << name;
  EXPECT_GE(traps, 4);
  // Areas differ in layout, not only in colour: no two place the same obstacles at the same spots.
  for (size_t i = 0; i < layouts.size(); ++i)
    for (size_t j = i + 1; j < layouts.size(); ++j) {
      std::vector<std::string> shared;
      std::set_intersection(layouts[i].begin(), layouts[i].end(), layouts[j].begin(), layouts[j].end(), std::back_inserter(shared));
      EXPECT_LT(shared.size() * 2, std::min(layouts[i].size(), layouts[j].size())) << "areas " << i + 1 << " and " << j + 1;
    }
}

TEST_F(CourseTest, EveryFishCarriesItsBodySensorsSteeringAndBubbles) {
  std::set<std::string> looks;
  for (int id = 1; id <= 30; ++id) {
    SCOPED_TRACE(FishPath(id));
    engine::GameObject* fish = Build(FishPath(id));
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->Tag(), "Player");
    EXPECT_EQ(fish->Layer(), kPlayer);
    EXPECT_NE(fish->GetComponent<engine::Rigidbody>(), nullptr);
    EXPECT_NE(fish->GetComponent<reef::Fish>(), nullptr);
    auto* steer = fish->GetComponent<reef::MyManualTranslate2D>();
    ASSERT_NE(steer, nullptr);
    EXPECT_NEAR(1.0f / steer->Dampening, course.glideLag, 1e-4f) << "the course check assumes this glide";
    auto* body = fish->GetComponent<engine::Collider>();
    ASSERT_NE(body, nullptr) << "the body volume sits on the fish's own object";

    // Three sensors, one of each kind, nested: each holds the body and the smaller ones, at any size.
    std::map<reef::FishColTest::eColType, WorldShape> sensors;
    for (reef::FishColTest* t : fish->GetComponentsInChildren<reef::FishColTest>(true)) {
      EXPECT_EQ(t->GetGameObject().Layer(), kSensor);
      EXPECT_NE(t->GetGameObject().Tag(), "Player") << "a sensor is no pickup's player";
      auto* c = t->GetGameObject().GetComponent<engine::SphereCollider>();
      ASSERT_NE(c, nullptr);
      EXPECT_TRUE(sensors.emplace(t->colType, WorldShape{}).second) << "two sensors of one kind";
    }
    ASSERT_EQ(sensors.size(), 3u);
    for (Vector3 scale : {Vector3{1, 1, 1}, course.bigScale}) {
      fish->GetTransform().SetLocalScale(scale);
      for (reef::FishColTest* t : fish->GetComponentsInChildren<reef::FishColTest>(true))
        sensors[t->colType] = t->GetGameObject().GetComponent<engine::Collider>()->ComputeWorldShape();
      const WorldShape b = body->ComputeWorldShape();
      auto holds = [](const WorldShape& outer, const WorldShape& inner) {
        for (int k = 0; k < 3; ++k)
          if (inner.min[k] <= outer.min[k] || inner.max[k] >= outer.max[k]) return false;
        return true;
      };
      using K = reef::FishColTest::eColType;
      EXPECT_TRUE(holds(sensors[K::Great], b));
      EXPECT_TRUE(holds(sensors[K::Excellent], sensors[K::Great]));
      EXPECT_TRUE(holds(sensors[K::Good], sensors[K::Excellent]));
    }
    fish->GetTransform().SetLocalScale({1, 1, 1});

    auto* bubbles = fish->GetComponentInChildren<engine::ParticleSystem>(true);
    ASSERT_NE(bubbles, nullptr);
    EXPECT_TRUE(bubbles->looping);
    // 30 different fish: no two look alike.
    std::string look;
    for (engine::Component* c : fish->GetComponentsInChildren<engine::Component>(true))
      if (std::string(c->TypeName()) == "MeshRenderer") look += json(engine::Template::Write(c->GetGameObject())).dump();
    EXPECT_TRUE(looks.insert(look).second) << "looks like another fish";
  }
}

TEST_F(CourseTest, TheCrashAndPickupEffectsRemoveThemselves) {
  for (const char* path : {"Prefabs/Fish_DieFX", "Prefabs/Point_DieFX"}) {
    SCOPED_TRACE(path);
    auto tpl = store.Load<engine::Template>(path);
    ASSERT_NE(tpl, nullptr);
    engine::GameObject* fx = engine::Instantiate(*tpl);
    ASSERT_NE(fx, nullptr);
    eng.Frame(1.0 / 60);
    auto* ps = fx->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_FALSE(ps->looping);
    EXPECT_GT(ps->ParticleCount(), 0) << "the burst shows at once";
    const std::string name = fx->Name();
    int frames = 1;
    while (eng.GetScene().Find(name) && frames < 600) {
      eng.Frame(1.0 / 60);
      ++frames;
    }
    EXPECT_EQ(eng.GetScene().Find(name), nullptr) << "still there after " << frames << " frames";
    EXPECT_LT(frames, 4 * 60);
    EXPECT_GT(frames, 10) << "it lasts while its particles live";
  }
}

}  // namespace
