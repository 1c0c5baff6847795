#pragma once
// UIPanel: groups the widgets below it (down to the next panel) for drawing. Panels are drawn in
// order of depth, their widgets in order of widget depth; the panel's alpha multiplies its
// widgets; an optional clip rectangle (centre offset and size, in the panel's space) cuts
// drawing and hit testing. The game's panel base renumbers depths when a panel is shown.
#include <SDL2/SDL.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine {

class UIPanel : public Behaviour {
  ENGINE_COMPONENT(UIPanel)
 public:
  int Depth() const { return depth_; }
  void SetDepth(int depth) { depth_ = depth; }
  float Alpha() const { return alpha_; }
  void SetAlpha(float alpha) { alpha_ = Clamp01(alpha); }
  bool Clipping() const { return clipping_; }
  void SetClipping(bool on) { clipping_ = on; }
  // x, y: centre of the clip area relative to the panel's position; width, height: its size.
  Rect ClipRect() const { return clipRect_; }
  void SetClipRect(Rect r) { clipRect_ = r; }

  // Results of the last layout: alpha with every alpha above it, the clip in interface units
  // and in output pixels (when clipped, by this panel or one above it).
  float FinalAlpha() const { return finalAlpha_; }
  bool HasClip() const { return hasClip_; }
  const Rect& WorldClip() const { return worldClip_; }
  const SDL_Rect* PixelClip() const { return hasClip_ ? &pixelClip_ : nullptr; }

 private:
  friend class UIRoot;
  int depth_ = 0;
  float alpha_ = 1;
  bool clipping_ = false;
  Rect clipRect_{0, 0, 100, 100};
  float finalAlpha_ = 1;
  int rank_ = 0;
  bool hasClip_ = false;
  Rect worldClip_{};
  SDL_Rect pixelClip_{};
};

}  // namespace engine
