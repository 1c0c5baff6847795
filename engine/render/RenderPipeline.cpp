#include "engine/render/RenderPipeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/BlurEffect.h"
#include "engine/render/Camera.h"
#include "engine/render/Gui.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSettings.h"

namespace engine {
namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(Clamp01(v) * 255.0f + 0.5f); }
SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

bool LayerVisible(std::uint32_t mask, int layer) {
  return layer < 0 || layer > 31 || (mask & (1u << layer)) != 0;
}

}  // namespace

RenderPipeline::RenderPipeline(RenderDevice& device)
    : device_(device), deviceLifetime_(device.Lifetime()), renderer_(device.Renderer()), softDot_(Texture::SoftDot(32)) {
  view_.reserve(1024);
  vertices_.reserve(3 * 8192);
  keys_.reserve(8192);
  sorted_.reserve(3 * 8192);
}

RenderPipeline::~RenderPipeline() {
  if (deviceLifetime_.expired()) return;  // the renderer took its textures with it
  Gui::Shutdown();
  if (blurSource_) SDL_DestroyTexture(blurSource_);
  for (SDL_Texture* t : blurSteps_)
    if (t) SDL_DestroyTexture(t);
}

RenderPipeline& RenderPipeline::Install(Engine& engine, RenderDevice& device) {
  auto pipeline = std::make_shared<RenderPipeline>(device);
  RenderPipeline& ref = *pipeline;
  FrameHooks& hooks = engine.Hooks();
  hooks.render.push_back([pipeline] {
    if (!pipeline->deviceLifetime_.expired()) pipeline->RenderCameras();
  });
  hooks.gui.push_back([pipeline] {
    if (pipeline->deviceLifetime_.expired()) return;
    SDL_SetRenderTarget(pipeline->renderer_, nullptr);
    SDL_RenderSetClipRect(pipeline->renderer_, nullptr);
    Gui::BeginFrame(pipeline->device_);
  });
  hooks.present.push_back([pipeline] {
    Gui::EndFrame();
    if (pipeline->deviceLifetime_.expired()) return;
    pipeline->device_.Present();
  });
  return ref;
}

void RenderPipeline::RenderCameras() {
  stats_ = {};
  int w = device_.Width(), h = device_.Height();
  order_.clear();
  for (Camera* c : Camera::All())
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
  float f = 1.0f / std::tan(std::clamp(camera.FieldOfView(), 1.0f, 179.0f) * kDeg2Rad * 0.5f);
  float aspect = viewport_.h > 0 ? viewport_.w / viewport_.h : 1.0f;
  focalX_ = f / aspect;
  focalY_ = f;
  guardX_ = 4.0f / focalX_;
  guardY_ = 4.0f / focalY_;
  cullingMask_ = camera.CullingMask();
  fog_ = RenderSettings::Fog();
  fogColor_ = RenderSettings::FogColor();

  vertices_.clear();
  keys_.clear();
  batchKinds_.clear();
  for (const MeshRenderer* r : MeshRenderer::All())
    if (r->IsRendering() && LayerVisible(cullingMask_, r->GetGameObject().Layer())) AddMesh(*r);
  for (const ParticleSystem* p : ParticleSystem::All())
    if (p->ParticleCount() > 0 && p->IsActiveAndEnabled() &&
        LayerVisible(cullingMask_, p->GetGameObject().Layer()))
      AddParticles(*p);
  // Back to front; equal depths keep their submission order so that frames are reproducible.
  std::sort(keys_.begin(), keys_.end(), [](const TriangleKey& a, const TriangleKey& b) {
    return a.depth != b.depth ? a.depth > b.depth : a.index < b.index;
  });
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

std::uint16_t RenderPipeline::Batch(SDL_Texture* texture, bool blend) {
  for (size_t i = 0; i < batchKinds_.size(); ++i)
    if (batchKinds_[i].texture == texture && batchKinds_[i].blend == blend)
      return static_cast<std::uint16_t>(i);
  batchKinds_.push_back({texture, blend});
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
  float tx = 1.0f / focalX_, ty = 1.0f / focalY_;
  float nx = 1.0f / std::sqrt(1 + tx * tx), ny = 1.0f / std::sqrt(1 + ty * ty);
  if ((centre.x - tx * centre.z) * nx > radius || (-centre.x - tx * centre.z) * nx > radius ||
      (centre.y - ty * centre.z) * ny > radius || (-centre.y - ty * centre.z) * ny > radius)
    return;
  ++stats_.meshes;

  const Material& m = r.GetMaterial();
  Quaternion toView = viewRotation_ * rot;
  Vector3 offset = viewRotation_ * (pos - cameraPosition_);
  Vector3 invScale{std::fabs(scl.x) > 1e-8f ? 1.0f / scl.x : 0.0f,
                   std::fabs(scl.y) > 1e-8f ? 1.0f / scl.y : 0.0f,
                   std::fabs(scl.z) > 1e-8f ? 1.0f / scl.z : 0.0f};
  Vector3 light = RenderSettings::LightDirection();
  Color ambient = RenderSettings::AmbientLight(), sun = RenderSettings::LightColor();
  SDL_Texture* texture = m.mainTexture ? m.mainTexture->Get(renderer_) : nullptr;
  Vector2 uvScale = m.mainTextureScale, uvOffset = m.mainTextureOffset;

  view_.resize(mesh.vertices.size());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const MeshVertex& mv = mesh.vertices[i];
    ClipVertex& cv = view_[i];
    cv.p = toView * Vector3::Scale(mv.position, scl) + offset;
    Color c = mv.color * m.color;
    if (m.lit) {
      Vector3 n = (rot * Vector3::Scale(mv.normal, invScale)).Normalized();
      float diffuse = std::max(0.0f, -Vector3::Dot(n, light));
      c.r *= ambient.r + sun.r * diffuse;
      c.g *= ambient.g + sun.g * diffuse;
      c.b *= ambient.b + sun.b * diffuse;
    }
    cv.fog = fog_ ? RenderSettings::FogFactor(cv.p.z) : 1.0f;
    if (!texture && cv.fog < 1.0f) {
      float a = c.a;
      c = Color::Lerp(fogColor_, c, cv.fog);
      c.a = a;
    }
    cv.c = c;
    cv.uv = {mv.uv.x * uvScale.x + uvOffset.x, mv.uv.y * uvScale.y + uvOffset.y};
  }

  bool blend = m.Transparent();
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const ClipVertex& a = view_[mesh.indices[i]];
    const ClipVertex& b = view_[mesh.indices[i + 1]];
    const ClipVertex& c = view_[mesh.indices[i + 2]];
    // Back faces: the outward normal points away from the eye at the origin.
    if (Vector3::Dot(Vector3::Cross(b.p - a.p, c.p - a.p), a.p) >= 0) continue;
    if (a.p.z > far_ && b.p.z > far_ && c.p.z > far_) continue;
    float depth = (a.p.z + b.p.z + c.p.z) * (1.0f / 3.0f);
    auto inside = [&](const ClipVertex& v) {
      return v.p.z >= near_ && std::fabs(v.p.x) <= guardX_ * v.p.z && std::fabs(v.p.y) <= guardY_ * v.p.z;
    };
    if (inside(a) && inside(b) && inside(c)) {
      EmitTriangle(a, b, c, depth, texture, blend, m.color);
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
          case 0: return v.p.z - near_;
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
    if (n >= 3) EmitPolygon(in, n, depth, texture, blend, m.color);
  }
}

