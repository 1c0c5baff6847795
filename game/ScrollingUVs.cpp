/*
 * Looks up the renderer once in Start and sets its texture offset each frame; without a renderer
 * Update does nothing.
 */
#include "game/ScrollingUVs.h"

#include "engine/asset/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"

namespace reef {

void ScrollingUVs::Start() { rend = GetComponent<engine::MeshRenderer>(); }

void ScrollingUVs::Update() {
  if (!rend) return;
  // Nothing is accumulated, so a speed change takes effect on the whole offset: at 10 s, going
  // from 1 to 0 moves it from 10 to 0.
  rend->GetMaterial().SetTextureOffset("_MainTex", {engine::Time::GameTime() * scrollSpeed, 0.0f});
}

ENGINE_REGISTER_COMPONENT(ScrollingUVs, t) { t.Field("scrollSpeed", &ScrollingUVs::scrollSpeed); }

}  // namespace reef
