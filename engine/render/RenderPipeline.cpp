#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <limits>
#include <bit>
#include <cmath>
#include <span>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/BlurEffect.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SoftwareRaster.h"

namespace engine {
namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

// Sort order of a view depth: ascending order is descending depth (back to front).
std::uint32_t BackToFront(float depth) {
  auto bits = std::bit_cast<std::uint32_t>(depth + 0.0f);  // -0 sorts as +0
  std::uint32_t ascending = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
  return ~ascending;
}

// Greatest difference between corner colours (in 0..255 levels) still drawn as one colour.
constexpr int kFlatColourSpread = 4;
constexpr int kFlatFogSpread = 16;

// Gives the three colours their mean when every colour channel spreads over at most
// `colourSpread` levels and alpha over at most `alphaSpread`.
void FlattenNearlyEqual(SDL_Color (&c)[3], int colourSpread, int alphaSpread) {
  auto spread = [&](Uint8 SDL_Color::*channel) {
    int a = c[0].*channel, b = c[1].*channel, d = c[2].*channel;
    return std::max({a, b, d}) - std::min({a, b, d});
  };
  if (spread(&SDL_Color::r) > colourSpread || spread(&SDL_Color::g) > colourSpread ||
      spread(&SDL_Color::b) > colourSpread || spread(&SDL_Color::a) > alphaSpread)
    return;
  auto mean = [&](Uint8 SDL_Color::*channel) {
    return static_cast<Uint8>((c[0].*channel + c[1].*channel + c[2].*channel + 1) / 3);
  };
  SDL_Color m{mean(&SDL_Color::r), mean(&SDL_Color::g), mean(&SDL_Color::b), mean(&SDL_Color::a)};
  c[0] = c[1] = c[2] = m;
}

bool LayerVisible(std::uint32_t mask, int layer) {
  return layer < 0 || layer > 31 || (mask & (1u << layer)) != 0;
}

}  // namespace

RenderPipeline::RenderPipeline(RenderDevice& device, RenderRegistry& registry)
    : device_(device), registry_(registry), deviceLifetime_(device.Lifetime()), renderer_(device.Renderer()), softDot_(Texture::SoftDot(32)) {
  view_.reserve(1024);
  vertices_.reserve(3 * 8192);
  keys_.reserve(8192);
  sorted_.reserve(3 * 8192);
}

RenderPipeline::~RenderPipeline() {
  text_.Close();
  if (deviceLifetime_.expired()) return;  // the renderer took its textures with it
  if (blurSource_) SDL_DestroyTexture(blurSource_);
  for (SDL_Texture* t : blurSteps_)
    if (t) SDL_DestroyTexture(t);
}

RenderPipeline& RenderPipeline::Install(Engine& engine, RenderDevice& device) {
  RenderRegistry& registry = engine.Rendering();
  registry.SetDevice(&device);
  registry.pipeline_.reset();  // a pipeline installed before leaves with its steps
  registry.pipeline_ = std::make_unique<RenderPipeline>(device, registry);
  return *registry.pipeline_;
}

void RenderPipeline::RenderStep() {
  if (!deviceLifetime_.expired()) RenderCameras();
}

void RenderPipeline::BeginGui() {
  if (deviceLifetime_.expired()) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  text_.BeginFrame(device_);
}

void RenderPipeline::PresentStep() {
  text_.EndFrame();
  if (deviceLifetime_.expired()) return;
  device_.Present();
}