void RenderPipeline::EmitPolygon(const ClipVertex* poly, int n, float depth, SDL_Texture* texture,
                                 bool blend, Color tint) {
  for (int k = 1; k + 1 < n; ++k) EmitTriangle(poly[0], poly[k], poly[k + 1], depth, texture, blend, tint);
}

void RenderPipeline::EmitTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                                  float depth, SDL_Texture* texture, bool blend, Color tint) {
  const ClipVertex* v[3] = {&a, &b, &c};
  auto index = static_cast<std::uint32_t>(vertices_.size());
  if (!texture) {
    for (const ClipVertex* p : v) vertices_.push_back({Project(p->p), ToSdl(p->c), {0, 0}});
    keys_.push_back({depth, index, Batch(nullptr, blend)});
    return;
  }
  // A repeating texture: move the triangle's UVs into the first tile of the doubled image.
  // Fog: the vertex alpha keeps the fog factor's share of the surface, blended over what lies
  // behind it. Textured surfaces are the seabed, drawn first over the camera's clear colour
  // (the fog colour), so one pass gives the fogged texture.
  float su = std::floor(std::min({a.uv.x, b.uv.x, c.uv.x}));
  float sv = std::floor(std::min({a.uv.y, b.uv.y, c.uv.y}));
  for (const ClipVertex* p : v) {
    Color col = p->c;
    col.a *= p->fog;
    vertices_.push_back({Project(p->p), ToSdl(col),
                         {std::clamp((p->uv.x - su) * Texture::TileScale(), 0.0f, 1.0f),
                          std::clamp((p->uv.y - sv) * Texture::TileScale(), 0.0f, 1.0f)}});
  }
  keys_.push_back({depth, index, Batch(texture, blend || fog_)});
  (void)tint;
}

void RenderPipeline::AddParticles(const ParticleSystem& system) {
  SDL_Texture* texture = (system.texture ? system.texture : softDot_)->Get(renderer_);
  std::uint16_t batch = Batch(texture, true);
  const Particle* particles = system.Particles();
  for (int i = 0; i < system.ParticleCount(); ++i) {
    const Particle& p = particles[i];
    Vector3 c = viewRotation_ * (p.position - cameraPosition_);
    if (c.z < near_ || c.z > far_) continue;
    float h = system.SizeOf(p) * 0.5f;
    Color col = system.ColorOf(p);
    if (fog_) col = RenderSettings::ApplyFog(col, c.z);
    SDL_Color sc = ToSdl(col);
    SDL_FPoint p0 = Project({c.x - h, c.y + h, c.z}), p1 = Project({c.x + h, c.y + h, c.z});
    SDL_FPoint p2 = Project({c.x - h, c.y - h, c.z}), p3 = Project({c.x + h, c.y - h, c.z});
    // Texture coordinates stay inside the first tile of the doubled image.
    const float e = Texture::TileScale();
    auto index = static_cast<std::uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), {{p0, sc, {0, 0}}, {p1, sc, {e, 0}}, {p2, sc, {0, e}},
                                       {p1, sc, {e, 0}}, {p3, sc, {e, e}}, {p2, sc, {0, e}}});
    keys_.push_back({c.z, index, batch});
    keys_.push_back({c.z, index + 3, batch});
  }
}

}  // namespace engine
