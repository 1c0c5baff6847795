#pragma once
// RunSight: what a player's eye gets of a run, frame by frame, from the game camera's picture
// (a coarse probe of what is drawn on top where): how much of the picture obstacles that have
// passed the fish cover, how many of the fish's own cells they cover, and which obstacles are
// in sight (on top somewhere, on screen, not lost in the fog) and since when. The human player
// model steers from it; the autopilot sums its figures over whole runs.
#include <SDL2/SDL_surface.h>

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderPipeline.h"

namespace engine {
class Camera;
class Engine;
class GameObject;
class MeshRenderer;
}  // namespace engine

namespace reef::app {

class RunSight {
 public:
  static constexpr int kWidth = 160, kHeight = 90;  // cells of the probe (8 × 8 pixels at 1280 × 720)
  static constexpr int kSeenCells = 2;              // cells on top that make an obstacle seen
  static constexpr float kSeenFog = 0.2f;           // the least of its own colour the fog leaves
  static constexpr int kCoverAlpha = 128;           // a passed obstacle at least this opaque covers

  struct Frame {
    float passedCover = 0;  // share of the picture on which a passed obstacle is on top (at least half opaque)
    int fishCells = 0;      // cells of the fish's silhouette
    int fishCovered = 0;    // of them, those a passed obstacle covers
    int hiddenByFish = 0;   // cells where the fish's body is drawn over an obstacle at its own depth
  };
  struct Totals {
    long long frames = 0;
    double passedCover = 0;     // summed over the frames
    float worstCover = 0;       // the largest share of one frame
    long long fishCovered = 0;  // summed cells
    long long framesFishCovered = 0;
    long long hiddenByFish = 0;  // summed cells
    long long framesHiddenByFish = 0;
  };
  // An obstacle in sight now.
  struct Seen {
    const engine::GameObject* object = nullptr;
    double since = 0;    // game time it has been in sight without a break
    int cells = 0;       // cells on top now
  };

  // Looks through `camera` at the run at game time `now`; `fish` is the fish's renderer (its
  // silhouette), `tail` and `nose` how far its body reaches behind and in front of its centre
  // (what lies nearer the camera than its tail has passed it; what lies between the two is at
  // the depth where it can meet the fish), `obstacleLayer` the layer of the course's obstacles.
  const Frame& Look(engine::Engine& engine, const engine::Camera& camera, const engine::MeshRenderer* fish,
                    float tail, float nose, int obstacleLayer, double now);
  const Frame& Last() const { return frame_; }
  const Totals& Sum() const { return totals_; }
  void ResetSum() {
    totals_ = {};
    lowestContrast_ = {};
    tally_.clear();
  }
  // The luminance contrast of the obstacles that reach the fish within `within` seconds (at
  // `speed`, the fish at x = `fishX`) against what lies around them, read from `picture` (the
  // frame the last Look saw): the brighter and the darker quarter of each one's cells, the
  // stronger against the mean of the cells just around it that show what lies behind it (no
  // obstacle, and not the fish, which swims in front). The lowest is kept with its name.
  struct Contrast {
    float lowest = 0;  // 0: none measured
    std::string name;
  };
  // `mood`: the fog colour the picture shows (the index of the game's fog cycle nearest to it:
  // while the fog blends into the next colour the picture still shows the last), under which
  // each measured obstacle is tallied.
  Contrast MeasureContrast(const SDL_Surface& picture, float fishX, float speed, float within, int mood = 0);
  // The lowest contrast measured since ResetSum.
  const Contrast& LowestContrast() const { return lowestContrast_; }

  // How many measurements of an obstacle's contrast there were and how many reached the goal,
  // per fog mood and, within it, per obstacle name.
  static constexpr float kContrastGoal = 3.0f;
  struct Share {
    long long samples = 0, met = 0;
    double Percent() const { return samples ? 100.0 * static_cast<double>(met) / static_cast<double>(samples) : 100.0; }
  };
  struct MoodTally {
    Share all;
    std::map<std::string, Share> byName;
  };
  using ContrastTally = std::map<int, MoodTally>;
  const ContrastTally& ContrastShares() const { return tally_; }
  static void AddTally(ContrastTally& into, const ContrastTally& from);
  // "fog 0: 97.0 % of 1200 ≥ 3:1 (lowest Rock 88.0 % of 300), fog 1: ..."
  static std::string Describe(const ContrastTally& tally);

  // Obstacles in sight after the last Look.
  const std::vector<Seen>& InSight() const { return seen_; }
  // How long `object` has been in sight (0: not in sight now).
  double SeenFor(const engine::GameObject* object, double now) const;
  // The longest it has been in sight without a break since the last Forget.
  double LongestSeen(const engine::GameObject* object, double now) const;
  // Forgets who was in sight (a new run, or frames not looked at).
  void Forget() {
    seen_.clear();
    since_.clear();
    longest_.clear();
  }

 private:
  bool IsVolume(const engine::MeshRenderer& r);

  engine::ViewProbe probe_;
  std::unordered_map<const engine::MeshRenderer*, bool> volume_;
  Frame frame_;
  Totals totals_;
  std::vector<Seen> seen_;
  std::unordered_map<const engine::GameObject*, double> since_;
  std::unordered_map<const engine::GameObject*, int> cells_;
  std::unordered_map<const engine::GameObject*, double> longest_;
  Contrast lowestContrast_;
  ContrastTally tally_;
  std::vector<float> own_;
};

}  // namespace reef::app
