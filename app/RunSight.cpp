/*
 * Measures what can be seen of the obstacles in a run, on a coarse grid of cells laid over the
 * picture. Look probes the scene for one frame, counts the cells where obstacles and the fish hide
 * each other, and tracks since when each obstacle has been in view. MeasureContrast reuses that
 * probe and the list of seen obstacles to compare them with their surroundings in the drawn
 * picture, so it must follow the Look of the same frame. The remaining methods merge and print the
 * contrast counts and tell how long an object was in view.
 */
#include "app/RunSight.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderRegistry.h"

namespace reef::app {

// An obstacle is a drawn volume; its seabed shadow shares its layer but has none.
bool RunSight::IsVolume(const engine::MeshRenderer& r) {
  // The collider is looked up once per renderer; the false put in first is only a placeholder
  // until then.
  auto [it, fresh] = volume_.try_emplace(&r, false);
  if (fresh) it->second = r.GetGameObject().GetComponent<engine::Collider>() != nullptr;
  return it->second;
}

// Returns a reference to frame_, which the next call overwrites. Without a pipeline the frame is
// empty and the totals, the seen list and the times stay as they were.
const RunSight::Frame& RunSight::Look(engine::Engine& engine, const engine::Camera& camera,
                                      const engine::MeshRenderer* fish, float tail, float nose, int obstacleLayer,
                                      double now) {
  frame_ = {};
  engine::RenderPipeline* pipeline = engine.Rendering().Pipeline();
  if (!pipeline) return frame_;
  probe_.width = kWidth;
  probe_.height = kHeight;
  pipeline->Probe(camera, fish, probe_);
  const engine::SceneLighting& lighting = engine.Rendering().Lighting();
  // Nearer the camera than the fish's tail: what has passed it.
  const float fishCentre = fish ? camera.WorldToViewSpace(fish->GetTransform().Position()).z : 0.0f;
  // Depth grows away from the camera. With the fish's centre at 10, tail 1 and nose 0.5, a cell
  // nearer than 9 has passed the fish, and an obstacle under the fish's body counts as hidden from
  // 9 to 10.5.
  const float fishDepth = fishCentre - tail;
  int passed = 0;
  cells_.clear();
  for (size_t c = 0; c < probe_.top.size(); ++c) {
    const bool fishHere = probe_.subject[c] != 0;
    frame_.fishCells += fishHere;
    const engine::MeshRenderer* top = probe_.top[c];
    // An obstacle the fish could meet, behind the fish's own body in the picture.
    if (const engine::MeshRenderer* under = probe_.under[c];
        fish && top == fish && under && under->GetGameObject().Layer() == obstacleLayer && IsVolume(*under) &&
        probe_.underDepth[c] >= fishDepth && probe_.underDepth[c] <= fishCentre + nose)
      ++frame_.hiddenByFish;
    if (!top || top->GetGameObject().Layer() != obstacleLayer || !IsVolume(*top)) continue;
    if (fish && probe_.depth[c] < fishDepth) {
      if (probe_.alpha[c] < kCoverAlpha) continue;  // faded to a veil: the fish shows through
      ++passed;
      frame_.fishCovered += fishHere;
    } else if (lighting.FogFactor(probe_.depth[c]) >= kSeenFog) {
      ++cells_[&top->GetGameObject()];
    }
  }
  frame_.passedCover = static_cast<float>(passed) / static_cast<float>(kWidth * kHeight);

  seen_.clear();
  // Close the stretch of each obstacle that is no longer seen in enough cells: seen since 2.0 and
  // lost at 3.5 gives 1.5, kept if it is the longest so far. Objects are only compared by address
  // here, so nothing is read from one that has left the picture.
  for (auto it = since_.begin(); it != since_.end();) {
    auto c = cells_.find(it->first);
    if (c != cells_.end() && c->second >= kSeenCells) {
      ++it;
      continue;
    }
    double& longest = longest_[it->first];
    longest = std::max(longest, now - it->second);
    it = since_.erase(it);
  }
  for (const auto& [object, cells] : cells_) {
    if (cells < kSeenCells) continue;
    // An obstacle still in view keeps its first time; a new or returning one starts at now,
    // because the loop above erased its old entry.
    const double since = since_.try_emplace(object, now).first->second;
    seen_.push_back({object, since, cells});
  }
  // A fixed order, so that what the model does with them does not depend on the hash table.
  std::sort(seen_.begin(), seen_.end(), [](const Seen& a, const Seen& b) {
    if (a.since != b.since) return a.since < b.since;
    const engine::Vector3 pa = a.object->GetTransform().Position(), pb = b.object->GetTransform().Position();
    return pa.x != pb.x ? pa.x < pb.x : pa.z != pb.z ? pa.z < pb.z : pa.y < pb.y;
  });

  ++totals_.frames;
  totals_.passedCover += frame_.passedCover;
  totals_.worstCover = std::max(totals_.worstCover, frame_.passedCover);
  totals_.fishCovered += frame_.fishCovered;
  totals_.framesFishCovered += frame_.fishCovered > 0;
  totals_.hiddenByFish += frame_.hiddenByFish;
  totals_.framesHiddenByFish += frame_.hiddenByFish > 0;
  return frame_;
}

namespace {

// Relative luminance of a pixel (sRGB).
float Luminance(const SDL_Surface& s, int x, int y) {
  const auto* row = static_cast<const Uint8*>(s.pixels) + static_cast<ptrdiff_t>(y) * s.pitch;
  Uint32 pixel = 0;
  // A pixel may be shorter than four bytes and unaligned, so its bytes are copied instead of read
  // as a Uint32.
  std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * s.format->BytesPerPixel, std::min<int>(4, s.format->BytesPerPixel));
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(pixel, s.format, &r, &g, &b);
  auto lin = [](Uint8 v) {
    const float c = static_cast<float>(v) / 255.0f;
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}

}  // namespace

// Scores the seen obstacles the fish reaches within the given seconds at its speed: at speed 10
// and within 1.5, those up to 15 units ahead. Returns the lowest ratio of this picture; a lowest
// of 0 means nothing was measured.
RunSight::Contrast RunSight::MeasureContrast(const SDL_Surface& picture, float fishX, float speed, float within,
                                             int mood) {
  Contrast frame;
  if (probe_.top.empty() || picture.w <= 0 || picture.h <= 0) return frame;
  auto pixelOf = [&](int cx, int cy, float& lum) {
    // The middle of the cell, scaled to the picture: with 4 cells across 100 pixels, cell 0 reads
    // pixel 12 and cell 3 pixel 87.
    const int x = std::min(picture.w - 1, (2 * cx + 1) * picture.w / (2 * kWidth));
    const int y = std::min(picture.h - 1, (2 * cy + 1) * picture.h / (2 * kHeight));
    lum = Luminance(picture, x, y);
  };
  for (const Seen& seen : seen_) {
    const float ahead = seen.object->GetTransform().Position().x - fishX;
    if (ahead <= 0 || ahead > speed * within) continue;
    int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;
    own_.clear();
    for (int cy = 0; cy < kHeight; ++cy)
      for (int cx = 0; cx < kWidth; ++cx) {
        const engine::MeshRenderer* top = probe_.top[probe_.Cell(cx, cy)];
        if (!top || &top->GetGameObject() != seen.object) continue;
        float l = 0;
        pixelOf(cx, cy, l);
        own_.push_back(l);
        x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
      }
    if (static_cast<int>(own_.size()) < kSeenCells) continue;
    double around = 0;
    int aroundCells = 0;
    constexpr int kRing = 2;
    for (int cy = std::max(0, y0 - kRing); cy <= std::min(kHeight - 1, y1 + kRing); ++cy)
      for (int cx = std::max(0, x0 - kRing); cx <= std::min(kWidth - 1, x1 + kRing); ++cx) {
        const size_t c = probe_.Cell(cx, cy);
        const engine::MeshRenderer* top = probe_.top[c];
        if (top && top->GetGameObject().Layer() == seen.object->Layer() && IsVolume(*top)) continue;  // other obstacles
        if (probe_.subject[c]) continue;  // the fish swims in front of it, not behind
        float l = 0;
        pixelOf(cx, cy, l);
        around += l;
        ++aroundCells;
      }
    // Nothing but obstacles and fish around it: no background to compare with, so no sample.
    if (aroundCells == 0) continue;
    // An obstacle stands out by its light or its dark parts (its body, its rim): the brighter
    // and the darker quarter of it, each against the mean of what is around.
    std::sort(own_.begin(), own_.end());
    // Ten cells give a quarter of 2, three give 1, so the divisions below never meet zero.
    const size_t quarter = std::max<size_t>(1, own_.size() / 4);
    double dark = 0, light = 0;
    for (size_t i = 0; i < quarter; ++i) {
      dark += own_[i];
      light += own_[own_.size() - 1 - i];
    }
    dark /= static_cast<double>(quarter);
    light /= static_cast<double>(quarter);
    const double b = around / aroundCells;
    // Contrast ratio as WCAG defines it, at least 1. Around 0.20, a light part of 0.45 gives 2.0
    // and a dark part of 0.10 gives 1.67; the larger, 2.0, is taken.
    auto ratioOf = [](double p, double q) { return (std::max(p, q) + 0.05) / (std::min(p, q) + 0.05); };
    const float ratio = static_cast<float>(std::max(ratioOf(dark, b), ratioOf(light, b)));
    MoodTally& m = tally_[mood];
    Share& named = m.byName[seen.object->Name()];
    ++m.all.samples;
    ++named.samples;
    if (ratio >= kContrastGoal) ++m.all.met, ++named.met;
    if (frame.lowest == 0 || ratio < frame.lowest) frame = {ratio, seen.object->Name()};
  }
  if (frame.lowest > 0 && (lowestContrast_.lowest == 0 || frame.lowest < lowestContrast_.lowest)) lowestContrast_ = frame;
  return frame;
}

void RunSight::AddTally(ContrastTally& into, const ContrastTally& from) {
  for (const auto& [mood, tally] : from) {
    MoodTally& m = into[mood];
    // Counts are added, not percentages, so a merged share weighs every sample alike.
    m.all.samples += tally.all.samples;
    m.all.met += tally.all.met;
    for (const auto& [name, share] : tally.byName) {
      m.byName[name].samples += share.samples;
      m.byName[name].met += share.met;
    }
  }
}

std::string RunSight::Describe(const ContrastTally& tally) {
  std::string out;
  for (const auto& [mood, m] : tally) {
    const std::pair<const std::string, Share>* worst = nullptr;
    for (const auto& entry : m.byName)
      if (!worst || entry.second.Percent() < worst->second.Percent()) worst = &entry;
    if (!out.empty()) out += ", ";
    out += fmt::format("fog {}: {:.1f} % of {} ≥ {:.0f}:1", mood, m.all.Percent(), m.all.samples, kContrastGoal);
    if (worst) out += fmt::format(" (lowest {} {:.1f} % of {})", worst->first, worst->second.Percent(), worst->second.samples);
  }
  return out.empty() ? "none measured" : out;
}

double RunSight::LongestSeen(const engine::GameObject* object, double now) const {
  auto it = longest_.find(object);
  // longest_ holds only finished stretches, so the one still running is compared with it.
  return std::max(it == longest_.end() ? 0.0 : it->second, SeenFor(object, now));
}

double RunSight::SeenFor(const engine::GameObject* object, double now) const {
  auto it = since_.find(object);
  return it == since_.end() ? 0.0 : now - it->second;
}

}  // namespace reef::app