void RenderPipeline::RenderCameras() {
  stats_ = {};
  int w = device_.Width(), h = device_.Height();
  order_.clear();
  for (Camera* c : registry_.Cameras())
    if (c->IsRendering()) order_.push_back(c);
  // Insertion sort: stable, and no buffer (there are a handful of cameras).
  for (size_t i = 1; i < order_.size(); ++i)
    for (size_t j = i; j > 0 && order_[j]->Depth() < order_[j - 1]->Depth(); --j)
      std::swap(order_[j], order_[j - 1]);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (order_.empty()) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    return;
  }
  for (Camera* camera : order_) {
    Rect v = camera->Viewport();
    SDL_Rect vp{static_cast<int>(std::lround(v.x * static_cast<float>(w))),
                static_cast<int>(std::lround(v.y * static_cast<float>(h))),
                static_cast<int>(std::lround(v.width * static_cast<float>(w))),
                static_cast<int>(std::lround(v.height * static_cast<float>(h)))};
    if (vp.w <= 0 || vp.h <= 0) continue;
    BlurEffect* blur = camera->GetComponent<BlurEffect>();
    bool blurred = blur && blur->IsActiveAndEnabled();
    bool solid = camera->GetClearFlags() == Camera::ClearFlags::SolidColor;
    if (blurred) {
      SDL_SetRenderTarget(renderer_, Target(blurSource_, w, h));
      blurred = SDL_GetRenderTarget(renderer_) != nullptr;
    }
    SDL_RenderSetClipRect(renderer_, &vp);
    if (solid || blurred) {
      Color bg = solid ? camera->BackgroundColor() : Color::Clear();
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(renderer_, Byte(bg.r), Byte(bg.g), Byte(bg.b), solid ? 255 : 0);
      SDL_RenderFillRect(renderer_, &vp);
    }
    Prepare(*camera, w, h);
    Draw();
    if (blurred) ApplyBlur(blur->Iterations(), vp, solid);
    ++stats_.cameras;
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

SDL_Texture* RenderPipeline::Target(SDL_Texture*& slot, int w, int h) {
  if (slot) {
    int tw = 0, th = 0;
    SDL_QueryTexture(slot, nullptr, nullptr, &tw, &th);
    if (tw == w && th == h) return slot;
    SDL_DestroyTexture(slot);
  }
  slot = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                           std::max(1, w), std::max(1, h));
  if (!slot) {
    Log::Error("render: cannot create a {}x{} render target: {}", w, h, SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureScaleMode(slot, SDL_ScaleModeLinear);
  return slot;
}

void RenderPipeline::ApplyBlur(int iterations, const SDL_Rect& vp, bool opaque) {
  // Halve the image step by step, then scale it back up one step at a time: each linear
  // resampling averages neighbours, so the result is a wide, smooth blur.
  int n = std::clamp(iterations, 1, 6);
  SDL_Texture* from = blurSource_;
  SDL_Rect fromRect = vp;
  SDL_Rect rects[6];
  int made = 0;
  for (int i = 0; i < n; ++i) {
    int sw = std::max(1, vp.w >> (i + 1)), sh = std::max(1, vp.h >> (i + 1));
    SDL_Texture* to = Target(blurSteps_[i], sw, sh);
    if (!to) break;
    rects[i] = {0, 0, sw, sh};
    SDL_SetRenderTarget(renderer_, to);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, from, &fromRect, &rects[i]);
    from = to;
    fromRect = rects[i];
    made = i + 1;
  }
  for (int i = made - 2; i >= 0; --i) {
    SDL_SetRenderTarget(renderer_, blurSteps_[i]);
    SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, from, &fromRect, &rects[i]);
    from = blurSteps_[i];
    fromRect = rects[i];
  }
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_RenderSetClipRect(renderer_, &vp);
  SDL_SetTextureBlendMode(from, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderCopy(renderer_, from, &fromRect, &vp);
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void RenderPipeline::Prepare(const Camera& camera, int width, int height) {
  const Transform& t = camera.GetTransform();
  viewRotation_ = t.Rotation().Inverse();
  cameraPosition_ = t.Position();
  near_ = std::max(1e-4f, camera.NearClipPlane());
  far_ = std::max(near_ + 1e-3f, camera.FarClipPlane());
  Rect v = camera.Viewport();
  viewport_ = {v.x * static_cast<float>(width), v.y * static_cast<float>(height),
               v.width * static_cast<float>(width), v.height * static_cast<float>(height)};
  clip_ = {static_cast<int>(std::lround(viewport_.x)), static_cast<int>(std::lround(viewport_.y)),
           static_cast<int>(std::lround(viewport_.w)), static_cast<int>(std::lround(viewport_.h))};
  // Straight into the pixels only when the output itself is drawn on (not a blur target) at
  // one pixel per unit.
  rasterSurface_ = nullptr;
  float scaleX = 1, scaleY = 1;
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  if (!SDL_GetRenderTarget(renderer_) && scaleX == 1.0f && scaleY == 1.0f) {
    SDL_Surface* surface = device_.SoftwareSurface();
    if (SoftwareRaster::Supports(surface) && surface->w == width && surface->h == height) rasterSurface_ = surface;
  }
  float f = 1.0f / std::tan(std::clamp(camera.FieldOfView(), 1.0f, 179.0f) * kDeg2Rad * 0.5f);
  float aspect = viewport_.h > 0 ? viewport_.w / viewport_.h : 1.0f;
  focalX_ = f / aspect;
  focalY_ = f;
  guardX_ = 4.0f / focalX_;
  guardY_ = 4.0f / focalY_;
  cullingMask_ = camera.CullingMask();
  const Camera::NearFade& fade = camera.GetNearFade();
  fadeLayers_ = fade.layers;
  fadeDepth_ = fade.depth;
  fadeWidth_ = std::max(1e-4f, fade.width);
  fog_ = registry_.Lighting().fog;
  fogColor_ = registry_.Lighting().fogColor;
  SDL_Color fogBytes = ToSdl(fogColor_), clearBytes = ToSdl(camera.BackgroundColor());
  hideFogged_ = fog_ && camera.GetClearFlags() == Camera::ClearFlags::SolidColor &&
                fogBytes.r == clearBytes.r && fogBytes.g == clearBytes.g && fogBytes.b == clearBytes.b;

  vertices_.clear();
  keys_.clear();
  batchKinds_.clear();
  triOwner_.clear();
  triDepth_.clear();
  for (const MeshRenderer* r : registry_.MeshRenderers())
    if (r->IsRendering() && LayerVisible(cullingMask_, r->GetGameObject().Layer())) AddMesh(*r);
  adding_ = nullptr;
  addingBias_ = 0;
  for (const ParticleSystem* p : registry_.ParticleSystems())
    if (!probing_ && p->ParticleCount() > 0 && p->IsActiveAndEnabled() &&
        LayerVisible(cullingMask_, p->GetGameObject().Layer()))
      AddParticles(*p);
  SortKeys();
}

// Back to front; equal depths keep their submission order so that frames are reproducible: a
// stable radix sort on the integer order keys, one pass per byte that differs among them.
void RenderPipeline::SortKeys() {
  const size_t n = keys_.size();
  if (n < 2) return;
  sortScratch_.resize(n);
  std::uint32_t counts[4][256] = {};
  for (const TriangleKey& k : keys_)
    for (int d = 0; d < 4; ++d) ++counts[d][(k.order >> (8 * d)) & 0xFFu];
  TriangleKey* from = keys_.data();
  TriangleKey* to = sortScratch_.data();
  for (int d = 0; d < 4; ++d) {
    const int shift = 8 * d;
    std::uint32_t* c = counts[d];
    if (c[(from[0].order >> shift) & 0xFFu] == n) continue;  // the same byte in every key
    std::uint32_t sum = 0;
    for (std::uint32_t& bucket : std::span(c, 256)) sum += std::exchange(bucket, sum);
    for (size_t i = 0; i < n; ++i) to[c[(from[i].order >> shift) & 0xFFu]++] = from[i];
    std::swap(from, to);
  }
  if (from != keys_.data()) keys_.swap(sortScratch_);
}

void RenderPipeline::Draw() {
  sorted_.resize(vertices_.size());
  size_t n = 0;
  for (const TriangleKey& k : keys_) {
    sorted_[n++] = vertices_[k.index];
    sorted_[n++] = vertices_[k.index + 1];
    sorted_[n++] = vertices_[k.index + 2];
  }
  stats_.triangles += static_cast<int>(keys_.size());
  if (rasterSurface_) {
    SDL_RenderFlush(renderer_);  // what SDL has queued (the clear) lies behind
    DrawRaster();
    return;
  }
  size_t start = 0;
  for (size_t i = 1; i <= keys_.size(); ++i) {
    if (i < keys_.size() && keys_[i].batch == keys_[start].batch) continue;
    const BatchKind& kind = batchKinds_[keys_[start].batch];
    if (kind.texture) {
      SDL_SetTextureBlendMode(kind.texture, kind.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    } else {
      SDL_SetRenderDrawBlendMode(renderer_, kind.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    }
    SDL_RenderGeometry(renderer_, kind.texture, sorted_.data() + 3 * start,
                       static_cast<int>(3 * (i - start)), nullptr, 0);
    ++stats_.batches;
    start = i;
  }
}

void RenderPipeline::DrawRaster() {
  const SoftwareRaster::Target target{rasterSurface_, clip_, ToSdl(fogColor_)};
  size_t start = 0;
  for (size_t i = 1; i <= keys_.size(); ++i) {
    if (i < keys_.size() && keys_[i].batch == keys_[start].batch) continue;
    const BatchKind& kind = batchKinds_[keys_[start].batch];
    const std::span<const SDL_Vertex> run = std::span(sorted_).subspan(3 * start, 3 * (i - start));
    ++stats_.batches;
    start = i;
    if (kind.raster) {
      // A surface lit alike everywhere (a flat seabed) takes its colour from pre-multiplied texels.
      const SDL_Color first = run[0].color;
      const bool oneColour = std::all_of(run.begin(), run.end(), [&](const SDL_Vertex& v) {
        return v.color.r == first.r && v.color.g == first.g && v.color.b == first.b;
      });
      const std::vector<std::uint32_t>& texels = oneColour ? kind.raster->Texels(first) : kind.raster->Texels();
      SoftwareRaster::Fill(target, {texels.data(), kind.raster->Width(), kind.raster->Height(), 2, oneColour}, run);
      continue;
    }
    const SoftwareRaster::Mode mode = kind.blend ? SoftwareRaster::Mode::Blended : SoftwareRaster::Mode::Opaque;
    if (kind.image) {
      const std::vector<std::uint32_t>& texels = kind.image->Texels();
      SoftwareRaster::Fill(target, {texels.data(), kind.image->Width(), kind.image->Height(), 2}, run, mode);
    } else {
      SoftwareRaster::Fill(target, run, mode);
    }
  }
}

std::uint16_t RenderPipeline::Batch(SDL_Texture* texture, Texture* image, bool blend, Texture* raster) {
  for (size_t i = 0; i < batchKinds_.size(); ++i)
    if (batchKinds_[i].texture == texture && batchKinds_[i].blend == blend && batchKinds_[i].raster == raster)
      return static_cast<std::uint16_t>(i);
  batchKinds_.push_back({texture, image, blend, raster});
  return static_cast<std::uint16_t>(batchKinds_.size() - 1);
}

SDL_FPoint RenderPipeline::Project(Vector3 v) const {
  float iz = 1.0f / v.z;
  return {viewport_.x + (0.5f + 0.5f * v.x * focalX_ * iz) * viewport_.w,
          viewport_.y + (0.5f - 0.5f * v.y * focalY_ * iz) * viewport_.h};
}

void RenderPipeline::AddMesh(const MeshRenderer& r) {
  const Mesh& mesh = *r.GetMesh();
  if (mesh.indices.empty()) return;
  const Transform& t = r.GetTransform();
  Vector3 pos = t.Position();
  Quaternion rot = t.Rotation();
  Vector3 scl = t.LossyScale();

  // Whole-mesh test against the view volume with the bounding sphere.
  float maxScale = std::max({std::fabs(scl.x), std::fabs(scl.y), std::fabs(scl.z)});
  Vector3 centre = viewRotation_ * (pos + rot * Vector3::Scale(mesh.boundsCenter, scl) - cameraPosition_);
  float radius = mesh.boundsRadius * maxScale;
  if (centre.z + radius < near_ || centre.z - radius > far_) return;
  // A near fade: wholly nearer than its depth the mesh is gone; partly within its width the
  // mesh is cut at its depth and fades towards it.
  const int layer = r.GetGameObject().Layer();
  const bool fadeLayer = fadeLayers_ != 0 && layer >= 0 && layer < 32 && (fadeLayers_ & (1u << layer)) != 0;
  if (fadeLayer && centre.z + radius <= fadeDepth_) return;
  const bool fading = fadeLayer && centre.z - radius < fadeDepth_ + fadeWidth_;
  meshNear_ = fading ? std::max(near_, fadeDepth_) : near_;
  float tx = 1.0f / focalX_, ty = 1.0f / focalY_;
  float nx = 1.0f / std::sqrt(1 + tx * tx), ny = 1.0f / std::sqrt(1 + ty * ty);
  if ((centre.x - tx * centre.z) * nx > radius || (-centre.x - tx * centre.z) * nx > radius ||
      (centre.y - ty * centre.z) * ny > radius || (-centre.y - ty * centre.z) * ny > radius)
    return;
  const Material& m = r.GetMaterial();
  // Wholly in the fog: a textured surface would draw with zero alpha, a plain one in the fog
  // colour over the same clear colour.
  const bool hideFogged = m.mainTexture ? fog_ : hideFogged_;
  const float fogAmount = std::clamp(m.fogAmount, 0.0f, 1.0f);
  const float emission = std::clamp(m.emission, 0.0f, 1.0f);
  const Color tint = registry_.Lighting().tint;
  const float tinted = std::clamp(m.sceneTint, 0.0f, 1.0f) * Clamp01(tint.a);
  if (hideFogged && fogAmount >= 1.0f && registry_.Lighting().FogFactor(centre.z - radius) <= 0.0f) return;
  ++stats_.meshes;

  // Object to view space as a scaled rotation matrix (its three columns) plus an offset.
  Quaternion toView = viewRotation_ * rot;
  Vector3 axisX = toView * Vector3{scl.x, 0, 0}, axisY = toView * Vector3{0, scl.y, 0},
          axisZ = toView * Vector3{0, 0, scl.z};
  Vector3 offset = viewRotation_ * (pos - cameraPosition_);
  Vector3 invScale{std::fabs(scl.x) > 1e-8f ? 1.0f / scl.x : 0.0f,
                   std::fabs(scl.y) > 1e-8f ? 1.0f / scl.y : 0.0f,
                   std::fabs(scl.z) > 1e-8f ? 1.0f / scl.z : 0.0f};
  // The light turned into the object's frame, so that normals need no rotation.
  Vector3 light = rot.Inverse() * registry_.Lighting().lightDirection;
  Color ambient = registry_.Lighting().ambient, sun = registry_.Lighting().lightColor;
  SDL_Texture* texture = m.mainTexture ? m.mainTexture->Get(renderer_) : nullptr;
  Vector2 uvScale = m.mainTextureScale, uvOffset = m.mainTextureOffset;
  bool blend = m.Transparent() || fading;
  // Textured surfaces carry the fog in their alpha, so they blend while there is fog; opaque
  // ones on the software renderer's output are mixed with the fog colour pixel by pixel instead.
  Texture* raster = rasterSurface_ && texture && !blend && m.mainTexture->Opaque() ? m.mainTexture.get() : nullptr;
  Texture* image = texture ? m.mainTexture.get() : nullptr;
  std::uint16_t batch = raster ? Batch(texture, image, false, raster) : Batch(texture, image, texture ? blend || fog_ : blend);

  adding_ = &r;

  // With an outline a second pass draws the mesh's back faces pushed out along the normals in
  // the outline's colour, just behind the surface: a rim around the silhouette. Not on a mesh the
  // near fade cuts open: seen through the cut, those back faces would fill it with the rim colour.
  const int passes = m.outlineWidth > 0 ? 2 : 1;
  const float shellOut = m.outlineWidth / std::max(1e-4f, maxScale);
  float nearest = std::numeric_limits<float>::max();  // of the mesh's vertices, along the view
  for (int pass = 0; pass < passes; ++pass) {
    const bool shell = pass == 1;
    if (shell && fading && nearest < meshNear_) break;
    addingBias_ = m.depthOffset + (shell ? shellOut : 0.0f);
    // Every vertex once: view position, light, fog, and the projected point when it is inside.
    const size_t count = mesh.vertices.size();
    view_.resize(count);
    screen_.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const MeshVertex& mv = mesh.vertices[i];
      ClipVertex& cv = view_[i];
      const Vector3 at = shell ? mv.position + mv.normal.Normalized() * shellOut : mv.position;
      cv.p = axisX * at.x + axisY * at.y + axisZ * at.z + offset;
      if (!shell) nearest = std::min(nearest, cv.p.z);
      Color c = shell ? m.outlineColor : mv.color * m.color;
      if (!shell && tinted > 0) {
        const float a = c.a;
        c = Color::Lerp(c, tint, tinted);
        c.a = a;
      }
      if (m.lit && !shell) {
        Vector3 n = Vector3::Scale(mv.normal, invScale);
        float length = n.Length();
        float diffuse = length > 1e-12f ? std::max(0.0f, -Vector3::Dot(n, light) / length) : 0.0f;
        c.r *= emission + (1.0f - emission) * (ambient.r + sun.r * diffuse);
        c.g *= emission + (1.0f - emission) * (ambient.g + sun.g * diffuse);
        c.b *= emission + (1.0f - emission) * (ambient.b + sun.b * diffuse);
      }
      cv.fog = fog_ ? 1.0f - (1.0f - registry_.Lighting().FogFactor(cv.p.z)) * fogAmount : 1.0f;
      if (!texture && cv.fog < 1.0f) {
        float a = c.a;
        c = Color::Lerp(fogColor_, c, cv.fog);
        c.a = a;
      }
      cv.c = c;
      cv.uv = {mv.uv.x * uvScale.x + uvOffset.x, mv.uv.y * uvScale.y + uvOffset.y};
      ScreenVertex& sv = screen_[i];
      sv.inside = cv.p.z >= meshNear_ && std::fabs(cv.p.x) <= guardX_ * cv.p.z &&
                  std::fabs(cv.p.y) <= guardY_ * cv.p.z;
      if (sv.inside) {
        sv.xy = Project(cv.p);
        if (texture) c.a *= cv.fog;
        sv.color = ToSdl(c);
      }
    }

    const std::uint16_t* indices = mesh.indices.data();
    const size_t indexCount = mesh.indices.size();
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
      const std::uint16_t ia = indices[i], ib = indices[i + 1], ic = indices[i + 2];
      const ClipVertex& a = view_[ia];
      const ClipVertex& b = view_[ib];
      const ClipVertex& c = view_[ic];
      // Back faces: the outward normal points away from the eye at the origin (the outline keeps
      // only those).
      if ((Vector3::Dot(Vector3::Cross(b.p - a.p, c.p - a.p), a.p) >= 0) != shell) continue;
      if (a.p.z > far_ && b.p.z > far_ && c.p.z > far_) continue;
      if (hideFogged && a.fog <= 0.0f && b.fog <= 0.0f && c.fog <= 0.0f) continue;
      if (fading && a.p.z <= meshNear_ && b.p.z <= meshNear_ && c.p.z <= meshNear_) continue;
      float depth = (a.p.z + b.p.z + c.p.z) * (1.0f / 3.0f) + addingBias_;
      const ScreenVertex* sv[3] = {&screen_[ia], &screen_[ib], &screen_[ic]};
      // Within the fade's width a triangle goes the long way, so that its opacity follows depth.
      const bool inFade = fading && std::min({a.p.z, b.p.z, c.p.z}) < fadeDepth_ + fadeWidth_;
      if (sv[0]->inside && sv[1]->inside && sv[2]->inside && !inFade) {
        const Vector2* uv[3] = {&a.uv, &b.uv, &c.uv};
        Emit(sv, texture ? uv : nullptr, depth, batch);
        continue;
      }
      // Clip against the near plane and the guard band (Sutherland-Hodgman).
      ClipVertex bufA[12], bufB[12];
      bufA[0] = a, bufA[1] = b, bufA[2] = c;
      int n = 3;
      ClipVertex* in = bufA;
      ClipVertex* out = bufB;
      for (int plane = 0; plane < 5 && n >= 3; ++plane) {
        auto dist = [&](const ClipVertex& v) {
          switch (plane) {
            case 0: return v.p.z - meshNear_;
            case 1: return guardX_ * v.p.z - v.p.x;
            case 2: return guardX_ * v.p.z + v.p.x;
            case 3: return guardY_ * v.p.z - v.p.y;
            default: return guardY_ * v.p.z + v.p.y;
          }
        };
        int m2 = 0;
        for (int k = 0; k < n; ++k) {
          const ClipVertex& p = in[k];
          const ClipVertex& q = in[(k + 1) % n];
          float dp = dist(p), dq = dist(q);
          if (dp >= 0) out[m2++] = p;
          if ((dp >= 0) != (dq >= 0) && m2 < 12) {
            float s = dp / (dp - dq);
            ClipVertex x;
            x.p = Vector3::Lerp(p.p, q.p, s);
            x.c = Color{Lerp(p.c.r, q.c.r, s), Lerp(p.c.g, q.c.g, s), Lerp(p.c.b, q.c.b, s), Lerp(p.c.a, q.c.a, s)};
            x.uv = p.uv + (q.uv - p.uv) * s;
            x.fog = Lerp(p.fog, q.fog, s);
            out[m2++] = x;
          }
        }
        std::swap(in, out);
        n = m2;
      }
      if (n < 3) continue;
      if (!inFade) {
        EmitPolygon(in, n, depth, texture != nullptr, batch, false);
        continue;
      }
      // Split where the fade ends: opacity runs from 0 at the cut to 1 there, and stays 1 beyond.
      ClipVertex nearPart[13], farPart[13];
      int nn = 0, nf = 0;
      const float end = fadeDepth_ + fadeWidth_;
      for (int k = 0; k < n; ++k) {
        const ClipVertex& p = in[k];
        const ClipVertex& q = in[(k + 1) % n];
        const float dp = p.p.z - end, dq = q.p.z - end;
        if (dp < 0) nearPart[nn++] = p;
        else farPart[nf++] = p;
        if ((dp < 0) != (dq < 0)) {
          const float s = dp / (dp - dq);
          ClipVertex x;
          x.p = Vector3::Lerp(p.p, q.p, s);
          x.p.z = end;
          x.c = Color{Lerp(p.c.r, q.c.r, s), Lerp(p.c.g, q.c.g, s), Lerp(p.c.b, q.c.b, s), Lerp(p.c.a, q.c.a, s)};
          x.uv = p.uv + (q.uv - p.uv) * s;
          x.fog = Lerp(p.fog, q.fog, s);
          nearPart[nn++] = x;
          farPart[nf++] = x;
        }
      }
      if (nn >= 3) EmitPolygon(nearPart, nn, depth, texture != nullptr, batch, true);
      if (nf >= 3) EmitPolygon(farPart, nf, depth, texture != nullptr, batch, false);
    }
  }
}

void RenderPipeline::EmitPolygon(const ClipVertex* poly, int n, float depth, bool textured,
                                 std::uint16_t batch, bool faded) {
  ScreenVertex screen[13];
  for (int k = 0; k < n; ++k) {
    Color col = poly[k].c;
    if (textured) col.a *= poly[k].fog;
    if (faded) col.a *= Clamp01((poly[k].p.z - fadeDepth_) / fadeWidth_);
    screen[k] = {Project(poly[k].p), ToSdl(col), true};
  }
  for (int k = 1; k + 1 < n; ++k) {
    const ScreenVertex* sv[3] = {&screen[0], &screen[k], &screen[k + 1]};
    const Vector2* uv[3] = {&poly[0].uv, &poly[k].uv, &poly[k + 1].uv};
    Emit(sv, textured ? uv : nullptr, depth, batch);
  }
}

void RenderPipeline::Emit(const ScreenVertex* const* v, const Vector2* const* uv, float depth,
                          std::uint16_t batch) {
  auto index = static_cast<std::uint32_t>(vertices_.size());
  keys_.push_back({BackToFront(depth), index, batch});
  if (probing_) {
    triOwner_.push_back(adding_);
    triDepth_.push_back(depth - addingBias_);
  }
  // SDL fills a triangle of one colour far faster than one whose corners differ (that costs
  // an interpolation of every channel at every pixel). Corners that differ by no more than the
  // eye can tell take their mean colour; on a textured surface the fog share (alpha) may differ
  // a little more, as the texture's own pattern hides the steps.
  SDL_Color colors[3] = {v[0]->color, v[1]->color, v[2]->color};
  // (Filled straight into the pixels, differing corners cost nothing extra.)
  if (!batchKinds_[batch].raster) FlattenNearlyEqual(colors, kFlatColourSpread, uv ? kFlatFogSpread : kFlatColourSpread);
  if (!uv) {
    for (int k = 0; k < 3; ++k) vertices_.push_back({v[k]->xy, colors[k], {0, 0}});
    return;
  }
  // A repeating texture: move the triangle's UVs into the first tile of the doubled image.
  // Fog: the vertex alpha keeps the fog factor's share of the surface, blended over what lies
  // behind it. Textured surfaces are the seabed, drawn first over the camera's clear colour
  // (the fog colour), so one pass gives the fogged texture.
  float su = std::floor(std::min({uv[0]->x, uv[1]->x, uv[2]->x}));
  float sv = std::floor(std::min({uv[0]->y, uv[1]->y, uv[2]->y}));
  for (int k = 0; k < 3; ++k)
    vertices_.push_back({v[k]->xy, colors[k],
                         {std::clamp((uv[k]->x - su) * Texture::TileScale(), 0.0f, 1.0f),
                          std::clamp((uv[k]->y - sv) * Texture::TileScale(), 0.0f, 1.0f)}});
}

void RenderPipeline::Probe(const Camera& camera, const MeshRenderer* subject, ViewProbe& out) {
  const Stats kept = stats_;
  probing_ = true;
  const int w = device_.Width(), h = device_.Height();
  Prepare(camera, w, h);
  probing_ = false;
  stats_ = kept;
  const size_t cells = static_cast<size_t>(std::max(0, out.width)) * static_cast<size_t>(std::max(0, out.height));
  out.top.assign(cells, nullptr);
  out.depth.assign(cells, 0.0f);
  out.alpha.assign(cells, 0);
  out.subject.assign(cells, 0);
  out.under.assign(cells, nullptr);
  out.underDepth.assign(cells, 0.0f);
  if (cells == 0 || w <= 0 || h <= 0) return;
  const float sx = static_cast<float>(out.width) / static_cast<float>(w);
  const float sy = static_cast<float>(out.height) / static_cast<float>(h);
  for (const TriangleKey& k : keys_) {  // back to front: the last to cover a cell is on top
    const size_t tri = k.index / 3;
    const SDL_Vertex* v = &vertices_[k.index];
    const Uint8 alpha = static_cast<Uint8>((v[0].color.a + v[1].color.a + v[2].color.a) / 3);
    const bool isSubject = subject && triOwner_[tri] == subject;
    if (alpha < 8 && !isSubject) continue;
    float x[3], y[3];
    for (int i = 0; i < 3; ++i) {
      x[i] = v[i].position.x * sx;
      y[i] = v[i].position.y * sy;
    }
    const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (std::fabs(area) < 1e-9f) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]}))));
    const int x1 = std::min(out.width - 1, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}))));
    const int y1 = std::min(out.height - 1, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
    const float s = area > 0 ? 1.0f : -1.0f;
    for (int cy = y0; cy <= y1; ++cy) {
      const float py = static_cast<float>(cy) + 0.5f;
      for (int cx = x0; cx <= x1; ++cx) {
        const float px = static_cast<float>(cx) + 0.5f;
        auto edge = [&](int a, int b) { return s * ((x[b] - x[a]) * (py - y[a]) - (px - x[a]) * (y[b] - y[a])); };
        if (edge(0, 1) < 0 || edge(1, 2) < 0 || edge(2, 0) < 0) continue;
        const size_t c = out.Cell(cx, cy);
        if (isSubject) out.subject[c] = 1;
        if (alpha < 8) continue;
        if (isSubject && out.top[c] && out.top[c] != subject) {
          out.under[c] = out.top[c];
          out.underDepth[c] = out.depth[c];
        }
        out.top[c] = triOwner_[tri];
        out.depth[c] = triDepth_[tri];
        out.alpha[c] = alpha;
      }
    }
  }
}

