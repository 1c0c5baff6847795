#pragma once
// RenderPipeline: draws the world for every rendering camera in depth order: transforms each
// mesh, lights its vertices (one directional light + ambient), fogs them by depth, clips against
// the near plane, sorts all triangles of the camera back to front and draws them with
// SDL_RenderGeometry; particles join the same sort. Cameras with an enabled BlurEffect draw into
// a texture that is blurred onto the output. On the software renderer's own output every
// triangle is filled straight into the pixels by SoftwareRaster (the opaque textured surfaces,
// the seabed and the walls, with the fog at every pixel). Install() puts it into the engine's
// frame. Probe() gives a coarse picture of what a camera shows (which mesh is on top where)
// for tools that judge what a viewer can see.
#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/GuiText.h"

namespace engine {

class Camera;
class Engine;
class MeshRenderer;
class ParticleSystem;
class RenderDevice;
class RenderRegistry;
class Texture;

// What a camera shows, cell by cell of a coarse grid over the output: the mesh drawn on top
// there as the painter's sort leaves it (nullptr: none), that triangle's view depth (without
// the material's depth offset) and opacity (0..255), and whether the probe's subject mesh
// covers the cell at all, drawn over or not. Where the subject is drawn over another mesh,
// `under` is the mesh it covered last and `underDepth` that triangle's view depth (nullptr
// where it covered nothing). Set width and height (cells) before probing.
struct ViewProbe {
  int width = 0, height = 0;
  std::vector<const MeshRenderer*> top;
  std::vector<float> depth;
  std::vector<std::uint8_t> alpha;
  std::vector<std::uint8_t> subject;
  std::vector<const MeshRenderer*> under;
  std::vector<float> underDepth;
  size_t Cell(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x); }
};

class RenderPipeline {
 public:
  struct Stats {
    int cameras = 0;
    int meshes = 0;     // meshes that passed the view test
    int triangles = 0;  // triangles drawn (after back-face removal and clipping)
    int batches = 0;    // draw calls: SDL_RenderGeometry, or runs filled by SoftwareRaster
  };

  // Draws what `registry` holds on `device`.
  RenderPipeline(RenderDevice& device, RenderRegistry& registry);
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;
  ~RenderPipeline();

  // Puts the pipeline into the engine's frame (cameras, the GUI set-up, present) and makes
  // `device` the engine's render device (Engine::Rendering). The pipeline lives as long as the
  // engine's RenderRegistry (a second Install replaces it).
  static RenderPipeline& Install(Engine& engine, RenderDevice& device);

  // The frame's three render steps, called by the engine: the cameras; the immediate-mode text
  // set up on the whole window; the text ended and the frame presented.
  void RenderStep();
  void BeginGui();
  // The engine's immediate-mode text (Gui).
  GuiText& Text() { return text_; }
  void PresentStep();

  // Every rendering camera by depth (creation order among equal depths); black when none.
  void RenderCameras();
  // Preparation of one camera for an output of width x height pixels: transform, light, fog,
  // clip and sort. Draw() then draws what was prepared.
  void Prepare(const Camera& camera, int width, int height);
  void Draw();
  // Prepares `camera` for the device's output as a frame would and fills `out` from the
  // sorted triangles instead of drawing them. Particles are left out.
  void Probe(const Camera& camera, const MeshRenderer* subject, ViewProbe& out);

  // Figures of the last frame (summed over its cameras).
  const Stats& LastStats() const { return stats_; }

 private:
  struct ClipVertex {
    Vector3 p;  // view space
    Color c;
    Vector2 uv;
    float fog;  // 1: own colour, 0: fog colour
  };
  // A mesh vertex ready to draw when its whole triangle lies inside the guard band.
  struct ScreenVertex {
    SDL_FPoint xy;
    SDL_Color color;  // fogged (untextured) or with the fog in alpha (textured)
    bool inside;      // in front of the near plane and within the guard band
  };
  struct TriangleKey {
    std::uint32_t order;  // back to front: ascending order is descending depth
    std::uint32_t index;  // first of its three vertices in vertices_
    std::uint16_t batch;
  };
  struct BatchKind {
    SDL_Texture* texture;
    Texture* image;  // the texture's own texels (textured batches)
    bool blend;
    Texture* raster;  // an opaque surface fogged pixel by pixel (the seabed, the walls)
  };

  void AddMesh(const MeshRenderer& renderer);
  void AddParticles(const ParticleSystem& system);
  // faded: its opacity follows the near fade (it lies within the fade's width).
  void EmitPolygon(const ClipVertex* poly, int n, float depth, bool textured, std::uint16_t batch, bool faded);
  // One triangle; uv is null for untextured triangles.
  void Emit(const ScreenVertex* const* v, const Vector2* const* uv, float depth, std::uint16_t batch);
  void SortKeys();
  std::uint16_t Batch(SDL_Texture* texture, Texture* image, bool blend, Texture* raster = nullptr);
  // Draw() on the software renderer's own pixels: every batch by SoftwareRaster.
  void DrawRaster();
  SDL_FPoint Project(Vector3 v) const;
  void ApplyBlur(int iterations, const SDL_Rect& viewport, bool opaque);
  SDL_Texture* Target(SDL_Texture*& slot, int w, int h);

  RenderDevice& device_;
  RenderRegistry& registry_;
  std::weak_ptr<void> deviceLifetime_;
  SDL_Renderer* renderer_;
  Stats stats_;

  // Current camera.
  Quaternion viewRotation_;  // world → view
  Vector3 cameraPosition_;
  float near_ = 0.3f, far_ = 1000.0f;
  float meshNear_ = 0.3f;  // the near plane of the mesh being added (a near fade moves it)
  std::uint32_t fadeLayers_ = 0;
  float fadeDepth_ = 0, fadeWidth_ = 0;
  float focalX_ = 1, focalY_ = 1;  // projection scale per axis
  float guardX_ = 1, guardY_ = 1;  // x/z and y/z beyond which triangles are clipped
  SDL_FRect viewport_{};
  SDL_Rect clip_{};                   // the viewport in whole pixels
  SDL_Surface* rasterSurface_ = nullptr;  // the software renderer's output, when drawn into
  std::uint32_t cullingMask_ = 0xFFFFFFFFu;
  bool fog_ = false;
  Color fogColor_;
  // The camera clears to the fog colour: what lies wholly in the fog need not be drawn.
  bool hideFogged_ = false;

  // Reused every frame (no allocation once they have grown).
  std::vector<Camera*> order_;
  std::vector<ClipVertex> view_;
  std::vector<ScreenVertex> screen_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<TriangleKey> keys_;
  std::vector<TriangleKey> sortScratch_;
  std::vector<SDL_Vertex> sorted_;
  std::vector<BatchKind> batchKinds_;
  std::shared_ptr<Texture> softDot_;
  GuiText text_;
  // While probing: the mesh and view depth of every emitted triangle (by its first vertex / 3).
  bool probing_ = false;
  const MeshRenderer* adding_ = nullptr;
  float addingBias_ = 0;  // what the pass being added adds to its triangles' sort depth
  std::vector<const MeshRenderer*> triOwner_;
  std::vector<float> triDepth_;

  // Blur targets: the full-size image and the halved steps.
  SDL_Texture* blurSource_ = nullptr;
  SDL_Texture* blurSteps_[6] = {};
  int blurW_ = 0, blurH_ = 0;
};

}  // namespace engine
