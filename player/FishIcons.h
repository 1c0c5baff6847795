#pragma once
// FishIcons: the fish pictures of the interface atlas. "fish_01" … "fish_30" are a hue wheel of
// fish (the loading screen, the menu's ornaments; painted once by the UI system); each fish's
// icon (the fish table's "_Icon": the store, the level-up card, the menu's thumb) is painted in
// the colours of its template's model when PlayerSystem loads it, so the picture is the fish in
// the view.
#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Template;
class UIAtlas;
}  // namespace engine

namespace reef {

struct FishIconColours {
  engine::Color body;   // the model's first part
  engine::Color marks;  // its first later part that is neither a dark detail nor close to the body
};

// The colours of a fish template's model (the shapes of its MeshRenderers, in order); nothing
// when the template holds no coloured shape.
std::optional<FishIconColours> FishIconColoursOf(const engine::Template& tpl);

// Paints the icon of the fish with `index` (0 to 29: its outline) in `colours`.
void PaintFishIcon(engine::UIAtlas& atlas, const std::string& name, int index, const FishIconColours& colours);
// The hue wheel "fish_01" … "fish_30" (once: an atlas that has them keeps them).
void PaintFishPictures(engine::UIAtlas& atlas);

}  // namespace reef