void RenderPipeline::AddParticles(const ParticleSystem& system) {
  Texture* image = (system.texture ? system.texture : softDot_).get();
  std::uint16_t batch = Batch(image->Get(renderer_), image, true);
  const Particle* particles = system.Particles();
  for (int i = 0; i < system.ParticleCount(); ++i) {
    const Particle& p = particles[i];
    Vector3 c = viewRotation_ * (p.position - cameraPosition_);
    if (c.z < near_ || c.z > far_) continue;
    float h = system.SizeOf(p) * 0.5f;
    Color col = system.ColorOf(p);
    if (fog_) col = registry_.Lighting().ApplyFog(col, c.z);
    SDL_Color sc = ToSdl(col);
    SDL_FPoint p0 = Project({c.x - h, c.y + h, c.z}), p1 = Project({c.x + h, c.y + h, c.z});
    SDL_FPoint p2 = Project({c.x - h, c.y - h, c.z}), p3 = Project({c.x + h, c.y - h, c.z});
    // Texture coordinates stay inside the first tile of the doubled image.
    const float e = Texture::TileScale();
    auto index = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), {{p0, sc, {0, 0}}, {p1, sc, {e, 0}}, {p2, sc, {0, e}},
                                       {p1, sc, {e, 0}}, {p3, sc, {e, e}}, {p2, sc, {0, e}}});
    keys_.push_back({BackToFront(c.z), index, batch});
    keys_.push_back({BackToFront(c.z), index + 3, batch});
  }
}

}  // namespace engine
